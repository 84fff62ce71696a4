import { spawn, type ChildProcess } from 'node:child_process'
import { mkdtemp, rm } from 'node:fs/promises'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import type { BrowserContext, Page } from 'playwright-core'

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..')
const serviceEntry = path.join(repoRoot, 'services/account/dist/src/main.js')
const LISTENING_LINE = /Kovalin account service listening on (http:\/\/\S+)/

export interface AccountService {
  baseUrl: string
  /**
   * Creates an account straight through the service, for tests that start signed out;
   * answers the new account's access token.
   */
  register(account: TestAccount): Promise<string>
  /**
   * Kills the process but keeps its data, as a crash would; a graceful stop would wait for
   * the browser's open keep-alive connections.
   */
  stop(): Promise<void>
  /** Starts it again on the same address with the same data (accounts, tokens, notes). */
  restart(): Promise<void>
  close(): Promise<void>
}

export interface TestAccount {
  email: string
  password: string
  displayName: string
}

let accountCounter = 0

/** A fresh account per call, so sign-in limits and duplicates never cross tests. */
export function newAccount(displayName = 'Ruth Naomi'): TestAccount {
  accountCounter += 1
  return {
    email: `ruth.${process.pid}.${accountCounter}@example.org`,
    password: 'Harvest2026',
    displayName,
  }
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
    child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()))
    child.once('exit', (code) =>
      reject(new Error(`Account service exited with ${code} before listening:\n${output}`)),
    )
  })
}

/**
 * Accounts these tests register are members unless a test names an administrator, and one
 * address registers and signs in many of them: a test that needs either rule sets it in `env`.
 */
const harnessDefaults = {
  KOVALIN_ACCOUNT_HOST: '127.0.0.1',
  KOVALIN_FIRST_ACCOUNT_ADMIN: '0',
  KOVALIN_PASSWORD_ATTEMPTS_PER_MINUTE: '100000',
}

function spawnService(env: Record<string, string>): ChildProcess {
  return spawn(process.execPath, [serviceEntry], {
    env: { ...process.env, ...harnessDefaults, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  })
}

async function endProcess(child: ChildProcess, signal: NodeJS.Signals): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return
  const exited = new Promise((resolve) => child.once('exit', resolve))
  child.kill(signal)
  await exited
}

/**
 * Starts the real local account service on a free loopback port with an empty data dir;
 * `env` adds settings such as a song-pack folder.
 */
export async function startAccountService(
  env: Record<string, string> = {},
): Promise<AccountService> {
  const dataDir = await mkdtemp(path.join(os.tmpdir(), 'kovalin-account-e2e-'))
  const settings = { KOVALIN_ACCOUNT_PORT: '0', KOVALIN_ACCOUNT_DATA_DIR: dataDir, ...env }
  let child = spawnService(settings)
  const baseUrl = await waitForAddress(child)
  // A restart takes the port the first start was given, so pages keep their address.
  settings.KOVALIN_ACCOUNT_PORT = new URL(baseUrl).port
  return {
    baseUrl,
    async register(account) {
      const response = await fetch(`${baseUrl}/api/auth/register`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(account),
      })
      if (!response.ok) throw new Error(`Registration failed: ${await response.text()}`)
      const { accessToken } = (await response.json()) as { accessToken: string }
      return accessToken
    },
    stop: () => endProcess(child, 'SIGKILL'),
    async restart() {
      await endProcess(child, 'SIGKILL')
      child = spawnService(settings)
      await waitForAddress(child)
    },
    async close() {
      await endProcess(child, 'SIGTERM')
      await rm(dataDir, { recursive: true, force: true })
    },
  }
}

/** The service addresses the page is handed, as the desktop host hands them. */
export function settingsFor(service: AccountService) {
  return {
    apiBaseUrl: service.baseUrl,
    bibleApiBaseUrl: `${service.baseUrl}/bible`,
    // The service's stand-in song-pack repository (it answers only when given a pack folder).
    songPackApiBaseUrl: `${service.baseUrl}/songpacks/api`,
    songPackRawBaseUrl: `${service.baseUrl}/songpacks/raw`,
    songPackRepository: 'kovalin/song-packs',
  }
}

/**
 * Hands the page the test's service address before the UI boots, the way the desktop host
 * does, so the built UI talks to a service on any free port.
 */
export async function pointUiAt(target: BrowserContext | Page, service: AccountService) {
  await target.addInitScript((settings) => {
    window.__KOVALIN_SETTINGS__ = settings
  }, settingsFor(service))
}
