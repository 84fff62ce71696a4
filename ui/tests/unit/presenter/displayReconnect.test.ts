import { describe, expect, it } from 'vitest'
import { readDisplayEnd, readMonitorList, returnedMonitorIndex } from '@/utils/displayReconnect'

const projector = { name: 'HDMI-1', width: 1920, height: 1080 }
const listed = (name: string, width = 1920, height = 1080) => ({
  name,
  width,
  height,
  scaleFactor: 1,
  isPrimary: false,
})

describe('the host’s word on how a display ended', () => {
  it.each([
    ['a disconnect with its monitor', { type: 'disconnected', monitor: projector }, 'disconnected'],
    ['a plain close', { type: 'closed' }, 'closed'],
    ['a disconnect without a monitor', { type: 'disconnected' }, 'closed'],
    ['a monitor without a size', { type: 'disconnected', monitor: { name: 'X' } }, 'closed'],
    [
      'a monitor with a zero width',
      { type: 'disconnected', monitor: { ...projector, width: 0 } },
      'closed',
    ],
    ['no payload', null, 'closed'],
    ['a list', [projector], 'closed'],
  ])('%s reads as %s', (_case, payload, type) => {
    expect(readDisplayEnd(payload).type).toBe(type)
  })

  it('keeps only the identity of the lost monitor', () => {
    expect(readDisplayEnd({ type: 'disconnected', monitor: { ...projector, extra: 1 } })).toEqual({
      type: 'disconnected',
      monitor: projector,
    })
  })
})

describe('the monitor list a monitors-changed event carries', () => {
  it.each([
    ['two monitors', [listed('A'), listed('B')], 2],
    ['none', [], 0],
    ['null (an older host)', null, null],
    ['one record without its scale', [listed('A'), projector], null],
  ])('%s', (_case, payload, count) => {
    expect(readMonitorList(payload)?.length ?? null).toBe(count)
  })
})

describe('the lost monitor coming back', () => {
  it.each([
    ['same name and size', [listed('DP-1'), listed('HDMI-1')], 1],
    ['not there yet', [listed('DP-1')], -1],
    ['same name, another size', [listed('DP-1'), listed('HDMI-1', 1280, 720)], -1],
    ['same size, another name', [listed('DP-1'), listed('HDMI-2')], -1],
    ['back first in the list', [listed('HDMI-1'), listed('DP-1')], 0],
  ])('%s', (_case, monitors, index) => {
    expect(returnedMonitorIndex(projector, monitors)).toBe(index)
  })
})
