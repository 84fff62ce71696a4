import { afterEach, describe, expect, it, vi } from 'vitest'

afterEach(() => vi.restoreAllMocks())

async function flagsFor(platform: string, userAgent = 'Mozilla/5.0') {
  vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform)
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(userAgent)
  vi.resetModules()
  return import('@/env')
}

describe('environment flags', () => {
  it.each([
    ['MacIntel', '', true, false, '⌘'],
    ['iPhone', '', true, false, '⌘'],
    ['Win32', '', false, true, 'Ctrl'],
    ['Linux x86_64', '', false, false, 'Ctrl'],
    ['', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', true, false, '⌘'],
    ['', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', false, true, 'Ctrl'],
  ])('platform %j, agent %j', async (platform, agent, mac, windows, label) => {
    const env = await flagsFor(platform, agent || 'Mozilla/5.0 (X11; Linux x86_64)')
    expect([env.isMac, env.isWindows, env.modifierKeyLabel]).toEqual([mac, windows, label])
  })
})
