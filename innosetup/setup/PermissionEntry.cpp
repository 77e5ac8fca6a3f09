/*
 * Loads the compiled access list as raw bytes, without any text conversion.
 */
#include "PermissionEntry.h"

namespace inno {

void PermissionEntry::read(RecordReader &r)
{
    permissions = r.ansiString("Permissions");
}

} // namespace inno
