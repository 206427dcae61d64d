// The page as any game meets it: the picture, mouse and keys, the boxes,
// the ends of a run, the Lua configuration, debug output and the examples.
import { symlinkSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Sleep } from "./cdp.mjs";
import {
  base, sites, STEP, Check, Same, OpenGame, WaitPicture, FirstRow, WaitFirstRow, Box, WaitEnded, Tap, CELLS, Case,
} from "./browser_support.mjs";

// Bytes whose code page 437 glyphs the terminal shows too.
const GLYPHS = [
  [0, " "], [1, "\u263a"], [2, "\u263b"], [3, "\u2665"], [7, "\u2022"], [13, "\u266a"],
  [27, "\u2190"], [31, "\u25bc"], [32, " "], [65, "A"], [126, "~"], [127, "\u2302"],
  [128, "\u00c7"], [155, "\u00a2"], [176, "\u2591"], [179, "\u2502"], [201, "\u2554"],
  [219, "\u2588"], [224, "\u03b1"], [227, "\u03c0"], [254, "\u25a0"], [255, "\u00a0"],
];

// The Windows console's classic palette, in index order.
const PALETTE = [
  "rgb(0, 0, 0)", "rgb(0, 0, 128)", "rgb(0, 128, 0)", "rgb(0, 128, 128)",
  "rgb(128, 0, 0)", "rgb(128, 0, 128)", "rgb(128, 128, 0)", "rgb(192, 192, 192)",
  "rgb(128, 128, 128)", "rgb(0, 0, 255)", "rgb(0, 255, 0)", "rgb(0, 255, 255)",
  "rgb(255, 0, 0)", "rgb(255, 0, 255)", "rgb(255, 255, 0)", "rgb(255, 255, 255)",
];


Case("picture: every byte as its code page 437 glyph, 80 cells a row", async (browser) => {
  const page = await OpenGame(browser, "picture");
  await WaitPicture(page);
  const rows = await page.Rows();
  Same(rows.length, 25, "rows");
  for (const row of rows) Same([...row].length, 80, "cells in a row");
  const shown = GLYPHS.map(([byte]) => [byte, [...rows[Math.floor(byte / 80)]][byte % 80]]);
  Same(shown, GLYPHS, "glyphs");
  return page;
});

// The colours of a cell's pixels as drawn, most common first, each as
// "rgb(r, g, b)", and its bottom row of pixels.
async function CellColours(page, column, row) {
  const { width, height, data } = await page.Evaluate(`gridhostPage.Pixels(${column}, ${row})`);
  const Colour = (i) => `rgb(${data[i]}, ${data[i + 1]}, ${data[i + 2]})`;
  const counts = new Map();
  for (let i = 0; i < data.length; i += 4) counts.set(Colour(i), (counts.get(Colour(i)) || 0) + 1);
  const bottom = new Set();
  for (let x = 0; x < width; ++x) bottom.add(Colour(((height - 1) * width + x) * 4));
  return { colours: [...counts].sort((a, b) => b[1] - a[1]).map(([colour]) => colour), bottom: [...bottom], width, height };
}

Case("picture: the classic palette, reverse video and underscore, as drawn", async (browser) => {
  const page = await OpenGame(browser, "picture");
  await WaitPicture(page);
  const cells = [];
  for (let index = 0; index < 16; ++index) cells.push(await CellColours(page, index, 5));
  // A "#" in 15 - index on index: its background, and most of the rest.
  Same(cells.map((cell) => cell.colours[0]), PALETTE, "backgrounds");
  Same(cells.map((cell) => cell.colours[1]), [...PALETTE].reverse(), "foregrounds");
  const reversed = await CellColours(page, 0, 6);
  Same(reversed.colours.slice(0, 2), [PALETTE[15], PALETTE[1]], "reverse video: background, foreground");
  const underscored = await CellColours(page, 1, 6);
  Same(underscored.bottom, [PALETTE[14]], "underscore: the cell's bottom row");
  const plain = await CellColours(page, 2, 6);
  Same(plain.bottom, [PALETTE[0]], "no underscore: the cell's bottom row");
  return page;
});

