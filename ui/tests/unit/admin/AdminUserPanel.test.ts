import { describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import AdminUserPanel from '@/components/admin/AdminUserPanel.vue'
import type { AdminUser } from '@/services/admin.service'
import { memberUser } from '../../support/users'

const pastor: AdminUser = { ...memberUser, role: 'Pastor', lastLoginAt: null, sessionVersion: 1 }

describe("the user panel's role", () => {
  it('goes back to the role the user has when the change is refused', async () => {
    // The screen keeps the user as the service last gave it: a refused change leaves it.
    const panel = mount(AdminUserPanel, {
      props: { user: pastor, busy: false, isSelf: false, resetLoading: false },
    })
    const select = panel.get('select')
    await select.setValue('Admin')
    await flushPromises()
    expect(panel.emitted('update')).toEqual([[{ role: 'Admin' }]])
    expect((select.element as HTMLSelectElement).value).toBe('Pastor')
  })
})
