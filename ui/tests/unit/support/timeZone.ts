import { afterAll, beforeAll } from 'vitest'

/** Far apart on purpose: a date that slips to UTC lands on another day in at least one. */
export const FAR_APART_TIME_ZONES = [
  { zone: 'Pacific/Kiritimati', offsetMinutes: -14 * 60 },
  { zone: 'Pacific/Pago_Pago', offsetMinutes: 11 * 60 },
] as const

/**
 * Runs the enclosing describe block in a time zone. Node reads TZ again whenever it is
 * assigned, and each test file runs in a process of its own, so no other file sees it.
 */
export function useTimeZone(zone: string): void {
  const before = process.env.TZ
  beforeAll(() => {
    process.env.TZ = zone
  })
  afterAll(() => {
    if (before === undefined) delete process.env.TZ
    else process.env.TZ = before
  })
}
