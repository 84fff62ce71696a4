import { defineStore } from 'pinia'

type Reset = () => void

/**
 * The resets sign-out runs. A store holding a user's data joins when it is first created, so
 * sign-out reaches every such store without importing them all: a store never created holds
 * nothing to reset, and the screens' stores stay out of the start-up bundle.
 */
export const useSignOutResets = defineStore('signOutResets', () => {
  const resets = new Set<Reset>()

  function join(reset: Reset): void {
    resets.add(reset)
  }

  function resetAll(): void {
    for (const reset of resets) reset()
  }

  return { join, resetAll }
})