Case("picture: drawn on the page's thread where a canvas cannot be handed to a worker", async (browser) => {
  const page = await OpenGame(browser, "picture", undefined,
    "delete HTMLCanvasElement.prototype.transferControlToOffscreen;");
  await WaitPicture(page);
  Same(await page.Evaluate("typeof GridhostPainter"), "function", "the painter on the page's thread");
  Same((await CellColours(page, 3, 5)).colours.slice(0, 2), [PALETTE[3], PALETTE[12]], "a cell's colours");
  Check((await page.Rows())[0].startsWith(" \u263a\u263b\u2665"), "the grid's text");
  return page;
});

// Window sizes and zooms for the grid's scaling.
const SCREENS = [
  { width: 1024, height: 700, deviceScaleFactor: 1 },
  { width: 640, height: 480, deviceScaleFactor: 1.25 },
  { width: 1600, height: 500, deviceScaleFactor: 2 },
  { width: 500, height: 900, deviceScaleFactor: 1.5 },
];

// Block characters fill their share of each cell's pixels exactly, in the
// foreground, the rest in the background: neighbours meet without a seam
// at any size and zoom.
Case("picture: blocks meet their neighbours without seams", async (browser) => {
  const page = await OpenGame(browser, "blocks");
  await WaitPicture(page);
  const WHITE = PALETTE[15], BLUE = PALETTE[1];
  // Of each row, whether a pixel at (x, y) of a w x h cell is foreground.
  const SHAPES = [
    [0, () => true], [1, () => true], [2, () => true],
    [3, (x, y, w, h) => y < Math.round(h / 2)], [4, (x, y, w, h) => y >= Math.round(h / 2)],
    [5, (x, y, w) => x < Math.round(w / 2)], [6, (x, y, w) => x >= Math.round(w / 2)],
  ];
  for (const screen of SCREENS) {
    await page.Resize(screen);
    await Sleep(200);
    for (const [row, Inside] of SHAPES) {
      for (const column of [0, 1, 39, 40, 78, 79]) {
        const { width, height, data } = await page.Evaluate(`gridhostPage.Pixels(${column}, ${row})`);
        let wrong = 0;
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            const i = (y * width + x) * 4;
            const colour = `rgb(${data[i]}, ${data[i + 1]}, ${data[i + 2]})`;
            if (colour !== (Inside(x, y, width, height) ? WHITE : BLUE)) ++wrong;
          }
        }
        Check(wrong === 0, `${wrong} of ${width} x ${height} pixels wrong in cell ${column}, ${row} at ${JSON.stringify(screen)}`);
      }
    }
  }
  return page;
});

Case("picture: every picture the page draws is one whole frame", async (browser) => {
  const page = await OpenGame(browser, "alternate");
  await WaitPicture(page);
  const seen = await page.Evaluate(`new Promise((resolve) => {
    const seen = { pictures: 0, mixed: [] };
    gridhostPage.Watch((cells) => {
      seen.pictures += 1;
      if (new Set(cells).size !== 1) seen.mixed.push(String.fromCharCode(...[...cells.slice(0, 80)].map((c) => c & 0xffff)));
    });
    setTimeout(() => { gridhostPage.Watch(null); resolve(seen); }, 2000);
  })`);
  Check(seen.pictures >= 20, `only ${seen.pictures} pictures in 2 s`);
  Same(seen.mixed, [], "pictures of two frames");
  return page;
});

