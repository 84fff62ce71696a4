// A running order built on the presenter screen of the desktop app is kept in the app's database:
// after a restart it is listed, opens with its items in order, and goes live across its items.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { invokeCommand, offlineMember, reopenAsOfflineMember, unreachableServiceEnvironment } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const desktop = displayForTests();

const clickButton = (session, text) =>
  session.execute(
    `[...document.querySelectorAll('button')].find((button) => button.textContent.trim() === arguments[0]).click()`,
    [text],
  );

const itemTitles = (session) =>
  session.execute(
    `return [...document.querySelectorAll('[data-testid="service-item"] .service-item__title')].map((title) => title.textContent)`,
  );

// The app on its presenter screen's Services tab, as the member of an earlier run.
async function openServicesTab(driver) {
  const session = await Session.launch(driver.base, binary);
  await session.waitUntil('return location.hash.startsWith("#/login") || !!document.querySelector("nav")', 'the first screen');
  await reopenAsOfflineMember(session, offlineMember, '#/presenter');
  await session.waitUntil('return !!document.querySelector(\'[role="tab"]\')', 'the library tabs');
  await session.execute(
    `[...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.trim() === 'Services').click()`,
  );
  await session.waitUntil(`return !!document.querySelector('.service-list')`, 'the list of services');
  return session;
}

async function addAnnouncement(session, heading, body) {
  await clickButton(session, 'Text slide');
  await session.waitUntil(`return !!document.querySelector('form.service-text')`, 'the text slide form');
  await session.execute(
    `const [heading, body] = arguments;
     const set = (field, value) => {
       field.value = value;
       field.dispatchEvent(new Event('input', { bubbles: true }));
     };
     const form = document.querySelector('form.service-text');
     set(form.querySelector('input'), heading);
     set(form.querySelector('textarea'), body);
     form.querySelector('button[type=submit]').click();`,
    [heading, body],
  );
}

test('a service is kept in the database across a restart and goes live across its items', async () => {
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    ...(await unreachableServiceEnvironment()),
  });
  desktop.stopAfterwards(driver.stop);

  const first = await openServicesTab(driver);
  try {
    await clickButton(first, 'New service');
    await first.waitUntil(`return !!document.querySelector('.service-order')`, 'the new service');
    await addAnnouncement(first, 'Welcome', 'Coffee after the service');
    await first.waitUntil(`return document.querySelectorAll('[data-testid="service-item"]').length === 1`, 'the text item');
    await clickButton(first, 'Blank');
    await first.waitUntil(`return document.querySelectorAll('[data-testid="service-item"]').length === 2`, 'the blank item');
    const listed = await invokeCommand(first, 'list_services');
    assert.equal(listed.ok, true, JSON.stringify(listed));
    assert.deepEqual(listed.value.map(({ itemCount }) => itemCount), [2]);
  } finally {
    await first.close();
  }

  const second = await openServicesTab(driver);
  try {
    await second.waitUntil(`return document.querySelectorAll('.service-list__row').length === 1`, 'the kept service');
    assert.match(await second.execute(`return document.querySelector('.service-list__row').textContent`), /2 items/);
    await second.execute(`document.querySelector('.service-list__open').click()`);
    await second.waitUntil(`return document.querySelectorAll('[data-testid="service-item"]').length === 2`, 'its items');
    assert.deepEqual(await itemTitles(second), ['Welcome', 'Blank']);

    await second.execute(`document.querySelector('.service-item__main').click()`);
    const counter = `return document.querySelector('[data-testid="slide-counter"]')?.textContent.trim()`;
    await second.waitUntil(`${counter} === '1 / 2'`, 'the service live on its first slide');
    await clickButton(second, 'Next');
    await second.waitUntil(`${counter} === '2 / 2'`, 'the next item live');
    const live = await second.execute(
      `return document.querySelector('.service-item__main[aria-current="true"] .service-item__title')?.textContent`,
    );
    assert.equal(live, 'Blank');
  } finally {
    await second.close();
  }
});
