/*
 * Reads one key record as three strings in stored order.
 */
#include "ISSigKeyEntry.h"

namespace inno {

void ISSigKeyEntry::read(RecordReader &r)
{
    publicX = r.string("PublicX");
    publicY = r.string("PublicY");
    runtimeID = r.string("RuntimeID");
}

} // namespace inno
