import { describe, expect, it } from 'vitest'
import { newAccount, type TestAccount } from './accountService'
import { expectLanding, openScreen, signIn } from './screens'
import { useTestBedWithAdmin } from './testBed'

const ADMIN: TestAccount = {
  email: 'overseer@example.org',
  password: 'Overseer2026',
  displayName: 'Administrator',
}

const bed = useTestBedWithAdmin(ADMIN)

async function api(path: string, token: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${bed.service.baseUrl}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`${path} answered ${response.status}: ${await response.text()}`)
  const text = await response.text()
  return text === '' ? undefined : JSON.parse(text)
}

/** A published plan of `owner`'s, joined by each of `members`. */
async function planJoinedBy(owner: string, title: string, members: string[]): Promise<void> {
  const { id } = (await api('/api/plans', owner, { title, description: null, isPublic: true })) as {
    id: string
  }
  await api(`/api/plans/${id}/days`, owner, {
    dayNumber: 1,
    title: 'Day one',
    verseRefs: ['ACT.18.2'],
  })
  await api(`/api/plans/${id}/publish`, owner)
  for (const member of members) await api(`/api/plans/${id}/join`, member)
}

describe('deleting an account from administration', () => {
  it('states how many plans go and how many other members lose their progress', async () => {
    const planner = newAccount('Planning Elder')
    const plannerToken = await bed.service.register(planner)
    const [ruth, boaz] = await Promise.all([
      bed.service.register(newAccount('Ruth Reader')),
      bed.service.register(newAccount('Boaz Reader')),
    ])
    await planJoinedBy(plannerToken, 'Gleaning', [ruth])
    await planJoinedBy(plannerToken, 'Harvest', [ruth, boaz])

    const { page, context, pageErrors } = await openScreen(
      bed.harness,
      bed.service,
      '#/login?redirect=/admin',
    )
    await signIn(page, ADMIN)
    await expectLanding(page, '#/admin')
    await page.getByRole('tab', { name: /Users/ }).click()
    await page.getByPlaceholder('Search by name or email…').fill('Planning Elder')
    await page.getByRole('row', { name: /Planning Elder/ }).click()
    await page.getByRole('button', { name: 'Delete Account' }).click()
    const dialog = page.getByRole('dialog', { name: 'Delete Account' })
    await expect
      .poll(() => dialog.getByTestId('deletion-impact').textContent(), { timeout: 15_000 })
      .toBe(
        'The 2 reading plans this account created go too, with the progress of 2 other members in them.',
      )
    expect(pageErrors).toEqual([])
    await context.close()
  })
})
