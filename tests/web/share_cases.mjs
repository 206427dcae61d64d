// What a player meets at the ends of a run and in its errors, and a game's
// own name: playing again after the game ended, the traceback of a site
// packed with --trace, the debug lines written before an error, a box no
// taller than its text, and the title, footer and icon of GameInfo.txt.
import { Sleep } from "./cdp.mjs";
import { base, Check, Same, OpenGame, Box, WaitEnded, Tap, Case } from "./browser_support.mjs";

async function Click(page, selector) {
  const point = await page.Evaluate(`(() => { const b = document.querySelector(${JSON.stringify(selector)})
    .getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 }; })()`);
  // Pressed and released at once, as a quick tap comes.
  await Promise.all([page.Mouse("mousePressed", point, "left", 1), page.Mouse("mouseReleased", point, "left", 0)]);
}

const Panel = (page) => page.Evaluate(`document.getElementById("debug-lines").textContent`);

// Every element of the box whose content is taller than its room, and so
// shows a scrollbar.
const Overflowing = (page) => page.Evaluate(`[document.getElementById("box"),
  ...document.querySelectorAll("#box *")].filter((e) => e.scrollHeight > e.clientHeight + 0.5 &&
    ["auto", "scroll"].includes(getComputedStyle(e).overflowY)).map((e) => e.id || e.tagName)`);

Case("end: after Update returns true the page offers to play again, and the game starts anew", async (browser) => {
  const page = await OpenGame(browser, "finish");
  await WaitEnded(page, 0);
  Same(await page.Evaluate(`!document.getElementById("again").hidden`), true, "the Play again button shown");
  Same(await page.Evaluate(`document.activeElement.id`), "again", "the button's focus");
  await page.Evaluate("window.gridhostOldDocument = true");
  await Click(page, "#again");
  await page.WaitFor("!window.gridhostOldDocument && document.readyState !== 'loading'", "a new start of the page");
  await WaitEnded(page, 0);
  Check(await page.Evaluate("gridhostPage.pictures > 0"), "the new run drew nothing");
  return page;
});

Case("end: a page whose game runs offers no play again", async (browser) => {
  const page = await OpenGame(browser, "input");
  await page.WaitFor("gridhostPage.pictures > 0", "a first picture");
  Same(await page.Evaluate(`document.getElementById("again").hidden`), true, "the button hidden");
  return page;
});

for (const [site, traced] of [["debug_then_error", false], ["debug_then_error_traced", true]]) {
  Case(`error box: ${traced ? "with" : "without"} --trace, and the debug lines written before it kept`, async (browser) => {
    const page = await OpenGame(browser, site);
    await page.WaitFor("gridhostPage.boxOpen", "the error box");
    const box = await Box(page);
    if (traced) {
      Check(box.text.startsWith("FilesToLoad.lua:7: boom\nstack traceback:\n"), `text: ${box.text}`);
      for (const frame of ["in function 'Explode'", "in function 'Step'", "FilesToLoad.lua:16:"]) {
        Check(box.text.includes(frame), `the traceback lacks ${frame}: ${box.text}`);
      }
    } else {
      Same(box.text, "FilesToLoad.lua:7: boom", "text");
    }
    // The lines come before the box, and stay after it.
    await page.WaitFor(`document.getElementById("debug-lines").textContent.includes("update 3\\n")`,
      "the last line before the error", 3000);
    const before = await Panel(page);
    Same(before, "update 1\nupdate 2\nupdate 3\n", "the panel while the box is open");
    await Tap(page, "Enter");
    await WaitEnded(page, 0);
    // The traced error follows them into the debug output.
    const after = await Panel(page);
    Check(after.startsWith(before), `the panel after the run: ${after}`);
    Same(after.slice(before.length) === "" ? "" : after.slice(before.length).split("\n")[0],
      traced ? "FilesToLoad.lua:7: boom" : "", "what came after the box");
    return page;
  });
}

Case("error box: a one-line message shows no scrollbar; a long traceback scrolls in its text", async (browser) => {
  const page = await OpenGame(browser, "error_in_update");
  await page.WaitFor("gridhostPage.boxOpen", "the error box");
  Same(await Overflowing(page), [], "scrolling parts of a one-line box");
  await Tap(page, "Enter");
  await page.Close();
  // On a short window, the traceback is taller than its room.
  const small = await OpenGame(browser, "debug_then_error_traced", { width: 480, height: 220, deviceScaleFactor: 1 });
  await small.WaitFor("gridhostPage.boxOpen", "the error box");
  Same(await Overflowing(small), ["box-text"], "scrolling parts of a long box");
  Check(await small.Evaluate(`(() => { const b = document.getElementById("box-ok").getBoundingClientRect();
    return b.bottom <= innerHeight && b.top >= 0; })()`), "OK is out of sight");
  return small;
});

Case("the game's own name: the page's title, its footer and its icon", async (browser) => {
  const page = await OpenGame(browser, "named");
  await page.WaitFor("gridhostPage.pictures > 0", "a first picture");
  Same(await page.Evaluate("document.title"), "Brick Breaker", "the page's title");
  Same(await page.Evaluate(`(() => { const t = document.getElementById("title"); return [t.hidden, t.textContent]; })()`),
    [false, "Brick Breaker"], "the footer's title");
  const icon = await page.Evaluate(`document.querySelector("link[rel=icon]").href`);
  Same(icon, `${base}/named/game-icon.svg`, "the icon's address");
  const response = await fetch(icon);
  Same([response.status, (await response.text()).startsWith("<svg")], [200, true], "the icon");
  await page.Close();
  // Without GameInfo.txt, the page is named as before.
  const plain = await OpenGame(browser, "picture");
  Same(await plain.Evaluate("document.title"), "picture \u2013 gridhost", "an unnamed game's title");
  Same(await plain.Evaluate(`document.getElementById("title").hidden`), true, "an unnamed game's footer");
  Same(page.errors.length + plain.errors.length, 0, "exceptions in the pages");
  await Sleep(0);
  return plain;
});
