// The character that a byte of script text paints: bytes 0 to 127 as they
// are, bytes 128 to 255 as in code page 437, the code page of text consoles
// (219 a full block, 176 to 178 the shades, 179 to 218 box drawing).
#pragma once

#include "platform/api/win_types.h"

WCHAR CodeUnitOfByte(unsigned char byte);
