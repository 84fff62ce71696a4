// Desktop figures: bridge round trip (1000 calls made by the page) and cold start to the
// main page's load-finished, as a ratio against a bare WebKitGTK window started the same way.
import { spawnSync } from 'node:child_process';
import { resolve } from 'node:path';
import { unreachableServiceEnvironment } from '../tests/desktop/kovalin.mjs';
import { Session, startDisplay, startDriver, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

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

  const driver = await startDriver(display.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    ...(await unreachableServiceEnvironment()),
  });
  const session = await Session.launch(driver.base, binary);
  try {
    await session.waitUntil('return document.readyState === "complete"', 'the main page');
    const samples = await session.executeAsync(`
      const done = arguments[0];
      const handler = window.webkit.messageHandlers.kovalin;
      (async () => {
        // The page's clock is coarse, so time batches of 10 calls and keep each batch's mean.
        const samples = [];
        for (let batch = 0; batch < 100; batch += 1) {
          const start = performance.now();
          for (let i = 0; i < 10; i += 1) await handler.postMessage({ kind: 'invoke', cmd: 'list_local_notes', args: {} });
          samples.push((performance.now() - start) / 10);
        }
        done(samples);
      })();`);
    console.log(`bridge round trip (list_local_notes): median ${median(samples).toFixed(3)} ms per call (1000 calls in batches of 10)`);
  } finally {
    await session.close();
    driver.stop();
  }
} finally {
  display.stop();
}
