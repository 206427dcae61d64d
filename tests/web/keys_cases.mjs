// The gridhost module in the page: every key by its place, typed text, the
// wheel and the middle button from the browser's own events; the keys a
// game declares as buttons on a phone; and a game that does not ask meets
// the page as before.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Sleep } from "./cdp.mjs";
import { STEP, Check, Same, OpenGame, WaitPicture, Case } from "./browser_support.mjs";
import { PHONES, Finger, Rect, Middle, CheckLayout, TouchTap } from "./touch_cases.mjs";

// The probe's rows (tests/support/games/keys): presses, keys down, text,
// wheel and middle button.
const Rows = async (page) => (await page.Rows()).slice(0, 4).map((row) => row.trimEnd());

async function WaitRows(page, expected, what) {
  const deadline = Date.now() + 5000;
  let rows = await Rows(page);
  while (Date.now() < deadline && expected.some((row, i) => row !== null && rows[i] !== row)) {
    await Sleep(20);
    rows = await Rows(page);
  }
  Same(rows.filter((_, i) => expected[i] !== null), expected.filter((row) => row !== null), what);
}

const Counts = (up, down, left, right, space, a) =>
  `up=${up} down=${down} left=${left} right=${right} space=${space} a=${a}`;

// Whether the page kept each key's default action from the browser, by code.
async function DefaultsPrevented(page, keys) {
  const seen = page.Evaluate(`new Promise((resolve) => {
    const seen = {};
    const Look = (event) => { seen[event.code] = event.defaultPrevented; };
    window.addEventListener("keydown", Look);
    setTimeout(() => { window.removeEventListener("keydown", Look); resolve(seen); }, 1500);
  })`);
  await Sleep(100);
  for (const key of keys) {
    await page.Key("keyDown", key);
    await page.Key("keyUp", key);
  }
  return seen;
}

async function OpenKeys(browser, metrics) {
  const page = await OpenGame(browser, "keys", metrics);
  await WaitPicture(page);
  await page.WaitFor("gridhostPage.everyKey", "the page to take every key");
  return page;
}

Case("keys: every tap of the arrows, Space and A once, instant ones too; a hold once; Shift types capitals", async (browser) => {
  const page = await OpenKeys(browser);
  const keys = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", " ", "a"];
  for (const key of keys) {
    await page.Key("keyDown", key);
    await Sleep(STEP);
    await page.Key("keyUp", key);
    await Sleep(STEP);
  }
  await WaitRows(page, [Counts(1, 1, 1, 1, 1, 1), "held=", "text=[ a]", null], "after a tap of each");
  // Press and release in one go: both reach the program before its poll.
  for (const key of keys) {
    await Promise.all([page.Key("keyDown", key), page.Key("keyUp", key)]);
    await Sleep(STEP);
  }
  await WaitRows(page, [Counts(2, 2, 2, 2, 2, 2), "held=", "text=[ a a]", null], "after an instant tap of each");
  // Held for a second, repeating as a keyboard does: one press, down all
  // the while, and every repeat types.
  await page.Key("keyDown", "a");
  for (let i = 0; i < 12; ++i) {
    await Sleep(40);
    await page.Key("keyDown", "a", true);
  }
  await WaitRows(page, [Counts(2, 2, 2, 2, 2, 3), "held=a", "text=[ a a" + "a".repeat(13) + "]", null], "a held");
  await page.Key("keyUp", "a");
  await page.Key("keyDown", "Shift", false, 8);
  await page.Key("keyDown", "A", false, 8);
  await WaitRows(page, [Counts(2, 2, 2, 2, 2, 4), "held=a,shift", null, null], "Shift with A");
  await page.Key("keyUp", "A", false, 8);
  await page.Key("keyUp", "Shift");
  await WaitRows(page, [null, "held=", "text=[ a a" + "a".repeat(13) + "A]", null], "Shift's capital");
  // A key held as the page loses the keyboard is let go.
  await page.Key("keyDown", "ArrowLeft");
  await WaitRows(page, [null, "held=left", null, null], "left held");
  await page.Evaluate(`window.dispatchEvent(new Event("blur"))`);
  await WaitRows(page, [null, "held=", null, null], "left let go with the keyboard");
  return page;
});

