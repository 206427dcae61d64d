// Draws pictures of cells on a canvas of the grid's size in the screen's
// own pixels: each cell the pixels between its rounded edges, so that
// neighbours meet exactly, its background first, then its character in the
// font, stretched to the cell as the grid's text is; the block elements as
// rectangles on those pixels, so that blocks side by side or one above the
// other show no seam. Only rows that changed since the last picture are
// drawn again.
"use strict";

var GridhostPainter = (function () {
  const { COLUMNS, ROWS, CELL_ATTRIBUTE_SHIFT } = GridhostConstants;
  const CELLS = COLUMNS * ROWS;
  const REVERSE_VIDEO = GridhostConstants.COMMON_LVB_REVERSE_VIDEO;
  const UNDERSCORE = GridhostConstants.COMMON_LVB_UNDERSCORE;
  const UNIT = (1 << CELL_ATTRIBUTE_SHIFT) - 1;  // a cell's code unit, below its attribute

  // The console's classic palette, in its index order.
  const PALETTE = [
    "#000000", "#000080", "#008000", "#008080", "#800000", "#800080", "#808000", "#c0c0c0",
    "#808080", "#0000ff", "#00ff00", "#00ffff", "#ff0000", "#ff00ff", "#ffff00", "#ffffff",
  ];

  // U+2580 to U+259F, by their offset from U+2580: the rectangles each
  // fills with the foreground, [left, top, right, bottom] in eighths of the
  // cell, or for the three shades the share of foreground over background.
  const BLOCK_FIRST = 0x2580;
  const BLOCKS = [];
  const SHADES = [];
  BLOCKS[0x00] = [[0, 0, 8, 4]];  // upper half
  for (let eighths = 1; eighths <= 8; ++eighths) {
    BLOCKS[eighths] = [[0, 8 - eighths, 8, 8]];  // lower eighths to the full block
  }
  for (let eighths = 7; eighths >= 1; --eighths) {
    BLOCKS[0x09 + 7 - eighths] = [[0, 0, eighths, 8]];  // left eighths
  }
  BLOCKS[0x10] = [[4, 0, 8, 8]];  // right half
  SHADES[0x11] = 0.25;
  SHADES[0x12] = 0.5;
  SHADES[0x13] = 0.75;
  BLOCKS[0x14] = [[0, 0, 8, 1]];  // upper eighth
  BLOCKS[0x15] = [[7, 0, 8, 8]];  // right eighth
  const UL = [0, 0, 4, 4], UR = [4, 0, 8, 4], LL = [0, 4, 4, 8], LR = [4, 4, 8, 8];
  [[LL], [LR], [UL], [UL, LL, LR], [UL, LR], [UL, UR, LL], [UL, UR, LR], [UR], [UR, LL], [UR, LL, LR]]
    .forEach((quadrants, i) => { BLOCKS[0x16 + i] = quadrants; });

  function Painter(context) {
    this.context = context;
    this.columnEdges = new Int32Array(COLUMNS + 1);
    this.rowEdges = new Int32Array(ROWS + 1);
    this.drawn = new Uint32Array(CELLS);
    this.scaleX = 1;
    this.scaleY = 1;
    this.baseline = 0;
    this.fill = "";
  }

  Painter.PALETTE = PALETTE;

  // The canvas is `width` x `height` pixels now; the font is `fontFamily`.
  // Everything is drawn again at the next picture.
  Painter.prototype.Resize = function (width, height, fontFamily) {
    for (let column = 0; column <= COLUMNS; ++column) {
      this.columnEdges[column] = Math.round((column * width) / COLUMNS);
    }
    for (let row = 0; row <= ROWS; ++row) {
      this.rowEdges[row] = Math.round((row * height) / ROWS);
    }
    // A cell is as wide as the font's advance and as high as its glyphs
    // reach, stretched to the cell: box-drawing lines meet their
    // neighbours as the font draws them.
    const context = this.context;
    const size = 100;
    context.font = `${size}px ${fontFamily}`;
    const metrics = context.measureText("\u2588");
    const ascent = metrics.fontBoundingBoxAscent !== undefined ? metrics.fontBoundingBoxAscent : size * 0.8;
    const descent = metrics.fontBoundingBoxDescent !== undefined ? metrics.fontBoundingBoxDescent : size * 0.2;
    this.scaleX = width / COLUMNS / (metrics.width || size * 0.6);
    this.scaleY = height / ROWS / (ascent + descent);
    this.baseline = ascent;
    this.fill = "";
    this.drawn.fill(0xffffffff);
  };

  Painter.prototype.Fill = function (colour) {
    if (this.fill !== colour) {
      this.context.fillStyle = colour;
      this.fill = colour;
    }
  };

  // Draws the rows of `cells` that differ from the picture drawn last;
  // returns whether there were any.
  Painter.prototype.Paint = function (cells) {
    let any = false;
    for (let row = 0; row < ROWS; ++row) {
      const start = row * COLUMNS;
      for (let i = start; i < start + COLUMNS; ++i) {
        if (cells[i] !== this.drawn[i]) {
          this.PaintRow(cells, row);
          this.drawn.set(cells.subarray(start, start + COLUMNS), start);
          any = true;
          break;
        }
      }
    }
    return any;
  };

  Painter.prototype.PaintRow = function (cells, row) {
    const context = this.context;
    const top = this.rowEdges[row];
    const height = this.rowEdges[row + 1] - top;
    const start = row * COLUMNS;
    context.setTransform(1, 0, 0, 1, 0, 0);
    // The backgrounds first, a run of one colour at a time.
    for (let column = 0; column < COLUMNS;) {
      const background = Background(cells[start + column] >>> CELL_ATTRIBUTE_SHIFT);
      let end = column + 1;
      while (end < COLUMNS && Background(cells[start + end] >>> CELL_ATTRIBUTE_SHIFT) === background) {
        ++end;
      }
      this.Fill(PALETTE[background]);
      context.fillRect(this.columnEdges[column], top, this.columnEdges[end] - this.columnEdges[column], height);
      column = end;
    }
    for (let column = 0; column < COLUMNS; ++column) {
      const cell = cells[start + column];
      const unit = cell & UNIT;
      const attribute = cell >>> CELL_ATTRIBUTE_SHIFT;
      const left = this.columnEdges[column];
      const width = this.columnEdges[column + 1] - left;
      this.Fill(PALETTE[Foreground(attribute)]);
      if ((attribute & UNDERSCORE) !== 0) {
        const thickness = Math.max(1, Math.round(height / 16));
        context.fillRect(left, top + height - thickness, width, thickness);
      }
      if (unit === 0x20 || unit === 0) {
        continue;
      }
      const block = unit - BLOCK_FIRST;
      if (block >= 0 && block < 0x20) {
        if (BLOCKS[block] !== undefined) {
          for (const [x0, y0, x1, y1] of BLOCKS[block]) {
            const l = left + Math.round((x0 * width) / 8);
            const t = top + Math.round((y0 * height) / 8);
            context.fillRect(l, t, left + Math.round((x1 * width) / 8) - l, top + Math.round((y1 * height) / 8) - t);
          }
        } else {
          context.globalAlpha = SHADES[block];
          context.fillRect(left, top, width, height);
          context.globalAlpha = 1;
        }
        continue;
      }
      context.setTransform(this.scaleX, 0, 0, this.scaleY, left, top);
      context.fillText(String.fromCharCode(unit), 0, this.baseline);
      context.setTransform(1, 0, 0, 1, 0, 0);
    }
  };

  function Foreground(attribute) {
    return ((attribute & REVERSE_VIDEO) !== 0 ? attribute >> 4 : attribute) & 15;
  }

  function Background(attribute) {
    return ((attribute & REVERSE_VIDEO) !== 0 ? attribute : attribute >> 4) & 15;
  }

  // The pixels of the cell (column, row), for the page's tests: its width,
  // its height and its RGBA bytes, row by row.
  Painter.prototype.Pixels = function (column, row) {
    const left = this.columnEdges[column];
    const top = this.rowEdges[row];
    const width = this.columnEdges[column + 1] - left;
    const height = this.rowEdges[row + 1] - top;
    const image = this.context.getImageData(left, top, width, height);
    return { width: width, height: height, data: Array.from(image.data) };
  };

  return Painter;
})();
