// Recordings in the browser: the traveller of tests/record recorded on
// POSIX and under Wine plays back in the page with --check (shown, and
// headless); a run played in the page by mouse and keys (the gridhost
// module's among them) is kept, downloaded with its GIF by the page's own
// button, and plays back there too (test-web.sh then plays it back on
// POSIX, where its GIF comes out the same bytes); a replay starts from the
// saved files its run started from and stores nothing; and a site made
// with a recording plays it on load until a visitor presses a key.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Page, Sleep } from "./cdp.mjs";
import { base, sites, STEP, Check, Same, WaitFirstRow, WaitEnded, Tap, Case } from "./browser_support.mjs";
import { OpenSaves, Stored, WaitStored } from "./saves_cases.mjs";

async function Replayed(browser, recording, headless, game = "traveller") {
  const page = await Page.Open(browser,
    `${base}/${game}/?replay=${recording}&check${headless ? "&headless" : ""}`);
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

// Files the browser downloads, into a folder of the test's own.
async function Downloads(browser, page) {
  const folder = mkdtempSync(join(tmpdir(), "gridhost-downloads-"));
  await browser.connection.Send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  return {
    folder,
    async Wait(name) {
      await page.WaitFor(`true`, "the page");
      for (const end = Date.now() + 60000; Date.now() < end; await Sleep(100)) {
        if (existsSync(join(folder, name))) return readFileSync(join(folder, name));
      }
      throw new Error(`no download ${name}`);
    },
    Remove() { rmSync(folder, { recursive: true, force: true }); },
  };
}

Case("recordings: the page keeps a run played by mouse and keys, and downloads it with its GIF", async (browser) => {
  const page = await Page.Open(browser, `${base}/traveller/`);
  const downloads = await Downloads(browser, page);
  try {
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
    // The gridhost module's: an arrow's tap, text typed with Shift, a
    // notch of the wheel and a middle click.
    await Tap(page, "ArrowRight");
    await page.Key("keyDown", "Shift", false, 8);
    await page.Key("keyDown", "H", false, 8);
    await page.Key("keyUp", "H", false, 8);
    await page.Key("keyUp", "Shift");
    await Tap(page, "i");
    const middle = await page.CellPoint(29, 9);
    await page.Wheel(middle, -100);
    await page.Mouse("mouseMoved", middle);
    await page.Mouse("mousePressed", middle, "middle", 4);
    await Sleep(STEP);
    await page.Mouse("mouseReleased", middle, "middle", 0);
    await page.WaitFor(`document.getElementById("grid").lastChild.textContent.includes("typed [Hi]  wheel 1  middle 1")`,
      "the keys, the wheel and the middle button");
    await Sleep(STEP * 3);
    // While the game runs: the button hands over the run so far.
    await page.Evaluate(`document.getElementById("keep").click()`);
    const recording = await downloads.Wait("traveller.rec");
    Same([...recording.subarray(0, 4)], [0x89, 0x47, 0x48, 0x52], "the downloaded recording's magic");
    const gif = await downloads.Wait("traveller.gif");
    Same(gif.subarray(0, 6).toString("latin1"), "GIF89a", "the downloaded GIF's signature");
    Check(gif[gif.length - 1] === 0x3b, "the GIF ends with its trailer");
    writeFileSync(join(sites, "traveller", "web-running.rec"), recording);
    writeFileSync(join(sites, "traveller", "web-running.gif"), gif);
    await Tap(page, "Escape");
    await WaitEnded(page, 0);
    // The whole run, as kept at its end.
    const kept = await page.Evaluate("gridhostPage.kept && Array.from(gridhostPage.kept)");
    Check(Array.isArray(kept) && kept.length >= recording.length, "the kept recording");
    writeFileSync(join(sites, "traveller", "web-fresh.rec"), Buffer.from(kept));
  } finally {
    downloads.Remove();
  }
  await page.Close();
  for (const recording of ["web-running.rec", "web-fresh.rec"]) {
    const replayed = await Replayed(browser, recording, true);
    await ExpectMatches(replayed, recording);
    await replayed.Close();
  }
  return null;
});

Case("recordings: a replay starts from its run's saved files and stores none of its own", async (browser) => {
  // A run from the packaged files that saves twice, kept beside the site.
  const page = await OpenSaves(browser);
  await Tap(page, "Enter");
  await Tap(page, "Enter");
  await WaitFirstRow(page, "note=count 2 ");
  await WaitStored(page);
  await Tap(page, "Escape");
  await WaitEnded(page, 0);
  writeFileSync(join(sites, "saves", "saves-run.rec"), Buffer.from(await page.Evaluate("Array.from(gridhostPage.kept)")));
  // A run from those saves, kept with its GIF: the GIF's replay, in a
  // hidden page, starts from them too.
  await page.Reload();
  await WaitFirstRow(page, "note=count 2 ");
  await Tap(page, "Enter");
  await WaitFirstRow(page, "note=count 3 ");
  await WaitStored(page);
  const downloads = await Downloads(browser, page);
  try {
    await page.Evaluate(`document.getElementById("keep").click()`);
    await downloads.Wait("saves.gif");
  } finally {
    downloads.Remove();
  }
  Check(page.console.some((line) => line.includes("the replay matches the recording")),
    `the GIF's replay: ${JSON.stringify(page.console.filter((line) => line.startsWith("gridhost")))}`);
  await Tap(page, "Escape");
  await WaitEnded(page, 0);
  // The first run, replayed over the visitor's saves, is as it was, and
  // leaves them as they are.
  const replayed = await Replayed(browser, "saves-run.rec", true, "saves");
  await ExpectMatches(replayed, "saves-run.rec");
  Same(await replayed.Evaluate("gridhostPage.saves.transactions"), 0, "what the replay stored");
  Same(await Stored(replayed), { "note.txt": "count 3" }, "the visitor's saves after the replays");
  await replayed.Close();
  return page;
});

Case("recordings: a site made with a recording plays it on load until a key is pressed", async (browser) => {
  const page = await Page.Open(browser, `${base}/traveller-attract/`);
  await WaitFirstRow(page, "TRAVELLER");
  Same(await page.Evaluate(`document.getElementById("keep").hidden`), true, "the keep button while it plays");
  await Tap(page, "Enter");
  await page.WaitFor(`location.search === "?play" && document.getElementById("status").dataset.state === "running"`,
    "the game itself after a key");
  await WaitFirstRow(page, "TRAVELLER");
  Same(await page.Evaluate(`document.getElementById("keep").hidden`), false, "the keep button in the game");
  return page;
});
