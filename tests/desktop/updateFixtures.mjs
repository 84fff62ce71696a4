// What a signed-update test needs around the app: a build with the updater's test hooks, throw-away
// minisign keys and a throw-away CA with a certificate for the update host on 127.0.0.1.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

// The test-hook build, made once into build-update-e2e/ unless KOVALIN_UPDATE_TEST_BINARY names one.
export function testHookBinary() {
  if (process.env.KOVALIN_UPDATE_TEST_BINARY) return resolve(process.env.KOVALIN_UPDATE_TEST_BINARY);
  const buildDir = resolve('build-update-e2e');
  const run = (args) => execFileSync('flock', ['/tmp/kovalin-ui-dist.lock', ...args], { stdio: 'inherit' });
  run([
    'cmake',
    '-S',
    '.',
    '-B',
    buildDir,
    '-DKOVALIN_UPDATER_TEST_HOOKS=ON',
    '-DKOVALIN_BUILD_TESTS=OFF',
    '-DKOVALIN_BUILD_BIBLE_IMPORT=OFF',
  ]);
  run(['cmake', '--build', buildDir, '--target', 'kovalin', '-j2']);
  return join(buildDir, 'src', 'kovalin');
}

export function makeKeys(work, name) {
  const publicKey = join(work, `${name}.pub`);
  const secretKey = join(work, `${name}.key`);
  execFileSync('minisign', ['-G', '-W', '-p', publicKey, '-s', secretKey], { stdio: 'ignore' });
  return { secretKey, setting: readFileSync(publicKey).toString('base64') };
}

// A throw-away CA and a certificate for 127.0.0.1 that it signed.
export function makeCertificates(work) {
  const file = (name) => join(work, name);
  const openssl = (args) => execFileSync('openssl', args, { stdio: 'ignore' });
  const ecKey = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  openssl([
    'req',
    '-x509',
    ...ecKey,
    '-keyout',
    file('ca.key'),
    '-out',
    file('ca.crt'),
    '-days',
    '2',
    '-subj',
    '/CN=Kovalin test CA',
  ]);
  openssl(['req', ...ecKey, '-keyout', file('host.key'), '-out', file('host.csr'), '-subj', '/CN=127.0.0.1']);
  writeFileSync(file('host.ext'), 'subjectAltName=IP:127.0.0.1\n');
  openssl([
    'x509',
    '-req',
    '-in',
    file('host.csr'),
    '-CA',
    file('ca.crt'),
    '-CAkey',
    file('ca.key'),
    '-CAcreateserial',
    '-out',
    file('host.crt'),
    '-days',
    '2',
    '-extfile',
    file('host.ext'),
  ]);
  return { ca: file('ca.crt'), cert: readFileSync(file('host.crt')), key: readFileSync(file('host.key')) };
}
