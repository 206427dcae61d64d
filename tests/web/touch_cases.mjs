// Touch on phones held either way, and on a desktop page: taps, drags,
// long presses and two-finger taps on the grid, and the on-screen keys.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Sleep } from "./cdp.mjs";
import {
  STEP, Check, Same, OpenGame, WaitPicture, FirstRow, WaitFirstRow, Tap, CELLS, Case,
} from "./browser_support.mjs";

export const PHONES = [
  { width: 390, height: 844, deviceScaleFactor: 3, mobile: true },
  { width: 844, height: 390, deviceScaleFactor: 3, mobile: true },
];
const Size = ({ width, height }) => `${width} x ${height}`;
export const Finger = (point, id = 1) => ({ x: point.x, y: point.y, id });
export const Rect = (page, selector) => page.Evaluate(`(() => {
  const b = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
  return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width, height: b.height }; })()`);
export const Middle = (rect) => ({ x: (rect.left + rect.right) / 2, y: (rect.top + rect.bottom) / 2 });
const KEYS = ['#keys [data-key="Enter"]', '#keys [data-key="Escape"]'];

// The grid at its aspect, filling the room it has, and the on-screen keys
// beside it, all inside the window. On a phone the keys take no room from
// the grid: it is as wide as the screen, or as high as the status line
// leaves it.
export async function CheckLayout(page, view, phone = false, keys = KEYS) {
  const grid = await Rect(page, "#grid");
  const stage = await Rect(page, "#stage");
  Check(Math.abs(grid.width / grid.height - 1.6) < 0.01, `grid aspect ${grid.width / grid.height}`);
  Check(Math.abs(grid.width - stage.width) < 1 || Math.abs(grid.height - stage.height) < 1,
    `grid ${grid.width} x ${grid.height} in a stage of ${stage.width} x ${stage.height}`);
  const footer = await Rect(page, "footer");
  Check(!phone || grid.width > view.width - 1 || grid.height > view.height - footer.height - 1,
    `grid ${grid.width} x ${grid.height} on a phone of ${view.width} x ${view.height}`);
  const Within = (r) => r.left >= 0 && r.top >= 0 && r.right <= view.width + 0.5 && r.bottom <= view.height + 0.5;
  const Apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  Check(Within(grid), `grid ${JSON.stringify(grid)} off the screen`);
  for (const selector of keys) {
    const key = await Rect(page, selector);
    Check(key.width >= 44 && key.height >= 44, `a key of ${key.width} x ${key.height}`);
    Check(Within(key) && Apart(key, grid), `key ${JSON.stringify(key)} off the screen or over the grid`);
  }
  return grid;
}

// Row 1 still reads `text` a while later: nothing came late or twice.
async function StillReads(page, text) {
  await Sleep(5 * STEP);
  Same((await FirstRow(page)).trimEnd(), text, "row 1 a while later");
}

// A finger down and up again at once, as the browser reports a quick tap.
export async function TouchTap(page, point) {
  await page.Touch("touchStart", [Finger(point)]);
  await page.Touch("touchEnd", []);
}

async function OpenPhone(browser, phone, game = "input") {
  const page = await OpenGame(browser, game, phone);
  await WaitPicture(page);
  return page;
}

