/*
 * Turns the absolute targets after E8/E9 opcodes back into relative ones, in place; each call
 * needs the right pieceOffset for its piece.
 */
#include "CallTransform.h"

namespace inno {

void UndoCallTransform(uint8_t *data, size_t size, uint32_t pieceOffset)
{
    // size - 4 below would wrap for shorter pieces.
    if (size < 5)
        return;
    size_t i = 0;
    while (i < size - 4) {
        if (data[i] != 0xE8 && data[i] != 0xE9) {
            ++i;
            continue;
        }
        const size_t j = i + 1;
        // Only operands that look like near addresses (top byte 00 or FF) were changed.
        if (data[j + 3] == 0x00 || data[j + 3] == 0xFF) {
            // With pieceOffset 0 and E8 at i = 0, addr is 5, so stored 0x105 becomes 0x100.
            const uint32_t addr = (pieceOffset + uint32_t(j) + 4) & 0xFFFFFF;
            uint32_t rel = uint32_t(data[j]) | uint32_t(data[j + 1]) << 8 | uint32_t(data[j + 2]) << 16;
            rel = (rel - addr) & 0xFFFFFF;
            if (rel & 0x800000)
                data[j + 3] = uint8_t(~data[j + 3]);
            data[j] = uint8_t(rel);
            data[j + 1] = uint8_t(rel >> 8);
            data[j + 2] = uint8_t(rel >> 16);
        }
        i = j + 4;
    }
}

} // namespace inno
