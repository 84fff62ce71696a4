// An X server with two real 1920 x 1080 monitors side by side, and a window manager, for the
// display-window tests. Plain Xvfb shows GTK a single monitor, so this runs Xorg with the dummy
// video driver (as root) and adds the second output through RandR; openbox honours full screen
// and always-on-top, which the tests check through real window geometry.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startXServer, waitFor } from '../webdriver.mjs';

export const MONITOR_WIDTH = 1920;
export const MONITOR_HEIGHT = 1080;
const MODE = `${MONITOR_WIDTH}x${MONITOR_HEIGHT}`;
const requiredTools = ['Xorg', 'xrandr', 'openbox', 'xprop', 'xwininfo', 'xdotool', 'wmctrl'];

// The dummy driver knows no 1920x1080 mode of its own; the modeline is the standard CEA one.
const xorgConfig = `
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "${MODE}" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual ${2 * MONITOR_WIDTH} ${MONITOR_HEIGHT}
    Modes "${MODE}"
  EndSubSection
EndSection
`;

function checkPrerequisites() {
  if (process.getuid?.() !== 0) {
    throw new Error('the two-monitor display needs root: Xorg with the dummy driver only starts as root');
  }
  const missing = requiredTools.filter((tool) => {
    try {
      execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
      return false;
    } catch {
      return true;
    }
  });
  if (missing.length) {
    throw new Error(`the two-monitor display needs ${missing.join(', ')}: run scripts/install-deps.sh as root`);
  }
}

function xrandr(display, args) {
  return execFileSync('xrandr', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
}

// The active monitors as RandR lists them: [{ name, x, y, width, height }].
function activeMonitors(display) {
  return [...xrandr(display, ['--listmonitors']).matchAll(/(\d+)\/\d+x(\d+)\/\d+\+(\d+)\+(\d+)\s+(\S+)$/gm)].map(
    ([, width, height, x, y, name]) => ({ name, x: Number(x), y: Number(y), width: Number(width), height: Number(height) }),
  );
}

function addSecondMonitor(display) {
  const outputs = [...xrandr(display, []).matchAll(/^(\S+) (?:dis)?connected/gm)].map(([, name]) => name);
  const [first, second] = outputs;
  if (!second) throw new Error(`the dummy driver offers no second output; xrandr lists: ${outputs.join(', ')}`);
  xrandr(display, ['--output', first, '--mode', MODE, '--primary']);
  xrandr(display, ['--addmode', second, MODE]);
  plugSecondMonitor(display, first, second);
  const expected = [
    { name: first, x: 0, y: 0, width: MONITOR_WIDTH, height: MONITOR_HEIGHT },
    { name: second, x: MONITOR_WIDTH, y: 0, width: MONITOR_WIDTH, height: MONITOR_HEIGHT },
  ];
  const actual = activeMonitors(display);
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new Error(`xrandr does not show two side-by-side monitors: ${JSON.stringify(actual)}`);
  }
  return { primaryOutput: first, secondOutput: second };
}

function plugSecondMonitor(display, first, second) {
  xrandr(display, ['--output', second, '--mode', MODE, '--right-of', first]);
}

function windowManagerRunning(display) {
  try {
    const root = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], {
      env: { ...process.env, DISPLAY: display },
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    return /window id # 0x/.test(root);
  } catch {
    return false;
  }
}

function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    child.once('exit', done);
    child.kill();
  });
}