for (const phone of PHONES) {
  Case(`touch ${Size(phone)}: the grid fits at its aspect, turned too, the keys beside it; nothing scrolls or zooms`, async (browser) => {
    const page = await OpenPhone(browser, phone, "minesweeper");
    const grid = await CheckLayout(page, phone, true);
    if (process.env.GRIDHOST_WEB_SHOTS) {
      writeFileSync(join(process.env.GRIDHOST_WEB_SHOTS, `phone-${phone.width}x${phone.height}.png`), await page.Screenshot());
    }
    // A drag down the grid and a pinch on it.
    const from = await page.CellPoint(40, 2);
    await page.Touch("touchStart", [Finger(from)]);
    for (let row = 4; row <= 24; row += 4) {
      await page.Touch("touchMove", [Finger(await page.CellPoint(40, row))]);
      await Sleep(20);
    }
    await page.Touch("touchEnd", []);
    const [a, b] = [await page.CellPoint(38, 12), await page.CellPoint(42, 12)];
    await page.Touch("touchStart", [Finger(a, 1)]);
    await page.Touch("touchStart", [Finger(a, 1), Finger(b, 2)]);
    for (let spread = 10; spread <= 100; spread += 10) {
      await page.Touch("touchMove", [Finger({ x: a.x - spread, y: a.y }, 1), Finger({ x: b.x + spread, y: b.y }, 2)]);
      await Sleep(20);
    }
    await page.Touch("touchEnd", []);
    await Sleep(3 * STEP);
    Same(await page.Evaluate(`({ x: scrollX, y: scrollY, scale: visualViewport.scale,
      width: document.scrollingElement.scrollWidth, height: document.scrollingElement.scrollHeight })`),
      { x: 0, y: 0, scale: 1, width: phone.width, height: phone.height }, "scroll, zoom and size of the page");
    Same(await Rect(page, "#grid"), grid, "the grid after the gestures");
    const turned = { ...phone, width: phone.height, height: phone.width };
    await page.Resize(turned);
    await Sleep(STEP);
    await CheckLayout(page, turned, true);
    return page;
  });

  Case(`touch ${Size(phone)}: a tap clicks once at its cell; a drag holds the left button`, async (browser) => {
    const page = await OpenPhone(browser, phone);
    let clicks = 0;
    for (const [column, row, edge] of CELLS) {
      await TouchTap(page, await page.CellPoint(column, row, edge));
      clicks += 1;
      await WaitFirstRow(page, `X=${column + 1} Y=${row + 1} L=false R=false enter=0 escape=0 clicks=${clicks} rights=0`);
    }
    // Taps in quick succession, and one held a little.
    const point = await page.CellPoint(60, 3);
    for (let i = 0; i < 4; ++i) {
      await TouchTap(page, point);
      await Sleep(30);
    }
    await page.Touch("touchStart", [Finger(point)]);
    await Sleep(150);
    await page.Touch("touchEnd", []);
    clicks += 5;
    await WaitFirstRow(page, `X=61 Y=4 L=false R=false enter=0 escape=0 clicks=${clicks} rights=0`);
    // A finger that moves holds the left button from where it came down,
    // and the cursor follows it, off the grid too.
    await page.Touch("touchStart", [Finger(await page.CellPoint(10, 5))]);
    await Sleep(STEP);
    await WaitFirstRow(page, `X=11 Y=6 L=false R=false enter=0 escape=0 clicks=${clicks} `);
    for (const [column, row] of [[14, 5], [15, 5], [20, 8], [31, 12]]) {
      await page.Touch("touchMove", [Finger(await page.CellPoint(column, row))]);
      await Sleep(STEP);
      await WaitFirstRow(page, `X=${column + 1} Y=${row + 1} L=true R=false enter=0 escape=0 clicks=${clicks} `);
    }
    const grid = await Rect(page, "#grid");
    await page.Touch("touchMove", [Finger({ x: grid.right - 1, y: grid.bottom + 10 })]);
    await Sleep(STEP);
    await WaitFirstRow(page, `X=80 Y=25 L=true R=false enter=0 escape=0 clicks=${clicks} `);
    await page.Touch("touchEnd", []);
    await WaitFirstRow(page, `X=80 Y=25 L=false R=false enter=0 escape=0 clicks=${clicks + 1} rights=0`);
    await StillReads(page, `X=80 Y=25 L=false R=false enter=0 escape=0 clicks=${clicks + 1} rights=0`);
    return page;
  });

  Case(`touch ${Size(phone)}: a long press and a two-finger tap are the right button`, async (browser) => {
    const page = await OpenPhone(browser, phone);
    // Held until the player sees the button held.
    await page.Touch("touchStart", [Finger(await page.CellPoint(20, 10))]);
    await WaitFirstRow(page, "X=21 Y=11 L=false R=true enter=0 escape=0 clicks=0 rights=1");
    await page.Touch("touchEnd", []);
    await WaitFirstRow(page, "X=21 Y=11 L=false R=false enter=0 escape=0 clicks=0 rights=1");
    const [a, b] = [await page.CellPoint(30, 15), await page.CellPoint(36, 17)];
    await page.Touch("touchStart", [Finger(a, 1)]);
    await page.Touch("touchStart", [Finger(a, 1), Finger(b, 2)]);
    await page.Touch("touchEnd", [Finger(b, 2)]);
    await page.Touch("touchEnd", []);
    await WaitFirstRow(page, "X=31 Y=16 L=false R=false enter=0 escape=0 clicks=0 rights=2");
    await StillReads(page, "X=31 Y=16 L=false R=false enter=0 escape=0 clicks=0 rights=2");
    return page;
  });

  Case(`touch ${Size(phone)}: the on-screen Enter and Escape count once a tap; a hold holds the key`, async (browser) => {
    const page = await OpenPhone(browser, phone);
    const [enter, escape] = await Promise.all(KEYS.map(async (selector) => Middle(await Rect(page, selector))));
    await TouchTap(page, escape);
    await WaitFirstRow(page, "X=1 Y=1 L=false R=false enter=0 escape=1 clicks=0 rights=0");
    await TouchTap(page, enter);
    await WaitFirstRow(page, "X=1 Y=1 L=false R=false enter=1 escape=1 clicks=0 rights=0");
    await page.Touch("touchStart", [Finger(enter)]);
    await Sleep(4 * STEP);
    await WaitFirstRow(page, "X=1 Y=1 L=false R=false enter=2 escape=1 clicks=0 rights=0");
    await page.Touch("touchEnd", []);
    // A finger that slides off its key still lets the key go on its lift.
    await page.Touch("touchStart", [Finger(escape)]);
    await Sleep(STEP);
    await page.Touch("touchMove", [Finger(await page.CellPoint(40, 12))]);
    await Sleep(STEP);
    await page.Touch("touchEnd", []);
    await TouchTap(page, escape);
    await WaitFirstRow(page, "X=1 Y=1 L=false R=false enter=2 escape=3 clicks=0 rights=0");
    await StillReads(page, "X=1 Y=1 L=false R=false enter=2 escape=3 clicks=0 rights=0");
    return page;
  });
}

