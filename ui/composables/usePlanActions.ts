import { ref, type Ref } from 'vue'
import { useRouter } from 'vue-router'
import { useKToast } from '@/composables/useKToast'
import type { NewPlanDay, PlanChanges, ScheduleDay } from '@/services/plans.service'
import { usePlansStore } from '@/stores/plans.store'
import { failureText } from '@/utils/actionFailure'

export type PlanAction =
  | 'publish'
  | 'archive'
  | 'delete'
  | 'join'
  | 'markDone'
  | 'undo'
  | 'addDay'
  | 'leave'
  | 'removeMember'
  | 'edit'
  | 'look'

/** What the edit dialog hands over: changed details (maybe none) and the whole schedule. */
export interface PlanEdit {
  changes: PlanChanges
  days: ScheduleDay[] | null
}

interface Attempt {
  action: PlanAction
  work: () => Promise<unknown>
  success?: string
  failure: string
}

const INVITE_COPIED_TEXT =
  'Share it with anyone who has Kovalin installed — they can tap it to join.'

/**
 * The plan detail screen's operations with their notices. One runs at a time, so a double
 * click cannot delete a plan and then report that the second delete failed.
 */
export function usePlanActions(planId: Ref<string>, onProgress: (dayNumber: number) => void) {
  const plans = usePlansStore()
  const toast = useKToast()
  const router = useRouter()
  const running = ref<PlanAction | null>(null)
  const handCopyLink = ref<string | null>(null)

  /** Resolves true when the work succeeded. */
  async function attempt({ action, work, success, failure }: Attempt): Promise<boolean> {
    if (running.value !== null) return false
    running.value = action
    try {
      await work()
      if (success) toast.success(success)
      return true
    } catch (cause) {
      toast.error(failure, failureText(cause))
      return false
    } finally {
      running.value = null
    }
  }

  const id = () => planId.value

  return {
    running,
    handCopyLink,
    markDone: async (dayNumber: number) => {
      const work = () => plans.recordProgress(id(), dayNumber)
      const done = await attempt({
        action: 'markDone',
        work,
        failure: 'Could not record progress',
      })
      if (done) onProgress(dayNumber)
    },
    undo: () =>
      attempt({
        action: 'undo',
        work: () => plans.undoProgress(id()),
        failure: 'Could not undo',
      }),
    leave: () =>
      attempt({
        action: 'leave',
        work: async () => {
          await plans.leave(id())
          await router.push({ name: 'plans' })
        },
        success: 'You left this reading plan',
        failure: 'Could not leave plan',
      }),
    removeMember: (userId: string, name: string) =>
      attempt({
        action: 'removeMember',
        work: () => plans.removeMember(id(), userId),
        success: `${name} was removed from this plan`,
        failure: 'Could not remove member',
      }),
    /** Resolves true once both the details and the schedule are saved. */
    edit: ({ changes, days }: PlanEdit) =>
      attempt({
        action: 'edit',
        work: async () => {
          if (Object.keys(changes).length > 0) await plans.update(id(), changes)
          if (days) await plans.saveDays(id(), days)
        },
        success: 'Plan saved',
        failure: 'Could not save plan',
      }),
    saveLook: (changes: PlanChanges) =>
      attempt({
        action: 'look',
        work: () => plans.update(id(), changes),
        failure: 'Could not save the icon',
      }),
    join: () =>
      attempt({
        action: 'join',
        work: () => plans.join(id()),
        success: 'You joined this reading plan',
        failure: 'Could not join plan',
      }),
    publish: () =>
      attempt({
        action: 'publish',
        work: () => plans.publish(id()),
        success: 'Plan published — members can now join',
        failure: 'Could not publish plan',
      }),
    archive: () =>
      attempt({
        action: 'archive',
        work: () => plans.archive(id()),
        success: 'Plan archived',
        failure: 'Could not archive plan',
      }),
    remove: () =>
      attempt({
        action: 'delete',
        work: async () => {
          await plans.remove(id())
          await router.push({ name: 'plans' })
        },
        failure: 'Could not delete plan',
      }),
    /** Resolves true once the day is in; the toast names the number it got. */
    addDay: async (day: NewPlanDay) => {
      let added = day.dayNumber
      const done = await attempt({
        action: 'addDay',
        work: async () => (added = (await plans.addDay(id(), day)).days.length),
        failure: 'Could not add day',
      })
      if (done) toast.success(`Day ${added} added`)
      return done
    },
    async copyInviteLink(): Promise<void> {
      const link = `${window.location.origin}/#/plans/${id()}`
      try {
        await navigator.clipboard.writeText(link)
        toast.success('Invite link copied', INVITE_COPIED_TEXT)
      } catch {
        // Clipboard access can be refused: the link is shown so it can be copied by hand.
        handCopyLink.value = link
      }
    },
  }
}
