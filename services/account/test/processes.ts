import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { adminCredentials, ServiceClient } from './helpers.js';

const mainScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src/main.js');

/** Processes that serve one database must sign tokens with one key. */
export const sharedJwtSecret = 'a-signing-key-every-process-shares-0123456789';

/** The real entry point in a process of its own, on a free loopback port. */
export class ServiceProcess extends ServiceClient {
  private constructor(
    private readonly child: ChildProcess,
    readonly baseUrl: string,
    private readonly dataDir: string,
  ) {
    super();
  }

  /**
   * Starts with the suite's administrator on `databaseUrl`, or on the SQLite file in its data
   * folder without one; rejects with what it printed if it stops.
   */
  static start(
    databaseUrl: string | undefined,
    env: Record<string, string> = {},
  ): Promise<ServiceProcess> {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-process-'));
    const child = spawn(process.execPath, [mainScript], {
      env: {
        PATH: process.env.PATH ?? '',
        KOVALIN_ACCOUNT_PORT: '0',
        KOVALIN_ACCOUNT_DATA_DIR: dataDir,
        ...(databaseUrl === undefined ? {} : { KOVALIN_DATABASE_URL: databaseUrl }),
        KOVALIN_JWT_SECRET: sharedJwtSecret,
        KOVALIN_ADMIN_EMAIL: adminCredentials.email,
        KOVALIN_ADMIN_PASSWORD: adminCredentials.password,
        KOVALIN_FIRST_ACCOUNT_ADMIN: '0',
        ...env,
      },
    });
    return new Promise((resolve, reject) => {
      let stdout = '';
      let stderr = '';
      child.stderr.on('data', (chunk: Buffer) => {
        stderr += chunk.toString();
      });
      child.stdout.on('data', (chunk: Buffer) => {
        stdout += chunk.toString();
        const match = /listening on (http:\/\/\S+)/.exec(stdout);
        if (match?.[1] !== undefined) resolve(new ServiceProcess(child, match[1], dataDir));
      });
      child.once('exit', (code) => {
        fs.rmSync(dataDir, { recursive: true, force: true });
        reject(new Error(`the service stopped (code ${String(code)}): ${stderr}`));
      });
    });
  }

  /** Asks it to stop as a service manager does, and answers its exit code. */
  stop(): Promise<number | null> {
    if (this.child.exitCode !== null) return Promise.resolve(this.child.exitCode);
    return new Promise((resolve) => {
      this.child.removeAllListeners('exit');
      this.child.once('exit', (code) => {
        fs.rmSync(this.dataDir, { recursive: true, force: true });
        resolve(code);
      });
      this.child.kill('SIGTERM');
    });
  }
}
