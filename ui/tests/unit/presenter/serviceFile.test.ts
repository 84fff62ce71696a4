import { describe, expect, it } from 'vitest'
import {
  DAMAGED_SERVICE_FILE,
  NOT_A_SERVICE_FILE,
  readServiceFile,
  serviceFileName,
  serviceFileText,
} from '@/utils/serviceFile'
import type { Service, ServiceItem } from '@/utils/serviceRecords'
import { HYMN, PASSAGE, WELCOME } from '../../support/serviceItems'

const SERVICE: Service = {
  id: 'service-1',
  title: 'Sunday 20 December',
  createdAt: '2026-12-14T09:00:00.000Z',
  updatedAt: '2026-12-15T09:00:00.000Z',
  items: [PASSAGE, HYMN, WELCOME],
}

const NOW = '2026-12-16T12:00:00.000Z'

/** An item as compared across copies, which give it a new id. */
const withoutId = (item: ServiceItem) => ({ ...item, id: '' })

describe('the service file', () => {
  it('reads back what it writes, under new ids', () => {
    const reading = readServiceFile(serviceFileText(SERVICE), NOW)
    if (!('service' in reading)) throw new Error(reading.problem)
    const { service } = reading
    expect(service.id).not.toBe(SERVICE.id)
    expect(service.items.map((item) => item.id)).not.toContain(PASSAGE.id)
    expect(service.updatedAt).toBe(NOW)
    expect(service.items.map(withoutId)).toEqual(SERVICE.items.map(withoutId))
    expect(service.title).toBe(SERVICE.title)
  })

  it('names its format and version at the top', () => {
    expect(JSON.parse(serviceFileText(SERVICE))).toMatchObject({
      format: 'kovalin-service',
      version: 1,
      service: { title: 'Sunday 20 December' },
    })
  })

  const file = (fields: Record<string, unknown>) =>
    JSON.stringify({ format: 'kovalin-service', version: 1, service: SERVICE, ...fields })

  it.each([
    ['text that is not JSON', 'Sunday service', NOT_A_SERVICE_FILE],
    ['JSON of another kind', JSON.stringify({ title: 'Notes' }), NOT_A_SERVICE_FILE],
    ['another format', file({ format: 'kovalin-deck' }), NOT_A_SERVICE_FILE],
    ['no version', file({ version: undefined }), DAMAGED_SERVICE_FILE],
    ['a version that is not a number', file({ version: '1' }), DAMAGED_SERVICE_FILE],
    ['no service', file({ service: null }), DAMAGED_SERVICE_FILE],
    [
      'a newer version',
      file({ version: 3 }),
      'This service file was made by a newer version of Kovalin (format version 3). Update Kovalin to open it.',
    ],
  ])('refuses %s with a clear text', (_case, text, problem) => {
    expect(readServiceFile(text, NOW)).toEqual({ problem })
  })

  it.each([
    ['Sunday 20 December', 'Sunday 20 December.kovalin-service.json'],
    ['Easter: 6/4', 'Easter 6 4.kovalin-service.json'],
    ['  ', 'Service.kovalin-service.json'],
  ])('names the file of %o %o', (title, name) => {
    expect(serviceFileName(title)).toBe(name)
  })
})
