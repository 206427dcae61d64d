// The web program's figures in headless chromium, each beside its reference
// from the same run, for the benchmarks' README:
//   - the loop that waits (a site packed with --low-power) beside the one
//     that spins, both pages shown at once: updates, draws and pictures a
//     second of the counting script, input to picture, and the processor
//     time of the program's worker, the drawing's and the page's main
//     thread while Life runs; the same while both pages are hidden;
//   - the page's main-thread time while Life runs beside a page that only
//     asks for every refresh (DevTools' TaskDuration, both pages at once);
//   - the first picture, cold (a fresh profile) and warm (the page seen
//     before), beside a static page's first paint;
//   - the time from a file written to its copy in the browser's storage.
//   node measure.mjs BASE_URL
// Pages meant to run at once come from two sites (127.0.0.1 and localhost),
// so that each has a renderer process of its own whose threads' times can
// be read from /proc.
import { readFileSync, readdirSync } from "node:fs";
import { LaunchChromium, Page, Sleep } from "../../tests/web/cdp.mjs";

const [base] = process.argv.slice(2);
const other = base.replace("127.0.0.1", "localhost");
const SECONDS = 10;
const PRESSES = 40;
const SAVES = 20;
const FIRST_ROUNDS = 10;

function Percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}
const Median = (values) => Percentile(values, 0.5);

// The renderer processes now, by process id.
function Renderers() {
  return readdirSync("/proc").filter((entry) => /^\d+$/.test(entry)).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
    } catch {
      return false;
    }
  });
}

// Seconds on a processor of each of a process's threads, by thread id;
// `main` is the main thread's (the one whose id is the process's), `workers`
// the ids of the DedicatedWorker threads (the program's and the drawing's).
function ThreadSeconds(pid) {
  const seconds = { byThread: {}, main: 0, workers: [] };
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8").trim();
      const onCpu = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]) / 1e9;
      seconds.byThread[tid] = onCpu;
      if (tid === pid) seconds.main = onCpu;
      if (name.startsWith("DedicatedWorker")) seconds.workers.push(tid);
    } catch {
      // A thread that ended meanwhile.
    }
  }
  return seconds;
}

const browser = await LaunchChromium();

// Opens `url` in a window of its own, with the renderer process it got.
async function OpenShown(url, ready) {
  const before = new Set(Renderers());
  const page = await Page.Open(browser, url, undefined, null, true);
  await page.WaitFor(ready, url);
  page.pid = Renderers().find((pid) => !before.has(pid)) ?? null;
  return page;
}

async function Minimize(page, minimized) {
  const { windowId } = await browser.connection.Send("Browser.getWindowForTarget", { targetId: page.targetId });
  await browser.connection.Send("Browser.setWindowBounds",
    { windowId, bounds: { windowState: minimized ? "minimized" : "normal" } });
  await page.WaitFor(minimized ? "document.hidden" : "!document.hidden", "the page's visibility");
}

// Of a page's two workers, the drawing's: the one whose share of a core
// grows most over its `usual(tid)` while the drawing answers a few thousand
// requests for a cell's pixels.
async function DrawingThread(page, usual) {
  const before = ThreadSeconds(page.pid);
  const start = Date.now();
  await page.Evaluate(`Promise.all(Array.from({ length: 3000 }, (_, i) => gridhostPage.Pixels(i % 80, 12)))`);
  const after = ThreadSeconds(page.pid);
  const elapsed = (Date.now() - start) / 1000;
  const growth = (tid) => ((after.byThread[tid] ?? 0) - (before.byThread[tid] ?? 0)) / elapsed - usual(tid);
  return [...before.workers].sort((a, b) => growth(b) - growth(a))[0];
}

// Each page's threads' share of a core over `seconds`: the program's
// worker, the drawing's and the page's main thread.
async function Shares(pages, seconds) {
  const before = pages.map((page) => ThreadSeconds(page.pid));
  const start = Date.now();
  await Sleep(seconds * 1000);
  const after = pages.map((page) => ThreadSeconds(page.pid));
  const elapsed = (Date.now() - start) / 1000;
  const shares = [];
  for (const [i, page] of pages.entries()) {
    const drawing = await DrawingThread(page, (tid) => (after[i].byThread[tid] - before[i].byThread[tid]) / elapsed);
    const program = before[i].workers.find((tid) => tid !== drawing);
    const Share = (tid) => (after[i].byThread[tid] - before[i].byThread[tid]) / elapsed;
    shares.push({ program: Share(program), drawing: Share(drawing), main: (after[i].main - before[i].main) / elapsed });
  }
  return shares;
}

const Percent = (share) => `${(100 * share).toFixed(1)} %`;

async function Tap(page) {
  await page.Key("keyDown", "Enter");
  await Sleep(80);
  await page.Key("keyUp", "Enter");
}