Case("picture: the page takes no picture while the program writes one", async (browser) => {
  const page = await OpenGame(browser, "picture");
  await WaitPicture(page);
  // A picture over memory of the test's own, where the test plays the
  // program's part: an odd sequence number is a picture being written,
  // and one that moves during the copy means the copy mixes two pictures.
  const taken = await page.Evaluate(`(() => {
    const heap32 = new Int32Array(new SharedArrayBuffer(4 * 2001));
    const heapU32 = new Uint32Array(heap32.buffer);
    let writerActive = 0;
    const racingHeap = { subarray(from, to) {
      if (writerActive > 0) { writerActive -= 1; Atomics.add(heap32, 0, 2); }
      return heapU32.subarray(from, to);
    } };
    const picture = new GridhostPicture(heap32, racingHeap, 0);
    const cells = new Uint32Array(2000);
    const results = [];
    const Fill = (unit) => heapU32.fill(unit | (0x07 << 16), 1);
    const First = () => String.fromCharCode(cells[0] & 0xffff);
    Fill(0x41); heap32[0] = 1; results.push(picture.Take(cells));
    heap32[0] = 2; results.push(picture.Take(cells), First());
    Fill(0x42); heap32[0] = 4; writerActive = 1; results.push(picture.Take(cells), First());
    Fill(0x43); heap32[0] = 8; writerActive = 10; results.push(picture.Take(cells), First());
    return results;
  })()`);
  // Odd: nothing; even: A; moved once: B on the retry; always moving: kept.
  Same(taken, [false, true, "A", true, "B", false, "B"], "pictures taken and their first cell");
  return page;
});

Case("picture: the grid's text follows the picture by itself", async (browser) => {
  const page = await OpenGame(browser, "alternate");
  await WaitPicture(page);
  // Without being asked: within a quarter of a second of a change, and
  // never a mixture of two frames.
  const texts = await page.Evaluate(`new Promise((resolve) => {
    const texts = new Set();
    const end = performance.now() + 2000;
    (function Look() {
      const text = document.getElementById("grid").textContent;
      if (new Set(text).size !== 1) texts.add("mixed");
      texts.add(text[0]);
      if (performance.now() < end) setTimeout(Look, 20); else resolve([...texts]);
    })();
  })`);
  Check(!texts.includes("mixed"), "a text of two frames");
  Check(texts.length >= 5, `the text showed only ${texts.join("")} in 2 s`);
  return page;
});

Case("input: the mouse is on the cell under it at any size and zoom", async (browser) => {
  const page = await OpenGame(browser, "input");
  await WaitPicture(page);
  // Outside the grid the mouse counts only while a press on the grid is
  // held, at the nearest cell.
  await page.Mouse("mouseMoved", await page.CellPoint(30, 10));
  await Sleep(STEP);
  await WaitFirstRow(page, "X=31 Y=11 ");
  const grid = await page.Evaluate(`(() => { const b = document.getElementById("grid").getBoundingClientRect();
    return { right: b.right, bottom: b.bottom }; })()`);
  const outside = { x: grid.right + 5, y: grid.bottom + 5 };
  await page.Mouse("mouseMoved", outside);
  await Sleep(3 * STEP);
  Check((await FirstRow(page)).startsWith("X=31 Y=11 "), "a move outside the grid counted");
  await page.Mouse("mousePressed", await page.CellPoint(31, 10), "left", 1);
  await Sleep(STEP);
  await page.Mouse("mouseMoved", outside, "left", 1);
  await Sleep(STEP);
  await WaitFirstRow(page, "X=80 Y=25 L=true ");
  await page.Mouse("mouseReleased", outside, "left", 0);
  await Sleep(STEP);
  await WaitFirstRow(page, "X=80 Y=25 L=false R=false enter=0 escape=0 clicks=1");
  for (const screen of SCREENS) {
    await page.Resize(screen);
    await Sleep(STEP);
    const aspect = await page.Evaluate(`(() => { const b = document.getElementById("grid").getBoundingClientRect();
      return b.width / b.height; })()`);
    Check(Math.abs(aspect - 1.6) < 0.01, `grid aspect ${aspect} at ${JSON.stringify(screen)}`);
    Same(await page.Evaluate(`getComputedStyle(document.getElementById("keys")).display`), "none",
      `on-screen keys at ${JSON.stringify(screen)}`);
    // The text of a row spans the grid exactly, so the cell under the mouse
    // is the character under it.
    const spread = await page.Evaluate(`(() => { const grid = document.getElementById("grid");
      const row = grid.firstChild, range = document.createRange();
      range.selectNodeContents(row);
      return [range.getBoundingClientRect().width, grid.getBoundingClientRect().width]; })()`);
    Check(Math.abs(spread[0] - spread[1]) < 0.5, `row text ${spread[0]} px wide on a grid of ${spread[1]} px`);
    for (const [column, row, edge] of CELLS) {
      await page.Mouse("mouseMoved", await page.CellPoint(column, row, edge));
      await Sleep(STEP);
      await WaitFirstRow(page, `X=${column + 1} Y=${row + 1} `);
    }
  }
  return page;
});

