// Turns a picture of console cells into the bytes that make a terminal show
// it, given what the terminal shows already (kept here, in memory): only
// the cells that differ are written, with relative cursor moves and colour
// changes only where needed, the whole frame inside one synchronized
// update. Pure: bytes are appended to a caller's buffer, nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_api.h"
#include "platform/terminal/glyph_table.h"

class Renderer {
public:
    Renderer();

    // The terminal's size in cells; a change repaints everything next frame.
    void Resize(int columns, int rows);
    // The terminal's contents are unknown (after a resume, a message box, a
    // terminal reset): the next frame repaints everything.
    void Invalidate();

    // Appends to `out` what turns the terminal's screen into `cells`
    // (`width` x `height`, row by row, drawn at the top left). Appends
    // nothing when the screen already shows them.
    void Render(const CHAR_INFO* cells, int width, int height, std::string& out);

    int Columns() const { return columns; }
    int Rows() const { return rows; }

private:
    // A cell as the terminal shows it: the code point written and the
    // attribute bits that change its look.
    struct Shown {
        std::uint32_t codePoint;
        WORD attributes;
        bool operator==(const Shown& other) const {
            return codePoint == other.codePoint && attributes == other.attributes;
        }
    };

    void Repaint(const CHAR_INFO* cells, int width, int height, std::string& out);
    void MoveTo(int column, int row, std::string& out);
    void RewriteGap(int column, int row, std::string& out);
    void SetAttributes(WORD attributes, std::string& out);
    void Put(const Shown& cell, int column, int row, std::string& out);
    // The one-line request for a larger terminal, below the grid or on
    // the last row.
    void DrawNotice(int height, std::string& out);

    int columns;
    int rows;
    bool repaint;
    // The grid last drawn and what of it the terminal shows.
    int shownWidth;
    int shownHeight;
    std::vector<Shown> shown;
    // Where the terminal's cursor is; -1 when not known.
    int cursorColumn;
    int cursorRow;
    // The terminal's current attributes; false when not known.
    bool attributesKnown;
    WORD currentAttributes;
    GlyphTable glyphs;
};
