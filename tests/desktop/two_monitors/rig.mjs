// The set-up every two-monitor suite shares: the two-monitor X server, its windows and a WebDriver
// on it, with the app unable to reach an account service (plus any `env` a suite adds). Registers
// the suite's before and after hooks and answers the rig, whose fields are set once set-up has run.
import { after, before } from 'node:test';
import { unreachableServiceEnvironment } from '../kovalin.mjs';
import { startDriver, temporaryDataHome } from '../webdriver.mjs';
import { startTwoMonitorDisplay, x11Windows } from './twoMonitors.mjs';

export function twoMonitorRig({ dataHome = temporaryDataHome(), env = {} } = {}) {
  const rig = { screen: null, windows: null, driver: null };
  before(async () => {
    rig.screen = await startTwoMonitorDisplay();
    rig.windows = x11Windows(rig.screen.display);
    rig.driver = await startDriver(rig.screen.display, {
      XDG_DATA_HOME: dataHome,
      NO_AT_BRIDGE: '1',
      ...(await unreachableServiceEnvironment()),
      ...env,
    });
  });
  after(async () => {
    rig.driver?.stop();
    await rig.screen?.stop();
  });
  return rig;
}
