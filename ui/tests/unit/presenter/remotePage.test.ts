import { describe, expect, it } from 'vitest'
import { eventsAddress, statusEvent } from '@/remote/remoteApi'
import { pageMode } from '@/remote/pageMode'
import { qrPicture } from '@/utils/qrCode'
import { codeTimeLeft, groupedCode, readPort, stageAddress } from '@/utils/remoteAddress'

describe('the phone page', () => {
  it.each([
    ['/', 'remote'],
    ['/stage', 'stage'],
    ['/stage/', 'stage'],
    ['/stages', 'remote'],
  ] as const)('at %s is the %s page', (path, mode) => {
    expect(pageMode(path)).toBe(mode)
  })

  it.each([
    [{ protocol: 'http:', host: '192.168.1.20:51837' }, 'ws://192.168.1.20:51837/api/v1/events'],
    [{ protocol: 'https:', host: 'church.example:443' }, 'wss://church.example:443/api/v1/events'],
  ])('listens for events on the server that served it', (location, address) => {
    expect(eventsAddress(location)).toBe(address)
  })

  const status = { live: true, message: 'Two minutes' }
  it.each([
    [JSON.stringify({ type: 'status', status }), status],
    [JSON.stringify({ type: 'hello', status }), null],
    [JSON.stringify({ type: 'status', status: 'live' }), null],
    ['not json', null],
    [new ArrayBuffer(4), null],
  ])('reads the status out of an event message (%#)', (data, expected) => {
    expect(statusEvent(data)).toEqual(expected)
  })
})

describe('the remote control settings', () => {
  const now = Date.parse('2026-12-20T10:00:00.000Z')
  it.each([
    ['2026-12-20T10:05:00.000Z', '5:00'],
    ['2026-12-20T10:00:09.200Z', '0:10'],
    ['2026-12-20T10:00:00.000Z', null],
    ['2026-12-20T09:59:00.000Z', null],
    ['soon', null],
  ])('a code running out at %s has %s left', (expiresAt, left) => {
    expect(codeTimeLeft(expiresAt, now)).toBe(left)
  })

  it('shows the code in two groups and links the stage page beside the phone page', () => {
    expect(groupedCode('042917')).toBe('042 917')
    expect(stageAddress('http://192.168.1.20:51837/')).toBe('http://192.168.1.20:51837/stage')
  })

  it.each([
    ['51837', 51837],
    [' 8080 ', 8080],
    ['80', 'Choose a port from 1024 to 65535.'],
    ['65536', 'Choose a port from 1024 to 65535.'],
    ['80a', 'Choose a port from 1024 to 65535.'],
    ['', 'Choose a port from 1024 to 65535.'],
  ])('reads the port %j', (text, port) => {
    expect(readPort(text)).toBe(port)
  })

  it('draws the address as a QR code of whole modules', () => {
    const picture = qrPicture('http://192.168.1.20:51837/')
    expect((picture.size - 17) % 4).toBe(0)
    // The three finder patterns' corners are dark: the top-left module of each.
    for (const [x, y] of [
      [0, 0],
      [picture.size - 7, 0],
      [0, picture.size - 7],
    ]) {
      expect(picture.path).toContain(`M${x} ${y}h1v1h-1z`)
    }
  })
})
