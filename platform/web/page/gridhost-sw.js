// The page's service worker, for hosts that cannot be told to send the two
// headers without which a browser gives a page no shared memory (GitHub
// Pages, a plain `python3 -m http.server`): it adds them to the responses
// of the game's own files, and touches nothing else. Its scope is the
// game's folder, which for a site at an origin's root (a user's GitHub
// Pages site) is the whole origin: every other page there must reach the
// browser as if there were no worker, or an image from elsewhere on it
// would be blocked. Once the game's site is gone from its folder, the
// worker unregisters itself. The page registers it and reloads once, since
// a page is isolated or not from the response that brought it. Nothing is
// cached.
"use strict";

// What `gridhost --pack web` writes into the folder, by name; the folder's
// own address is its index.html.
const OWN_FILES = new Set([
  "", "index.html", "game.js", "game.data", "gridhost.js", "gridhost.worker.js", "gridhost.wasm",
]);
// The page's own scripts and style, and the game's icon.
const OWN_PAGE_FILE = /^(gridhost-[a-z]+\.(js|css)|game-icon\.[a-z]+)$/;

function Own(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return false;
  const name = url.pathname.slice(scope.pathname.length);
  return OWN_FILES.has(name) || OWN_PAGE_FILE.test(name);
}

// Whether the site is still there: this worker's own script is still
// served. Gone (404 or 410), the worker unregisters itself; a network that
// does not answer says nothing either way.
function CheckSite() {
  return fetch(self.location.href, { cache: "no-cache" }).then((response) => {
    if (response.status === 404 || response.status === 410) return self.registration.unregister();
    return false;
  }, () => false);
}

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  // A page visited, the game's or another of the origin: is the site still there?
  if (request.mode === "navigate") event.waitUntil(CheckSite());
  if (!Own(new URL(request.url))) return;
  // A request only the cache may answer cannot be made again from here.
  if (request.cache === "only-if-cached" && request.mode !== "same-origin") return;
  event.respondWith(fetch(request).then((response) => {
    // Redirects and opaque answers pass as they are; they carry no body of
    // ours. Nor does a page that is not there.
    if (response.status === 0 || response.type === "opaqueredirect" || !response.ok) return response;
    const headers = new Headers(response.headers);
    headers.set("Cross-Origin-Opener-Policy", "same-origin");
    headers.set("Cross-Origin-Embedder-Policy", "require-corp");
    return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
  }));
});