Case("touch on a desktop page: the first tap counts at its cell, then the keys show", async (browser) => {
  const page = await OpenGame(browser, "input");
  await WaitPicture(page);
  await TouchTap(page, await page.CellPoint(9, 4));
  await WaitFirstRow(page, "X=10 Y=5 L=false R=false enter=0 escape=0 clicks=1 rights=0");
  await CheckLayout(page, { width: 1024, height: 700 });
  const enter = Middle(await Rect(page, KEYS[0]));
  await TouchTap(page, enter);
  await TouchTap(page, await page.CellPoint(9, 4));
  await WaitFirstRow(page, "X=10 Y=5 L=false R=false enter=1 escape=0 clicks=2 rights=0");
  // The mouse presses the keys too, and the keyboard counts as before.
  await page.Mouse("mouseMoved", enter);
  await page.Mouse("mousePressed", enter, "left", 1);
  await Sleep(STEP);
  await page.Mouse("mouseReleased", enter, "left", 0);
  await Sleep(STEP);
  await Tap(page, "Enter");
  await WaitFirstRow(page, "X=10 Y=5 L=false R=false enter=3 escape=0 clicks=2 rights=0");
  // A screen reader activates a key with a click of no pointer.
  await page.Evaluate(`document.querySelector(${JSON.stringify(KEYS[1])}).click()`);
  await WaitFirstRow(page, "X=10 Y=5 L=false R=false enter=3 escape=1 clicks=2 rights=0");
  await StillReads(page, "X=10 Y=5 L=false R=false enter=3 escape=1 clicks=2 rights=0");
  return page;
});
