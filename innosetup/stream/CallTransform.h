// Undoes the compiler's x86 call/jump transform (E8/E9 operands made
// absolute for better compression), applied to executables in 64 KiB pieces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inno {

constexpr size_t CallTransformPiece = 65536;

// Decodes one piece in place; `pieceOffset` is its offset in the file.
void UndoCallTransform(uint8_t *piece, size_t size, uint32_t pieceOffset);

} // namespace inno
