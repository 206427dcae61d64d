// Recordings in the page. A game's run is kept in the program's memory as
// it goes, and the page's "Keep this run" button downloads it and a GIF of
// it (made by playing it back, headless, in a hidden page of the site).
// The page's address may ask for more: `?replay=NAME` plays the recording
// NAME that lies beside the page (with `&check`, comparing every picture;
// with `&headless`, showing none and going as fast as it can). A site made
// with a recording of the game (scripts/package-web.sh --attract) plays it
// on load, over and over, until a visitor presses a key or touches the
// page; `?play` starts the game at once. A replay starts from the files
// its run started from and stores nothing it writes.
"use strict";

class GridhostRecordings {
  constructor(search, game) {
    const asked = new URLSearchParams(search);
    this.folder = "/gridhost-recordings";
    this.game = game;
    const name = asked.get("replay");
    // Only a file of the site itself, a bare name; "kept" is the run the
    // page that opened this one holds.
    this.replay = name && /^[A-Za-z0-9._-]+$/.test(name) ? name : null;
    this.attract = !this.replay && !asked.has("play") && Boolean(game.attract);
    if (this.attract) this.replay = game.attract;
    if (this.replay) {
      this.arguments = ["--replay", `${this.folder}/${this.replay}`];
      if (asked.has("check")) this.arguments.push("--check");
      if (asked.has("headless")) this.arguments.push("--headless");
      if (asked.has("gif")) this.arguments.push("--gif", `${this.folder}/run.gif`);
    } else {
      this.arguments = ["--record", `${this.folder}/run.rec`];
    }
    this.bytes = null;
    this.shared = 0;
    const keep = document.getElementById("keep");
    if (keep) {
      keep.hidden = Boolean(this.replay);
      keep.addEventListener("click", () => this.KeepAndDownload());
    }
    if (this.attract) {
      const play = (event) => {
        event.preventDefault();
        window.location.search = "?play";
      };
      window.addEventListener("keydown", play, { capture: true });
      window.addEventListener("pointerdown", play, { capture: true });
    }
  }

  // The recording to play, fetched; nothing when none is asked for.
  Load() {
    if (!this.replay) return Promise.resolve();
    if (this.replay === "kept" && window.parent !== window && window.parent.gridhostKeptBytes) {
      this.bytes = window.parent.gridhostKeptBytes;
      return Promise.resolve();
    }
    return fetch(this.replay).then((response) => {
      if (!response.ok) throw new Error(`no recording ${this.replay} beside the page`);
      return response.arrayBuffer();
    }).then((buffer) => { this.bytes = new Uint8Array(buffer); });
  }

  // The saved files a replay starts from: for the run this page's opener
  // keeps, those it started from; for a recording beside the page, none
  // (the packaged files alone, as the site's maker recorded it).
  StartingSaves() {
    const opener = window.parent !== window ? window.parent : null;
    return this.replay === "kept" && opener && opener.gridhostKeptSaves ? opener.gridhostKeptSaves : new Map();
  }

  // Once the runtime is up, before the program starts; `shared` is where
  // the program hands the kept run over (see platform/web/shared_recording.cpp).
  Prepare(FS, shared) {
    FS.mkdirTree(this.folder);
    if (this.bytes) FS.writeFile(`${this.folder}/${this.replay}`, this.bytes);
    this.shared = shared;
  }

  // An attract run loops; a visitor's input has already left for the game.
  Ended() {
    if (this.attract) window.location.reload();
  }

  // The kept run as written at its end, or null.
  Kept(FS) {
    try {
      return this.replay ? null : FS.readFile(`${this.folder}/run.rec`);
    } catch (error) {
      return null;
    }
  }

  // The run as the program holds it now: asked for, and copied once the
  // program's thread has put it out (at its next update); after the run's
  // end, from its file.
  Snapshot() {
    if (this.ended || !this.shared) {
      const kept = this.Kept(Module.FS);
      return kept ? Promise.resolve(kept) : Promise.reject(new Error("no run kept"));
    }
    const words = this.shared >> 2;
    Atomics.store(Module.HEAP32, words, 1);
    return new Promise((resolve, reject) => {
      const started = performance.now();
      const Look = () => {
        if (Atomics.load(Module.HEAP32, words + 1) === 1) {
          const address = Module.HEAPU32[words + 2];
          const length = Module.HEAPU32[words + 3];
          const bytes = new Uint8Array(Module.wasmMemory.buffer, address, length).slice();
          Atomics.store(Module.HEAP32, words + 1, 0);
          Atomics.store(Module.HEAP32, words, 0);
          resolve(bytes);
        } else if (this.ended) {
          Atomics.store(Module.HEAP32, words, 0);
          this.Snapshot().then(resolve, reject);
        } else if (performance.now() - started > 5000) {
          Atomics.store(Module.HEAP32, words, 0);
          reject(new Error("the program did not hand the run over"));
        } else {
          setTimeout(Look, 10);
        }
      };
      Look();
    });
  }

  // A GIF of `bytes`: the recording played back headless in a hidden page.
  Gif(bytes) {
    window.gridhostKeptBytes = bytes;
    const frame = document.createElement("iframe");
    frame.hidden = true;
    // Checked too: its verdict goes to the console with the page's own.
    frame.src = "?replay=kept&check&headless&gif";
    document.body.appendChild(frame);
    return new Promise((resolve, reject) => {
      const started = performance.now();
      const Look = () => {
        const inner = frame.contentWindow;
        const status = inner && inner.document.getElementById("status");
        if (status && status.dataset.state === "ended") {
          try {
            resolve(inner.Module.FS.readFile(`${this.folder}/run.gif`));
          } catch (error) {
            reject(error);
          }
          frame.remove();
        } else if (status && status.dataset.state === "failed" || performance.now() - started > 120000) {
          frame.remove();
          reject(new Error("the GIF could not be made"));
        } else {
          setTimeout(Look, 50);
        }
      };
      Look();
    });
  }

  Download(bytes, name, type) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  KeepAndDownload() {
    const name = this.game.name || "gridhost";
    return this.Snapshot()
      .then((bytes) => {
        this.Download(bytes, `${name}.rec`, "application/octet-stream");
        return this.Gif(bytes);
      })
      .then((gif) => this.Download(gif, `${name}.gif`, "image/gif"))
      .catch((error) => console.warn("keeping the run: " + error.message));
  }
}
