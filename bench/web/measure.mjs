// Rates and latency of the web program in headless chromium, for the
// benchmarks' README: updates and draws a second as the script counts them,
// pictures the page takes a second, and the time from a key press in the
// page to the picture that answers it.
//   node measure.mjs BASE_URL
import { LaunchChromium, Page, Sleep } from "../../tests/web/cdp.mjs";

const [base] = process.argv.slice(2);
const SECONDS = 10;
const PRESSES = 40;

function Percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

const browser = await LaunchChromium();
try {
  const page = await Page.Open(browser, `${base}/rates/`);
  await page.WaitFor("gridhostPage.pictures > 10", "pictures");
  const Sample = () => page.Evaluate(`(() => {
    const m = document.getElementById("grid").firstChild.textContent.match(/updates (\\d+) draws (\\d+)/);
    return { time: performance.now(), updates: +m[1], draws: +m[2], pictures: gridhostPage.pictures }; })()`);
  const first = await Sample();
  await Sleep(SECONDS * 1000);
  const last = await Sample();
  const seconds = (last.time - first.time) / 1000;
  const rate = (field) => ((last[field] - first[field]) / seconds).toFixed(1);
  console.log(`updates a second: ${rate("updates")}`);
  console.log(`draws a second: ${rate("draws")}`);
  console.log(`pictures the page took a second: ${rate("pictures")}`);

  // The page notes when each key press arrives and when the marker cell of
  // the next picture changes.
  await page.Evaluate(`(() => {
    window.latencies = [];
    let pressed = null;
    window.addEventListener("keydown", (event) => { if (!event.repeat) pressed = performance.now(); }, true);
    new MutationObserver(() => {
      const row = document.getElementById("grid").children[1].textContent;
      const on = row.endsWith("#");
      if (pressed !== null && on !== window.markerOn) {
        window.latencies.push(performance.now() - pressed);
        pressed = null;
      }
      window.markerOn = on;
    }).observe(document.getElementById("grid"), { childList: true, subtree: true, characterData: true });
    window.markerOn = false;
  })()`);
  for (let i = 0; i < PRESSES; ++i) {
    await page.Key("keyDown", "Enter");
    await Sleep(80);
    await page.Key("keyUp", "Enter");
    await Sleep(120 + (i * 37) % 50);  // not in step with the program's rates
  }
  await Sleep(200);
  const latencies = await page.Evaluate("window.latencies");
  console.log(`input to picture, ms over ${latencies.length} presses: median ${Percentile(latencies, 0.5).toFixed(1)},` +
    ` 90th percentile ${Percentile(latencies, 0.9).toFixed(1)}, max ${Math.max(...latencies).toFixed(1)}`);
  await page.Close();
} finally {
  await browser.Close();
}
