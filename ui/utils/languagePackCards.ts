import type { PackLanguage, SongIndexEntry } from '@/utils/songPackFiles'

export type PackAccent = 'emerald' | 'sky' | 'orange'

export interface LanguagePackCard {
  language: PackLanguage
  nativeName: string
  letter: string
  approximateSongs: number
  region: string
  accent: PackAccent
}

export const LANGUAGE_PACK_CARDS: readonly LanguagePackCard[] = [
  {
    language: 'Malayalam',
    nativeName: 'മലയാളം',
    letter: 'മ',
    approximateSongs: 4472,
    region: 'Kerala · South India',
    accent: 'emerald',
  },
  {
    language: 'Tamil',
    nativeName: 'தமிழ்',
    letter: 'த',
    approximateSongs: 1925,
    region: 'Tamil Nadu · Sri Lanka',
    accent: 'sky',
  },
  {
    language: 'Hindi',
    nativeName: 'हिंदी',
    letter: 'ह',
    approximateSongs: 1613,
    region: 'North India',
    accent: 'orange',
  },
]

export interface UpcomingPack {
  name: string
  nativeName: string
  source: string
  approximateSongs: number
}

export const UPCOMING_PACKS: readonly UpcomingPack[] = [
  { name: 'Telugu', nativeName: 'తెలుగు', source: 'VerseView', approximateSongs: 850 },
  { name: 'Kannada', nativeName: 'ಕನ್ನಡ', source: 'OpenSong', approximateSongs: 620 },
  { name: 'Marathi', nativeName: 'मराठी', source: 'OpenSong', approximateSongs: 540 },
  { name: 'Bengali', nativeName: 'বাংলা', source: 'OpenSong', approximateSongs: 480 },
  { name: 'Sinhala', nativeName: 'සිංහල', source: 'VerseView', approximateSongs: 390 },
  { name: 'Korean', nativeName: '한국어', source: 'SDA Hymnal', approximateSongs: 349 },
  { name: 'Spanish', nativeName: 'Español', source: 'Himnario Bautista', approximateSongs: 1200 },
  { name: 'Portuguese', nativeName: 'Português', source: 'Hinário CCB', approximateSongs: 1080 },
  { name: 'French', nativeName: 'Français', source: 'SDA Hymnal', approximateSongs: 695 },
  { name: 'Swahili', nativeName: 'Kiswahili', source: 'OpenSong', approximateSongs: 420 },
  { name: 'Tagalog', nativeName: 'Filipino', source: 'OpenSong', approximateSongs: 560 },
  { name: 'German', nativeName: 'Deutsch', source: 'Gesangbuch', approximateSongs: 900 },
]

const FIRST_SONGS_SHOWN = 60
const MAX_MATCHES_SHOWN = 100

/** The songs a ready pack lists for a search: the first 60 without one, else up to 100 matches. */
export function matchingPackSongs(songs: readonly SongIndexEntry[], search: string) {
  const needle = search.trim().toLowerCase()
  if (needle === '') return songs.slice(0, FIRST_SONGS_SHOWN)
  const matches = (text: string) => text.toLowerCase().includes(needle)
  return songs
    .filter((song) => matches(song.title) || matches(song.nativeTitle))
    .slice(0, MAX_MATCHES_SHOWN)
}
