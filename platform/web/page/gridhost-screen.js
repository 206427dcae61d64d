// The grid: a canvas that shows the picture, drawn at the browser's refresh
// by gridhost-render.js (in a worker of its own where the browser allows),
// under the same picture as text, a row of text for each of the grid's
// rows, which can be selected, copied and read by a screen reader. Drawing
// the picture costs the page's thread nothing; its text follows the
// picture at most four times a second, at once after a pause, and before
// every copy. Both are scaled as a whole to fit the window at the grid's
// aspect.
"use strict";

var GridhostScreen = (function () {
  const { COLUMNS, ROWS, CELL_ATTRIBUTE_SHIFT } = GridhostConstants;
  const CELLS = COLUMNS * ROWS;
  const UNIT = (1 << CELL_ATTRIBUTE_SHIFT) - 1;  // a cell's code unit, below its attribute
  // The text follows the picture at most this often.
  const TEXT_INTERVAL_MS = 250;
  const PICTURES = 0;  // the word of the drawing's counts: pictures taken

  // Runs the drawing in a worker when the canvas can be handed to one;
  // else here, at this thread's refresh. Resolves to something to send the
  // drawing's messages to.
  function StartDrawing(canvas, Answer) {
    let worker = null;
    if (typeof canvas.transferControlToOffscreen === "function" && typeof Worker === "function") {
      try {
        worker = new Worker("gridhost-render.js");
      } catch (error) {
        // A page from a file may start no worker; it says so itself soon.
      }
    }
    if (worker !== null) {
      worker.onmessage = (event) => Answer(event.data);
      return Promise.resolve({
        Send: (message) => {
          if (message.kind === "start") {
            message.canvas = canvas.transferControlToOffscreen();
            worker.postMessage(message, [message.canvas]);
          } else {
            worker.postMessage(message);
          }
        },
      });
    }
    const Load = (source) => new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = source;
      script.onload = resolve;
      script.onerror = () => reject(new Error("could not load " + source));
      document.head.appendChild(script);
    });
    return Load("gridhost-painter.js").then(() => Load("gridhost-render.js"))
      .then(() => {
        const renderer = new GridhostRenderer((message) => setTimeout(() => Answer(message)),
          (callback) => requestAnimationFrame(callback));
        return { Send: (message) => renderer.Handle({ ...message, canvas: message.canvas || canvas }) };
      });
  }

  function Screen(grid, stage) {
    this.grid = grid;
    this.stage = stage;
    this.rows = [];
    for (let row = 0; row < ROWS; ++row) {
      const element = document.createElement("div");
      element.appendChild(document.createTextNode(" ".repeat(COLUMNS)));
      this.rows.push(element.firstChild);
      grid.appendChild(element);
    }
    this.canvas = document.createElement("canvas");
    this.canvas.id = "picture";
    this.canvas.setAttribute("aria-hidden", "true");
    stage.insertBefore(this.canvas, grid);
    this.stats = new Int32Array(typeof SharedArrayBuffer === "function" ? new SharedArrayBuffer(8) : new ArrayBuffer(8));
    this.picture = null;
    this.copy = new Uint32Array(CELLS);
    this.shown = new Uint32Array(CELLS).fill(0x20);
    this.units = [];
    this.textAt = -Infinity;
    this.textTimer = null;
    this.canvasSize = "";
    this.cellWidth = 0;
    this.rowHeight = 0;
    this.requests = new Map();
    this.nextRequest = 1;
    this.watcher = null;
    this.firstShown = null;  // when the program's first picture was on the screen
    this.drawing = StartDrawing(this.canvas, (message) => this.Answer(message));
    this.Measure();
    window.addEventListener("resize", () => this.Fit());
    if (document.fonts) {
      document.fonts.ready.then(() => this.Measure());
    }
    // A copy takes the text of the latest picture.
    document.addEventListener("copy", () => this.FollowPicture());
  }

  // The pictures the page has taken from the program.
  Object.defineProperty(Screen.prototype, "pictures", {
    get: function () { return Atomics.load(this.stats, PICTURES); },
  });

  Screen.prototype.Send = function (message) {
    this.drawing.then((drawing) => drawing.Send(message));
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
    for (const text of this.rows) {
      text.parentNode.style.height = this.rowHeight + "px";
    }
    this.Fit();
  };

  // Scales the text to the room, and lays the canvas over the same box on
  // whole pixels of the screen, as many of them as it covers.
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
    const ratio = window.devicePixelRatio || 1;
    const pixelLeft = Math.round(left * ratio);
    const pixelTop = Math.round(top * ratio);
    const pixelWidth = Math.max(1, Math.round((left + width * scale) * ratio) - pixelLeft);
    const pixelHeight = Math.max(1, Math.round((top + height * scale) * ratio) - pixelTop);
    Object.assign(this.canvas.style, {
      left: pixelLeft / ratio + "px", top: pixelTop / ratio + "px",
      width: pixelWidth / ratio + "px", height: pixelHeight / ratio + "px",
    });
    const size = `${pixelWidth}x${pixelHeight}`;
    const message = { width: pixelWidth, height: pixelHeight, fontFamily: getComputedStyle(this.grid).fontFamily };
    if (this.canvasSize === "") {
      this.Send({ kind: "start", stats: this.stats, ...message });
    } else if (size !== this.canvasSize) {
      this.Send({ kind: "resize", ...message });
    }
    this.canvasSize = size;
  };

  // The program's memory and the address of its shared picture.
  Screen.prototype.Attach = function (heap32, heapU32, displayAddress) {
    this.picture = new GridhostPicture(heap32, heapU32, displayAddress);
    this.Send({ kind: "attach", memory: heap32.buffer, displayAddress: displayAddress });
    this.Send({ kind: "text", after: 0 });
  };

  Screen.prototype.Answer = function (message) {
    if (message.kind === "changed") {
      // Soon enough after the text last followed, at once; else when the
      // interval is over.
      const wait = this.textAt + TEXT_INTERVAL_MS - performance.now();
      if (wait <= 0) {
        this.FollowPicture();
      } else if (this.textTimer === null) {
        this.textTimer = setTimeout(() => this.FollowPicture(), wait);
      }
    } else if (message.kind === "shown") {
      this.firstShown = message.time - performance.timeOrigin;
    } else if (message.kind === "picture") {
      if (this.watcher !== null) this.watcher(message.cells, message.time);
    } else if (message.kind === "pixels") {
      const resolve = this.requests.get(message.id);
      this.requests.delete(message.id);
      resolve({ width: message.width, height: message.height, data: message.data });
    }
  };

  // The text of the latest picture, in the rows that changed; then the
  // drawing is asked to tell of the next change.
  Screen.prototype.FollowPicture = function () {
    if (this.textTimer !== null) {
      clearTimeout(this.textTimer);
      this.textTimer = null;
    }
    if (this.picture === null) {
      return;
    }
    this.textAt = performance.now();
    if (this.picture.Take(this.copy)) {
      for (let row = 0; row < ROWS; ++row) {
        const start = row * COLUMNS;
        for (let i = start; i < start + COLUMNS; ++i) {
          if ((this.copy[i] & UNIT) !== (this.shown[i] & UNIT)) {
            this.rows[row].data = this.Units(start, start + COLUMNS);
            break;
          }
        }
      }
      this.shown.set(this.copy);
    }
    this.Send({ kind: "text", after: this.picture.lastSequence });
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

  // For tests and measurements: the pixels of a cell as drawn, and each
  // picture drawn, given to `watcher(cells, time)` (null for none; the
  // time is the epoch's milliseconds).
  Screen.prototype.Pixels = function (column, row) {
    const id = this.nextRequest++;
    return new Promise((resolve) => {
      this.requests.set(id, resolve);
      this.Send({ kind: "pixels", id: id, column: column, row: row });
    });
  };

  Screen.prototype.Watch = function (watcher) {
    this.watcher = watcher;
    this.Send({ kind: "watch", on: watcher !== null });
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
