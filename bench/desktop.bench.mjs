// Desktop figures, each as a ratio against a bare WebKitGTK window started the same way, with the
// app's cache model (idle memory also against WebKit's default one):
// - cold start to load-finished, and to the first screen (the app quits when its UI marks the first
//   route's screen as mounted, the bare window when its page marks its first frame the same way);
// - idle memory: total PSS of the process and every process below it (the WebKit web and network
//   processes) once it has settled after start-up.
// The bridge round trip has its own benchmark, bridge.bench.mjs.
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDisplay, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const bare = resolve(process.env.KOVALIN_BARE_WEBVIEW ?? 'build/bench/bare_webview');
const coldStartRuns = 20; // start-up on a shared 2-core machine varies by a tenth from run to run
const memoryRuns = 5;
const idleSettleMs = 5000; // start-up work done, the page idle
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.floor(q * (values.length - 1) + 0.5)];
const median = (values) => quantile(values, 0.5);

function coldStartMs(command, args, env) {
  const start = performance.now();
  const run = spawnSync(command, args, { env, stdio: 'ignore', timeout: 60000 });
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} exited with ${run.status}`);
  return performance.now() - start;
}

function readProc(pid, file) {
  try {
    return readFileSync(`/proc/${pid}/${file}`, 'utf8');
  } catch {
    return ''; // the process has gone meanwhile
  }
}

// The command name is in parentheses and may hold spaces; the parent pid is the second field after it.
function parentOf(pid) {
  const stat = readProc(pid, 'stat');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

function processTree(root) {
  const pids = readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
  const tree = [root];
  for (let index = 0; index < tree.length; index += 1) {
    tree.push(...pids.filter((pid) => parentOf(pid) === tree[index]));
  }
  return tree;
}

function smapsKiB(pid, field) {
  const line = readProc(pid, 'smaps_rollup').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
  return line ? Number(line[1]) : 0;
}

function treeMemoryMiB(root) {
  const tree = processTree(root);
  const total = (kib) => tree.reduce((sum, pid) => sum + kib(pid), 0) / 1024;
  return {
    pss: total((pid) => smapsKiB(pid, 'Pss')),
    // Not shared with any other process, so other WebKit programs running meanwhile do not change it.
    private: total((pid) => smapsKiB(pid, 'Private_Clean') + smapsKiB(pid, 'Private_Dirty')),
    names: tree.map((pid) => readProc(pid, 'comm').trim()).join(' + '),
  };
}

// Idle: start-up is over once the total stops moving between two samples a second apart.
async function idleMemory(command, args, env) {
  const child = spawn(command, args, { env, stdio: 'ignore' });
  const exited = once(child, 'exit');
  try {
    await sleep(idleSettleMs);
    let previous = treeMemoryMiB(child.pid);
    for (let sample = 0; sample < 20; sample += 1) {
      await sleep(1000);
      if (child.exitCode !== null) throw new Error(`${command} ${args.join(' ')} exited with ${child.exitCode}`);
      const current = treeMemoryMiB(child.pid);
      if (Math.abs(current.pss - previous.pss) < 1) return current;
      previous = current;
    }
    return previous;
  } finally {
    child.kill('SIGTERM');
    await exited;
  }
}

// The bare window takes the app's web-context settings (the cache model) unless a figure says otherwise.
const bareLikeApp = ['--document-browser'];

function printRatio(what, app, baseline, unit, runs, baselineName = 'bare WebKitGTK', detail = '') {
  const [ours, theirs] = [median(app), median(baseline)];
  console.log(
    `${what}: Kovalin ${ours.toFixed(0)} ${unit}, ${baselineName} ${theirs.toFixed(0)} ${unit}, ratio ${(ours / theirs).toFixed(2)} (median of ${runs}${detail})`,
  );
}

// Each app start is paired with the bare start just before it, so the spread of the pairs' ratios
// shows how far the machine's own drift moves the figure.
function pairedRatioSpread(app, baseline) {
  const ratios = app.map((ms, run) => ms / baseline[run]);
  return `; half of the paired runs between ${quantile(ratios, 0.25).toFixed(2)} and ${quantile(ratios, 0.75).toFixed(2)}`;
}

function compareColdStarts(env, what, appArgs, bareArgs) {
  const app = [];
  const baseline = [];
  for (let run = 0; run < coldStartRuns; run += 1) {
    baseline.push(coldStartMs(bare, [...bareArgs, ...bareLikeApp], env));
    app.push(coldStartMs(binary, appArgs, env));
  }
  printRatio(what, app, baseline, 'ms', coldStartRuns, 'bare WebKitGTK', pairedRatioSpread(app, baseline));
}

async function compareIdleMemory(env) {
  const runs = { app: [], bare: [], bareDefaults: [] };
  for (let run = 0; run < memoryRuns; run += 1) {
    runs.bare.push(await idleMemory(bare, ['--idle', ...bareLikeApp], env));
    runs.bareDefaults.push(await idleMemory(bare, ['--idle'], env));
    runs.app.push(await idleMemory(binary, [], env));
  }
  const baselines = [
    ['bare WebKitGTK', runs.bare],
    ['bare WebKitGTK with WebKit\'s default cache model', runs.bareDefaults],
  ];
  for (const [kind, label] of [
    ['pss', 'total PSS'],
    ['private', 'total private'],
  ]) {
    const figure = (memories) => memories.map((memory) => memory[kind]);
    for (const [name, baseline] of baselines) {
      printRatio(`idle memory (${label})`, figure(runs.app), figure(baseline), 'MiB', memoryRuns, name);
    }
  }
  console.log(`  counted: Kovalin ${runs.app[0].names}; bare ${runs.bare[0].names}`);
}

const display = await startDisplay();
try {
  const env = { ...process.env, DISPLAY: display.display, XDG_DATA_HOME: temporaryDataHome() };
  coldStartMs(binary, ['--exit-after-first-load'], env); // creates the data directory and database once
  compareColdStarts(env, 'cold start to load-finished', ['--exit-after-first-load'], []);
  compareColdStarts(env, 'cold start to first screen', ['--exit-after-first-screen'], ['--first-screen']);
  await compareIdleMemory(env);
} finally {
  display.stop();
}
