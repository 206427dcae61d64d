// Saves that outlive a reload, storage refused, and a site served by a
// host that sends no isolation headers (the service worker adds them).
import { spawn } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Page, Sleep } from "./cdp.mjs";
import {
  base, sites, STEP, Check, Same, OpenGame, WaitFirstRow, WaitEnded, Tap, Box, Case,
} from "./browser_support.mjs";

const SAVES_START = "note=none packaged=from the package log=none";

// What the storage of the saves page holds, read beside the page.
export function Stored(page) {
  return page.Evaluate(`new Promise((resolve, reject) => {
    const path = location.pathname;
    const request = indexedDB.open("gridhost " + path.slice(0, path.lastIndexOf("/") + 1));
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const store = request.result.transaction("files").objectStore("files");
      const keys = store.getAllKeys(), values = store.getAll();
      values.onsuccess = () => { request.result.close(); resolve(Object.fromEntries(keys.result.map((key, i) =>
        [key, values.result[i].removed ? "removed" : new TextDecoder().decode(values.result[i].data)]))); };
    };
  })`);
}

export const WaitStored = (page) => page.WaitFor("gridhostPage.saves.idle", "every change to be stored");

async function Click(page, selector, button = "left") {
  const point = await page.Evaluate(`(() => { const b = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 }; })()`);
  await page.Mouse("mouseMoved", point);
  await page.Mouse("mousePressed", point, button, button === "left" ? 1 : 2);
  await Sleep(STEP);
  await page.Mouse("mouseReleased", point, button, 0);
  await Sleep(STEP);
}

// Through the page's own control and its question; the page starts again.
async function ForgetSaves(page) {
  await Click(page, "#forget");
  Same(await page.Evaluate(`document.getElementById("forget-box").open`), true, "the question open");
  await page.Evaluate("window.gridhostOldDocument = true");
  await Click(page, "#forget-yes");
  await page.WaitFor(`!window.gridhostOldDocument && document.getElementById("status").dataset.state === "running"`,
    "the page to start again");
}

// A saves page with nothing stored from an earlier case.
export async function OpenSaves(browser) {
  const page = await OpenGame(browser, "saves");
  await ForgetSaves(page);
  await WaitFirstRow(page, SAVES_START);
  return page;
}

// Each step changes the saves game's files, then what row 1 shows and what
// is stored must outlive a reload.
const SAVE_STEPS = [
  ["two saves through a rename, which leaves no trace of the file it moved",
    async (page) => { await Tap(page, "Enter"); await Tap(page, "Enter"); },
    "note=count 2 packaged=from the package log=none", { "note.txt": "count 2" }],
  ["removals: a packaged file stays removed, a saved one is forgotten", (page) => Click(page, "#grid"),
    "note=none packaged=none log=none", { "packaged.txt": "removed" }],
  ["a file still open is stored once flushed, before its close", (page) => Click(page, "#grid", "right"),
    "note=none packaged=none log=pressed,", { "log.txt": "pressed\n", "packaged.txt": "removed" }],
];

Case("saves: files written, renamed and removed in the folder outlive a reload", async (browser) => {
  const page = await OpenSaves(browser);
  for (const [step, Act, row, stored] of SAVE_STEPS) {
    await Act(page);
    await WaitFirstRow(page, row);
    await WaitStored(page);
    Same(await Stored(page), stored, `stored after ${step}`);
    await page.Reload();
    await WaitFirstRow(page, row);
  }
  Same(page.errors.length, 0, "exceptions in the page");
  return page;
});

