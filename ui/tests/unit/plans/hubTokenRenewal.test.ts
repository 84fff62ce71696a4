import { HubConnectionState } from '@microsoft/signalr'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { CollaborationHub } from '@/services/collaborationHub'
import { eventuallyOnHub, HUB_TEST_TIMEOUT_MS, usePlanOnHub } from '../../support/planHub'
import { reissuedExpiringIn } from '../support/jwt'

// The window's hub client renews a stale access token through the real account service
// before it opens a connection; the hub refuses expired tokens.

// The service refuses a signing key under 32 bytes.
const SECRET = 'hub-renewal-test-secret-of-at-least-32-bytes'
const bed = usePlanOnHub({ KOVALIN_JWT_SECRET: SECRET })
let windowHub: CollaborationHub | null = null

/** This window's service modules afresh, pointed at the test's service. */
async function loadWindowModules() {
  vi.stubEnv('VITE_API_BASE_URL', bed.service.baseUrl)
  vi.resetModules()
  const [{ collaborationHub }, { tokenStore }] = await Promise.all([
    import('@/services/collaborationHub'),
    import('@/services/tokenStore'),
  ])
  windowHub = collaborationHub
  return { collaborationHub, tokenStore }
}

afterEach(async () => {
  await windowHub?.disconnect()
  windowHub = null
  localStorage.clear()
})

describe('hub access token', { timeout: HUB_TEST_TIMEOUT_MS }, () => {
  it('is refused by the hub once expired', async () => {
    const session = await bed.signIn(bed.owner.account)
    const expired = { token: reissuedExpiringIn(session.token, SECRET, -60) }
    await expect(bed.hubFor(expired).connect()).rejects.toThrow("Status code '401'")
    await expect(bed.hubFor(session).connect()).resolves.toBeUndefined()
  })

  it.each([
    ['an expired token is renewed', -60, true],
    ['a token within the renewal margin is renewed', 10, true],
    ['a token with time to spare is kept', 600, false],
  ])('%s before the connection starts', async (_case, secondsLeft, renews) => {
    const session = await bed.signIn(bed.owner.account)
    const stale = reissuedExpiringIn(session.token, SECRET, secondsLeft)
    const { collaborationHub, tokenStore } = await loadWindowModules()
    await tokenStore.set(stale, session.refreshToken)

    await collaborationHub.joinPlan(bed.planId)
    expect(collaborationHub.state()).toBe(HubConnectionState.Connected)
    expect(tokenStore.getAccess() !== stale).toBe(renews)
  })

  it('that expired while connected is renewed for the automatic reconnect', async () => {
    const session = await bed.signIn(bed.owner.account)
    const { collaborationHub, tokenStore } = await loadWindowModules()
    await tokenStore.set(session.token, session.refreshToken)
    await collaborationHub.joinPlan(bed.planId)

    const expired = reissuedExpiringIn(session.token, SECRET, -60)
    await tokenStore.set(expired)
    await bed.service.stop()
    await eventuallyOnHub(() => collaborationHub.state()).toBe(HubConnectionState.Reconnecting)
    await bed.service.restart()
    await eventuallyOnHub(() => collaborationHub.state()).toBe(HubConnectionState.Connected)
    expect(tokenStore.getAccess()).not.toBe(expired)
  })
})
