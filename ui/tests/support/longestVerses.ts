/**
 * The longest verses of the two offline translations (KJV and WEB), as the import tool stores
 * them: Esther 8:9 in both, and in WEB Romans 14:23, which carries the closing doxology.
 */
export interface LongVerse {
  label: string
  book: string
  chapter: number
  verse: number
  text: string
}

export const LONGEST_VERSES: LongVerse[] = [
  {
    label: 'Esther 8:9 (KJV)',
    book: 'Esther',
    chapter: 8,
    verse: 9,
    text: 'Then were the king’s scribes called at that time in the third month, that is, the month Sivan, on the three and twentieth day thereof; and it was written according to all that Mordecai commanded unto the Jews, and to the lieutenants, and the deputies and rulers of the provinces which are from India unto Ethiopia, an hundred twenty and seven provinces, unto every province according to the writing thereof, and unto every people after their language, and to the Jews according to their writing, and according to their language.',
  },
  {
    label: 'Esther 8:9 (WEB)',
    book: 'Esther',
    chapter: 8,
    verse: 9,
    text: 'Then the king’s scribes were called at that time, in the third month, which is the month Sivan, on the twenty-third day of the month; and it was written according to all that Mordecai commanded to the Jews, and to the local governors, and the governors and princes of the provinces which are from India to Ethiopia, one hundred twenty-seven provinces, to every province according to its writing, and to every people in their language, and to the Jews in their writing, and in their language.',
  },
  {
    label: 'Romans 14:23 (WEB)',
    book: 'Romans',
    chapter: 14,
    verse: 23,
    text: 'But he who doubts is condemned if he eats, because it isn’t of faith; and whatever is not of faith is sin. Now to him who is able to establish you according to my Good News and the preaching of Jesus Christ, according to the revelation of the mystery which has been kept secret through long ages, but now is revealed, and by the Scriptures of the prophets, according to the commandment of the eternal God, is made known for obedience of faith to all the nations; to the only wise God, through Jesus Christ, to whom be the glory forever! Amen.',
  },
]
