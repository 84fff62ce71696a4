export type UpdatePhase = 'idle' | 'checking' | 'downloading' | 'installing' | 'restarting'

export interface UpdateProgress {
  busy: boolean
  phase: UpdatePhase
  downloaded: number
  /** Total bytes of the download, or null while unknown. */
  total: number | null
}

/** Whole percent downloaded, never 100 before the install ends; null without a known total. */
export function downloadPercent(progress: UpdateProgress): number | null {
  if (progress.total === null || progress.total <= 0) return null
  return Math.min(99, Math.round((progress.downloaded / progress.total) * 100))
}

export function updateButtonLabel(progress: UpdateProgress): string {
  switch (progress.phase) {
    case 'checking':
      return 'Checking'
    case 'downloading': {
      const percent = downloadPercent(progress)
      return percent !== null && percent > 0 ? `${percent}%` : 'Downloading'
    }
    case 'installing':
      return 'Installing'
    case 'restarting':
      return 'Restarting'
    case 'idle':
      return 'Update'
  }
}

export function updateButtonTitle(
  progress: UpdateProgress,
  hasUpdate: boolean,
  availableVersion: string | null,
): string {
  if (progress.busy) {
    const percent = downloadPercent(progress)
    return percent === null ? 'Updating Kovalin' : `Updating Kovalin ${percent}`
  }
  if (hasUpdate && availableVersion !== null) return `Update to v${availableVersion}`
  return 'Check for updates'
}

const BUSY_FILL_PERCENT = 28

/** Width of the progress fill behind the label, in percent; null for no fill. */
export function updateFillPercent(progress: UpdateProgress): number | null {
  const percent = downloadPercent(progress)
  if (percent !== null && percent > 0) return percent
  return progress.busy ? BUSY_FILL_PERCENT : null
}
