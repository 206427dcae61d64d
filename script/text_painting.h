// A line of UTF-8 text painted into a screen buffer, each character as its
// code page 437 glyph: what gridhost.DrawText does to the cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.h"

// Paints `text` (`length` bytes of UTF-8) from the 1-based cell x, y
// rightwards with `attributes`: a character the code page has not (or a
// byte that is no UTF-8) as '?', what falls off the grid left out. Returns
// the number of cells painted.
int PaintText(ScreenBuffer& buffer, std::int32_t x, std::int32_t y, const char* text, std::size_t length,
              WORD attributes);
