// The pictures that code page 437 shows for the control codes, shared by
// every platform that draws cells as text (the terminal, the web page).
#pragma once

#include <cstdint>

// The code page 437 glyph of a control code: 1-31 and 127 (0 is a space);
// any other code is returned unchanged.
std::uint32_t ControlCodeGlyph(unsigned char code);