Case("input: Enter and Escape count once a press, held or not", async (browser) => {
  const page = await OpenGame(browser, "input");
  await WaitPicture(page);
  await Tap(page, "Enter");
  await WaitFirstRow(page, "X=1 Y=1 L=false R=false enter=1 escape=0");
  await page.Key("keyDown", "Enter");
  for (let i = 0; i < 4; ++i) {
    await Sleep(STEP);
    await page.Key("keyDown", "Enter", true);
  }
  await Sleep(STEP);
  await page.Key("keyUp", "Enter");
  await Sleep(STEP);
  await Tap(page, "Escape");
  await WaitFirstRow(page, "X=1 Y=1 L=false R=false enter=2 escape=1");
  return page;
});

Case("input: the left button is held, then clicked on release; the right is held", async (browser) => {
  const page = await OpenGame(browser, "input");
  await WaitPicture(page);
  const point = await page.CellPoint(9, 4);
  await page.Mouse("mouseMoved", point);
  await Sleep(STEP);
  await page.Mouse("mousePressed", point, "left", 1);
  await Sleep(STEP);
  await WaitFirstRow(page, "X=10 Y=5 L=true R=false enter=0 escape=0 clicks=0");
  await page.Mouse("mouseReleased", point, "left", 0);
  await Sleep(STEP);
  await WaitFirstRow(page, "X=10 Y=5 L=false R=false enter=0 escape=0 clicks=1");
  await page.Mouse("mousePressed", point, "right", 2);
  await Sleep(STEP);
  await WaitFirstRow(page, "X=10 Y=5 L=false R=true");
  await page.Mouse("mouseReleased", point, "right", 0);
  await Sleep(STEP);
  await WaitFirstRow(page, "X=10 Y=5 L=false R=false enter=0 escape=0 clicks=1");
  return page;
});

Case("input: a click and an Enter tap whose press and release come together count once each", async (browser) => {
  const page = await OpenGame(browser, "input");
  await WaitPicture(page);
  const point = await page.CellPoint(4, 2);
  await page.Mouse("mouseMoved", point);
  await Sleep(STEP);
  // Sent without waiting in between, as a touchpad's tap-to-click or a quick
  // key comes: both reach the page, and so the program, within one poll.
  for (let i = 0; i < 3; ++i) {
    await Promise.all([page.Mouse("mousePressed", point, "left", 1), page.Mouse("mouseReleased", point, "left", 0)]);
    await Sleep(STEP);
    await Promise.all([page.Key("keyDown", "Enter"), page.Key("keyUp", "Enter")]);
    await Sleep(STEP);
  }
  await WaitFirstRow(page, "X=5 Y=3 L=false R=false enter=3 escape=0 clicks=3");
  return page;
});

// Phones held upright and sideways: a touch screen is the only pointer.
const DISMISSALS = [
  ["Enter", (page) => Tap(page, "Enter")],
  ["Space", (page) => Tap(page, " ")],
  ["Escape", (page) => Tap(page, "Escape")],
  ["a click on OK", async (page) => {
    const point = await page.Evaluate(`(() => { const b = document.getElementById("box-ok").getBoundingClientRect();
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 }; })()`);
    await page.Mouse("mouseMoved", point);
    await page.Mouse("mousePressed", point, "left", 1);
    await Sleep(STEP);
    await page.Mouse("mouseReleased", point, "left", 0);
  }],
];

