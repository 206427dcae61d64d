// Text that the program writes to the terminal on the user's behalf (the
// report of a box, kept for after the exit): shown as the box shows it, so
// that no byte of a script's error text reaches the terminal as a control
// character or an escape sequence.
#pragma once

#include <string>

#include "platform/terminal/render/cell_encoding.h"

// `text` read as UTF-8, as the box reads it, in the bytes of `encoding`:
// line feeds and tabs stay, carriage returns go (the box drops them too),
// the other control codes become their code page 437 pictures and C1
// controls and undecodable bytes U+FFFD, each written as a cell writes it.
std::string VisibleText(const std::string& text, const CellEncoding& encoding);
