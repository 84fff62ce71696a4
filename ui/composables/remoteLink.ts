import { effectScope, watch } from 'vue'
import {
  answerRemoteCommand,
  publishRemoteStatus,
  REMOTE_COMMAND_EVENT,
} from '@/services/remoteControl.service'
import { usePresenterStore } from '@/stores/presenter.store'
import { listenQuietly } from '@/stores/presenterHost'
import { useServicesStore } from '@/stores/services.store'
import {
  readRemoteRequest,
  runRemoteCommand,
  type RemotePresentation,
} from '@/utils/remoteCommands'

const reportFailure = (what: string) => (error: unknown) =>
  console.error('[Kovalin Error]', error, what)

/**
 * Joins the operator's presentation to the host's remote server: every change of what is live is
 * published, and each remote action is carried out on the stores and answered. Loaded only while
 * remote control is on; the returned function ends the link.
 */
export function linkRemotes(): () => void {
  const presenter = usePresenterStore()
  const services = useServicesStore()
  const presentation: RemotePresentation = {
    get status() {
      return services.liveStatus
    },
    next: () => presenter.next(),
    previous: () => presenter.prev(),
    setBlanked: (blanked) => {
      if (presenter.isBlanked !== blanked) presenter.toggleBlank()
    },
    goTo: (index) => presenter.goTo(index),
    setStageMessage: (text) => presenter.setStageMessage(text),
  }

  let published = ''
  // The host answers a remote with the status it holds, so a change goes out before the answer.
  async function publishChange(text = JSON.stringify(services.liveStatus)): Promise<void> {
    if (text === published) return
    published = text
    try {
      await publishRemoteStatus(services.liveStatus)
    } catch (error) {
      published = ''
      reportFailure('publishing the live status to remotes')(error)
    }
  }

  async function answer(payload: unknown): Promise<void> {
    const request = readRemoteRequest(payload)
    if (request === null) return
    const error =
      'error' in request ? request.error : runRemoteCommand(request.command, presentation)
    await publishChange()
    await answerRemoteCommand(
      error === null
        ? { requestId: request.requestId, ok: true }
        : { requestId: request.requestId, ok: false, error },
    )
  }

  const scope = effectScope(true)
  scope.run(() => {
    watch(
      () => JSON.stringify(services.liveStatus),
      (text) => void publishChange(text),
      { immediate: true },
    )
  })
  const stopListening = listenQuietly(REMOTE_COMMAND_EVENT, (payload) => {
    answer(payload).catch(reportFailure('answering a remote'))
  })
  return () => {
    stopListening()
    scope.stop()
  }
}