for (const [how, Dismiss] of DISMISSALS) {
  Case(`error box: holds the loop until ${how} dismisses it, then the run ends`, async (browser) => {
    const page = await OpenGame(browser, "error_in_update");
    await page.WaitFor("gridhostPage.boxOpen", "the error box");
    Same(await Box(page), { open: true, caption: "Lua error!", text: "FilesToLoad.lua:7: boom", icon: "\u26a0\ufe0f" }, "box");
    await Sleep(100);  // the page may yet take the picture shown before the box
    const pictures = await page.Evaluate("gridhostPage.pictures");
    const row = await FirstRow(page);
    Check(row.startsWith("frame "), `row 1 before the box: ${row}`);
    // A key held from before the box repeats; that is no new press.
    await page.Key("keyDown", "Enter", true);
    await Sleep(300);
    Same(await page.Evaluate("gridhostPage.pictures"), pictures, "pictures while the box is open");
    Same(await FirstRow(page), row, "row 1 while the box is open");
    Same((await page.Status()).state, "running", "state while the box is open");
    Same((await Box(page)).open, true, "box open after a repeated key");
    await Dismiss(page);
    await WaitEnded(page, 0);
    Same((await Box(page)).open, false, "box open after dismissal");
    return page;
  });
}

Case("error box: a start file that cannot be loaded, and nothing drawn", async (browser) => {
  const page = await OpenGame(browser, "bad_start");
  await page.WaitFor("gridhostPage.boxOpen", "the error box");
  const box = await Box(page);
  Same(box.caption, "Lua error!", "caption");
  Check(/^FilesToLoad\.lua:\d+: .*expected near '<eof>'$/.test(box.text), `text: ${box.text}`);
  await Tap(page, "Enter");
  await WaitEnded(page, 0);
  Same(await page.Evaluate("gridhostPage.pictures"), 0, "pictures");
  Same((await page.Rows()).join("").trim(), "", "grid");
  return page;
});

Case("panic box: an error outside every protected call ends with status 1", async (browser) => {
  const page = await OpenGame(browser, "panic");
  await page.WaitFor("gridhostPage.boxOpen", "the panic box");
  Same(await Box(page), { open: true, caption: "Lua panic!", text: "no global Update", icon: "\u26d4" }, "box");
  await Tap(page, "Enter");
  await WaitEnded(page, 1);
  return page;
});

Case("memory: grows on demand, and running out is Lua's error, not the program's end", async (browser) => {
  const page = await OpenGame(browser, "memory");
  await WaitFirstRow(page, "memory: grew; not enough memory; room again");
  Same((await page.Status()).state, "running", "status");
  return page;
});

// What a careless script or file meets, each ending in its box: the
// string library's suite (tests/script) with the matcher's bound, and files
// saved with a byte order mark.
for (const [game, text] of [
  ["strings", "string library: all 102 checks passed"],
  ["byte_order_mark", "FilesToLoad.lua:2: bad argument #1 to 'LoadFile' (both files read)"],
]) {
  Case(`error box: ${game}`, async (browser) => {
    const page = await OpenGame(browser, game);
    await page.WaitFor("gridhostPage.boxOpen", "the error box", 20000);
    Same(await Box(page), { open: true, caption: "Lua error!", text, icon: "\u26a0\ufe0f" }, "box");
    await Tap(page, "Enter");
    await WaitEnded(page, 0);
    return page;
  });
}

Case("Update returning true ends the run, with no box", async (browser) => {
  const page = await OpenGame(browser, "finish");
  await WaitEnded(page, 0);
  Same((await Box(page)).open, false, "box open");
  // The pass whose Update ended the run draws only if a draw was due, and
  // at most two updates come between two draws.
  const last = (await FirstRow(page)).trimEnd();
  Check(/^updates [345]$/.test(last), `the last picture: ${last}`);
  return page;
});

