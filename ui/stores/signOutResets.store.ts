import { defineStore } from 'pinia'

type Reset = () => void

/** A store's hold on the signed-in user's data, made by `useSignOutResets().join`. */
export interface UserSession {
  /** Forgets the store's data; answers to calls begun before it count for nothing. */
  reset: () => void
  /** Taken when a call begins: true until the next reset or sign-out. */
  guard: () => () => boolean
}

/**
 * The resets sign-out runs. A store holding a user's data joins when it is first created, so
 * sign-out reaches every such store without importing them all: a store never created holds
 * nothing to reset, and the screens' stores stay out of the start-up bundle.
 */
export const useSignOutResets = defineStore('signOutResets', () => {
  const resets = new Set<Reset>()

  /** Joins a store's reset; an answer begun before sign-out is dropped through `guard`. */
  function join(forget: Reset): UserSession {
    let generation = 0
    function reset(): void {
      generation += 1
      forget()
    }
    function guard(): () => boolean {
      const startedIn = generation
      return () => startedIn === generation
    }
    resets.add(reset)
    return { reset, guard }
  }

  function resetAll(): void {
    for (const reset of resets) reset()
  }

  return { join, resetAll }
})
