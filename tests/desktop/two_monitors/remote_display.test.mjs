// A phone's Next, Previous and Blank reach the congregation's display on the second monitor, as
// the operator's own keys do.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { invokeCommand, launchAsOfflineMember, pageStore } from '../kovalin.mjs';
import { enterCode, startPhones } from '../phone.mjs';
import { twoMonitorRig } from './rig.mjs';
import { MONITOR_WIDTH } from './twoMonitors.mjs';
import { freePort, waitFor } from '../webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const TEXTS = ['Morning has broken like the first morning', 'Praise with elation, praise every morning'];
const SLIDES = TEXTS.map((text, index) => ({
  source: 'song',
  verseRef: `remote-display-${index}`,
  text,
  songTitle: 'Morning hymn',
  sectionLabel: `Verse ${index + 1}`,
}));

let phones;

const rig = twoMonitorRig();

before(async () => {
  phones = await startPhones();
});

after(async () => {
  await phones?.close();
});

// What the display page shows once no fade is running: its text, or '' for a blank screen.
const displayText = (session) =>
  session.execute(
    `const root = document.getElementById('presenter-display-root');
     if (!root || root.querySelector('[class*="presenter-fade-"]')) return null;
     return root.innerText.trim();`,
  );

async function expectDisplay(session, handle, expected, what) {
  await session.switchToWindow(handle);
  await waitFor(async () => {
    const shown = await displayText(session);
    return expected === '' ? shown === '' : shown?.includes(expected);
  }, what);
}

test('the phone steps and blanks the display on the second monitor', async () => {
  const session = await launchAsOfflineMember(rig.driver.base, binary, '#/presenter');
  try {
    const { windows } = rig;
    const mainHandle = await session.windowHandle();
    await session.waitUntil(`return !!${pageStore('presenter')}`, 'the presenter store');
    await session.execute(`${pageStore('presenter')}.loadSlides(arguments[0])`, [SLIDES]);
    await session.execute(`return ${pageStore('presenter')}.openDisplayWindow(1)`);
    const displayHandle = await session.otherWindowHandle(mainHandle);
    await waitFor(() => windows.named('Kovalin Presenter').length === 1, 'the display X window');
    assert.equal(windows.geometry(windows.named('Kovalin Presenter')[0]).x, MONITOR_WIDTH, 'the display on the second monitor');
    await expectDisplay(session, displayHandle, TEXTS[0], 'the first slide on the display');

    await session.switchToWindow(mainHandle);
    const port = await freePort();
    const turnedOn = await invokeCommand(session, 'set_remote_control', { enabled: true, port });
    assert.equal(turnedOn.ok, true, JSON.stringify(turnedOn));
    const { value: settings } = await invokeCommand(session, 'get_remote_control');
    const phone = await phones.phone();
    await phone.goto(`http://127.0.0.1:${port}/`);
    await enterCode(phone, settings.pairingCode);
    await phone.getByTestId('remote-slide-text').filter({ hasText: TEXTS[0] }).waitFor();

    await phone.getByRole('button', { name: 'Next' }).click();
    await expectDisplay(session, displayHandle, TEXTS[1], 'Next from the phone on the display');
    await phone.getByRole('button', { name: 'Blank' }).click();
    await expectDisplay(session, displayHandle, '', 'Blank from the phone on the display');
    await phone.getByRole('button', { name: 'Previous' }).click();
    await expectDisplay(session, displayHandle, TEXTS[0], 'Previous from the phone on the display');
  } finally {
    await session.close();
  }
});
