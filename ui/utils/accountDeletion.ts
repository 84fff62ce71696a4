import type { DeletionImpact } from '@/services/admin.service'

const counted = (count: number, one: string, many: string) =>
  `${count.toLocaleString()} ${count === 1 ? one : many}`

/** The sentence the delete dialog shows: how many plans go, and whose progress goes with them. */
export function deletionImpactText({ ownedPlans, otherMembers }: DeletionImpact): string {
  if (ownedPlans === 0) {
    return 'This account created no reading plans, so no other member loses progress.'
  }
  const plans = counted(ownedPlans, 'reading plan', 'reading plans')
  const go = ownedPlans === 1 ? 'goes' : 'go'
  const them = ownedPlans === 1 ? 'it' : 'them'
  if (otherMembers === 0) {
    return `The ${plans} this account created ${go} too; no other member has progress in ${them}.`
  }
  const members = counted(otherMembers, 'other member', 'other members')
  return `The ${plans} this account created ${go} too, with the progress of ${members} in ${them}.`
}
