// Whether a terminal emulator (libvterm) shows the renderer's picture: the
// renderer's tests check what its bytes show, not which bytes it chose.
#pragma once

#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/terminal/render/cell_encoding.h"
#include "platform/terminal/render/glyph_table.h"
#include "tests/support/emulated_screen.h"

// Where the 80 x 25 `picture` and the emulator's `columns` x `rows` screen
// first differ, or "" when they agree: every cell's glyph as `glyphs` and
// `encoding` write it, both colours (a blank's foreground only where it
// shows), reverse video and underline; a small terminal's notice; and
// beyond the grid, blanks in the terminal's own colours.
std::string PictureDifference(const EmulatedScreen& emulator, const std::vector<CHAR_INFO>& picture, int columns,
                              int rows, const GlyphTable& glyphs, const CellEncoding& encoding);
