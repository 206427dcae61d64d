// The web program in headless chromium: scenario games and the examples,
// each packed as a site (gridhost --pack web) and served with the
// isolation headers (scripts/serve-web.sh) at BASE/<game>/. Input goes in
// as the browser's own key and mouse events, and what the page shows (its
// text, its dialog, its status line) is what is checked.
//   node browser_test.mjs BASE_URL SITES_DIR
// GRIDHOST_WEB_ONLY=REGEX runs only the cases whose names match;
// GRIDHOST_WEB_SHOTS=DIR keeps screenshots of the phone layouts there.
//
// The cases are in game_cases.mjs, touch_cases.mjs, keys_cases.mjs,
// saves_cases.mjs, share_cases.mjs, pace_cases.mjs and recording_cases.mjs,
// run in that order.
import { LaunchChromium } from "./cdp.mjs";
import { cases } from "./browser_support.mjs";
import "./game_cases.mjs";
import "./touch_cases.mjs";
import "./keys_cases.mjs";
import "./saves_cases.mjs";
import "./share_cases.mjs";
import "./pace_cases.mjs";
import "./recording_cases.mjs";

const browser = await LaunchChromium();
let passed = 0;
let failed = 0;
const started = Date.now();
try {
  const only = process.env.GRIDHOST_WEB_ONLY ? new RegExp(process.env.GRIDHOST_WEB_ONLY) : null;
  for (const { name, run } of cases.filter((c) => !only || only.test(c.name))) {
    let page = null;
    try {
      // A browser that stops answering fails the case instead of hanging.
      let timer;
      const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error("no result within 90 s")), 90000);
      });
      page = await Promise.race([run(browser), timeout]).finally(() => clearTimeout(timer));
      console.log(`PASS ${name}`);
      passed += 1;
    } catch (error) {
      console.log(`FAIL ${name}\n     ${error.message}`);
      failed += 1;
    }
    if (page) await page.Close().catch(() => {});
  }
} finally {
  await browser.Close();
}
console.log(`browser tests: ${passed} passed, ${failed} failed (${((Date.now() - started) / 1000).toFixed(1)} s)`);
process.exit(failed === 0 ? 0 : 1);
