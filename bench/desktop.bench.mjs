// Desktop figures, each as a ratio against a bare WebKitGTK window started the same way:
// - cold start to load-finished, and to the first screen (the app quits when its UI marks the first
//   route's screen as mounted, the bare window when its page marks its first frame the same way);
// - idle memory: total PSS of the process and every process below it (the WebKit web and network
//   processes) a few seconds after start-up.
// The bridge round trip has its own benchmark, bridge.bench.mjs.
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDisplay, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const bare = resolve(process.env.KOVALIN_BARE_WEBVIEW ?? 'build/bench/bare_webview');
const coldStartRuns = 10;
const memoryRuns = 5;
const idleSettleMs = 5000; // start-up work done, the page idle
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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

function printRatio(what, app, baseline, unit, runs) {
  const [ours, theirs] = [median(app), median(baseline)];
  console.log(
    `${what}: Kovalin ${ours.toFixed(0)} ${unit}, bare WebKitGTK ${theirs.toFixed(0)} ${unit}, ratio ${(ours / theirs).toFixed(2)} (median of ${runs})`,
  );
}

function compareColdStarts(env, what, appArgs, bareArgs) {
  const app = [];
  const baseline = [];
  for (let run = 0; run < coldStartRuns; run += 1) {
    baseline.push(coldStartMs(bare, bareArgs, env));
    app.push(coldStartMs(binary, appArgs, env));
  }
  printRatio(what, app, baseline, 'ms', coldStartRuns);
}

async function compareIdleMemory(env) {
  const app = [];
  const baseline = [];
  for (let run = 0; run < memoryRuns; run += 1) {
    baseline.push(await idleMemory(bare, ['--idle'], env));
    app.push(await idleMemory(binary, [], env));
  }
  for (const kind of ['pss', 'private']) {
    const figure = (runs) => runs.map((memory) => memory[kind]);
    printRatio(`idle memory (total ${kind === 'pss' ? 'PSS' : 'private'})`, figure(app), figure(baseline), 'MiB', memoryRuns);
  }
  console.log(`  counted: Kovalin ${app[0].names}; bare ${baseline[0].names}`);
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