// Returns { display, primaryOutput, secondOutput, unplugSecondMonitor, plugSecondMonitor, stop };
// `stop` ends every process it started.
export async function startTwoMonitorDisplay() {
  checkPrerequisites();
  const workDir = mkdtempSync(join(tmpdir(), 'kovalin-xorg-'));
  const configFile = join(workDir, 'xorg.conf');
  const logFile = join(workDir, 'Xorg.log');
  writeFileSync(configFile, xorgConfig);
  // An empty config directory keeps the machine's own xorg.conf.d snippets out of the test server.
  mkdirSync(join(workDir, 'xorg.conf.d'));
  const started = [];
  const stop = async () => {
    for (const child of started.reverse()) await stopProcess(child);
    rmSync(workDir, { recursive: true, force: true });
  };
  try {
    const { display, server } = await startXServer('Xorg with the dummy driver', (number) =>
      spawn(
        'Xorg',
        [`:${number}`, '-config', configFile, '-configdir', join(workDir, 'xorg.conf.d'), '-logfile', logFile, '-noreset', '-nolisten', 'tcp'],
        { stdio: 'ignore' },
      ),
    ).catch((failure) => {
      throw new Error(`${failure.message}; Xorg log:\n${readLog(logFile)}`);
    });
    started.push(server);
    const outputs = addSecondMonitor(display);
    const windowManager = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
    started.push(windowManager);
    await waitFor(() => windowManagerRunning(display) || windowManager.exitCode !== null, 'openbox to manage the screen');
    if (windowManager.exitCode !== null) throw new Error(`openbox exited with status ${windowManager.exitCode}`);
    const { primaryOutput, secondOutput } = outputs;
    return {
      display,
      primaryOutput,
      secondOutput,
      // Hot-plug of the second monitor, as pulling and reconnecting its cable would do.
      unplugSecondMonitor: () => xrandr(display, ['--output', secondOutput, '--off']),
      plugSecondMonitor: () => plugSecondMonitor(display, primaryOutput, secondOutput),
      stop,
    };
  } catch (failure) {
    await stop();
    throw failure;
  }
}

function readLog(file) {
  try {
    return readFileSync(file, 'utf8').split('\n').filter((line) => line.includes('(EE)')).join('\n');
  } catch {
    return '(no log written)';
  }
}

// What the X server and the window manager really did with a window, and the user's actions on
// it through the window manager. Window ids are the window manager's hexadecimal ids.
export function x11Windows(display) {
  const run = (tool, args) =>
    execFileSync(tool, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  const property = (id, name) => run('xprop', ['-id', id, name]).split('=').slice(1).join('=').trim();
  // wmctrl reads the client list, then each window's title: a window destroyed in between makes
  // it fail with BadWindow, so a closing window means reading the list again.
  const managedWindowList = () => {
    for (let attempt = 1; ; attempt += 1) {
      try {
        return run('wmctrl', ['-l']);
      } catch (failure) {
        if (attempt >= 10 || !String(failure.stderr).includes('BadWindow')) throw failure;
      }
    }
  };
  return {
    // The managed windows with exactly this title, minimised ones included (GTK's hidden client
    // leader window carries the title too, but the window manager does not manage it).
    named(title) {
      return managedWindowList()
        .split('\n')
        .map((line) => /^(0x[0-9a-f]+)\s+\S+\s+\S+\s(.*)$/.exec(line))
        .filter((match) => match?.[2] === title)
        .map(([, id]) => id);
    },
    geometry(id) {
      const info = run('xwininfo', ['-id', id]);
      const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
      return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
    },
    // _NET_WM_STATE atoms, e.g. ['_NET_WM_STATE_FULLSCREEN', '_NET_WM_STATE_ABOVE'].
    states(id) {
      return property(id, '_NET_WM_STATE').split(',').map((atom) => atom.trim()).filter(Boolean);
    },
    // The decorations the window asked for through _MOTIF_WM_HINTS; null when it set no hint.
    decorationsHint(id) {
      const hint = property(id, '_MOTIF_WM_HINTS');
      if (!hint) return null;
      const [flags, , decorations] = hint.split(',').map((value) => Number(value.trim()));
      return flags & 2 ? decorations : null;
    },
    // The window that has the keyboard (_NET_ACTIVE_WINDOW), as a number to compare with an id.
    activeWindow() {
      return Number(run('xdotool', ['getactivewindow']).trim());
    },
    pid(id) {
      return Number(property(id, '_NET_WM_PID'));
    },
    minimise(id) {
      run('xdotool', ['windowminimize', id]);
    },
    activate(id) {
      run('wmctrl', ['-i', '-a', id]);
    },
    // A real key press (XTEST) in the window, focused first as a user's click would; a key sent
    // with --window is synthetic, and toolkits may ignore it.
    pressKey(id, key) {
      run('xdotool', ['windowactivate', '--sync', id]);
      run('xdotool', ['key', key]);
    },
    // The window manager's close, as the title bar button or Alt+F4 would ask for it.
    requestClose(id) {
      run('wmctrl', ['-i', '-c', id]);
    },
  };
}
