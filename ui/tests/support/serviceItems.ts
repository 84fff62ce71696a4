// Items of a running order the service tests share: plain data built from the shared slides.
import type { ServiceItem } from '@/utils/serviceRecords'
import { MEETING_SUMMARY } from './presenterSlides'

/** A custom song of three sections, as the song library stores it. */
export const MORNING_HYMN = {
  id: 'custom-morning',
  title: 'Morning hymn',
  isCustom: true,
  sections: [
    { type: 'verse' as const, label: 'Verse 1', text: 'Morning has broken' },
    { type: 'chorus' as const, label: 'Chorus', text: 'Praise with elation' },
    { type: 'verse' as const, label: 'Verse 2', text: 'Sweet the rain' },
  ],
}

export const PASSAGE: ServiceItem = {
  id: 'item-passage',
  kind: 'scripture',
  title: 'Genesis 1:2–3 (KJV)',
  content: {
    translation: 'KJV',
    book: 'GEN',
    bookName: 'Genesis',
    chapter: 1,
    fromVerse: 2,
    toVerse: 3,
  },
}

export const HYMN: ServiceItem = {
  id: 'item-hymn',
  kind: 'song',
  title: 'Morning hymn',
  content: {
    songId: MORNING_HYMN.id,
    title: MORNING_HYMN.title,
    sections: MORNING_HYMN.sections,
    order: ['Verse 1', 'Chorus', 'Verse 2', 'Chorus'],
  },
}

export const DECK: ServiceItem = {
  id: 'item-deck',
  kind: 'deck',
  title: 'Notices',
  content: {
    deckId: 'deck-notices',
    title: 'Notices',
    slides: [MEETING_SUMMARY, { ...MEETING_SUMMARY, verseRef: 'notation-2', title: 'Second' }],
  },
}

export const WELCOME: ServiceItem = {
  id: 'item-welcome',
  kind: 'text',
  title: 'Welcome',
  content: { heading: 'Welcome', body: 'Coffee after the service' },
}

export const LOGO: ServiceItem = {
  id: 'item-logo',
  kind: 'blank',
  title: 'Logo',
  content: { logo: true },
}
