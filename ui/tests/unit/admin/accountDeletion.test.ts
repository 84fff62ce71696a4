import { describe, expect, it } from 'vitest'
import { deletionImpactText } from '@/utils/accountDeletion'

describe('deletionImpactText', () => {
  it.each([
    [0, 0, 'This account created no reading plans, so no other member loses progress.'],
    [1, 0, 'The 1 reading plan this account created goes too; no other member has progress in it.'],
    [
      1,
      1,
      'The 1 reading plan this account created goes too, with the progress of 1 other member in it.',
    ],
    [
      3,
      1200,
      'The 3 reading plans this account created go too, with the progress of 1,200 other members in them.',
    ],
  ])('%i plans and %i other members read %j', (ownedPlans, otherMembers, text) => {
    expect(deletionImpactText({ ownedPlans, otherMembers })).toBe(text)
  })
})
