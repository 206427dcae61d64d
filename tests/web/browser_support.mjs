// What every browser case needs: the site being tested, checks, a game
// opened and waited for, and the list the cases add themselves to.
import { resolve } from "node:path";
import { Page, Sleep } from "./cdp.mjs";

const [baseGiven, sitesGiven] = process.argv.slice(2);
export const base = baseGiven;
export const sites = resolve(sitesGiven);
export const STEP = 80;  // between input states: the program polls every 20 ms

export function Check(condition, what) {
  if (!condition) throw new Error(what);
}

export function Same(actual, expected, what) {
  Check(JSON.stringify(actual) === JSON.stringify(expected),
    `${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

export async function OpenGame(browser, game, metrics, init = null) {
  const page = await Page.Open(browser, `${base}/${game}/`, metrics, init);
  await page.WaitFor(`document.getElementById("status").dataset.state !== "loading"`, "the program to start");
  return page;
}

export const WaitPicture = (page) => page.WaitFor("gridhostPage.pictures > 0", "a first picture");
export const FirstRow = (page) => page.Evaluate(`(gridhostPage.FollowPicture(),
  document.getElementById("grid").firstChild.textContent)`);

export async function WaitFirstRow(page, prefix) {
  return page.WaitFor(`(() => { const t = document.getElementById("grid").firstChild.textContent;
    return t.startsWith(${JSON.stringify(prefix)}) && t; })()`, `row 1 to read "${prefix}"`, 5000)
    .catch(async (error) => { throw new Error(`${error.message}; row 1: "${(await FirstRow(page)).trimEnd()}"`); });
}

export function Box(page) {
  return page.Evaluate(`({ open: gridhostPage.boxOpen,
    caption: document.getElementById("box-caption").textContent,
    text: document.getElementById("box-text").textContent,
    icon: document.getElementById("box-icon").textContent })`);
}

export async function WaitEnded(page, exitStatus) {
  await page.WaitFor(`document.getElementById("status").dataset.state === "ended"`, "the page to say the game ended");
  const status = await page.Status();
  Same(status.exit, String(exitStatus), "exit status");
  Check(status.text.startsWith("The game ended"), `status line: ${status.text}`);
}

export async function Tap(page, key) {
  await page.Key("keyDown", key);
  await Sleep(STEP);
  await page.Key("keyUp", key);
  await Sleep(STEP);
}


// Cells at the grid's corners, middle and edges, with the edge of the cell
// that a pointer aims at.
export const CELLS = [[0, 0, "first"], [79, 24, "last"], [40, 12, "first"], [13, 7, "last"], [13, 8, "first"], [5, 20, "middle"]];

export const cases = [];
export const Case = (name, run) => cases.push({ name, run });
