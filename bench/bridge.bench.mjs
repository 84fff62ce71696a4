// Bridge round trip: the page makes 10,000 calls one after another, timed as a whole (its clock is
// coarse), through the app's command bridge and, in the same run, through a bare WebKitGTK window
// whose message handler echoes each message back. Both are launched and driven by WebKitWebDriver
// the same way; their runs alternate so that load on the machine falls on both alike.
import { resolve } from 'node:path';
import { unreachableServiceEnvironment } from '../tests/desktop/kovalin.mjs';
import { Session, startDisplay, startDriver, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const bare = resolve(process.env.KOVALIN_BARE_WEBVIEW ?? 'build/bench/bare_webview');
const callsPerRun = 10000;
const runs = Number(process.env.KOVALIN_BRIDGE_RUNS ?? 7);
const command = 'list_local_notes';

// `call(handler)` is one round trip as the page makes it; the first answer is handed back so the
// benchmark can tell that the path works before timing it.
const timedCallsScript = (call) => `
  const [calls, done] = arguments;
  const handler = window.webkit.messageHandlers.kovalin;
  const call = ${call};
  // A blinking caret would repaint (in software under Xvfb) while the calls are timed.
  document.activeElement?.blur();
  (async () => {
    const first = await call(handler);
    const start = performance.now();
    for (let i = 0; i < calls; i += 1) await call(handler);
    done({ first, totalMs: performance.now() - start });
  })().catch((error) => done({ failure: String(error) }));`;

// What the UI's invoke does around the message: arguments through JSON, the reply text parsed.
const appCall = `async (handler) => JSON.parse(await handler.postMessage(
  { kind: 'invoke', cmd: ${JSON.stringify(command)}, args: JSON.parse(JSON.stringify({})) }))`;
const echoCall = `(handler) => handler.postMessage({ kind: 'invoke', cmd: ${JSON.stringify(command)}, args: {} })`;

const targets = [
  { name: 'bare WebKitGTK echo', binary: bare, args: ['--bridge-echo'], call: echoCall, works: (first) => first?.cmd === command },
  { name: `Kovalin (${command})`, binary, args: ['--automation'], call: appCall, works: (first) => first?.ok === true },
];

async function perCallMs(target, calls) {
  const { first, totalMs, failure } = await target.session.executeAsync(timedCallsScript(target.call), [calls]);
  if (failure || !target.works(first)) throw new Error(`${target.name}: ${failure ?? `unexpected answer ${JSON.stringify(first)}`}`);
  return totalMs / calls;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;

const display = await startDisplay();
const drivers = [];
try {
  for (const target of targets) {
    const driver = await startDriver(display.display, {
      XDG_DATA_HOME: temporaryDataHome(),
      ...(await unreachableServiceEnvironment()),
    });
    drivers.push(driver);
    target.session = await Session.launch(driver.base, target.binary, target.args);
    await target.session.waitUntil('return document.readyState === "complete"', `${target.name} page`);
    target.samples = [];
  }
  for (const target of targets) await perCallMs(target, 1000); // warm up both paths
  for (let run = 0; run < runs; run += 1)
    for (const target of targets) target.samples.push(await perCallMs(target, callsPerRun));

  console.log(`bridge round trip, ${callsPerRun} calls per run, ${runs} runs (per call):`);
  for (const { name, samples } of targets)
    console.log(`  ${name.padEnd(32)} median ${median(samples).toFixed(3)} ms, mean ${mean(samples).toFixed(3)} ms`);
  const [echo, app] = targets.map(({ samples }) => median(samples));
  console.log(`  ratio Kovalin / bare echo (medians): ${(app / echo).toFixed(2)}`);
} finally {
  for (const target of targets) await target.session?.close();
  for (const driver of drivers) driver.stop();
  display.stop();
}
