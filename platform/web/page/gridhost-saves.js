// Keeps the files a game writes in its folder from one visit to the next,
// in the browser's IndexedDB: one database per game page, one record per
// file, keyed by its path in the folder, holding its bytes or, for a file
// of the package that the game removed, that it is gone. The packaged files
// are the starting state; what is stored replaces them before the start
// file runs.
//
// The program's file calls run on this, the page's, thread: emscripten
// hands every file system call of the program's thread over to it and
// waits. So the file system is watched here, by wrapping its open, write,
// close, rename, unlink and truncate, and stored from here, in transactions
// that run while the game plays on: a file closed, renamed or removed is
// stored at once, one written but still open within WRITE_DELAY.
"use strict";

var GridhostSaves = (function () {
  const STORE = "files";
  const WRITE_DELAY = 500;  // ms; the promise is "within a second"
  const OPEN_PATIENCE = 5000;  // ms for the storage to answer at start
  const { O_WRONLY, O_RDWR, O_TRUNC } = GridhostConstants;

  // One database per page: games on one site, in folders of their own,
  // keep apart; index.html and its folder are one page.
  function DatabaseName() {
    const path = window.location.pathname;
    return "gridhost " + path.slice(0, path.lastIndexOf("/") + 1);
  }

  function Normalize(path) {
    const parts = [];
    for (const part of path.split("/")) {
      if (part === "..") parts.pop();
      else if (part !== "" && part !== ".") parts.push(part);
    }
    return "/" + parts.join("/");
  }

  function Request(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = (event) => {
        event.preventDefault();
        reject(request.error);
      };
    });
  }

  function Why(error) {
    if (error && error.name === "QuotaExceededError") {
      return "the browser's storage for this site is full";
    }
    return "the browser refused its storage" + (error && error.message ? " (" + error.message + ")" : "");
  }

  // `directory` is the game's folder; `Notice(text)` tells the player.
  function Saves(directory, Notice) {
    this.directory = directory;
    this.Notice = Notice;
    this.database = null;
    this.stored = new Map();     // what the storage held at start
    this.started = new Map();    // what was put over the packaged files
    this.packaged = new Set();   // paths in the folder that came with the package
    this.dirty = new Set();      // paths changed since they were last stored
    this.firstChange = 0;        // when the oldest of those changed
    this.timer = 0;
    this.writing = false;
    this.again = false;          // changes came while a transaction ran
    this.off = false;            // refused, full or forgotten: store nothing more
    // For tests and measurements: transactions done, and the time from a
    // change to its stored copy, the last and the longest.
    this.stats = { transactions: 0, lastDelay: 0, maxDelay: 0 };
  }

  // Opens the storage and reads what it holds; resolves either way.
  Saves.prototype.Load = function () {
    let opened;
    try {
      const request = indexedDB.open(DatabaseName(), 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      opened = Request(request);
    } catch (error) {
      opened = Promise.reject(error);
    }
    const patience = new Promise((_, reject) => setTimeout(
      () => reject(new Error("it did not answer")), OPEN_PATIENCE));
    return Promise.race([opened, patience])
      .then((database) => {
        this.database = database;
        const store = database.transaction(STORE).objectStore(STORE);
        return Promise.all([Request(store.getAllKeys()), Request(store.getAll())]);
      })
      .then(([keys, values]) => keys.forEach((key, i) => this.stored.set(key, values[i])))
      .catch((error) => this.Refuse(error));
  };

  Saves.prototype.Refuse = function (error) {
    if (!this.off) {
      this.off = true;
      this.Notice("Saves will not be kept: " + Why(error) + ".");
    }
  };

  Saves.prototype.Path = function (key) {
    return this.directory + "/" + key;
  };

  // A path as the program's calls give it: relative ones are taken from the
  // current directory.
  Saves.prototype.Absolute = function (path) {
    return Normalize(path.startsWith("/") ? path : this.FS.cwd() + "/" + path);
  };

  // The path in the game's folder, or null for a file elsewhere.
  Saves.prototype.Key = function (path) {
    if (typeof path !== "string") return null;
    const normal = this.Absolute(path);
    return normal.startsWith(this.directory + "/") ? normal.slice(this.directory.length + 1) : null;
  };

  Saves.prototype.Files = function (FS, path, found) {
    for (const name of FS.readdir(path)) {
      if (name === "." || name === "..") continue;
      const child = path + "/" + name;
      if (FS.isDir(FS.stat(child).mode)) this.Files(FS, child, found);
      else found.push(child);
    }
    return found;
  };

  // Puts what was stored (or `records` in its place) over the packaged
  // files, then, unless `keep` is false, watches the folder to store what
  // changes. Called once the package is in place and before the start file
  // runs. What was put there stays in `started`.
  Saves.prototype.Restore = function (FS, records = this.stored, keep = true) {
    this.FS = FS;
    this.started = new Map(records);
    for (const path of this.Files(FS, this.directory, [])) this.packaged.add(this.Key(path));
    for (const [key, record] of this.started) {
      // Only a key as Key() makes it, a path inside the folder: the storage
      // is the site's, and any page of the site may write it.
      if (typeof key !== "string" || this.Key(this.Path(key)) !== key) {
        console.warn("gridhost: a stored file outside the game's folder was left alone: " + String(key));
        continue;
      }
      const path = this.Path(key);
      try {
        if (record.removed) {
          if (FS.analyzePath(path).exists) FS.unlink(path);
        } else {
          FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
          FS.writeFile(path, record.data);
        }
      } catch (error) {
        console.warn("gridhost: could not restore " + key + ": " + error);
      }
    }
    this.stored.clear();
    if (keep) this.Watch(FS);
  };

  Saves.prototype.Watch = function (FS) {
    const saves = this;
    const Writable = (stream) => (stream.flags & (O_WRONLY | O_RDWR)) !== 0 || (stream.flags & O_TRUNC) !== 0;
    // Keeping saves never gets in the way of the call itself.
    const Note = (after, args) => {
      try {
        after.apply(null, args);
      } catch (error) {
        console.warn("gridhost: a change was not noted for storing: " + error);
      }
    };
    const Wrap = (name, after) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        Note(after, [result].concat(Array.from(arguments)));
        return result;
      };
    };
    Wrap("open", (stream) => {
      if (Writable(stream)) saves.Changed(stream.path, false);
    });
    Wrap("write", (_, stream) => saves.Changed(stream.path, false));
    Wrap("truncate", (_, path) => saves.Changed(path, false));
    Wrap("ftruncate", (_, fd) => {
      const stream = FS.getStream(fd);
      if (stream) saves.Changed(stream.path, false);
    });
    Wrap("unlink", (_, path) => saves.Changed(path, true));
    Wrap("rmdir", (_, path) => saves.Changed(path, true));
    Wrap("rename", (_, from, to) => {
      saves.ChangedTree(from);
      saves.ChangedTree(to);
      saves.Soon(0);
    });
    // Only a closed stream that could write has news.
    const close = FS.close;
    FS.close = function (stream) {
      const news = stream.path && Writable(stream);
      const result = close.apply(this, arguments);
      if (news) Note(() => saves.Changed(stream.path, true), []);
      return result;
    };
  };

  Saves.prototype.Mark = function (key) {
    if (this.dirty.size === 0) this.firstChange = performance.now();
    this.dirty.add(key);
  };

  Saves.prototype.Changed = function (path, now) {
    const key = path ? this.Key(path) : null;
    if (key === null || this.off) return;
    this.Mark(key);
    this.Soon(now ? 0 : WRITE_DELAY);
  };

  // A rename may move a folder: every file under either name changed.
  Saves.prototype.ChangedTree = function (path) {
    const key = this.Key(path);
    if (key === null || this.off) return;
    const prefix = key + "/";
    for (const known of this.packaged) if (known.startsWith(prefix)) this.Mark(known);
    for (const known of this.dirty) if (known.startsWith(prefix)) this.Mark(known);
    const normal = this.Absolute(path);
    if (this.FS.analyzePath(normal).exists && this.FS.isDir(this.FS.stat(normal).mode)) {
      for (const file of this.Files(this.FS, normal, [])) this.Mark(this.Key(file));
    } else {
      this.Mark(key);
    }
  };

  Saves.prototype.Soon = function (delay) {
    if (this.timer !== 0 && delay > 0) return;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = 0;
      this.Flush();
    }, delay);
  };

  // Stores every changed file as it is now, in one transaction.
  Saves.prototype.Flush = function () {
    if (this.off || this.database === null || this.dirty.size === 0) return;
    if (this.writing) {
      this.again = true;
      return;
    }
    const FS = this.FS;
    const since = this.firstChange;
    const keys = [...this.dirty];
    this.dirty.clear();
    this.writing = true;
    let transaction;
    try {
      transaction = this.database.transaction(STORE, "readwrite");
      const store = transaction.objectStore(STORE);
      for (const key of keys) {
        const path = this.Path(key);
        const node = FS.analyzePath(path);
        if (node.exists && !FS.isDir(node.object.mode)) {
          store.put({ data: FS.readFile(path) }, key);
        } else if (node.exists) {
          continue;
        } else if (this.packaged.has(key)) {
          store.put({ removed: true }, key);
        } else {
          store.delete(key);
        }
      }
    } catch (error) {
      this.writing = false;
      this.Refuse(error);
      return;
    }
    transaction.oncomplete = () => {
      const delay = performance.now() - since;
      this.stats.transactions += 1;
      this.stats.lastDelay = delay;
      this.stats.maxDelay = Math.max(this.stats.maxDelay, delay);
      this.writing = false;
      if (this.again || this.dirty.size > 0) {
        this.again = false;
        this.Flush();
      }
    };
    transaction.onabort = () => {
      this.writing = false;
      this.Refuse(transaction.error);
    };
  };

  // Idle: every change stored (or nothing to be stored any more).
  Saves.prototype.Stats = function () {
    const idle = this.off || (this.dirty.size === 0 && !this.writing && this.timer === 0);
    return Object.assign({ idle: idle, kept: !this.off }, this.stats);
  };

  // Empties the storage; resolves when it is empty (or was refused).
  Saves.prototype.Forget = function () {
    this.off = true;
    clearTimeout(this.timer);
    if (this.database === null) return Promise.resolve();
    const transaction = this.database.transaction(STORE, "readwrite");
    transaction.objectStore(STORE).clear();
    return new Promise((resolve) => {
      transaction.oncomplete = resolve;
      transaction.onabort = resolve;
    });
  };

  return Saves;
})();
