// Makes the page cross-origin isolated, without which the browser gives it
// no shared memory for the program's thread: the headers do it, and where
// the host sends none, the site's service worker (gridhost-sw.js) adds
// them to the game's own files from the next load on, so the page
// registers it and reloads once.
"use strict";

var GridhostIsolated = (function () {
  const RELOADED = "gridhost-isolation-reload";
  function Remember(value) {
    try {
      if (value) sessionStorage.setItem(RELOADED, "1"); else sessionStorage.removeItem(RELOADED);
    } catch (error) {
      // Without session storage the page may reload once more; no harm.
    }
  }
  function Reloaded() {
    try {
      return sessionStorage.getItem(RELOADED) !== null;
    } catch (error) {
      return false;
    }
  }

  // Resolves once the page is isolated; otherwise rejects with what is
  // missing, or reloads the page.
  function Isolated(SetStatus) {
    if (window.crossOriginIsolated) {
      Remember(false);
      return Promise.resolve();
    }
    const needs = "This page needs shared memory, which a browser gives only to a page served with the headers " +
      "Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp, " +
      "or through a service worker that adds them; ";
    let missing = null;
    if (window.location.protocol === "file:") {
      missing = "this page was opened from a file (file://), where there are no service workers: " +
        "serve its folder with a web server (see the README)";
    } else if (!window.isSecureContext) {
      missing = "service workers need HTTPS (or this machine's own address), and this page came over plain HTTP";
    } else if (!("serviceWorker" in navigator)) {
      missing = "this browser offers no service workers here (a private window?)";
    } else if (Reloaded()) {
      Remember(false);
      missing = "the service worker did not serve this page (a forced reload skips it): reload the page";
    }
    if (missing !== null) {
      return Promise.reject(new Error(needs + missing + "."));
    }
    SetStatus("loading", "Loading (adding the headers shared memory needs)…");
    // Scoped to the game's folder, and always fetched anew when the browser
    // looks for an update of it, so that a site gone is seen as gone.
    return navigator.serviceWorker.register("gridhost-sw.js", { scope: "./", updateViaCache: "none" })
      .then(() => navigator.serviceWorker.ready)
      .then(() => {
        Remember(true);
        window.location.reload();
        return new Promise(() => {});
      }, (error) => {
        throw new Error(needs + "the service worker could not start: " + error.message + ".");
      });
  }

  return Isolated;
})();
