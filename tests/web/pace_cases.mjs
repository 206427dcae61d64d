// How the program passes its time in a page: a hidden page stops the game
// until it is shown again, with the loop that spins and with the one that
// waits (a site packed with --low-power), which plays as ever.
import { Sleep } from "./cdp.mjs";
import { Check, Same, OpenGame, WaitPicture, FirstRow, WaitFirstRow, Tap, Case } from "./browser_support.mjs";

// The counts the rates game shows on row 1, and when the page read them.
async function Counts(page) {
  const row = await FirstRow(page);
  const match = row.match(/updates (\d+) draws (\d+)/);
  Check(match !== null, `row 1: ${row}`);
  return { updates: +match[1], draws: +match[2], time: await page.Evaluate("performance.now()") };
}

async function SetMinimized(page, minimized) {
  const connection = page.connection;
  const { windowId } = await connection.Send("Browser.getWindowForTarget", { targetId: page.targetId });
  await connection.Send("Browser.setWindowBounds", { windowId, bounds: { windowState: minimized ? "minimized" : "normal" } });
}

for (const site of ["rates", "rates_low_power"]) {
  Case(`hidden page, ${site}: no update while hidden, and the game goes on when shown`, async (browser) => {
    const page = await OpenGame(browser, site);
    await WaitFirstRow(page, "updates ");
    await page.Evaluate(`window.shown = [];
      document.addEventListener("visibilitychange", () => shown.push([document.hidden, performance.now()]))`);
    const before = await Counts(page);
    await SetMinimized(page, true);
    await page.WaitFor("document.hidden", "the page hidden");
    await Sleep(1500);
    await SetMinimized(page, false);
    await page.WaitFor("!document.hidden", "the page shown");
    await Sleep(300);
    const after = await Counts(page);
    const changes = await page.Evaluate("shown");
    Same(changes.map(([hidden]) => hidden), [true, false], "visibility changes");
    const hiddenFor = changes[1][1] - changes[0][1];
    Check(hiddenFor >= 1000, `hidden for ${hiddenFor} ms only`);
    // At most an update every 20 ms of the time shown, and a few over for
    // the moments the change takes to reach the program.
    const shownFor = after.time - before.time - hiddenFor;
    Check(after.updates > before.updates, `no update after the page was shown: ${after.updates}`);
    Check(after.updates - before.updates <= shownFor / 20 + 5,
      `${after.updates - before.updates} updates in ${shownFor.toFixed(0)} ms shown and ${hiddenFor.toFixed(0)} ms hidden`);
    return page;
  });
}

Case("low power: a site packed with --low-power plays, a tap seen once", async (browser) => {
  const page = await OpenGame(browser, "rates_low_power");
  await WaitPicture(page);
  // The page keeps the run as it goes, with the loop that waits.
  Same(await page.Evaluate("Module.arguments"), ["--low-power", "--record", "/gridhost-recordings/run.rec"],
    "the program's arguments");
  const marker = async () => (await page.Rows())[1].endsWith("#");
  Same(await marker(), false, "the marker before Enter");
  await Tap(page, "Enter");
  await page.WaitFor(`(gridhostPage.FollowPicture(), document.getElementById("grid").children[1].textContent.endsWith("#"))`,
    "the marker after Enter", 3000);
  await Tap(page, "Enter");
  await Sleep(300);
  Same(await marker(), false, "the marker after the second Enter");
  return page;
});
