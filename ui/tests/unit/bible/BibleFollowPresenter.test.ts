import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import BibleFollowPresenter from '@/components/bible/BibleFollowPresenter.vue'

const plans = [
  { id: 'p1', title: 'Night visit' },
  { id: 'p2', title: 'Psalms in a month' },
]

function follower(followedPlanId: string | null, shown = plans) {
  return mount(BibleFollowPresenter, { props: { plans: shown, followedPlanId } })
}

describe('the follow switch of the Bible reader', () => {
  it('follows the first plan unless another one is chosen', async () => {
    const only = follower(null, [plans[0]!])
    expect(only.find('select').exists()).toBe(false)
    await only.get('button[role=switch]').trigger('click')

    const both = follower(null)
    await both.get('select').setValue('p2')
    await both.get('button[role=switch]').trigger('click')

    expect([only.emitted('follow'), both.emitted('follow')]).toEqual([[['p1']], [['p2']]])
  })

  it('switches to the plan chosen while following, and stops when switched off', async () => {
    const wrapper = follower('p1')
    await wrapper.get('select').setValue('p2')
    await wrapper.get('button[role=switch]').trigger('click')
    expect(wrapper.emitted('follow')).toEqual([['p2'], [null]])
  })

  it('names the plan choice for screen readers', () => {
    const wrapper = follower(null)
    const select = wrapper.get('select')
    expect(wrapper.get(`label[for="${select.attributes('id')}"]`).text()).toBe('Plan to follow')
  })
})
