// Recordings in the browser: the traveller of tests/record recorded on
// POSIX and under Wine plays back in the page with --check (shown, and
// headless), and a run kept in the page by mouse and keys plays back there
// too; test-web.sh then plays that one back on POSIX.
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Page, Sleep } from "./cdp.mjs";
import { base, sites, STEP, Check, Same, WaitFirstRow, WaitEnded, Tap, Case } from "./browser_support.mjs";

async function Replayed(browser, recording, headless) {
  const page = await Page.Open(browser,
    `${base}/traveller/?replay=${recording}&check${headless ? "&headless" : ""}`);
  return page;
}

async function ExpectMatches(page, recording) {
  await WaitEnded(page, 0);
  const said = await page.Evaluate("gridhostPage.said.join('\\n')");
  Check(said.includes("the replay matches the recording"), `${recording}: said ${JSON.stringify(said)}`);
}

Case("recordings: the traveller recorded on each platform plays back here with --check", async (browser) => {
  for (const recording of ["posix.rec", "windows.rec", "windows-fresh.rec", "web.rec"]) {
    if (!existsSync(join(sites, "traveller", recording))) {
      Check(recording.includes("fresh"), `${recording} is missing beside the traveller's page`);
      continue;
    }
    const page = await Replayed(browser, recording, true);
    await ExpectMatches(page, recording);
    await page.Close();
  }
  // Shown at its pace, the recorded pictures are on the page.
  const page = await Replayed(browser, "posix.rec", false);
  await WaitFirstRow(page, "TRAVELLER");
  await ExpectMatches(page, "posix.rec");
  return page;
});

Case("recordings: a run kept in the page by mouse and keys plays back with --check", async (browser) => {
  const page = await Page.Open(browser, `${base}/traveller/?record`);
  await WaitFirstRow(page, "TRAVELLER");
  await Sleep(300);
  const click = async (column, row) => {
    const point = await page.CellPoint(column, row);
    await page.Mouse("mouseMoved", point);
    await page.Mouse("mousePressed", point, "left", 1);
    await page.Mouse("mouseReleased", point, "left", 0);
  };
  await click(19, 7);
  await page.WaitFor(`document.getElementById("grid").firstChild.textContent.includes("marks 1")`, "the first mark");
  await Tap(page, "Enter");
  await click(39, 11);
  await page.WaitFor(`document.getElementById("grid").firstChild.textContent.includes("marks 2")`, "the second mark");
  await Sleep(STEP * 3);
  await Tap(page, "Escape");
  await WaitEnded(page, 0);
  const kept = await page.Evaluate("gridhostPage.kept && Array.from(gridhostPage.kept)");
  Check(Array.isArray(kept) && kept.length > 100, "the kept recording");
  Same(kept.slice(0, 4), [0x89, 0x47, 0x48, 0x52], "the recording's magic");
  writeFileSync(join(sites, "traveller", "web-fresh.rec"), Buffer.from(kept));
  await page.Close();
  const replayed = await Replayed(browser, "web-fresh.rec", true);
  await ExpectMatches(replayed, "web-fresh.rec");
  return replayed;
});
