// A picture of console cells as pixels: each cell its code page 437 glyph
// of the bitmap font (picture/font_from_pcf.py makes it at build time from
// a font of Debian's), in its foreground on its background, reverse video
// and underline as the console shows them. Pure.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/windows_console_api.h"

// The size of a cell in pixels.
int CellPixelWidth();
int CellPixelHeight();

// Fills `pixels` (resized to width x height cells of pixels, row by row)
// with colour indices 0 to 15.
void DrawCells(const CHAR_INFO* cells, int width, int height, std::vector<std::uint8_t>& pixels);