Case("saves: Forget saved files asks first, then starts again from the packaged files", async (browser) => {
  const page = await OpenSaves(browser);
  await Tap(page, "Enter");
  await WaitFirstRow(page, "note=count 1 ");
  await WaitStored(page);
  await Click(page, "#forget");
  Same(await page.Evaluate(`document.getElementById("forget-box").open`), true, "the question open");
  // Keys while the question is open are not the game's: Enter answers it
  // with its default, keeping them.
  await Tap(page, "Enter");
  await page.WaitFor(`!document.getElementById("forget-box").open`, "Enter to keep them");
  await Sleep(3 * STEP);
  await WaitFirstRow(page, "note=count 1 ");
  await page.Reload();
  await WaitFirstRow(page, "note=count 1 ");
  await ForgetSaves(page);
  await WaitFirstRow(page, SAVES_START);
  Same(await Stored(page), {}, "stored after forgetting");
  return page;
});
// Records put into the saves page's storage beside the page, as another
// page of the site could: { key: text }.
function Store(page, records) {
  return page.Evaluate(`new Promise((resolve, reject) => {
    const path = location.pathname;
    const request = indexedDB.open("gridhost " + path.slice(0, path.lastIndexOf("/") + 1));
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction("files", "readwrite");
      for (const [key, text] of Object.entries(${JSON.stringify(records)})) {
        transaction.objectStore("files").put({ data: new TextEncoder().encode(text) }, key);
      }
      transaction.oncomplete = () => { request.result.close(); resolve(true); };
      transaction.onerror = () => reject(transaction.error);
    };
  })`);
}

Case("saves: a stored key that leads out of the game's folder is not restored", async (browser) => {
  const page = await OpenSaves(browser);
  // The game loads ../shared/text.lua, packaged beside its folder.
  const overwrite = "error('a stored file replaced the packaged one', 0)";
  await Store(page, {
    "../shared/text.lua": overwrite, "/../shared/text.lua": overwrite,
    "note.txt/../../shared/text.lua": overwrite, "./note.txt": "count 9", "note.txt": "count 7",
  });
  await page.Reload();
  await WaitFirstRow(page, "note=count 7 packaged=from the package log=none");
  Same((await Box(page)).open, false, "a box open");
  Same(page.errors.length, 0, "exceptions in the page");
  await ForgetSaves(page);
  return page;
});

// Storage the browser refuses (a private window, a blocked site) or that
// is full, each as the browser reports it.
const REFUSALS = [
  ["indexedDB.open throws", "refused", `IDBFactory.prototype.open = function () {
    throw new DOMException("The operation is insecure.", "SecurityError"); };`],
  ["indexedDB.open fails", "refused", `IDBFactory.prototype.open = function () {
    const request = {};
    setTimeout(() => { request.error = new DOMException("A mutation operation was attempted on a database that did not allow mutations.", "InvalidStateError");
      request.onerror({ preventDefault() {} }); });
    return request; };`],
  ["the storage is full", "full", `IDBObjectStore.prototype.put = function () {
    throw new DOMException("The quota has been exceeded.", "QuotaExceededError"); };`],
];

for (const [how, word, mock] of REFUSALS) {
  Case(`saves: when ${how}, the page says once that saves are not kept, and the game plays`, async (browser) => {
    const page = await Page.Open(browser, `${base}/saves/`, undefined, mock);
    await WaitFirstRow(page, SAVES_START);
    for (let i = 1; i <= 3; ++i) {
      await Tap(page, "Enter");
      await WaitFirstRow(page, `note=count ${i} `);
    }
    const notice = await page.Evaluate(`document.getElementById("saves-notice").textContent`);
    Check(notice.startsWith("Saves will not be kept: ") && notice.includes(word), `notice: ${notice}`);
    Same(notice.split("Saves").length, 2, "notices");
    Same((await page.Status()).state, "running", "state");
    await page.Reload();
    await WaitFirstRow(page, SAVES_START);
    Same(page.errors.length, 0, "exceptions in the page");
    return page;
  });
}

// A static server that sends no header of its own choosing: Python's.
async function PlainServer(folder) {
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder],
    { stdio: ["ignore", "pipe", "ignore"] });
  const port = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const match = text.match(/port (\d+)/);
      if (match) resolve(match[1]);
    });
    server.on("exit", () => reject(new Error("http.server ended: " + text)));
  });
  return { url: `http://127.0.0.1:${port}/`, Stop: () => server.kill() };
}

// Counts the documents loaded in the tab.
const COUNT_LOADS = `sessionStorage.setItem("loads", String(Number(sessionStorage.getItem("loads")) + 1));`;
const Loads = (page) => page.Evaluate(`Number(sessionStorage.getItem("loads"))`);

