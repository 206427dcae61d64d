// The grid as text: a row of spans for each of its rows, one span per run
// of cells that share an attribute, copied from the program's shared
// picture at the page's own refresh and updated in place where they
// changed, and scaled as a whole to fit the window at the grid's aspect.
"use strict";

var GridhostScreen = (function () {
  const { COLUMNS, ROWS, DISPLAY, CELL_ATTRIBUTE_SHIFT } = GridhostConstants;
  const CELLS = COLUMNS * ROWS;
  const REVERSE_VIDEO = GridhostConstants.COMMON_LVB_REVERSE_VIDEO;
  const UNDERSCORE = GridhostConstants.COMMON_LVB_UNDERSCORE;
  const UNIT = (1 << CELL_ATTRIBUTE_SHIFT) - 1;  // a cell's code unit, below its attribute

  function Screen(grid, stage) {
    this.grid = grid;
    this.stage = stage;
    this.rows = [];
    this.runs = [];  // of each row, its spans: {span, text, attribute, units}
    for (let row = 0; row < ROWS; ++row) {
      const element = document.createElement("div");
      this.rows.push(element);
      this.runs.push([]);
      grid.appendChild(element);
    }
    this.units = [];
    this.copy = new Uint32Array(CELLS);
    this.shown = new Uint32Array(CELLS).fill(0xffffffff);
    this.classes = new Map();
    this.heap32 = null;
    this.heapU32 = null;
    this.sequenceIndex = 0;
    this.cellsIndex = 0;
    this.lastSequence = 0;  // before the program's first picture
    this.pictures = 0;
    this.cellWidth = 0;
    this.rowHeight = 0;
    this.Measure();
    window.addEventListener("resize", () => this.Fit());
    if (document.fonts) {
      document.fonts.ready.then(() => this.Measure());
    }
    this.Clear();
  }

  // A blank black screen until the program shows its first picture.
  Screen.prototype.Clear = function () {
    this.copy.fill(0x20);
    this.Paint();
  };

  // A cell is as wide as the font's advance and shown twice as high, the
  // classic 8 x 16 shape. A row is laid out as high as the font's glyphs
  // reach, so that blocks and box-drawing lines meet from row to row, and
  // the scaling stretches it to the cell's height. The probe stands outside
  // the grid, whose scaling would count in.
  Screen.prototype.Measure = function () {
    const style = getComputedStyle(this.grid);
    const probe = document.createElement("span");
    probe.textContent = "\u2588".repeat(COLUMNS);
    Object.assign(probe.style, {
      position: "absolute", visibility: "hidden", whiteSpace: "pre",
      fontFamily: style.fontFamily, fontSize: style.fontSize,
      fontKerning: "none", fontVariantLigatures: "none",
    });
    document.body.appendChild(probe);
    const box = probe.getBoundingClientRect();
    document.body.removeChild(probe);
    this.cellWidth = box.width / COLUMNS;
    this.rowHeight = box.height;
    this.grid.style.width = COLUMNS * this.cellWidth + "px";
    this.grid.style.lineHeight = this.rowHeight + "px";
    for (const row of this.rows) {
      row.style.height = this.rowHeight + "px";
    }
    this.Fit();
  };

  Screen.prototype.Fit = function () {
    const width = COLUMNS * this.cellWidth;
    const height = ROWS * 2 * this.cellWidth;
    const room = this.stage.getBoundingClientRect();
    const scale = Math.min(room.width / width, room.height / height);
    if (!(scale > 0)) {
      return;
    }
    const left = (room.width - width * scale) / 2;
    const top = (room.height - height * scale) / 2;
    const stretch = (2 * this.cellWidth) / this.rowHeight;
    this.grid.style.transform = `translate(${left}px, ${top}px) scale(${scale}, ${scale * stretch})`;
  };

  // The program's memory and the word index of its shared picture.
  Screen.prototype.Attach = function (heap32, heapU32, displayAddress) {
    this.heap32 = heap32;
    this.heapU32 = heapU32;
    this.sequenceIndex = (displayAddress >> 2) + DISPLAY.sequence;
    this.cellsIndex = (displayAddress >> 2) + DISPLAY.cells;
  };

  // Takes the latest whole picture, if there is a new one. An odd sequence
  // number, or one that moved during the copy, means the program was
  // writing: try again, or at the next refresh.
  Screen.prototype.Refresh = function () {
    if (this.heap32 === null) {
      return;
    }
    for (let attempt = 0; attempt < 4; ++attempt) {
      const before = Atomics.load(this.heap32, this.sequenceIndex);
      if (before === this.lastSequence) {
        return;
      }
      if ((before & 1) !== 0) {
        continue;
      }
      this.copy.set(this.heapU32.subarray(this.cellsIndex, this.cellsIndex + CELLS));
      if (Atomics.load(this.heap32, this.sequenceIndex) === before) {
        this.lastSequence = before;
        this.pictures += 1;
        this.Paint();
        return;
      }
    }
  };

  Screen.prototype.ClassOf = function (attribute) {
    let name = this.classes.get(attribute);
    if (name === undefined) {
      let foreground = attribute & 15;
      let background = (attribute >> 4) & 15;
      if ((attribute & REVERSE_VIDEO) !== 0) {
        [foreground, background] = [background, foreground];
      }
      name = `f${foreground} b${background}` + ((attribute & UNDERSCORE) !== 0 ? " u" : "");
      this.classes.set(attribute, name);
    }
    return name;
  };

  // Brings the rows that changed since the last paint up to date, each
  // run of one attribute a span: a span whose run keeps its attribute and
  // text is left alone, one whose text changed gets only its text, and
  // spans are made or dropped only where a row's runs grew or shrank in
  // number, so that unchanged spans cost no style or layout. All of it in
  // one go, so that the picture shown is always one whole picture.
  Screen.prototype.Paint = function () {
    for (let row = 0; row < ROWS; ++row) {
      const start = row * COLUMNS;
      let changed = false;
      for (let i = start; i < start + COLUMNS; ++i) {
        if (this.copy[i] !== this.shown[i]) {
          changed = true;
          break;
        }
      }
      if (!changed) {
        continue;
      }
      const element = this.rows[row];
      const runs = this.runs[row];
      let count = 0;
      let runStart = start;
      while (runStart < start + COLUMNS) {
        const attribute = this.copy[runStart] >>> CELL_ATTRIBUTE_SHIFT;
        let runEnd = runStart + 1;
        while (runEnd < start + COLUMNS && this.copy[runEnd] >>> CELL_ATTRIBUTE_SHIFT === attribute) {
          ++runEnd;
        }
        let run = runs[count];
        if (run === undefined) {
          const span = document.createElement("span");
          const text = document.createTextNode("");
          span.appendChild(text);
          element.appendChild(span);
          run = { span: span, text: text, attribute: -1, units: "" };
          runs.push(run);
        }
        if (run.attribute !== attribute) {
          run.span.className = this.ClassOf(attribute);
          run.attribute = attribute;
        }
        const units = this.Units(runStart, runEnd);
        if (run.units !== units) {
          run.text.data = units;
          run.units = units;
        }
        ++count;
        runStart = runEnd;
      }
      while (runs.length > count) {
        element.removeChild(runs.pop().span);
      }
      this.shown.set(this.copy.subarray(start, start + COLUMNS), start);
    }
  };

  // The text of cells [from, to) of the copy.
  Screen.prototype.Units = function (from, to) {
    const units = this.units;
    units.length = to - from;
    for (let i = from; i < to; ++i) {
      units[i - from] = this.copy[i] & UNIT;
    }
    return String.fromCharCode.apply(null, units);
  };

  // The cell under a point of the window, 0-based, clamped to the grid;
  // `inside` tells whether the point was on the grid at all.
  Screen.prototype.CellAt = function (clientX, clientY) {
    const box = this.grid.getBoundingClientRect();
    const x = (clientX - box.left) / box.width;
    const y = (clientY - box.top) / box.height;
    return {
      column: Math.min(COLUMNS - 1, Math.max(0, Math.floor(x * COLUMNS))),
      row: Math.min(ROWS - 1, Math.max(0, Math.floor(y * ROWS))),
      inside: x >= 0 && x < 1 && y >= 0 && y < 1,
    };
  };

  return Screen;
})();
