import { afterAll, beforeAll, expect } from 'vitest'
import { startHarness, type E2eHarness } from './harness'
import { startAccountService, type AccountService, type TestAccount } from './accountService'

export interface TestBed {
  harness: E2eHarness
  service: AccountService
}

/**
 * One browser and one fresh account service shared by a file's tests, with these accounts
 * registered before the first test; both are closed after the last.
 */
export function useTestBed(...accounts: TestAccount[]): TestBed {
  return sharedTestBed({}, accounts)
}

/** As `useTestBed`, with a service that creates `admin` as its administrator when it starts. */
export function useTestBedWithAdmin(admin: TestAccount): TestBed {
  return sharedTestBed(
    { KOVALIN_ADMIN_EMAIL: admin.email, KOVALIN_ADMIN_PASSWORD: admin.password },
    [],
  )
}

function sharedTestBed(serviceEnv: Record<string, string>, accounts: TestAccount[]): TestBed {
  const bed = {} as TestBed
  beforeAll(async () => {
    ;[bed.harness, bed.service] = await Promise.all([
      startHarness(),
      startAccountService(serviceEnv),
    ])
    await Promise.all(accounts.map((account) => bed.service.register(account)))
  })
  afterAll(async () => {
    await Promise.all([bed.harness?.close(), bed.service?.close()])
  })
  return bed
}

/** Lazy screens, real requests and hub messages take a while on a busy machine. */
export const eventually = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000 })
