// The dashboard's fixed texts: the feature tour, the documentation and the release notes.

export interface TourStep {
  id: string
  title: string
  text: string
  features: readonly string[]
}

export const TOUR_STEPS: readonly TourStep[] = [
  {
    id: 'welcome',
    title: 'Welcome to Kovalin',
    text: "Everything you need to study God's Word — Bible reading, journaling, reading plans, and Sunday presentations — all in one place.",
    features: [],
  },
  {
    id: 'bible',
    title: 'Read & Study Scripture',
    text: 'Navigate any book, chapter, or verse instantly. Search passages across the entire Bible and write notes tied directly to the text.',
    features: [
      'Full KJV Bible, works offline',
      'Instant full-text search',
      'Verse-linked annotations',
    ],
  },
  {
    id: 'plans',
    title: 'Reading Plans',
    text: 'Build a structured reading schedule or join a plan created by your pastor. Track daily progress and read alongside your congregation.',
    features: ['Create custom schedules', 'Join church-wide plans', 'Daily progress tracking'],
  },
  {
    id: 'journal',
    title: 'Verse Journal',
    text: 'Write reflections anchored to any verse. Organize notes with tags, choose what to share with your church, and revisit insights over time.',
    features: ['Linked to specific verses', 'Tags & rich search', 'Private or shareable'],
  },
  {
    id: 'presenter',
    title: 'Sunday Presenter',
    text: 'Project Bible passages onto any connected display. Build slide decks from your reading plans and control the presentation from one window.',
    features: ['Dual-screen display', 'Slide builder from plans', 'Keyboard & remote control'],
  },
  {
    id: 'ready',
    title: "You're all set",
    text: 'Your study environment is ready. Open the Bible to start reading, create a plan to stay on track, or launch the Presenter for Sunday.',
    features: [],
  },
]

export interface DocArticle {
  id: string
  title: string
  body: string
}

export interface DocSection {
  id: string
  label: string
  articles: readonly DocArticle[]
}

