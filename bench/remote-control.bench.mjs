// Remote control in the real app on two monitors: a control client's "next" (HTTP request sent) to
// the new slide in the audience display's DOM, with 50 event clients connected, and the host
// process's idle CPU with the server off, on, and on with 50 idle event clients.
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  invokeCommand,
  offlineMember,
  pageStore,
  reopenAsOfflineMember,
  unreachableServiceEnvironment,
} from '../tests/desktop/kovalin.mjs';
import { startTwoMonitorDisplay } from '../tests/desktop/two_monitors/twoMonitors.mjs';
import { Session, startDriver, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

const WebSocket = createRequire(resolve('services/account/package.json'))('ws');

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const STEPS = 200;
const CLIENTS = 50;
const IDLE_SECONDS = 10;
const CLOCK_TICKS = 100; // USER_HZ on Linux
const STORE = pageStore('presenter');
const slideText = (index) => `Remote bench slide [${index}]`;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const round = (value) => value.toFixed(1);
const spread = (values) =>
  `p50 ${round(percentile(values, 50))} ms, p95 ${round(percentile(values, 95))} ms, ` +
  `min ${round(Math.min(...values))} ms, max ${round(Math.max(...values))} ms`;

const deck = Array.from({ length: STEPS + 1 }, (_, index) => ({
  source: 'scripture',
  verseRef: `Bench.1.${index}`,
  text: slideText(index),
  book: 'Bench',
  chapter: 1,
  verse: index + 1,
}));

// In the display window: notes the page time at which `wanted` appears in the display's DOM.
const WATCH_FOR_SLIDE = `
  const root = document.getElementById('presenter-display-root');
  window.__bench = { wanted: arguments[0], shownAt: null, onShown: null };
  window.__benchObserver?.disconnect();
  window.__benchObserver = new MutationObserver(() => {
    const bench = window.__bench;
    if (bench.shownAt !== null || !(root.textContent ?? '').includes(bench.wanted)) return;
    bench.shownAt = performance.timeOrigin + performance.now();
    bench.onShown?.();
  });
  window.__benchObserver.observe(root, { childList: true, subtree: true, characterData: true });`;

const WHEN_SHOWN = `
  const done = arguments[0];
  const bench = window.__bench;
  if (bench.shownAt !== null) done(bench.shownAt);
  else bench.onShown = () => done(bench.shownAt);`;

async function command(session, name, args) {
  const reply = await invokeCommand(session, name, args);
  if (!reply.ok) throw new Error(`${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

// The host process: the app binary whose environment carries this run's data home.
function hostPid(dataHome) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (command === binary && environment.includes(`XDG_DATA_HOME=${dataHome}`)) return Number(entry);
    } catch {
      // the process ended while it was read
    }
  }
  throw new Error('the app process was not found');
}

const cpuTicks = (pid) => {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]); // utime + stime
};

// CPU the host used while idle, in percent of one core, per second of each of IDLE_SECONDS.
async function idleCpu(pid) {
  const perSecond = [];
  let before = cpuTicks(pid);
  for (let second = 0; second < IDLE_SECONDS; second += 1) {
    await sleep(1000);
    const after = cpuTicks(pid);
    perSecond.push(((after - before) / CLOCK_TICKS) * 100);
    before = after;
  }
  const total = perSecond.reduce((sum, value) => sum + value, 0);
  return `${round(total / IDLE_SECONDS)} % of a core (per second: min ${round(Math.min(...perSecond))}, max ${round(Math.max(...perSecond))})`;
}

function openEvents(url, key) {
  const socket = new WebSocket(url, { headers: { Authorization: `Bearer ${key}` } });
  return new Promise((opened, failed) => {
    socket.once('open', () => opened(socket));
    socket.once('error', failed);
  });
}

async function openDisplay(session, main) {
  const outcome = await session.executeAsync(
    `const done = arguments[0]; ${STORE}.openDisplayWindow(1).then(() => done('opened'), (e) => done(String(e)));`,
  );
  if (outcome !== 'opened') throw new Error(`the display did not open: ${outcome}`);
  const display = await session.otherWindowHandle(main);
  await session.switchToWindow(display);
  await session.waitUntil(`return !!document.getElementById('presenter-display-root')`, 'the display page');
  return display;
}

const screen = await startTwoMonitorDisplay();
const dataHome = temporaryDataHome();
let driver;
let session;
const sockets = [];
try {
  driver = await startDriver(screen.display, {
    XDG_DATA_HOME: dataHome,
    KOVALIN_REMOTE_PORT: '0',
    NO_AT_BRIDGE: '1',
    ...(await unreachableServiceEnvironment()),
  });
  session = await Session.launch(driver.base, binary);
  await session.waitUntil(`return document.readyState === 'complete' && !!(${STORE})`, 'the presenter store');
  await reopenAsOfflineMember(session, offlineMember, '#/presenter');
  await session.waitUntil(`return !!document.querySelector('.presenter-view') && !!(${STORE})`, 'the presenter');
  const main = await session.windowHandle();
  await session.execute(`${STORE}.loadSlides(arguments[0], null, 0)`, [deck]);
  const display = await openDisplay(session, main);
  await session.switchToWindow(main);
  const pid = hostPid(dataHome);

  await sleep(2000); // start-up work settles
  console.log(`idle host CPU, remote control off: ${await idleCpu(pid)}`);
  const state = await command(session, 'set_remote_control', { enabled: true, port: 51730 });
  const base = state.addresses.at(-1);
  await session.executeAsync(`const done = arguments[0]; ${pageStore('remoteControl')}.load().then(() => done(), done);`);
  const { key } = await command(session, 'create_remote_api_key', { name: 'Bench' });
  await sleep(2000);
  console.log(`idle host CPU, remote control on, no clients: ${await idleCpu(pid)}`);
  const events = `${base.replace('http:', 'ws:')}api/v1/events`;
  for (let client = 0; client < CLIENTS; client += 1) sockets.push(await openEvents(events, key));
  await sleep(2000);
  console.log(`idle host CPU, remote control on, ${CLIENTS} idle event clients: ${await idleCpu(pid)}`);

  // The same step taken by the operator in the main window, as the baseline of this run.
  const fromOperator = [];
  for (let index = 1; index <= STEPS / 2; index += 1) {
    await session.switchToWindow(display);
    await session.execute(WATCH_FOR_SLIDE, [slideText(index)]);
    await session.switchToWindow(main);
    const sentAt = await session.execute(`const t = performance.timeOrigin + performance.now(); ${STORE}.next(); return t;`);
    await session.switchToWindow(display);
    fromOperator.push((await session.executeAsync(WHEN_SHOWN)) - sentAt);
  }
  await session.switchToWindow(main);
  await session.execute(`${STORE}.goTo(0)`);

  await session.switchToWindow(display);
  const toDisplay = [];
  const toAnswer = [];
  for (let index = 1; index <= STEPS; index += 1) {
    await session.execute(WATCH_FOR_SLIDE, [slideText(index)]);
    const sentAt = performance.timeOrigin + performance.now();
    const answer = await fetch(`${base}api/v1/next`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
      body: '{}',
    });
    toAnswer.push(performance.timeOrigin + performance.now() - sentAt);
    if (answer.status !== 200) throw new Error(`next answered ${answer.status}: ${await answer.text()}`);
    toDisplay.push((await session.executeAsync(WHEN_SHOWN)) - sentAt);
  }
  const median = (values) => percentile(values, 50);
  console.log(`machine load average (1 min) at the end: ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]}`);
  console.log(`baseline, operator next in the main window -> new slide in the display's DOM: ${spread(fromOperator)} over ${STEPS / 2} steps`);
  console.log(`HTTP next sent -> its answer, ${CLIENTS} event clients: ${spread(toAnswer)} over ${STEPS} steps`);
  console.log(`HTTP next sent -> new slide in the audience display's DOM, ${CLIENTS} event clients: ${spread(toDisplay)} over ${STEPS} steps`);
  console.log(`ratio of medians, remote / operator: ${(median(toDisplay) / median(fromOperator)).toFixed(2)}`);
} finally {
  for (const socket of sockets) socket.terminate();
  await session?.close();
  driver?.stop();
  await screen.stop();
}