Case("keys: the wheel's notches and a touchpad's small steps add up; the middle button; the page does not scroll", async (browser) => {
  const page = await OpenKeys(browser);
  const point = await page.CellPoint(40, 12);
  for (const delta of [-100, -100, -100, 100]) {
    await page.Wheel(point, delta);
    await Sleep(STEP);
  }
  await WaitRows(page, [null, null, null, "wheel=2 middle=0"], "three notches away, one back");
  for (let i = 0; i < 10; ++i) {
    await page.Wheel(point, -10);  // a touchpad: a tenth of a notch each
  }
  await WaitRows(page, [null, null, null, "wheel=3 middle=0"], "a touchpad's steps");
  await page.Mouse("mouseMoved", point);
  await page.Mouse("mousePressed", point, "middle", 4);
  await page.Mouse("mouseReleased", point, "middle", 0);
  await WaitRows(page, [null, null, null, "wheel=3 middle=1"], "a quick middle click");
  Same(await page.Evaluate("scrollY"), 0, "the page's scroll");
  // The game's keys stay the game's; the browser's own keys stay its.
  Same(await DefaultsPrevented(page, ["a", "F1", "F12", "Tab"]), { KeyA: true, F1: true, F12: false, Tab: true }, "default actions prevented");
  return page;
});

Case("keys: a game without the module meets the page as before", async (browser) => {
  const page = await OpenGame(browser, "input");
  await WaitPicture(page);
  Same(await page.Evaluate("gridhostPage.everyKey"), false, "every key taken");
  Same(await page.Evaluate(`[...document.getElementById("keys").children].map((b) => b.outerHTML)`), [
    '<button type="button" tabindex="-1" data-key="Escape" aria-label="Escape">Esc</button>',
    '<button type="button" tabindex="-1" data-key="Enter">Enter</button>',
  ], "the on-screen keys");
  Same(await DefaultsPrevented(page, ["a", "F1", "ArrowUp", "Tab"]), { KeyA: false, F1: false, ArrowUp: true, Tab: true }, "default actions prevented");
  return page;
});

const DECLARED = ["up", "down", "left", "right", "space", "a", "text"].map((name) => `#keys [aria-label="${name}"]`);

for (const phone of PHONES) {
  const size = `${phone.width} x ${phone.height}`;
  Case(`keys ${size}: the declared keys beside the grid, the arrows as a pad; a tap counts once, a hold once; the text key types`, async (browser) => {
    const page = await OpenKeys(browser, phone);
    await CheckLayout(page, phone, true, [...DECLARED, '#keys [data-key="Enter"]', '#keys [data-key="Escape"]']);
    if (process.env.GRIDHOST_WEB_SHOTS) {
      writeFileSync(join(process.env.GRIDHOST_WEB_SHOTS, `keys-${phone.width}x${phone.height}.png`), await page.Screenshot());
    }
    const [up, left, right, down] = await Promise.all(["up", "left", "right", "down"].map(
      async (name) => Middle(await Rect(page, `#keys [aria-label="${name}"]`))));
    Check(up.y < left.y && left.y === right.y && right.y < down.y && left.x < up.x && up.x < right.x &&
      Math.abs(up.x - down.x) < 1, `the pad's arrows at ${JSON.stringify({ up, left, right, down })}`);
    const names = ["up", "down", "left", "right", "space", "a"];
    for (const name of names) {
      await TouchTap(page, Middle(await Rect(page, `#keys [aria-label="${name}"]`)));
      await Sleep(STEP);
    }
    await WaitRows(page, [Counts(1, 1, 1, 1, 1, 1), "held=", "text=[]", null], "a tap on each");
    // Held: the key stays down until the finger lifts.
    await page.Touch("touchStart", [Finger(up)]);
    await Sleep(4 * STEP);
    await WaitRows(page, [Counts(2, 1, 1, 1, 1, 1), "held=up", null, null], "up held");
    await page.Touch("touchEnd", []);
    await WaitRows(page, [Counts(2, 1, 1, 1, 1, 1), "held=", null, null], "up let go");
    // The text key brings up the phone's keyboard: its text is typed text.
    await TouchTap(page, Middle(await Rect(page, DECLARED[6])));
    await page.WaitFor(`document.activeElement.classList.contains("text-field")`, "the text field to take the keyboard");
    await page.Send("Input.insertText", { text: "Hi é" });
    await WaitRows(page, [null, null, "text=[Hi é]", null], "text from the phone's keyboard");
    return page;
  });
}