Case("any static host: without the headers the service worker adds them, on first load and on reload", async (browser) => {
  const server = await PlainServer(join(sites, "life"));
  try {
    const page = await Page.Open(browser, server.url, undefined, COUNT_LOADS);
    await page.WaitFor("window.gridhostPage && gridhostPage.pictures > 0", "a first picture");
    Same(await page.Evaluate("gridhostPage.isolation"), "service worker", "isolated by");
    Same(await Loads(page), 2, "documents loaded: the first and the one reload");
    await page.Reload();
    await page.WaitFor("gridhostPage.pictures > 0", "a picture after the reload");
    Same(await Loads(page), 3, "documents loaded after a reload");
    Same(await page.Evaluate("gridhostPage.isolation"), "service worker", "isolated by, after a reload");
    await Tap(page, "Escape");
    await WaitEnded(page, 0);
    await page.Close();
  } finally {
    server.Stop();
  }
  // With the headers, the page starts at once.
  const page = await Page.Open(browser, `${base}/life/`, undefined, COUNT_LOADS);
  await page.WaitFor("window.gridhostPage && gridhostPage.pictures > 0", "a first picture");
  Same(await page.Evaluate("gridhostPage.isolation"), "headers", "isolated by");
  Same(await Loads(page), 1, "documents loaded with the headers");
  return page;
});

// A site at an origin's root, as a user's GitHub Pages site is, beside
// another page of that origin that shows an image from elsewhere.
const OTHER_PAGE = `<!DOCTYPE html><title>other</title>
<img src="BASE/pixel.png" onload="document.title = 'img=loaded'" onerror="document.title = 'img=BLOCKED'">`;
// A PNG of one pixel.
const PIXEL = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=", "base64");

async function OtherPage(browser, url) {
  const page = await Page.Open(browser, url);
  const title = await page.WaitFor(`document.title.startsWith("img=") && document.title`, "the image to load or fail");
  const isolated = await page.Evaluate("window.crossOriginIsolated");
  return { page, title, isolated };
}

Case("a site at an origin's root: the service worker touches no other page there, and goes with the site", async (browser) => {
  const root = mkdtempSync(join(tmpdir(), "gridhost-root-site-"));
  cpSync(join(sites, "life"), root, { recursive: true });
  mkdirSync(join(root, "other"));
  writeFileSync(join(root, "other", "index.html"), OTHER_PAGE.replace("BASE", base));
  writeFileSync(join(sites, "pixel.png"), PIXEL);
  const server = await PlainServer(root);
  try {
    const other = await OtherPage(browser, `${server.url}other/`);
    Same([other.title, other.isolated], ["img=loaded", false], "the other page before the game");
    await other.page.Close();
    const game = await Page.Open(browser, server.url);
    await game.WaitFor("window.gridhostPage && gridhostPage.pictures > 0", "a first picture");
    Same(await game.Evaluate("gridhostPage.isolation"), "service worker", "isolated by");
    const after = await OtherPage(browser, `${server.url}other/`);
    Same([after.title, after.isolated], ["img=loaded", false], "the other page after the game");
    Same(await after.page.Evaluate("navigator.serviceWorker.controller !== null"), true, "in the worker's scope");
    await after.page.Close();
    await game.Close();
    // The game's site is taken away; its worker goes at the next visit of
    // a page there.
    for (const name of readdirSync(root)) if (name !== "other") rmSync(join(root, name), { recursive: true });
    const gone = await OtherPage(browser, `${server.url}other/`);
    Same(gone.title, "img=loaded", "the other page once the site is gone");
    await gone.page.WaitFor(`navigator.serviceWorker.getRegistrations().then((all) => all.length === 0)`,
      "the worker to unregister itself");
    return gone.page;
  } finally {
    server.Stop();
    rmSync(join(sites, "pixel.png"), { force: true });
    rmSync(root, { recursive: true, force: true });
  }
});

Case("a page opened from a file says what it lacks and why", async (browser) => {
  const page = await Page.Open(browser, "file://" + join(sites, "picture", "index.html"));
  await page.WaitFor(`document.getElementById("status").dataset.state === "failed"`, "the page to fail");
  const text = (await page.Status()).text;
  for (const needed of ["Cross-Origin-Opener-Policy: same-origin", "Cross-Origin-Embedder-Policy: require-corp",
    "file://", "service worker"]) {
    Check(text.includes(needed), `status "${text}" does not name ${needed}`);
  }
  return page;
});
