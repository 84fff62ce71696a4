/**
 * Used by the desktop launcher: exits 0 when the service at the given address proves it holds
 * this user's identity key (the data folder's, from the same settings as the service), 3 when
 * nothing answers there, 4 when something answers without that proof, 2 when it cannot check.
 */
import { loadConfig } from './config.js';
import { checkService } from './health/check.js';

const [baseUrl] = process.argv.slice(2);
if (baseUrl === undefined) {
  console.error(
    'usage: checkService.js BASE_URL (the data folder comes from the service settings)',
  );
  process.exit(2);
}
checkService(baseUrl, loadConfig().dataDir).then(
  (outcome) => process.exit(outcome),
  (error: unknown) => {
    console.error(`Kovalin could not check the account service: ${String(error)}`);
    process.exit(2);
  },
);
