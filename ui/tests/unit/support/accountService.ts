import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const serviceEntry = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  '../../../../services/account/dist/src/main.js',
)
const LISTENING_LINE = /Kovalin account service listening on (http:\/\/\S+)/

export interface AccountService {
  url: string
  stop(): Promise<void>
}

function waitForAddress(child: ChildProcess): Promise<string> {
  return new Promise((resolve, reject) => {
    let output = ''
    const onData = (chunk: Buffer) => {
      output += chunk.toString()
      const match = LISTENING_LINE.exec(output)
      if (match?.[1]) resolve(match[1])
    }
    child.stdout?.on('data', onData)
    child.stderr?.on('data', onData)
    child.once('exit', (code) =>
      reject(new Error(`Account service exited with ${code} before listening:\n${output}`)),
    )
  })
}

/** Starts the real local account service on a free loopback port with a fresh database. */
export async function startAccountService(): Promise<AccountService> {
  if (!existsSync(serviceEntry)) {
    throw new Error(
      `The account service is not built (${serviceEntry}): run "npm ci && npm run build" in services/account`,
    )
  }
  const dataDir = await mkdtemp(path.join(tmpdir(), 'kovalin-account-'))
  const child = spawn(process.execPath, [serviceEntry], {
    env: {
      ...process.env,
      KOVALIN_ACCOUNT_HOST: '127.0.0.1',
      KOVALIN_ACCOUNT_PORT: '0',
      KOVALIN_ACCOUNT_DATA_DIR: dataDir,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  const url = await waitForAddress(child)
  return {
    url,
    async stop() {
      const exited = new Promise((resolve) => child.once('exit', resolve))
      child.kill('SIGTERM')
      await exited
      await rm(dataDir, { recursive: true, force: true })
    },
  }
}
