// The stage display beside the audience's display: the audience's slides fill the second monitor and
// the stage display fills the first (the operator's own), full screen, both at once. Stepping with
// the operator's keys moves both; the stage shows the live and the next text and the message the
// operator sends it, and neither window closes the other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { launchAsOfflineMember, pageStore } from '../kovalin.mjs';
import { twoMonitorRig } from './rig.mjs';
import { MONITOR_WIDTH } from './twoMonitors.mjs';
import { waitFor } from '../webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');

// A running order of a two-section song and an announcement, as the presenter's panels add them.
const ITEMS = [
  {
    kind: 'song',
    title: 'Harvest Thanks',
    content: {
      songId: 'custom-harvest',
      title: 'Harvest Thanks',
      sections: [
        { type: 'verse', label: 'Verse 1', text: 'We plough the fields and scatter' },
        { type: 'chorus', label: 'Chorus', text: 'All good gifts around us' },
      ],
      order: ['Verse 1', 'Chorus'],
    },
  },
  { kind: 'text', title: 'Notices', content: { heading: 'Notices', body: 'Choir practice on Thursday' } },
];

const rig = twoMonitorRig();

const clickText = (session, selector, text) =>
  session.execute(
    `const found = [...document.querySelectorAll(arguments[0])].find((node) => node.textContent.trim() === arguments[1]);
     if (!found) return false;
     found.click();
     return true;`,
    [selector, text],
  );

async function goLive(session) {
  await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const services = ${pageStore('services')};
     (async () => {
       await services.create('Harvest festival');
       for (const item of arguments[0]) await services.addItem(item);
       await services.goLive(services.current.items[0].id);
     })().then(() => done(true), (error) => done(String(error)));`,
    [ITEMS],
  );
  await session.waitUntil(`return ${pageStore('presenter')}.session.slides.length === 3`, 'the service live');
}

// The WebDriver handle of the window whose address ends in `route`.
async function handleOf(session, route) {
  let found = null;
  await waitFor(async () => {
    for (const handle of await session.windowHandles()) {
      await session.switchToWindow(handle);
      if ((await session.currentUrl()).endsWith(route)) found = handle;
    }
    return found !== null;
  }, `the window at ${route}`);
  return found;
}

// The stage's live text, what comes next and its message, once its page is drawn.
const stageShows = (session) =>
  session.execute(
    `const text = (id) => document.querySelector('[data-testid="' + id + '"]')?.textContent.trim() ?? null;
     return { current: text('stage-current'), next: text('stage-next'), message: text('stage-message') };`,
  );

async function expectStage(session, handle, expected, what) {
  await session.switchToWindow(handle);
  let shown;
  await waitFor(async () => {
    shown = await stageShows(session);
    return (
      shown.current?.includes(expected.current) &&
      shown.next?.includes(expected.next) &&
      shown.message === (expected.message ?? null)
    );
  }, what).catch((failure) => {
    throw new Error(`${failure.message}; the stage shows ${JSON.stringify(shown)}`);
  });
}

test('the stage display on the first monitor follows the keys and the message beside the display', async () => {
  const session = await launchAsOfflineMember(rig.driver.base, binary, '#/presenter');
  try {
    const { windows } = rig;
    await session.waitUntil(`return !!document.querySelector('[role="tab"]') && !!(${pageStore('services')})`, 'the presenter');
    const mainHandle = await session.windowHandle();
    await waitFor(() => windows.named('Kovalin').length === 1, 'the main X window');
    const [mainWindow] = windows.named('Kovalin');
    await goLive(session);

    assert.ok(await clickText(session, 'button', 'Open display'), 'the Open display button');
    await waitFor(() => windows.named('Kovalin Presenter').length === 1, 'the display X window');
    await session.switchToWindow(mainHandle);
    assert.ok(await clickText(session, 'button', 'Open stage display'), 'the Open stage display button');
    await waitFor(() => windows.named('Kovalin Stage').length === 1, 'the stage X window');
    const [displayWindow] = windows.named('Kovalin Presenter');
    const [stageWindow] = windows.named('Kovalin Stage');
    assert.equal(windows.geometry(displayWindow).x, MONITOR_WIDTH, 'the display on the second monitor');
    const stageGeometry = windows.geometry(stageWindow);
    assert.deepEqual([stageGeometry.x, stageGeometry.width], [0, MONITOR_WIDTH], 'the stage covering the first monitor');
    await waitFor(() => windows.states(stageWindow).includes('_NET_WM_STATE_FULLSCREEN'), 'the stage full screen');

    const stageHandle = await handleOf(session, '#/stage-display');
    await expectStage(session, stageHandle, { current: 'We plough the fields', next: 'All good gifts' }, 'the first slide');

    windows.pressKey(mainWindow, 'Next');
    await expectStage(session, stageHandle, { current: 'All good gifts', next: 'Next: Notices' }, 'the item’s end');
    windows.pressKey(mainWindow, 'Next');
    await expectStage(session, stageHandle, { current: 'Choir practice', next: 'End of service' }, 'the last item');

    await session.switchToWindow(mainHandle);
    assert.ok(await clickText(session, 'button', 'Wrap up'), 'the Wrap up button');
    await expectStage(
      session,
      stageHandle,
      { current: 'Choir practice', next: 'End of service', message: 'Wrap up' },
      'the message',
    );
    windows.pressKey(mainWindow, 'Prior');
    await expectStage(
      session,
      stageHandle,
      { current: 'All good gifts', next: 'Next: Notices', message: 'Wrap up' },
      'back a slide, the message kept',
    );

    assert.equal(windows.named('Kovalin Presenter').length, 1, 'the display still open');
    assert.equal(windows.named('Kovalin Stage').length, 1, 'the stage still open');
    await session.switchToWindow(mainHandle);
    assert.deepEqual(
      await session.execute(
        `return [${pageStore('presenter')}.session.displayWindowOpen, ${pageStore('stageDisplay')}.isOpen]`,
      ),
      [true, true],
      'the operator sees both open',
    );
  } finally {
    await session.close();
  }
});
