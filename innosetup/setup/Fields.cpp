/*
 * Reads Boolean and Bitness bytes through ReadEnum, which fails on an undeclared value, and names
 * Bitness values from a table.
 */
#include "Fields.h"

#include <iterator>

namespace inno {

namespace {

constexpr const char *BitnessNames[]
    = { "ebInstallDefault", "eb32Bit", "eb64Bit", "ebNativeBit", "ebCurrentProcessBit" };

} // namespace

bool ReadBoolean(RecordReader &reader, const char *field)
{
    // The count of 2 lets 0 and 1 through; a byte of 2 fails.
    return ReadEnum<uint8_t>(reader, 2, field) != 0;
}

const char *Name(Bitness value)
{
    return NameIn(BitnessNames, value);
}

Bitness ReadBitness(RecordReader &reader)
{
    return ReadEnum<Bitness>(reader, std::size(BitnessNames), "Bitness");
}

} // namespace inno
