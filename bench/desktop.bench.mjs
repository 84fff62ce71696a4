// Desktop figures: cold start to the main page's load-finished, as a ratio against a bare WebKitGTK
// window started the same way. The bridge round trip has its own benchmark, bridge.bench.mjs.
import { spawnSync } from 'node:child_process';
import { resolve } from 'node:path';
import { startDisplay, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const bare = resolve(process.env.KOVALIN_BARE_WEBVIEW ?? 'build/bench/bare_webview');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function coldStartMs(command, args, env) {
  const start = performance.now();
  const run = spawnSync(command, args, { env, stdio: 'ignore', timeout: 60000 });
  if (run.status !== 0) throw new Error(`${command} exited with ${run.status}`);
  return performance.now() - start;
}

const display = await startDisplay();
try {
  const env = { ...process.env, DISPLAY: display.display, XDG_DATA_HOME: temporaryDataHome() };
  coldStartMs(binary, ['--exit-after-first-load'], env); // creates the data directory and database once
  const app = [];
  const baseline = [];
  for (let run = 0; run < 10; run += 1) {
    baseline.push(coldStartMs(bare, [], env));
    app.push(coldStartMs(binary, ['--exit-after-first-load'], env));
  }
  console.log(`cold start to load-finished: Kovalin ${median(app).toFixed(0)} ms, bare WebKitGTK ${median(baseline).toFixed(0)} ms, ratio ${(median(app) / median(baseline)).toFixed(2)} (median of 10)`);
} finally {
  display.stop();
}
