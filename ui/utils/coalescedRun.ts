/**
 * `task` behind a gate: at most one run in flight and one queued. Calls made while a run is in
 * flight all share the one queued run, which starts when the running one ends, so a burst of
 * calls costs two runs, and the last call still sees a run that started after it.
 */
export function coalescedRun(task: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null
  let queued: Promise<void> | null = null

  function run(): Promise<void> {
    if (running) {
      queued ??= running
        .catch(() => undefined)
        .then(() => {
          queued = null
          return run()
        })
      return queued
    }
    const started = task().finally(() => {
      running = null
    })
    running = started
    return started
  }

  return run
}
