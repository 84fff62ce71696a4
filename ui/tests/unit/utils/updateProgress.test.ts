import { describe, expect, it } from 'vitest'
import {
  downloadPercent,
  updateButtonLabel,
  updateButtonTitle,
  updateFillPercent,
  type UpdateProgress,
} from '@/utils/updateProgress'

const idle: UpdateProgress = { busy: false, phase: 'idle', downloaded: 0, total: null }
const downloading = (downloaded: number, total: number | null): UpdateProgress => ({
  busy: true,
  phase: 'downloading',
  downloaded,
  total,
})

describe('download percentage', () => {
  it.each([
    [0, 1000, 0],
    [425, 1000, 43],
    [999, 1000, 99],
    [1000, 1000, 99],
    [5000, 1000, 99],
    [10, null, null],
    [10, 0, null],
  ])('%d of %s bytes is %s', (downloaded, total, expected) => {
    expect(downloadPercent(downloading(downloaded, total))).toBe(expected)
  })
})

describe('update button label, title and fill', () => {
  it.each([
    ['idle', idle, 'Update', null],
    ['checking', { ...idle, busy: true, phase: 'checking' }, 'Checking', 28],
    ['started without a length', downloading(0, null), 'Downloading', 28],
    ['downloaded nothing yet', downloading(0, 2000), 'Downloading', 28],
    ['a quarter', downloading(500, 2000), '25%', 25],
    ['installing', { ...downloading(2000, 2000), phase: 'installing' }, 'Installing', 99],
    ['restarting', { ...idle, busy: true, phase: 'restarting' }, 'Restarting', 28],
  ] as const)('%s', (_case, progress, label, fill) => {
    expect(updateButtonLabel(progress)).toBe(label)
    expect(updateFillPercent(progress)).toBe(fill)
  })

  it.each([
    ['busy with a known size', downloading(500, 2000), true, '1.4.0', 'Updating Kovalin 25'],
    ['busy without a size', downloading(0, null), true, '1.4.0', 'Updating Kovalin'],
    ['idle with an update', idle, true, '1.4.0', 'Update to v1.4.0'],
    ['idle with an update of unknown version', idle, true, null, 'Check for updates'],
    ['idle without an update', idle, false, null, 'Check for updates'],
  ] as const)('title %s', (_case, progress, hasUpdate, version, title) => {
    expect(updateButtonTitle(progress, hasUpdate, version)).toBe(title)
  })
})
