/*
 * Reads two strings, then the language index, signed for -1.
 */
#include "CustomMessageEntry.h"

namespace inno {

void CustomMessageEntry::read(RecordReader &r)
{
    name = r.string("Name");
    value = r.string("Value");
    langIndex = r.i32("LangIndex");
}

} // namespace inno
