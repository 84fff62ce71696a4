import { describe, expect, it } from 'vitest'
import {
  activeShare,
  fullDate,
  hasNextPage,
  pageSummary,
  relativeDate,
  roleTone,
} from '@/utils/adminFormat'
import {
  FILE_STORE_URL,
  INSTALLERS,
  RELEASE_NOTES_URL,
  RELEASE_VERSION,
} from '@/utils/desktopRelease'

describe('user list paging', () => {
  it.each([
    [1, 25, 51, 'Showing 1–25 of 51', true],
    [2, 25, 51, 'Showing 26–50 of 51', true],
    [3, 1, 51, 'Showing 51–51 of 51', false],
    [2, 25, 50, 'Showing 26–50 of 50', false],
    [1, 25, 1234, 'Showing 1–25 of 1,234', true],
    // Rows deleted from the loaded page.
    [1, 24, 50, 'Showing 1–24 of 50', true],
    [2, 0, 25, 'Showing 0 of 25', false],
  ])('page %i with %i rows of %i users: %s', (page, rows, total, summary, next) => {
    expect(pageSummary(page, rows, total)).toBe(summary)
    expect(hasNextPage(page, total)).toBe(next)
  })
})

describe('dates', () => {
  const now = new Date('2026-03-10T12:00:00Z')

  it.each([
    [null, '—'],
    ['', '—'],
    ['not a date', '—'],
    ['2026-03-10T08:00:00Z', 'Today'],
    ['2026-03-10T13:00:00Z', 'Today'],
    ['2026-03-09T11:00:00Z', 'Yesterday'],
    ['2026-03-09T13:00:00Z', 'Today'],
    ['2026-03-04T12:00:00Z', '6d ago'],
    ['2026-03-03T12:00:00Z', '03 Mar 2026'],
  ])('%j reads %j relative to the 10th', (iso, text) => {
    expect(relativeDate(iso, now)).toBe(text)
  })

  it('writes the full form in British order with a 24-hour time', () => {
    const shown = fullDate('2026-03-05T14:07:00')
    expect(shown).toMatch(/^05 Mar 2026,? 14:07$/)
    expect(fullDate(null)).toBe('—')
  })
})

describe('figures and badges', () => {
  it.each([
    [3, 4, 75],
    [2, 3, 67],
    [0, 0, 0],
    [5, undefined, 0],
  ])('%i active of %j is %i%%', (active, total, share) => {
    expect(activeShare(active, total)).toBe(share)
  })

  it.each([
    ['Admin', 'violet'],
    ['Pastor', 'brand'],
    ['Presenter', 'warning'],
    ['Member', 'neutral'],
    ['Bishop', 'neutral'],
  ])('role %s is %s', (role, tone) => {
    expect(roleTone(role)).toBe(tone)
  })
})

describe('download links', () => {
  it('carry the one release version, file by file', () => {
    expect(INSTALLERS.map((installer) => installer.href)).toEqual([
      `${FILE_STORE_URL}/Kovalin_${RELEASE_VERSION}_aarch64.dmg`,
      `${FILE_STORE_URL}/Kovalin_${RELEASE_VERSION}_x64.dmg`,
      `${FILE_STORE_URL}/Kovalin_${RELEASE_VERSION}_x64-setup.exe`,
      `${FILE_STORE_URL}/Kovalin_${RELEASE_VERSION}_x64_en-US.msi`,
      `${FILE_STORE_URL}/kovalin_${RELEASE_VERSION}_amd64.deb`,
      `${FILE_STORE_URL}/kovalin-${RELEASE_VERSION}-linux-x86_64.tar.gz`,
    ])
    expect(RELEASE_NOTES_URL.endsWith(`/tag/v${RELEASE_VERSION}`)).toBe(true)
  })
})
