import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import type { Component } from 'vue'
import LoginView from '@/views/LoginView.vue'
import RegisterView from '@/views/RegisterView.vue'
import { useAuthStore } from '@/stores/auth.store'
import { blankRouterAt } from '../support/blankScreen'

async function mountAfterFailure(view: Component, path: string) {
  const pinia = createPinia()
  setActivePinia(pinia)
  const router = await blankRouterAt(path, {
    login: '/login',
    register: '/register',
    dashboard: '/',
  })
  // What a failed sign-in on the previous screen leaves behind.
  useAuthStore().$patch({ error: 'Invalid email or password.' })
  const wrapper = mount(view, { global: { plugins: [pinia, router] } })
  await flushPromises()
  return wrapper
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('sign-in screens', () => {
  it.each([
    ['LoginView', LoginView, '/login'],
    ['RegisterView', RegisterView, '/register'],
  ])('%s opens without the previous screen’s error', async (_name, view, path) => {
    const wrapper = await mountAfterFailure(view, path)
    expect(wrapper.find('[role="alert"]').exists()).toBe(false)
    expect(useAuthStore().error).toBeNull()
  })
})

describe('sign-in notices', () => {
  it.each([
    ['/login?reason=session-expired', 'Your session has expired. Please sign in again.'],
    [
      '/login?reason=sign-out-unconfirmed',
      'You are signed out on this device, but the service could not confirm signing out your other devices.',
    ],
    ['/login?reason=constructor', null],
    ['/login', null],
  ])('%s shows %j', async (path, notice) => {
    const wrapper = await mountAfterFailure(LoginView, path)
    const status = wrapper.find('[role="status"]')
    expect(status.exists() ? status.text() : null).toBe(notice)
  })
})
