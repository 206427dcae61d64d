// What a cell's code unit shows as, shared by every platform that draws
// cells as text (the terminal, the web page): the pictures that code page
// 437 shows for the control codes, and no unit that cannot stand alone.
#pragma once

#include <cstdint>

// 0 as a space, 1-31 and 127 as their code page 437 pictures, a C1 control
// (0x80-0x9F) or a lone surrogate half as U+FFFD, any other unit as it is.
std::uint16_t CellGlyph(std::uint16_t unit);
