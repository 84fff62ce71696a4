// Remote control in the real app: turned on through the settings command on a port the system
// picks, a control client without a key is refused and changes nothing, a key steps the operator's
// presentation, 50 event clients each receive every step, a revoked key is refused at once and
// its connection closed, and once turned off nothing listens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { connect } from 'node:net';
import { resolve } from 'node:path';
import { invokeCommand, launchAsOfflineMember, pageStore, unreachableServiceEnvironment } from './kovalin.mjs';
import { displayForTests, startDriver, temporaryDataHome, waitFor } from './webdriver.mjs';

const WebSocket = createRequire(resolve('services/account/package.json'))('ws');

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const desktop = displayForTests();
const PRESENTER = pageStore('presenter');
const REMOTE_SETTINGS = pageStore('remoteControl');
const CLIENTS = 50;

const deck = Array.from({ length: 6 }, (_, index) => ({
  source: 'scripture',
  verseRef: `Remote.1.${index}`,
  text: `Remote slide ${index}`,
  book: 'Remote',
  chapter: 1,
  verse: index + 1,
}));

async function command(session, name, args) {
  const reply = await invokeCommand(session, name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

const post = (url, headers = {}, body = '{}') =>
  fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body });

const currentIndex = (session) => session.execute(`return ${PRESENTER}.session.currentIndex`);

// An events connection that keeps each status it receives; `closed` settles when the server ends it.
function openEvents(url, key) {
  const socket = new WebSocket(url, { headers: { Authorization: `Bearer ${key}` } });
  const client = { socket, statuses: [], closed: new Promise((done) => socket.on('close', done)) };
  socket.on('message', (data) => client.statuses.push(JSON.parse(String(data)).status));
  return new Promise((opened, failed) => {
    socket.once('open', () => opened(client));
    socket.once('error', failed);
  });
}

const refusedConnection = (port) =>
  new Promise((settled) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      settled('connected');
    });
    socket.once('error', (error) => settled(error.code));
  });

test('remote control steps the operator presentation with a key, reaches 50 event clients and stops listening when off', async () => {
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    KOVALIN_REMOTE_PORT: '0',
    ...(await unreachableServiceEnvironment()),
  });
  desktop.stopAfterwards(driver.stop);
  const session = await launchAsOfflineMember(driver.base, binary, '#/presenter');
  desktop.stopAfterwards(() => session.close());
  await session.waitUntil(`return !!document.querySelector('.presenter-view') && !!(${PRESENTER})`, 'the presenter');
  await session.execute(`${PRESENTER}.loadSlides(arguments[0], null, 0)`, [deck]);

  const state = await command(session, 'set_remote_control', { enabled: true, port: 51730 });
  assert.equal(state.listening, true, JSON.stringify(state));
  assert.equal(state.error, null);
  const base = state.addresses.at(-1);
  assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  const port = Number(new URL(base).port);
  // The settings card's store follows the host, which links the presentation to the server.
  await session.executeAsync(`const done = arguments[0]; ${REMOTE_SETTINGS}.load().then(() => done(), done);`);

  const refused = await post(`${base}api/v1/next`);
  assert.equal(refused.status, 401);
  assert.equal(await currentIndex(session), 0);

  const created = await command(session, 'create_remote_api_key', { name: 'Button box' });
  const auth = { Authorization: `Bearer ${created.key}` };
  const stepped = await post(`${base}api/v1/next`, auth);
  assert.equal(stepped.status, 200, await stepped.clone().text());
  assert.equal((await stepped.json()).slide.text, 'Remote slide 1');
  assert.equal(await currentIndex(session), 1);

  const events = `${base.replace('http:', 'ws:')}api/v1/events`;
  const clients = await Promise.all(Array.from({ length: CLIENTS }, () => openEvents(events, created.key)));
  await waitFor(() => clients.every((client) => client.statuses.length >= 1), 'the first status on every client');
  for (const [step, expected] of [
    ['next', 'Remote slide 2'],
    ['next', 'Remote slide 3'],
    ['previous', 'Remote slide 2'],
  ]) {
    const answer = await post(`${base}api/v1/${step}`, auth);
    assert.equal(answer.status, 200, step);
    await waitFor(
      () => clients.every((client) => client.statuses.at(-1)?.slide?.text === expected),
      `every client showing "${expected}"`,
    );
  }
  for (const client of clients) {
    const texts = client.statuses.map((status) => status.slide?.text);
    for (const expected of ['Remote slide 1', 'Remote slide 2', 'Remote slide 3']) assert.ok(texts.includes(expected));
  }

  await command(session, 'revoke_remote_api_key', { id: created.id });
  assert.equal((await post(`${base}api/v1/next`, auth)).status, 401);
  await Promise.all(clients.map((client) => client.closed));
  assert.equal(await currentIndex(session), 2);

  const off = await command(session, 'set_remote_control', { enabled: false, port: 51730 });
  assert.equal(off.listening, false);
  assert.equal(await refusedConnection(port), 'ECONNREFUSED');
});
