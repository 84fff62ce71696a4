// Backup and restore on the real binary: everything kept on the device comes back after the data
// folder is wiped, and a damaged or newer backup is refused with nothing changed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { invokeCommand, launchWithDataHome } from './kovalin.mjs';
import { displayForTests, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const desktop = displayForTests();
// A tiny PNG: what the store keeps is bytes with a picture's signature.
const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 7)]);

// A restore restarts the app in place; the restarted process is found by its own data home.
function stopAppsOf(dataHome) {
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let environment = '';
    try {
      environment = readFileSync(`/proc/${pid}/environ`, 'latin1');
    } catch {
      continue;
    }
    if (
      environment.split('\0').includes(`XDG_DATA_HOME=${dataHome}`) &&
      readFileSync(`/proc/${pid}/comm`, 'latin1').startsWith('kovalin')
    )
      process.kill(Number(pid), 'SIGKILL');
  }
}

const launch = (dataHome) => launchWithDataHome(desktop, binary, dataHome);

const ok = (reply) => {
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value;
};

const appRecords = (session) =>
  session.execute(
    `return Object.fromEntries(Object.keys(localStorage).filter((k) => k.startsWith('kovalin:')).map((k) => [k, localStorage.getItem(k)]))`,
  );

async function seed(session) {
  const picture = ok(
    await invokeCommand(session, 'store_media', {
      dataUrl: `data:image/png;base64,${PNG.toString('base64')}`,
    }),
  );
  ok(
    await invokeCommand(session, 'save_local_note', {
      id: 'n1',
      content: 'Sermon outline',
    }),
  );
  ok(await invokeCommand(session, 'save_service', { service: SUNDAY }));
  await session.execute(
    `localStorage.setItem('kovalin:notations:v1', JSON.stringify([{ id: 'd1', slides: [{ background: { type: 'image', value: arguments[0] } }] }]));
     localStorage.setItem('kovalin:custom-songs', JSON.stringify([{ id: 's1', title: 'Amazing grace' }]));
     localStorage.setItem('kovalin:verse-annotations', JSON.stringify({ highlights: { 'JHN.3.16': 'yellow' } }));
     localStorage.setItem('kovalin:theme', 'dark');`,
    [picture.address],
  );
  return picture;
}

const SUNDAY = {
  id: 'sv1',
  name: 'Sunday',
  items: [{ id: 'i1', kind: 'text', title: 'Welcome', content: { heading: 'Welcome', body: '' } }],
};

async function backUp(session, file) {
  const records = await appRecords(session);
  return ok(
    await invokeCommand(session, 'create_backup', {
      path: file,
      records,
      counts: { decks: 1 },
      onEvent: { __kovalinChannel: 1 },
    }),
  );
}

test('a backup restores every record, note and picture after the data folder is wiped', async () => {
  const dataHome = temporaryDataHome();
  const file = join(tmpdir(), `kovalin-backup-${process.pid}.kovalin-backup`);
  let { session } = await launch(dataHome);
  let picture;
  let before;
  try {
    picture = await seed(session);
    before = await appRecords(session);
    await backUp(session, file);
  } finally {
    await session.close();
  }
  rmSync(join(dataHome, 'app.kovalin.desktop'), {
    recursive: true,
    force: true,
  });

  ({ session } = await launch(dataHome));
  try {
    const summary = ok(await invokeCommand(session, 'inspect_backup', { path: file }));
    assert.equal(summary.formatVersion, 1);
    assert.deepEqual(summary.counts, { decks: 1, notes: 1, services: 1, pictures: 1 });
    ok(
      await invokeCommand(session, 'restore_backup', {
        path: file,
        onEvent: { __kovalinChannel: 2 },
      }),
    );
  } finally {
    await session.close();
    stopAppsOf(dataHome);
  }

  ({ session } = await launch(dataHome));
  try {
    await session.waitUntil(`return localStorage.getItem('kovalin:theme') === 'dark'`, 'the restored records');
    const after = await appRecords(session);
    for (const [key, text] of Object.entries(before)) assert.equal(after[key], text, key);
    assert.equal(ok(await invokeCommand(session, 'load_local_note', { id: 'n1' })), 'Sermon outline');
    const service = ok(await invokeCommand(session, 'load_service', { id: 'sv1' }));
    assert.deepEqual({ name: service.name, items: service.items }, { name: SUNDAY.name, items: SUNDAY.items });
    const size = await session.executeAsync(
      `const [source, done] = arguments;
       fetch(source).then((r) => r.arrayBuffer()).then((b) => done(b.byteLength), () => done(-1));`,
      [picture.address],
    );
    assert.equal(size, PNG.length);
  } finally {
    await session.close();
    rmSync(file, { force: true });
  }
});

test('a damaged or newer backup is refused with nothing changed', async () => {
  const dataHome = temporaryDataHome();
  const file = join(tmpdir(), `kovalin-damaged-${process.pid}.kovalin-backup`);
  const { session } = await launch(dataHome);
  try {
    await seed(session);
    await backUp(session, file);
    const records = await appRecords(session);
    const bytes = readFileSync(file);
    const at = bytes.indexOf(PNG.subarray(8, 40));
    assert.ok(at > 0);
    bytes[at + 4] ^= 0xff;
    writeFileSync(file, bytes);
    const damaged = 'This backup file is damaged or is not a Kovalin backup. Nothing was changed.';
    assert.deepEqual(await invokeCommand(session, 'inspect_backup', { path: file }), { ok: false, error: damaged });
    assert.deepEqual(
      await invokeCommand(session, 'restore_backup', {
        path: file,
        onEvent: { __kovalinChannel: 3 },
      }),
      {
        ok: false,
        error: damaged,
      },
    );

    // The same backup with its manifest claiming a newer format.
    const folder = temporaryDataHome();
    execFileSync('python3', [
      '-c',
      `
import json, sys, zipfile
manifest = {"format": "kovalin-backup", "formatVersion": 2, "appVersion": "9.0.0", "createdAt": "2030-01-01T00:00:00Z", "counts": {}, "entries": []}
with zipfile.ZipFile(sys.argv[1], "w") as z: z.writestr("manifest.json", json.dumps(manifest))
`,
      join(folder, 'newer.kovalin-backup'),
    ]);
    assert.deepEqual(
      await invokeCommand(session, 'restore_backup', {
        path: join(folder, 'newer.kovalin-backup'),
        onEvent: { __kovalinChannel: 4 },
      }),
      {
        ok: false,
        error:
          'This backup was made by a newer version of Kovalin. Update Kovalin, then restore it. Nothing was changed.',
      },
    );
    assert.deepEqual(await appRecords(session), records);
    assert.equal(ok(await invokeCommand(session, 'load_local_note', { id: 'n1' })), 'Sermon outline');
    assert.deepEqual(
      readdirSync(join(dataHome, 'app.kovalin.desktop')).filter((name) => name.startsWith('restore')),
      [],
    );
  } finally {
    await session.close();
    rmSync(file, { force: true });
  }
});
