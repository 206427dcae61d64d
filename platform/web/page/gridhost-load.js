// Starts the program as soon as the page can run it, while the page's
// other scripts still load (it is fetched since the page's head). It
// starts running only once the page is set up and the game's files and
// those saved in this browser are in (Ready). game.js, written by
// gridhost --pack web, says where the game lies and how its site was
// packed.
"use strict";

var GridhostLoad = (function () {
  const game = window.GridhostGame || { directory: "/", name: "gridhost" };
  let Release = null;
  const released = new Promise((resolve) => { Release = resolve; });
  // What the program says on standard error: a replay's verdict.
  const said = [];

  // What the program reads as it starts; the page adds the rest (the
  // arguments of a run kept or replayed among them, before Ready).
  window.Module = {
    // A site packed with --trace or --low-power runs the game as those
    // options do.
    arguments: [...(game.trace ? ["--trace"] : []), ...(game.lowPower ? ["--low-power"] : [])],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      said.push(text);
    },
    // Standard input is empty: the page has no terminal to read from.
    stdin: () => null,
    preRun: [() => {
      Module.addRunDependency("gridhost-page");
      released.then(() => Module.removeRunDependency("gridhost-page"));
    }],
  };

  function Script(source) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = source;
      script.async = false;
      script.onload = resolve;
      script.onerror = () => reject(new Error("could not load " + source));
      document.body.appendChild(script);
    });
  }

  let loading = null;
  function Start() {
    if (loading === null) {
      loading = Script("gridhost.js");
    }
    return loading;
  }
  // Without isolation the program could not run: the page first sees to
  // it (gridhost-isolation.js).
  if (window.crossOriginIsolated) {
    Start().catch(() => {});
  }

  return {
    game: game,
    said: said,
    // Loads the program, if that has not begun; resolves once it has run.
    Start: Start,
    // The program may start once `ready` resolves.
    Ready: (ready) => ready.then(() => Release()),
  };
})();
