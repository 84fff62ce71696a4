// A plan's daily reminder on the real binary: with its time passed and today's reading not done,
// the desktop's notification service (a stand-in on the test session bus, reached through GLib's
// notifications) shows the plan and the passages; a click on it brings the plan up in the window.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { callService, register, signInThroughForm, startAccountService } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome, waitFor } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const account = { email: 'priscilla@example.org', password: 'Aquila-Tentmaker-52', displayName: 'Priscilla' };
const title = 'Gospel of John together';
let service;
let daemon;
let planId;
let app;

after(() => app?.close());
const desktop = displayForTests();

// The stand-in notification service: what it was asked to show, and a way to click.
function startNotificationDaemon() {
  const child = spawn('/usr/bin/python3', [resolve('tests/desktop/notification_daemon.py')], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const shown = [];
  const ready = new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`notification daemon exited with ${code}`)));
    createInterface({ input: child.stdout }).on('line', (line) => {
      if (line === 'ready') done();
      else shown.push(JSON.parse(line));
    });
  });
  return {
    ready,
    shown,
    click: (id) => child.stdin.write(`invoke ${id} default\n`),
    stop: () => child.kill(),
  };
}

const call = (method, path, token, body) => callService(service, method, path, token, body);

// A published plan whose first day is today (UTC, the app's time zone here).
async function planStartingToday(token) {
  const today = new Date().toISOString().slice(0, 10);
  const plan = await call('POST', '/api/plans', token, { title, isPublic: true, startDate: today });
  await call('POST', `/api/plans/${plan.id}/days`, token, { dayNumber: 1, title: 'The Word', verseRefs: ['JHN.1.1'] });
  await call('POST', `/api/plans/${plan.id}/days`, token, { dayNumber: 2, title: 'New birth', verseRefs: ['JHN.3.1'] });
  await call('POST', `/api/plans/${plan.id}/publish`, token);
  return plan.id;
}

before(async () => {
  daemon = startNotificationDaemon();
  desktop.stopAfterwards(daemon.stop);
  await daemon.ready;
  service = await startAccountService();
  desktop.stopAfterwards(service.stop);
  const { accessToken } = await register(service, account);
  planId = await planStartingToday(accessToken);
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    TZ: 'UTC',
    ...service.appEnvironment,
  });
  desktop.stopAfterwards(driver.stop);
  app = await Session.launch(driver.base, binary);
  await signInThroughForm(app, account);
});

test("a reminder whose time has passed shows today's reading, and its click opens the plan", { timeout: 120000 }, async () => {
  await app.execute('location.hash = arguments[0]', [`#/plans/${planId}`]);
  await app.waitUntil('return !!document.querySelector("input[type=time]")', 'the reminder field');
  await app.execute(
    `const field = document.querySelector('input[type=time]');
     field.value = '00:00';
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
  );

  await waitFor(() => daemon.shown.length > 0, 'a notification');
  const [notification] = daemon.shown;
  assert.equal(notification.summary, `Today's reading: ${title}`);
  assert.equal(notification.body, 'John 1');
  assert.ok(notification.actions.includes('default'), JSON.stringify(notification.actions));
  const stored = await app.execute('return JSON.parse(localStorage.getItem("kovalin:plan-reminders"))');
  assert.equal(stored[planId].time, '00:00');

  await app.execute('location.hash = "#/plans"');
  await app.waitUntil('return location.hash === "#/plans"', 'the plans list');
  daemon.click(notification.id);
  await app.waitUntil('return location.hash === arguments[0]', 'the plan after the click', [`#/plans/${planId}`]);
  // Handled for today: the next check shows nothing more.
  assert.equal(daemon.shown.length, 1);
});
