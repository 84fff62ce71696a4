import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  httpBaseUrl,
  resolveServiceAddresses,
  resolveSongPackSource,
  type BuildSettings,
  type SongPackBuildSettings,
  type SongPackSource,
} from '@/settings'

const HOST = 'https://church.example.org:8443'
const BUILD = 'http://10.0.0.5:5757'

let warn: ReturnType<typeof vi.spyOn>

beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
})

afterEach(() => {
  delete window.__KOVALIN_SETTINGS__
  vi.unstubAllEnvs()
})

describe('httpBaseUrl', () => {
  it.each([
    ['http://127.0.0.1:5757', 'http://127.0.0.1:5757'],
    ['  https://example.org/api/  ', 'https://example.org/api'],
    ['https://example.org///', 'https://example.org'],
    ['ftp://example.org', null],
    ['javascript:alert(1)', null],
    ['kovalin://app', null],
    ['127.0.0.1:5757', null],
    ['not a url', null],
    [42, null],
    [null, null],
  ])('%j gives %j', (value, expected) => {
    expect(httpBaseUrl(value)).toBe(expected)
  })
})

describe('resolveServiceAddresses', () => {
  it.each<[string, unknown, BuildSettings, string]>([
    [
      'the host value over the build value',
      { apiBaseUrl: HOST },
      { VITE_API_BASE_URL: BUILD },
      HOST,
    ],
    ['the build value without a host value', {}, { VITE_API_BASE_URL: BUILD }, BUILD],
    ['the build value when nothing was injected', undefined, { VITE_API_BASE_URL: BUILD }, BUILD],
    ['the default without either', undefined, {}, 'http://127.0.0.1:5757'],
    [
      'the build value over an empty host value',
      { apiBaseUrl: ' ' },
      { VITE_API_BASE_URL: BUILD },
      BUILD,
    ],
    [
      'the build value over a host value that is not http(s)',
      { apiBaseUrl: 'file:///etc' },
      { VITE_API_BASE_URL: BUILD },
      BUILD,
    ],
    [
      'the default over a build value that is not http(s)',
      {},
      { VITE_API_BASE_URL: 'ws://x' },
      'http://127.0.0.1:5757',
    ],
    [
      'the build value over an injected value that is not text',
      { apiBaseUrl: 7 },
      { VITE_API_BASE_URL: BUILD },
      BUILD,
    ],
    [
      'the build value when the injected settings are not an object',
      'http://a',
      { VITE_API_BASE_URL: BUILD },
      BUILD,
    ],
  ])('the service address is %s', (_case, injected, build, expected) => {
    expect(resolveServiceAddresses(injected, build).apiBaseUrl).toBe(expected)
  })

  it('resolves the Bible address on its own, with its own default', () => {
    expect(resolveServiceAddresses({ apiBaseUrl: HOST }, {})).toEqual({
      apiBaseUrl: HOST,
      bibleApiBaseUrl: 'http://127.0.0.1:5757/bible',
    })
    expect(
      resolveServiceAddresses(
        { bibleApiBaseUrl: `${HOST}/bible/` },
        { VITE_API_BASE_URL: BUILD, VITE_BIBLE_API_BASE_URL: `${BUILD}/bible` },
      ),
    ).toEqual({ apiBaseUrl: BUILD, bibleApiBaseUrl: `${HOST}/bible` })
  })

  it('names an ignored value in a warning', () => {
    resolveServiceAddresses({ bibleApiBaseUrl: 'ftp://bible' }, {})
    expect(warn).toHaveBeenCalledWith(
      '[settings] Ignoring bibleApiBaseUrl "ftp://bible": not an http(s) address',
    )
  })
})