try {
  // Rates and input latency, the two loops side by side.
  const rates = [await OpenShown(`${base}/rates/`, "gridhostPage.pictures > 10"),
    await OpenShown(`${other}/rates_low_power/`, "gridhostPage.pictures > 10")];
  const Sample = (page) => page.Evaluate(`(() => { gridhostPage.FollowPicture();
    const m = document.getElementById("grid").firstChild.textContent.match(/updates (\\d+) draws (\\d+)/);
    return { time: performance.now(), updates: +m[1], draws: +m[2], pictures: gridhostPage.pictures }; })()`);
  await Sleep(1000);
  const first = await Promise.all(rates.map(Sample));
  await Sleep(SECONDS * 1000);
  const last = await Promise.all(rates.map(Sample));
  const rate = (i, field) => ((last[i][field] - first[i][field]) / ((last[i].time - first[i].time) / 1000)).toFixed(2);
  for (const [i, loop] of [[0, "spinning"], [1, "low power"]]) {
    console.log(`${loop}: updates a second ${rate(i, "updates")}, draws a second ${rate(i, "draws")}, ` +
      `pictures the page drew a second ${rate(i, "pictures")}`);
  }
  // Input to picture: from the key's arrival in the page to the drawing of
  // the picture that toggles the marker (row 2's last cell).
  for (const [i, loop] of [[0, "spinning"], [1, "low power"]]) {
    const page = rates[i];
    await page.Evaluate(`(() => {
      window.latencies = [];
      let pressed = null;
      window.addEventListener("keydown", (event) => { if (!event.repeat) pressed = performance.now(); }, true);
      let on = null;
      gridhostPage.Watch((cells, time) => {
        const now = (cells[80 + 79] & 0xffff) === 0x23;
        if (on !== null && now !== on && pressed !== null) {
          latencies.push(time - performance.timeOrigin - pressed);
          pressed = null;
        }
        on = now;
      });
    })()`);
    for (let press = 0; press < PRESSES; ++press) {
      await Tap(page);
      await Sleep(120 + (press * 37) % 50);  // not in step with the program's rates
    }
    await Sleep(200);
    const latencies = await page.Evaluate("(gridhostPage.Watch(null), latencies)");
    console.log(`${loop}: input to picture, ms over ${latencies.length} presses: median ${Median(latencies).toFixed(1)},` +
      ` 90th percentile ${Percentile(latencies, 0.9).toFixed(1)}, max ${Math.max(...latencies).toFixed(1)}`);
  }
  for (const page of rates) await page.Close();

  // Life running, the two loops side by side; then both hidden.
  const lives = [await OpenShown(`${base}/life/`, "gridhostPage.pictures > 10"),
    await OpenShown(`${other}/life_low_power/`, "gridhostPage.pictures > 10")];
  for (const page of lives) await Tap(page);
  await Sleep(1000);
  const shown = await Shares(lives, SECONDS);
  for (const [i, loop] of [[0, "spinning"], [1, "low power"]]) {
    console.log(`${loop}: Life running, the program's worker ${Percent(shown[i].program)} of a core, ` +
      `the drawing's ${Percent(shown[i].drawing)}, the page's main thread ${Percent(shown[i].main)}`);
  }
  // The program's memory as it runs (its WebAssembly memory: what it
  // started with, grown as it asked), and the renderer process's resident
  // memory beside a static page's, read below.
  const wasm = await lives[0].Evaluate("wasmMemory.buffer.byteLength");
  const Resident = (pid) => Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1]) / 1024;
  const lifeResident = Resident(lives[0].pid);
  for (const page of lives) await Minimize(page, true);
  await Sleep(500);
  const hidden = await Shares(lives, 5);
  for (const [i, loop] of [[0, "spinning"], [1, "low power"]]) {
    console.log(`${loop}: Life hidden, the program's worker ${Percent(hidden[i].program)} of a core, ` +
      `the drawing's ${Percent(hidden[i].drawing)}, the page's main thread ${Percent(hidden[i].main)}`);
  }
  for (const page of lives) await Minimize(page, false);
  for (const page of lives) await page.Close();
  const still = await OpenShown(`${base}/static/`, "document.readyState === 'complete'");
  await Sleep(500);
  console.log(`memory, Life running: the program's ${(wasm / 1048576).toFixed(1)} MiB, the page's renderer ` +
    `${lifeResident.toFixed(1)} MiB resident; a static page's renderer ${Resident(still.pid).toFixed(1)} MiB`);
  await still.Close();

  // Main-thread time: Life running beside a page that only asks for every
  // refresh, both shown at once (TaskDuration: script, style, layout, paint
  // and every other task of the page's main thread).
  const life = await OpenShown(`${base}/life/`, "gridhostPage.pictures > 10");
  await Tap(life);
  const refresh = await OpenShown(`${other}/refresh_only/`, "window.refreshes > 10");
  for (const page of [life, refresh]) await page.Send("Performance.enable");
  await Sleep(1000);
  const Read = async (page, count) => {
    const { metrics } = await page.Send("Performance.getMetrics");
    return { task: metrics.find((m) => m.name === "TaskDuration").value, count: await page.Evaluate(count),
      time: await page.Evaluate("performance.now()") };
  };
  const counts = ["gridhostPage.pictures", "window.refreshes"];
  const before = await Promise.all([life, refresh].map((page, i) => Read(page, counts[i])));
  await Sleep(SECONDS * 1000);
  const after = await Promise.all([life, refresh].map((page, i) => Read(page, counts[i])));
  const perSecond = (i) => (after[i].task - before[i].task) * 1000 / ((after[i].time - before[i].time) / 1000);
  const pictures = after[0].count - before[0].count;
  const perPicture = (after[0].task - before[0].task) * 1000 / pictures;
  // The refresh page's time in the span of one picture of Life's.
  const span = (after[0].time - before[0].time) / 1000 / pictures;
  console.log(`main thread, Life running: ${perPicture.toFixed(3)} ms a picture over ${pictures} pictures ` +
    `(${perSecond(0).toFixed(1)} ms a second); a refresh loop: ${(perSecond(1) * span).toFixed(3)} ms in the same ` +
    `time (${perSecond(1).toFixed(1)} ms a second, ${after[1].count - before[1].count} refreshes); ratio ` +
    `${(perSecond(0) / perSecond(1)).toFixed(2)}`);
  await life.Close();
  await refresh.Close();

  // The first picture, cold and warm, beside a static page's first paint,
  // in turn in fresh profiles (browser contexts).
  const connection = browser.connection;
  const FirstShown = async (url, expression) => {
    const { browserContextId } = await connection.Send("Target.createBrowserContext");
    const times = [];
    for (let visit = 0; visit < 2; ++visit) {
      const { targetId } = await connection.Send("Target.createTarget",
        { url: "about:blank", browserContextId, newWindow: true });
      const { sessionId } = await connection.Send("Target.attachToTarget", { targetId, flatten: true });
      const page = new Page(connection, targetId, sessionId);
      await page.Send("Page.enable");
      await page.Send("Page.navigate", { url });
      times.push(await page.WaitFor(expression, url, 20000));
      await page.Close();
    }
    await connection.Send("Target.disposeBrowserContext", { browserContextId });
    return times;
  };
  const firsts = { static: [[], []], game: [[], []] };
  for (let round = 0; round < FIRST_ROUNDS; ++round) {
    const paint = await FirstShown(`${base}/static/`, `(() => { const e =
      performance.getEntriesByName("first-contentful-paint")[0]; return e && e.startTime; })()`);
    const picture = await FirstShown(`${base}/life/`, "window.gridhostPage && gridhostPage.firstPicture");
    for (const visit of [0, 1]) {
      firsts.static[visit].push(paint[visit]);
      firsts.game[visit].push(picture[visit]);
    }
  }
  for (const [visit, name] of [[0, "cold"], [1, "warm"]]) {
    const game = Median(firsts.game[visit]);
    const paint = Median(firsts.static[visit]);
    console.log(`first picture, ${name}: ${game.toFixed(1)} ms (the next refresh after it was drawn), ` +
      `a static page's first paint ${paint.toFixed(1)} ms; ratio ${(game / paint).toFixed(2)} ` +
      `(medians of ${FIRST_ROUNDS})`);
  }

  // The time from a change to a file of the game's folder to its stored
  // copy in the browser's storage, as the page measures it: for a file
  // written and closed (and renamed) by Enter, and for one written and
  // flushed but kept open by a right press.
  const saves = await Page.Open(browser, `${base}/saves/`);
  await saves.WaitFor("gridhostPage.pictures > 0", "a picture of the saves game");
  const Delays = async (Press) => {
    const delays = [];
    for (let i = 0; i < SAVES; ++i) {
      const before = await saves.Evaluate("gridhostPage.saves.transactions");
      await Press();
      await saves.WaitFor(`gridhostPage.saves.transactions > ${before} && gridhostPage.saves.idle`, "the stored copy");
      delays.push(await saves.Evaluate("gridhostPage.saves.lastDelay"));
    }
    return `median ${Median(delays).toFixed(1)}, max ${Math.max(...delays).toFixed(1)}`;
  };
  const closed = await Delays(async () => {
    await Tap(saves);
    await Sleep(80);
  });
  console.log(`a file closed to its stored copy, ms over ${SAVES} saves: ${closed}`);
  const point = await saves.CellPoint(40, 12);
  const open = await Delays(async () => {
    await saves.Mouse("mousePressed", point, "right", 2);
    await Sleep(80);
    await saves.Mouse("mouseReleased", point, "right", 0);
    await Sleep(80);
  });
  console.log(`a write to a file kept open to its stored copy, ms over ${SAVES} writes: ${open}`);
  await saves.Close();
} finally {
  await browser.Close();
}
