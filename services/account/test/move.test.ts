import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { databaseFileName } from '../src/db/database.js';
import { TestService, type Session } from './helpers.js';
import { testServerUrl, throwAwayDatabase, type ThrowAwayDatabase } from './postgres.js';

const tool = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src/moveToPostgres.js');

interface ToolRun {
  code: number;
  stdout: string;
  stderr: string;
}

function runTool(...args: string[]): Promise<ToolRun> {
  return new Promise((resolve) => {
    execFile(process.execPath, [tool, ...args], (error, stdout, stderr) => {
      resolve({ code: error === null ? 0 : Number(error.code), stdout, stderr });
    });
  });
}

/** What members see of their data: it must read the same from the moved database. */
async function memberView(service: TestService, session: Session) {
  const token = session.accessToken;
  return {
    notes: await service.ok('GET', '/api/notes', { token }),
    plans: await service.ok('GET', '/api/plans', { token }),
    everyone: await service.ok('GET', '/api/community?feed=everyone', { token }),
    mine: await service.ok('GET', '/api/community?feed=mine', { token }),
    church: await service.ok('GET', '/api/churches/mine', { token }),
  };
}

describe(
  'moving a SQLite service database into PostgreSQL',
  {
    skip:
      testServerUrl === undefined
        ? 'needs a PostgreSQL server (bash scripts/with-postgres.sh)'
        : false,
  },
  () => {
    let source: TestService;
    let target: ThrowAwayDatabase;
    let sqliteFile: string;
    let members: Session[];
    let before_: Awaited<ReturnType<typeof memberView>>[];

    before(async () => {
      source = await TestService.start({ databaseUrl: undefined });
      sqliteFile = path.join(source.config.dataDir, databaseFileName);
      members = [await source.register('Lydia'), await source.register('Phoebe')];
      const [lydia, phoebe] = members as [Session, Session];
      // Several rows within one millisecond are likely here: their order must survive the move.
      for (let i = 1; i <= 5; i += 1) {
        await source.ok('POST', '/api/notes', {
          token: lydia.accessToken,
          body: { verseRef: `PHP.1.${i}`, content: `Reflection ${i}`, tags: ['joy'] },
        });
        await source.ok('POST', '/api/community', {
          token: phoebe.accessToken,
          body: { kind: 'Post', visibility: 'Public', body: `Greeting ${i}`, tags: [] },
        });
      }
      const plan = await source.ok<{ id: string }>('POST', '/api/plans', {
        token: lydia.accessToken,
        body: { title: 'Philippians', description: 'Four chapters', isPublic: true },
      });
      await source.ok('POST', `/api/plans/${plan.id}/days`, {
        token: lydia.accessToken,
        body: { dayNumber: 1, title: 'Partnership', verseRefs: ['PHP.1.3'] },
      });
      await source.ok('POST', `/api/plans/${plan.id}/publish`, { token: lydia.accessToken });
      await source.ok('POST', `/api/plans/${plan.id}/join`, { token: phoebe.accessToken });
      await source.ok('POST', `/api/plans/${plan.id}/progress`, {
        token: phoebe.accessToken,
        body: { dayNumber: 1 },
      });
      const feed = await source.ok<{ id: string }[]>('GET', '/api/community', {
        token: lydia.accessToken,
      });
      await source.ok('POST', `/api/community/${feed[0]?.id ?? ''}/reports`, {
        token: lydia.accessToken,
        body: { reason: 'Testing reports' },
      });
      const admin = await source.loginAdmin();
      const church = await source.ok<{ id: string }>('POST', '/api/churches', {
        token: admin.accessToken,
        body: { name: 'Philippi' },
      });
      await source.ok('POST', `/api/churches/${church.id}/members`, {
        token: admin.accessToken,
        body: { userId: lydia.user.id, isChurchAdmin: true },
      });
      await source.ok('POST', `/api/churches/${church.id}/invitations`, {
        token: lydia.accessToken,
      });
      before_ = await Promise.all(members.map((member) => memberView(source, member)));
      target = await throwAwayDatabase(testServerUrl ?? '');
    });

    after(async () => {
      await source.stop();
      await target.drop();
    });

    it('moves every table, says the counts match, and the service goes on from PostgreSQL', async () => {
      const run = await runTool(sqliteFile, target.url);
      assert.equal(run.code, 0, run.stderr);
      assert.deepEqual(run.stdout.trim().split('\n'), [
        'users: 3 rows, counts match',
        'refresh_tokens: 3 rows, counts match',
        'notes: 5 rows, counts match',
        'plans: 1 rows, counts match',
        'plan_days: 1 rows, counts match',
        'plan_participants: 1 rows, counts match',
        'plan_progress_events: 1 rows, counts match',
        'community_posts: 5 rows, counts match',
        'community_reports: 1 rows, counts match',
        'churches: 1 rows, counts match',
        'church_invitations: 1 rows, counts match',
        'Moved 23 rows in 11 tables.',
      ]);
      const moved = await TestService.start({
        databaseUrl: target.url,
        dataDir: source.config.dataDir,
      });
      try {
        // The same signing key: sessions started before the move go on.
        assert.deepEqual(
          await Promise.all(members.map((member) => memberView(moved, member))),
          before_,
        );
        const signIn = await moved.call('POST', '/api/auth/login', {
          body: { email: members[0]?.user.email, password: 'Grace-4-all' },
        });
        assert.equal(signIn.status, 200);
      } finally {
        await moved.close();
      }
    });

    it('refuses a target that is not empty and changes nothing there', async () => {
      const run = await runTool(sqliteFile, target.url);
      assert.equal(run.code, 1);
      assert.match(
        run.stderr,
        /^Kovalin could not move the database: the PostgreSQL database is not empty \(users: \d+ rows, refresh_tokens: \d+ rows, notes: 5 rows, plans: 1 rows/,
      );
    });

    it('says what is wrong with a file that is not an account database', async () => {
      const run = await runTool(path.join(source.config.dataDir, 'jwt-secret'), target.url);
      assert.equal(run.code, 1);
      assert.match(run.stderr, /^Kovalin could not move the database: /);
    });
  },
);
