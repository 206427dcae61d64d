// Recordings in the page, asked for in its address: `?replay=NAME` plays
// the recording NAME that lies beside the page (with `&check`, comparing
// every picture; with `&headless`, showing none and going as fast as it
// can), and `?record` keeps the run. Neither asked, the program starts as
// always. The recording to play is fetched before the program starts and
// waits for it in the program's files, outside the game's folder (which
// the page keeps); a kept run is read back from there.
"use strict";

class GridhostRecordings {
  constructor(search) {
    const asked = new URLSearchParams(search);
    const name = asked.get("replay");
    this.folder = "/gridhost-recordings";
    // Only a file of the site itself: a bare name.
    this.replay = name && /^[A-Za-z0-9._-]+$/.test(name) ? name : null;
    this.record = !this.replay && asked.has("record");
    this.arguments = [];
    if (this.replay) {
      this.arguments = ["--replay", `${this.folder}/${this.replay}`];
      if (asked.has("check")) this.arguments.push("--check");
      if (asked.has("headless")) this.arguments.push("--headless");
    } else if (this.record) {
      this.arguments = ["--record", `${this.folder}/run.rec`];
    }
    this.bytes = null;
    // What the program says on standard error: a replay's verdict.
    this.said = [];
  }

  // The recording to play, fetched; nothing when none is asked for.
  Load() {
    if (!this.replay) return Promise.resolve();
    return fetch(this.replay).then((response) => {
      if (!response.ok) throw new Error(`no recording ${this.replay} beside the page`);
      return response.arrayBuffer();
    }).then((buffer) => { this.bytes = new Uint8Array(buffer); });
  }

  // Once the runtime is up, before the program starts.
  Prepare(FS) {
    if (this.arguments.length === 0) return;
    FS.mkdirTree(this.folder);
    if (this.bytes) FS.writeFile(`${this.folder}/${this.replay}`, this.bytes);
  }

  // The kept run's bytes, or null.
  Kept(FS) {
    try {
      return this.record ? FS.readFile(`${this.folder}/run.rec`) : null;
    } catch (error) {
      return null;
    }
  }
}
