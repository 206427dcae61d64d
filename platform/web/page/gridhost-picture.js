// Whole pictures taken from the program's shared picture, by the page's
// thread for the grid's text and by the drawing worker for its canvas. The
// program makes the sequence number odd while it writes a picture: a copy
// begun at an even number that has not moved by the copy's end is one
// picture, never half of one and half of another.
"use strict";

var GridhostPicture = (function () {
  const { COLUMNS, ROWS, DISPLAY } = GridhostConstants;
  const CELLS = COLUMNS * ROWS;

  // `heap32` and `heapU32` view the program's memory, whose picture lies
  // at `displayAddress`.
  function Picture(heap32, heapU32, displayAddress) {
    this.heap32 = heap32;
    this.heapU32 = heapU32;
    this.sequenceIndex = (displayAddress >> 2) + DISPLAY.sequence;
    this.cellsIndex = (displayAddress >> 2) + DISPLAY.cells;
    this.lastSequence = 0;  // before the program's first picture
    this.scratch = new Uint32Array(CELLS);
  }

  Picture.CELLS = CELLS;

  // Copies the latest whole picture into `cells` (CELLS words) and returns
  // true, if there is a new one. The program may be writing: a few tries,
  // then the next call tries again; `cells` holds only whole pictures.
  Picture.prototype.Take = function (cells) {
    for (let attempt = 0; attempt < 4; ++attempt) {
      const before = Atomics.load(this.heap32, this.sequenceIndex);
      if (before === this.lastSequence) {
        return false;
      }
      if ((before & 1) !== 0) {
        continue;
      }
      this.scratch.set(this.heapU32.subarray(this.cellsIndex, this.cellsIndex + CELLS));
      if (Atomics.load(this.heap32, this.sequenceIndex) === before) {
        this.lastSequence = before;
        cells.set(this.scratch);
        return true;
      }
    }
    return false;
  };

  return Picture;
})();
