import { defineStore } from 'pinia'
import { ref } from 'vue'
import {
  chooseBackupFile,
  createBackup,
  dataUsage,
  inspectBackup,
  restoreBackup,
} from '@/services/backup.service'
import type { BackupSummary, DataUsage } from '@/shell'

export type BackupTask = 'backup' | 'inspect' | 'restore'

export interface BackupNotice {
  tone: 'success' | 'error'
  text: string
}

/** A chosen backup, checked, waiting for the user to confirm the restore. */
export interface RestoreOffer {
  path: string
  summary: BackupSummary
}

const failureText = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message ? error.message : fallback

export const useBackupStore = defineStore('backup', () => {
  const usage = ref<DataUsage | null>(null)
  const task = ref<BackupTask | null>(null)
  /** Share of the running task done, 0 to 1. */
  const progress = ref(0)
  const offer = ref<RestoreOffer | null>(null)
  const notice = ref<BackupNotice | null>(null)

  async function loadUsage(): Promise<void> {
    try {
      usage.value = await dataUsage()
    } catch {
      usage.value = null
    }
  }

  async function run<T>(
    name: BackupTask,
    work: () => Promise<T>,
    fallback: string,
  ): Promise<T | null> {
    task.value = name
    progress.value = 0
    notice.value = null
    try {
      return await work()
    } catch (error) {
      notice.value = { tone: 'error', text: failureText(error, fallback) }
      return null
    } finally {
      task.value = null
    }
  }

  async function backUp(): Promise<void> {
    const path = await chooseBackupFile('save')
    if (path === null) return
    const written = await run(
      'backup',
      () => createBackup(path, (done) => (progress.value = done)),
      'The backup could not be made.',
    )
    if (written) notice.value = { tone: 'success', text: `Backed up to ${written.path}.` }
  }

  async function chooseRestore(): Promise<void> {
    const path = await chooseBackupFile('open')
    if (path === null) return
    const summary = await run('inspect', () => inspectBackup(path), 'The backup could not be read.')
    if (summary) offer.value = { path, summary }
  }

  function cancelRestore(): void {
    offer.value = null
  }

  /** Stages the offered backup; the app then restarts into it. */
  async function confirmRestore(): Promise<void> {
    const chosen = offer.value
    if (!chosen) return
    offer.value = null
    const staged = await run(
      'restore',
      () => restoreBackup(chosen.path, (done) => (progress.value = done)),
      'The backup could not be restored.',
    )
    if (staged) notice.value = { tone: 'success', text: 'Restored. Kovalin is restarting…' }
  }

  return {
    usage,
    task,
    progress,
    offer,
    notice,
    loadUsage,
    backUp,
    chooseRestore,
    cancelRestore,
    confirmRestore,
  }
})