Case("Lua configuration: no dlopen, ! is the game's folder, shared files found", async (browser) => {
  const page = await OpenGame(browser, "configuration");
  await WaitFirstRow(page, "configuration: ");
  const panel = await page.Evaluate(`document.getElementById("debug-lines").textContent`);
  const failures = panel.split("\n").filter((line) => line.startsWith("FAIL"));
  Same(failures, [], "failed checks");
  Same((await FirstRow(page)).trimEnd(), "configuration: 0 failed", "row 1");
  Check(panel.includes("ok loadlib returns its error\n"), `debug panel: ${panel}`);
  Check(page.console.includes("configuration: 0 failed"), `browser console: ${page.console.join(" | ")}`);
  return page;
});

Case("debug output: every line to the console, in order, the panel keeping the last 1000", async (browser) => {
  const page = await OpenGame(browser, "debug_lines");
  await WaitFirstRow(page, "written");
  await page.WaitFor(`document.getElementById("debug-lines").textContent.endsWith("line 3000\\n")`, "the last line");
  await Sleep(100);
  const lines = page.console.filter((text) => text.startsWith("line "));
  Same(lines.length, 3000, "lines in the console");
  Check(lines.every((text, i) => text === `line ${i + 1}`), "lines in order");
  Same(page.console.slice(0, 2), ["first", "second"], "a text with a newline inside");
  const panel = await page.Evaluate(`document.getElementById("debug-lines").textContent.split("\\n")`);
  Same(panel.length, 1001, "panel lines and the empty rest");
  Same(panel[0], "line 2001", "the panel's first line");
  return page;
});

for (const [example, escapes] of [["life", 1], ["minesweeper", 1], ["input_monitor", 2], ["snake", 1], ["key_monitor", 2]]) {
  Case(`example ${example}: runs without a box and quits on Escape`, async (browser) => {
    const page = await OpenGame(browser, example);
    await page.WaitFor("gridhostPage.pictures >= 20", "20 pictures");
    Same((await page.Status()).state, "running", "state");
    Same((await Box(page)).open, false, "box open");
    Check((await page.Rows()).join("").trim() !== "", "a blank grid");
    Same(page.errors.length, 0, "exceptions in the page");
    for (let i = 0; i < escapes; ++i) await Tap(page, "Escape");
    await WaitEnded(page, 0);
    return page;
  });
}

Case("serve-web.sh: no folder listings, nosniff, no word on what it runs on, nothing outside the site", async () => {
  const folder = await fetch(`${base}/`);
  Same(folder.status, 404, "a folder without index.html");
  const page = await fetch(`${base}/picture/`);
  Same(page.status, 200, "a game's page");
  for (const response of [folder, page]) {
    Same(response.headers.get("x-content-type-options"), "nosniff", "X-Content-Type-Options");
    Same(response.headers.get("server"), "serve-web", "Server");
  }
  // Links in the site: one to a file beside the site, one to the folder
  // around it, one to a page of the site.
  writeFileSync(join(sites, "..", "beside.txt"), "not the site's\n");
  const links = [["out.txt", "../beside.txt"], ["around", ".."], ["in.html", "picture/index.html"]];
  for (const [name, target] of links) symlinkSync(target, join(sites, name));
  try {
    const answers = [
      ["out.txt", 404], ["around/beside.txt", 404], ["in.html", 200],
      // No file has a zero byte in its name: a plain refusal, no traceback.
      ["picture/index.html%00", 400], ["%00", 400], ["picture%00/index.html", 400],
    ];
    for (const [path, status] of answers) {
      const response = await fetch(`${base}/${path}`);
      Same(response.status, status, `GET /${path}`);
      Check(!(await response.text()).includes("not the site"), `GET /${path} shows what lies beside the site`);
    }
  } finally {
    for (const [name] of links) unlinkSync(join(sites, name));
  }
  return null;
});

// The saves game: row 1 shows what its files hold.
