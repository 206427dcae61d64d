// The character that a byte of script text paints: bytes 0 to 127 as they
// are, bytes 128 to 255 as in code page 437, the code page of text consoles
// (219 a full block, 176 to 178 the shades, 179 to 218 box drawing).
#pragma once

#include <cstdint>

#include "platform/api/win_types.h"

// The code unit a cell stores for a byte of script text.
WCHAR CodeUnitOfByte(unsigned char byte);
// The character the code page shows for a byte: as CodeUnitOfByte, but the
// control codes 1 to 31 and 127 as the pictures the code page has for them
// (a smiling face, arrows, a house) and 0 as a space.
WCHAR PictureOfByte(unsigned char byte);
// The byte whose picture, or whose character, `character` (a Unicode code
// point) is; -1 for a character the code page does not have.
int ByteOfCharacter(std::uint32_t character);