describe('resolveSongPackSource', () => {
  const STAND_IN: SongPackSource = {
    apiBaseUrl: 'http://127.0.0.1:5757/songpacks/api',
    rawBaseUrl: 'http://127.0.0.1:5757/songpacks/raw',
    repository: 'kovalin/song-packs',
  }
  const BUILT: SongPackBuildSettings = {
    VITE_SONG_PACK_API_BASE_URL: 'https://api.code.example',
    VITE_SONG_PACK_RAW_BASE_URL: 'https://raw.code.example',
    VITE_SONG_PACK_REPOSITORY: 'church/packs',
  }
  const FROM_BUILD: SongPackSource = {
    apiBaseUrl: 'https://api.code.example',
    rawBaseUrl: 'https://raw.code.example',
    repository: 'church/packs',
  }

  it.each<[string, unknown, SongPackBuildSettings, SongPackSource]>([
    ['the stand-in on loopback without settings', undefined, {}, STAND_IN],
    ['the build values without host values', {}, BUILT, FROM_BUILD],
    [
      'the host values over the build values, without trailing slashes',
      {
        songPackApiBaseUrl: `${HOST}/api/`,
        songPackRawBaseUrl: ` ${HOST}/raw `,
        songPackRepository: ' grace/hymns.v2 ',
      },
      BUILT,
      { apiBaseUrl: `${HOST}/api`, rawBaseUrl: `${HOST}/raw`, repository: 'grace/hymns.v2' },
    ],
    [
      'each setting on its own: one host value among build values',
      { songPackRawBaseUrl: `${HOST}/raw` },
      BUILT,
      { ...FROM_BUILD, rawBaseUrl: `${HOST}/raw` },
    ],
    [
      'the build values over empty host values',
      { songPackApiBaseUrl: '', songPackRawBaseUrl: '  ', songPackRepository: '' },
      BUILT,
      FROM_BUILD,
    ],
    [
      'the build values over host values of the wrong form',
      {
        songPackApiBaseUrl: 'ftp://api',
        songPackRawBaseUrl: 42,
        songPackRepository: 'owner/name/extra',
      },
      BUILT,
      FROM_BUILD,
    ],
    [
      'the defaults over build values of the wrong form',
      {},
      {
        VITE_SONG_PACK_API_BASE_URL: 'api.code.example',
        VITE_SONG_PACK_RAW_BASE_URL: 'kovalin://app',
        VITE_SONG_PACK_REPOSITORY: 'just-a-name',
      },
      STAND_IN,
    ],
    [
      'an address is never taken as the repository',
      { songPackRepository: 'https://code.example/owner/name' },
      {},
      STAND_IN,
    ],
    ['the defaults when the injected settings are not an object', 'kovalin/packs', {}, STAND_IN],
  ])('the song-pack source is %s', (_case, injected, build, expected) => {
    expect(resolveSongPackSource(injected, build)).toEqual(expected)
  })

  it('names an ignored repository in a warning', () => {
    resolveSongPackSource({ songPackRepository: 'owner' }, {})
    expect(warn).toHaveBeenCalledWith(
      '[settings] Ignoring songPackRepository "owner": not an owner/name repository',
    )
  })
})

describe('the settings module', () => {
  async function freshSettings() {
    vi.resetModules()
    return import('@/settings')
  }

  it('reads what the host injected before the UI started', async () => {
    vi.stubEnv('VITE_API_BASE_URL', BUILD)
    window.__KOVALIN_SETTINGS__ = { apiBaseUrl: HOST, bibleApiBaseUrl: `${HOST}/bible` }
    const settings = await freshSettings()
    expect([settings.apiBaseUrl, settings.bibleApiBaseUrl]).toEqual([HOST, `${HOST}/bible`])
  })

  it('falls back to the build env when the host injected nothing', async () => {
    vi.stubEnv('VITE_API_BASE_URL', BUILD)
    vi.stubEnv('VITE_BIBLE_API_BASE_URL', `${BUILD}/bible`)
    const settings = await freshSettings()
    expect([settings.apiBaseUrl, settings.bibleApiBaseUrl]).toEqual([BUILD, `${BUILD}/bible`])
  })
})
