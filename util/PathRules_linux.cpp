/*
 * Makes the POSIX rules the default for the path helpers.
 */
#include "util/PathUtils.h"

const PathRules &NativePathRules()
{
    return PosixPathRules;
}
