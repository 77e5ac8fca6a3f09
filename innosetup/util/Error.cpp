/*
 * Joins field, decimal offset and problem into the text of a Damaged error.
 */
#include "Error.h"

namespace inno {

void ThrowDamaged(const char *field, uint64_t offset, const std::string &problem)
{
    throw FormatError(ErrorKind::Damaged,
        std::string(field) + " at offset " + std::to_string(offset) + ": " + problem);
}

} // namespace inno
