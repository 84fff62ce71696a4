import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { deferred, installScriptedHost, removeScriptedHost, sendOnChannel } from './scriptedHost'
import { blankRouterAt } from '../../support/blankScreen'

const RETURN_ROUTE_KEY = 'kovalin:update-return-route'
interface InstallCall {
  channel: unknown
  reply: ReturnType<typeof deferred<unknown>>
}

/** Loads the button and its stores afresh inside a scripted desktop host, at /bible. */
async function mountButton() {
  const calls: InstallCall[] = []
  installScriptedHost({
    check_app_update: () => ({
      hasUpdate: true,
      currentVersion: '1.2.0',
      availableVersion: '1.3.0',
    }),
    install_app_update: (args) => {
      const call = { channel: args.onEvent, reply: deferred<unknown>() }
      calls.push(call)
      return call.reply.promise
    },
  })
  vi.resetModules()
  const { createPinia } = await import('pinia')
  const pinia = createPinia()
  const router = await blankRouterAt('/bible', { dashboard: '/', bible: '/bible' })
  const { default: KUpdateButton } = await import('@/components/shell/KUpdateButton.vue')
  const { useKToast } = await import('@/composables/useKToast')
  const { useUpdateStore } = await import('@/stores/update.store')
  const wrapper = mount(KUpdateButton, { global: { plugins: [pinia, router] } })
  const update = useUpdateStore(pinia)
  await update.check()
  await flushPromises()
  const button = () => wrapper.find('button')
  return {
    wrapper,
    update,
    toasts: useKToast().toasts,
    calls,
    button,
    label: () => button().find('.k-update-button__label').text(),
    fill() {
      const fill = button().find<HTMLElement>('.k-update-button__fill')
      return fill.exists() ? fill.element.style.width : null
    },
    async click() {
      await button().trigger('click')
      await flushPromises()
    },
    async send(message: unknown) {
      sendOnChannel(calls.at(-1)?.channel, message)
      await flushPromises()
    },
  }
}

afterEach(() => {
  removeScriptedHost()
  localStorage.clear()
})

describe('update button', () => {
  it('offers the version found by the check', async () => {
    const { button, label } = await mountButton()
    expect(label()).toBe('Update')
    expect(button().attributes('title')).toBe('Update to v1.3.0')
    expect(button().classes()).toContain('k-update-button--available')
  })

  it('follows the install events and reports an up-to-date result', async () => {
    const ui = await mountButton()
    await ui.click()
    expect(ui.label()).toBe('Checking')
    expect(ui.fill()).toBe('28%')
    expect(localStorage.getItem(RETURN_ROUTE_KEY)).toBe('/bible')

    await ui.send({ event: 'Started', data: { contentLength: 2000 } })
    expect(ui.label()).toBe('Downloading')
    await ui.send({ event: 'Progress', data: { chunkLength: 500 } })
    await ui.send({ event: 'Progress', data: { chunkLength: 350 } })
    expect(ui.label()).toBe('43%')
    expect(ui.fill()).toBe('43%')
    expect(ui.button().attributes('title')).toBe('Updating Kovalin 43')
    await ui.send({ event: 'Installing' })
    expect(ui.label()).toBe('Installing')

    ui.calls[0]?.reply.resolve({ status: 'upToDate', currentVersion: '1.2.0', version: null })
    await flushPromises()
    expect(ui.button().exists()).toBe(false)
    expect(localStorage.getItem(RETURN_ROUTE_KEY)).toBeNull()
    expect(ui.update.hasUpdate).toBe(false)
    expect(ui.update.availableVersion).toBeNull()
    expect(ui.toasts.value).toMatchObject([
      {
        type: 'success',
        title: 'Already on the latest version',
        description: 'Kovalin 1.2.0 is the most recent release.',
      },
    ])
  })

  it.each([
    {
      status: 'notConfigured',
      toast: {
        type: 'error',
        title: 'Updates not configured',
        description: 'Build Kovalin with a signed updater key to enable native updates.',
      },
    },
    {
      status: 'packageManager',
      toast: {
        type: 'info',
        title: 'Updates come from the package manager',
        description:
          "This Kovalin was installed as a package: update it with your system's software updates (for example, sudo apt upgrade).",
      },
    },
  ])('explains an install it does not update itself ($status)', async ({ status, toast }) => {
    const ui = await mountButton()
    await ui.click()
    ui.calls[0]?.reply.resolve({ status, currentVersion: '1.2.0', version: null })
    await flushPromises()
    expect(ui.button().exists()).toBe(false)
    expect(ui.toasts.value).toMatchObject([toast])
  })

  it('keeps "Downloading" and a 28% fill when the download has no length', async () => {
    const ui = await mountButton()
    await ui.click()
    await ui.send({ event: 'Started', data: {} })
    await ui.send({ event: 'Progress', data: { chunkLength: 4096 } })
    expect(ui.label()).toBe('Downloading')
    expect(ui.fill()).toBe('28%')
    expect(ui.button().attributes('title')).toBe('Updating Kovalin')
  })

  it('on failure shows "Update failed" with the host text and returns to idle', async () => {
    const ui = await mountButton()
    await ui.click()
    await ui.send({ event: 'Started', data: { contentLength: 100 } })
    await ui.send({ event: 'Progress', data: { chunkLength: 60 } })
    ui.calls[0]?.reply.reject(new Error('Signature check failed'))
    await flushPromises()
    expect(ui.toasts.value).toMatchObject([
      { type: 'error', title: 'Update failed', description: 'Signature check failed' },
    ])
    expect(ui.label()).toBe('Update')
    expect(ui.fill()).toBeNull()
    expect(localStorage.getItem(RETURN_ROUTE_KEY)).toBeNull()
  })

  it('treats any other event as the restart: a later failure stays silent', async () => {
    const ui = await mountButton()
    await ui.click()
    await ui.send({ event: 'Installing' })
    await ui.send({ event: 'Finished' })
    expect(ui.label()).toBe('Restarting')
    ui.calls[0]?.reply.reject(new Error('connection closed'))
    await flushPromises()
    expect(ui.toasts.value).toEqual([])
    expect(ui.label()).toBe('Restarting')
    expect(ui.button().attributes('aria-busy')).toBe('true')
  })

  it('ignores clicks while busy', async () => {
    const ui = await mountButton()
    await ui.click()
    await ui.click()
    expect(ui.calls).toHaveLength(1)
  })
})

describe('update button outside the desktop shell', () => {
  it('is absent and never checks', async () => {
    vi.resetModules()
    const { createPinia } = await import('pinia')
    const pinia = createPinia()
    const router = await blankRouterAt('/', { dashboard: '/' })
    const { default: KUpdateButton } = await import('@/components/shell/KUpdateButton.vue')
    const { useUpdateStore } = await import('@/stores/update.store')
    const wrapper = mount(KUpdateButton, { global: { plugins: [pinia, router] } })
    await useUpdateStore(pinia).check()
    expect(wrapper.find('button').exists()).toBe(false)
    expect(useUpdateStore(pinia).hasUpdate).toBe(false)
  })
})