export const DOC_SECTIONS: readonly DocSection[] = [
  {
    id: 'getting-started',
    label: 'Getting Started',
    articles: [
      {
        id: 'quickstart',
        title: 'Quick start guide',
        body: `
## Quick start guide
Four steps take you from a fresh install to a ready Sunday.
- **1. Open the Bible** from the sidebar and pick a book and chapter.
- **2. Create a reading plan** under Plans and add its first day.
- **3. Write verse notes** on any verse that speaks to you.
- **4. Set up the Presenter** with a second display before the service.`,
      },
      {
        id: 'profile',
        title: 'Setting up your profile',
        body: `
## Setting up your profile
**Display name**
Your display name is what your church family sees beside your plans and posts. Change it in **Settings**.
**Email and password**
Your email signs you in. Change your password from Settings at any time.
**Church membership**
Once your church adds you, its plans and community posts appear for you.`,
      },
      {
        id: 'navigation',
        title: 'Navigating the app',
        body: `
## Navigating the app
The sidebar groups every screen:
- **Study**: the dashboard and the calendar.
- **Scripture**: the Bible and your reading plans.
- **Sunday**: notations, the Presenter and the community.
Press the search shortcut to jump anywhere with the command palette.`,
      },
    ],
  },
  {
    id: 'bible',
    label: 'Bible',
    articles: [
      {
        id: 'read',
        title: 'Reading Scripture',
        body: `
## Reading Scripture
**Books and chapters**
Choose a book in the list, then a chapter; the arrows step to the next chapter.
**Verse display**
Verses show one per line with their numbers, in the size you choose.
**Translation**
Pick a translation in the reader's settings; offline texts need no network.`,
      },
      {
        id: 'search',
        title: 'Searching passages',
        body: `
## Searching passages
**Full-text search**
Type words or a reference such as **John 3:16** into the search field.
**Reading results**
Each result opens its chapter at the verse.
**Search tips**
- Use fewer, rarer words for sharper results.
- A reference jumps straight to the passage.`,
      },
      {
        id: 'highlight',
        title: 'Highlighting & annotations',
        body: `
## Highlighting & annotations
**Adding a note to a verse**
Select a verse, choose a highlight colour or write a private note.
**Returning to notes**
Your notes stay with the verse: open the chapter again to find them.`,
      },
    ],
  },
  {
    id: 'plans',
    label: 'Reading Plans',
    articles: [
      {
        id: 'create-plan',
        title: 'Creating a plan',
        body: `
## Creating a plan
**New plan**
Choose **New plan**, give it a title, an icon and a colour.
**Adding days**
Each day has a title and one or more chapters to read.
**Visibility**
Public plans can be found and joined by your church; private ones cannot.
**Publishing**
A draft becomes active once you publish it; it needs at least one day.`,
      },
      {
        id: 'join-plan',
        title: 'Joining a plan',
        body: `
## Joining a plan
**Browsing church plans**
Active public plans of your church can be joined from their page.
**Invite link**
The owner can copy an invite link; opening it in Kovalin shows the plan, ready to join.`,
      },
      {
        id: 'track',
        title: 'Tracking progress',
        body: `
## Tracking progress
**Daily reading**
Read the day's chapters, then choose **Mark done**.
**Plan detail**
The plan page shows your ring, the schedule and everyone's progress.
**Dashboard**
The dashboard lists your plans and your recent activity.`,
      },
    ],
  },
  {
    id: 'journal',
    label: 'Verse Journal',
    articles: [
      {
        id: 'write-note',
        title: 'Writing notes',
        body: `
## Writing notes
**New note**
Start a note from a verse or from the journal.
**Verse reference format**
References use the book code, chapter and verse, such as **JHN.3.16**.
**Saving**
Notes are saved to your account and follow you to every device.`,
      },
      {
        id: 'tags',
        title: 'Tags & organization',
        body: `
## Tags & organization
**Adding tags**
Add short tags to group notes by theme.
**Filtering by tag**
Choose a tag to see only its notes.
**Search**
Search finds words in the note text and its tags.`,
      },
      {
        id: 'share',
        title: 'Sharing reflections',
        body: `
## Sharing reflections
**Private and shared notes**
Notes are private unless you mark them shared.
**Viewing shared notes**
Shared notes of your church appear in the community.`,
      },
    ],
  },
  {
    id: 'presenter',
    label: 'Sunday Presenter',
    articles: [
      {
        id: 'setup',
        title: 'Setting up displays',
        body: `
## Setting up displays
**Connecting a second display**
Connect the projector or screen before opening the Presenter.
**Opening the presenter**
Choose the display and open it: the slides fill that screen.
**Display controls**
Blank, step and close the display from the operator screen.`,
      },
      {
        id: 'slides',
        title: 'Building slide decks',
        body: `
## Building slide decks
**New presentation**
Load a chapter, a song or a notation deck as the list of slides.
**Bible verse slides**
A chapter becomes one slide per verse.
**From a reading plan**
A plan's passages can be presented in order.`,
      },
      {
        id: 'live',
        title: 'Presenting live',
        body: `
## Presenting live
**Starting**
Open the display and choose the first slide.
**Advancing slides**
Use the arrow keys, a clicker or the slide list.
**Ending**
Press Escape on the display or close it from the operator screen.`,
      },
    ],
  },
]

export type ReleaseChangeKind = 'feature' | 'improvement' | 'fix'

export interface ReleaseNote {
  version: string
  date: string
  changes: readonly { kind: ReleaseChangeKind; text: string }[]
}

/** Newest first; the first entry is the latest release. */
export const RELEASE_NOTES: readonly ReleaseNote[] = [
  {
    version: '1.0.0',
    date: 'May 2025',
    changes: [
      {
        kind: 'feature',
        text: 'Full KJV Bible reader with chapter navigation and offline support',
      },
      { kind: 'feature', text: 'Reading plans — create, publish, share, and track daily progress' },
      { kind: 'feature', text: 'Verse journal with tags, filtering, and Scripture linking' },
      { kind: 'feature', text: 'Sunday Presenter with dual-screen display and slide builder' },
      { kind: 'feature', text: 'Church community plans shared across your congregation' },
      { kind: 'feature', text: 'Live collaboration for church teams' },
      { kind: 'improvement', text: "Dashboard with reading stats, today's plan, and quick access" },
      { kind: 'improvement', text: 'Command palette (⌘K) for instant navigation across the app' },
      { kind: 'improvement', text: 'Dark mode support' },
    ],
  },
  {
    version: '0.9.0',
    date: 'March 2025',
    changes: [
      { kind: 'feature', text: 'Initial beta release of the Bible reader' },
      { kind: 'feature', text: 'Reading plan scaffolding with draft and publish support' },
      { kind: 'feature', text: 'User accounts, registration, and profile setup' },
      { kind: 'improvement', text: 'Native desktop app for macOS and Windows' },
      { kind: 'fix', text: 'Reliable offline access for Bible reading' },
    ],
  },
]
