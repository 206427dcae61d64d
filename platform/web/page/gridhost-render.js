// The grid's picture on its canvas, drawn as soon as the program shows it
// (it wakes those that wait on its sequence number), or at the browser's
// refresh where waiting so is not offered: in a worker of its own, where
// the canvas is handed over, so that drawing costs the page's thread
// nothing; on the page's thread where the browser cannot hand a canvas
// over. Either way it answers the same messages:
//   start  {canvas, stats, width, height, fontFamily}  begin drawing
//   attach {memory, displayAddress}  the program's memory and its picture
//   resize {width, height, fontFamily}  the canvas's new size in pixels
//   text   {after}  tell the page ("changed") once a picture newer than the
//          one of sequence number `after` has changed what is drawn
//   watch  {on}  send each picture drawn ("picture", {cells, time})
//   pixels {id, column, row}  the pixels of a cell ("pixels", {id, ...})
// and counts the program's pictures it took in stats[0]; once the first of
// them has been drawn and shown (the next refresh has come), it says when
// ("shown", {time}, the epoch's milliseconds).
"use strict";

var GridhostRenderer = (function () {
  function Renderer(reply, nextFrame) {
    this.reply = reply;
    this.nextFrame = nextFrame;
    this.canvas = null;
    this.painter = null;
    this.stats = null;
    this.picture = null;
    this.cells = new Uint32Array(GridhostPicture.CELLS).fill(0x20);  // black until the first picture
    this.textWanted = false;
    this.lastChange = 0;  // the sequence number of the last picture that changed the drawing
    this.watching = false;
    // Whether it can wait for the program's pictures; else it looks at
    // every refresh.
    this.waits = typeof Atomics.waitAsync === "function";
  }

  Renderer.prototype.Handle = function (message) {
    switch (message.kind) {
      case "start":
        this.canvas = message.canvas;
        this.stats = message.stats;
        this.painter = new GridhostPainter(this.canvas.getContext("2d", { alpha: false }));
        this.Resize(message);
        if (!this.waits) {
          this.nextFrame(() => this.EveryFrame());
        }
        break;
      case "attach":
        this.picture = new GridhostPicture(new Int32Array(message.memory), new Uint32Array(message.memory),
          message.displayAddress);
        if (this.waits) {
          this.Wait();
        }
        break;
      case "resize":
        this.Resize(message);
        break;
      case "text":
        if (((this.lastChange - message.after) | 0) > 0) {
          this.reply({ kind: "changed" });
        } else {
          this.textWanted = true;
        }
        break;
      case "watch":
        this.watching = message.on;
        break;
      case "pixels":
        this.reply({ kind: "pixels", id: message.id, ...this.painter.Pixels(message.column, message.row) });
        break;
    }
  };

  Renderer.prototype.Resize = function (message) {
    this.canvas.width = message.width;
    this.canvas.height = message.height;
    this.painter.Resize(message.width, message.height, message.fontFamily);
    this.painter.Paint(this.cells);
  };

  // Draws each picture as the program shows it.
  Renderer.prototype.Wait = function () {
    const waited = Atomics.waitAsync(this.picture.heap32, this.picture.sequenceIndex, this.picture.lastSequence);
    Promise.resolve(waited.value).then(() => {
      this.Frame();
      this.Wait();
    });
  };

  Renderer.prototype.EveryFrame = function () {
    this.nextFrame(() => this.EveryFrame());
    this.Frame();
  };

  Renderer.prototype.Frame = function () {
    const taken = this.picture !== null && this.picture.Take(this.cells);
    if (taken) {
      Atomics.add(this.stats, 0, 1);
    }
    if (taken && Atomics.load(this.stats, 0) === 1) {
      this.nextFrame(() => this.reply({ kind: "shown", time: performance.timeOrigin + performance.now() }));
    }
    if (this.painter.Paint(this.cells) && taken) {
      this.lastChange = this.picture.lastSequence;
      if (this.textWanted) {
        this.textWanted = false;
        this.reply({ kind: "changed" });
      }
    }
    if (taken && this.watching) {
      this.reply({ kind: "picture", cells: this.cells.slice(), time: performance.timeOrigin + performance.now() });
    }
  };

  return Renderer;
})();

// In a worker: the scripts it needs, then the messages.
if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  importScripts("gridhost-constants.js", "gridhost-picture.js", "gridhost-painter.js");
  const nextFrame = typeof self.requestAnimationFrame === "function"
    ? (callback) => self.requestAnimationFrame(callback)
    : (callback) => setTimeout(callback, 1000 / 60);
  const renderer = new GridhostRenderer((message) => self.postMessage(message), nextFrame);
  self.onmessage = (event) => renderer.Handle(event.data);
}
