#!/usr/bin/env node
// Signs a Kovalin package with minisign and writes the signed update manifest beside it:
//   OUT/kovalin-VERSION-TARGET, its signature inside OUT/latest.json, and OUT/latest.json.minisig.
// Usage: node scripts/update-manifest.mjs --package FILE --version X.Y.Z --secret-key FILE --out DIR [--target T]
// The package's trusted comment "kovalin VERSION TARGET" and the manifest's "kovalin manifest VERSION"
// are what the app requires, exactly.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { parseArgs } from 'node:util';

export const manifestFormat = 1;
export const defaultTarget = 'linux-x86_64';

export function packageTrustedComment(version, target) {
  return `kovalin ${version} ${target}`;
}

export function manifestTrustedComment(version) {
  return `kovalin manifest ${version}`;
}

// Signs `file` (pre-hashed, as current minisign always does) and returns the signature text.
export function signFile(secretKeyFile, file, trustedComment) {
  execFileSync('minisign', ['-S', '-s', secretKeyFile, '-m', file, '-t', trustedComment, '-x', `${file}.minisig`], {
    stdio: ['inherit', 'ignore', 'inherit'],
  });
  return readFileSync(`${file}.minisig`, 'utf8');
}

// Writes `manifest` as OUT/latest.json and signs it.
export function writeSignedManifest(secretKeyFile, outDir, manifest) {
  const file = join(outDir, 'latest.json');
  writeFileSync(file, `${JSON.stringify(manifest, null, 2)}\n`);
  signFile(secretKeyFile, file, manifestTrustedComment(manifest.version));
  return file;
}

// Copies the package into OUT, signs it as `signedAs` (default: its own version and target) and
// writes the signed manifest that offers it. Returns the package's path in OUT.
export function publishRelease({ packageFile, version, secretKeyFile, outDir, target = defaultTarget, signedAs }) {
  mkdirSync(outDir, { recursive: true });
  const name = `kovalin-${version}-${target}`;
  const published = join(outDir, name);
  copyFileSync(packageFile, published);
  const signature = signFile(secretKeyFile, published, signedAs ?? packageTrustedComment(version, target));
  writeSignedManifest(secretKeyFile, outDir, {
    format: manifestFormat,
    version,
    targets: { [target]: { url: basename(published), size: statSync(published).size, signature } },
  });
  return published;
}

if (process.argv[1] && import.meta.url.endsWith(basename(process.argv[1]))) {
  const { values } = parseArgs({
    options: {
      package: { type: 'string' },
      version: { type: 'string' },
      'secret-key': { type: 'string' },
      out: { type: 'string' },
      target: { type: 'string', default: defaultTarget },
    },
  });
  for (const required of ['package', 'version', 'secret-key', 'out']) {
    if (!values[required]) {
      console.error(`update-manifest: --${required} is required`);
      process.exit(2);
    }
  }
  const published = publishRelease({
    packageFile: values.package,
    version: values.version,
    secretKeyFile: values['secret-key'],
    outDir: values.out,
    target: values.target,
  });
  console.log(`Published ${published} and ${join(values.out, 'latest.json')}`);
}
