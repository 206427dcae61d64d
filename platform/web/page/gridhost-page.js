// Lets the program on its worker thread start (gridhost-load.js loads it)
// and answers it: the picture and the input through shared memory
// (gridhost-screen.js, gridhost-input.js, gridhost-touch.js), the message
// box as a dialog that the program's thread waits on, the debugger output
// as lines in the browser's console and in a panel; the files the game
// saves kept in the browser (gridhost-saves.js); the headers that shared
// memory needs added by the site's service worker where the host sends
// none (gridhost-isolation.js). game.js, written by gridhost --pack web,
// says where the game lies, what it is called and which files it has,
// whose bytes follow one another in game.data; gridhost-constants.js,
// written by the web build, what the program's side of the memory is.
"use strict";

(function () {
  const game = GridhostLoad.game;
  const status = document.getElementById("status");
  const box = document.getElementById("box");
  const debugLines = document.getElementById("debug-lines");
  const screen = new GridhostScreen(document.getElementById("grid"), document.getElementById("stage"));
  const forgetBox = document.getElementById("forget-box");
  const savesNotice = document.getElementById("saves-notice");
  let boxOpen = false;
  const input = new GridhostInput(screen, () => boxOpen || forgetBox.open);
  const touch = new GridhostTouch(input, screen, document.getElementById("keys"));
  const saves = new GridhostSaves(game.directory, (text) => {
    savesNotice.textContent = text;
    savesNotice.hidden = false;
  });
  const recordings = new GridhostRecordings(window.location.search, game);
  const decoder = new TextDecoder("utf-8");
  const MAX_DEBUG_LINES = 1000;
  let pendingDebug = "";

  if (game.title) {
    document.title = game.title;
    document.getElementById("title").textContent = game.title;
    document.getElementById("title").hidden = false;
  } else {
    document.title = game.name + " \u2013 gridhost";
  }
  if (game.icon) {
    document.querySelector("link[rel=icon]").href = game.icon;
  }

  function SetStatus(state, text) {
    status.dataset.state = state;
    status.textContent = text;
  }

  // Bytes of the program's memory as text; a view of shared memory must be
  // copied before it can be decoded. The memory grows, and this thread's
  // views of it keep their first length: the text is read through a view
  // of the memory as it is now.
  function Text(address, length) {
    return decoder.decode(new Uint8Array(Module.wasmMemory.buffer, address, length).slice());
  }

  function DebugLine(line) {
    console.log(line);
    debugLines.append(line + "\n");
    while (debugLines.childNodes.length > MAX_DEBUG_LINES) {
      debugLines.removeChild(debugLines.firstChild);
    }
  }

  // The program sends the text and its newline in separate calls: lines
  // are gathered here.
  function DebugOutput(address, length) {
    const text = Text(address, length);
    Module._free(address);
    const parts = (pendingDebug + text).split("\n");
    pendingDebug = parts.pop();
    parts.forEach(DebugLine);
  }

  const ICONS = { 0x10: "\u26d4", 0x20: "\u2753", 0x30: "\u26a0\ufe0f", 0x40: "\u2139\ufe0f" };

  // Shows the box; the program's thread sleeps on `flagAddress` until a
  // new press of Enter, Space or Escape, or a click on OK, dismisses it.
  function MessageBox(textAddress, textLength, captionAddress, captionLength, type, flagAddress) {
    saves.Flush();
    screen.FollowPicture();
    document.getElementById("box-caption").textContent = Text(captionAddress, captionLength);
    document.getElementById("box-text").textContent = Text(textAddress, textLength);
    document.getElementById("box-icon").textContent = ICONS[type & 0xf0] || "";
    box.dataset.flag = String(flagAddress);
    boxOpen = true;
    box.showModal();
    document.getElementById("box-ok").focus();
  }

  function DismissBox() {
    if (!boxOpen) {
      return;
    }
    boxOpen = false;
    box.close();
    const index = Number(box.dataset.flag) >> 2;
    Atomics.store(Module.HEAP32, index, 1);
    Atomics.notify(Module.HEAP32, index);
  }

  const DISMISSING_KEYS = new Set(["Enter", " ", "Escape"]);
  box.addEventListener("keydown", (event) => {
    event.preventDefault();
    event.stopPropagation();
    if (DISMISSING_KEYS.has(event.key) && !event.repeat) {
      DismissBox();
    }
  });
  box.addEventListener("keyup", (event) => {
    event.preventDefault();
    event.stopPropagation();
  });
  box.addEventListener("cancel", (event) => event.preventDefault());
  document.getElementById("box-ok").addEventListener("click", DismissBox);

  // The game's keys stay out of the question; a confirmed one empties the
  // storage and starts the game again from its packaged files.
  document.getElementById("forget").addEventListener("click", () => forgetBox.showModal());
  for (const type of ["keydown", "keyup"]) {
    forgetBox.addEventListener(type, (event) => event.stopPropagation());
  }
  forgetBox.addEventListener("close", () => {
    if (forgetBox.returnValue === "forget") {
      saves.Forget().then(() => window.location.reload());
    }
  });
  // A page being left stores what is still waiting.
  window.addEventListener("pagehide", () => saves.Flush());
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) saves.Flush();
  });

  // While the page is hidden the program waits, at its next reading of the
  // clock, until it is shown again.
  function ShareVisibility(address) {
    const index = (address >> 2) + GridhostConstants.VISIBILITY.hidden;
    const Share = () => {
      Atomics.store(Module.HEAP32, index, document.hidden ? 1 : 0);
      Atomics.notify(Module.HEAP32, index);
    };
    document.addEventListener("visibilitychange", Share);
    Share();
  }

  // The run is over once the program has ended; playing again is a new
  // start of the page, with the files the game saved.
  function Ended(exitStatus) {
    saves.Flush();
    screen.FollowPicture();
    recordings.ended = true;
    SetStatus("ended", exitStatus === 0 ? "The game ended." : `The game ended (exit status ${exitStatus}).`);
    status.dataset.exitStatus = String(exitStatus);
    const again = document.getElementById("again");
    again.hidden = false;
    again.focus();
    recordings.Ended();
  }
  document.getElementById("again").addEventListener("click", () => window.location.reload());

  // The game's files, each at its path under /game, before the start file
  // runs; their bytes are game.data's, in game.js's order.
  let gameData = null;
  function FetchGameData() {
    return fetch("game.data").then((response) => {
      if (!response.ok) throw new Error("could not load game.data (" + response.status + ")");
      return response.arrayBuffer();
    }).then((buffer) => {
      const total = (game.files || []).reduce((sum, [, size]) => sum + size, 0);
      if (buffer.byteLength !== total) {
        throw new Error(`game.data holds ${buffer.byteLength} bytes, game.js lists ${total}`);
      }
      gameData = new Uint8Array(buffer);
    });
  }

  function PlaceGameFiles(FS) {
    let at = 0;
    for (const [path, size] of game.files || []) {
      const full = "/game/" + path;
      FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
      FS.writeFile(full, gameData.subarray(at, at + size));
      at += size;
    }
    FS.mkdirTree(game.directory);
    gameData = null;
  }

  // gridhost-load.js began the program's Module; here is the rest. The
  // run is kept, or a recording played (gridhost-recordings.js).
  Module.arguments.push(...recordings.arguments);
  Object.assign(window.Module, {
    gridhostDebugOutput: DebugOutput,
    gridhostMessageBox: MessageBox,
    // The game required the gridhost module: every key, and the keys its
    // touch screen shows (names separated by spaces).
    gridhostEveryKey: () => input.EveryKeyOn(),
    gridhostTouchKeys: (address, length) => {
      const names = Text(address, length);
      Module._free(address);
      touch.UseKeys(names === "" ? [] : names.split(" "));
    },
    // The game's files exist only once the runtime is up.
    onRuntimeInitialized: function () {
      PlaceGameFiles(Module.FS);
      if (recordings.replay) {
        // A replay plays on the files its run began with and stores none of
        // what it writes: the visitor's saves are theirs.
        saves.Restore(Module.FS, recordings.StartingSaves(), false);
      } else {
        saves.Restore(Module.FS);
        // Those a GIF of the run made in a hidden page of this one starts from.
        window.gridhostKeptSaves = saves.started;
      }
      recordings.Prepare(Module.FS, Module._gridhost_recording());
      Module.FS.chdir(game.directory);
      screen.Attach(Module.HEAP32, Module.HEAPU32, Module._gridhost_display());
      input.Attach(Module.HEAP32, Module._gridhost_input());
      ShareVisibility(Module._gridhost_visibility());
      SetStatus("running", "Running.");
    },
    onExit: Ended,
    onAbort: (what) => SetStatus("failed", "The program stopped: " + what),
  });

  // What the page offers to tests and measurements.
  window.gridhostPage = {
    get pictures() { return screen.pictures; },
    // When the program's first picture was on the screen, in the page's
    // milliseconds; null before.
    get firstPicture() { return screen.firstShown; },
    // The grid's text follows the latest picture now (by itself it does
    // within a quarter of a second).
    FollowPicture: () => screen.FollowPicture(),
    // The pixels of a cell (0-based) as drawn: {width, height, data}.
    Pixels: (column, row) => screen.Pixels(column, row),
    // Each picture drawn from now on, given to `watcher(cells, time)`;
    // null to stop.
    Watch: (watcher) => screen.Watch(watcher),
    get dropped() { return input.dropped; },
    get everyKey() { return input.everyKey; },
    get boxOpen() { return boxOpen; },
    get saves() { return saves.Stats(); },
    get said() { return GridhostLoad.said; },
    get kept() { return recordings.Kept(Module.FS); },
    get isolation() {
      if (!window.crossOriginIsolated) return "none";
      return navigator.serviceWorker && navigator.serviceWorker.controller ? "service worker" : "headers";
    },
  };

  GridhostIsolated(SetStatus)
    .then(() => {
      // The files saved in this browser (none for a replay), the game's own
      // and the recording asked for, read while the program loads.
      GridhostLoad.Ready(Promise.all([recordings.replay ? null : saves.Load(), FetchGameData(), recordings.Load()]));
      return GridhostLoad.Start();
    })
    .catch((error) => SetStatus("failed", error.message));
})();
