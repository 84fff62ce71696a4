import { newServiceId, readService, type Service } from './serviceRecords'

/** The file one service is exported to and imported from (described in docs/service-file-format.md). */

export const SERVICE_FILE_FORMAT = 'kovalin-service'
export const SERVICE_FILE_VERSION = 1

export interface ServiceFile {
  format: typeof SERVICE_FILE_FORMAT
  version: typeof SERVICE_FILE_VERSION
  service: Service
}

export type ServiceFileReading = { service: Service } | { problem: string }

export const NOT_A_SERVICE_FILE = 'This file is not a Kovalin service file.'
export const DAMAGED_SERVICE_FILE = 'This service file is damaged and cannot be opened.'

export function newerVersionProblem(version: number): string {
  return `This service file was made by a newer version of Kovalin (format version ${version}). Update Kovalin to open it.`
}

export function serviceFileOf(service: Service): ServiceFile {
  return { format: SERVICE_FILE_FORMAT, version: SERVICE_FILE_VERSION, service }
}

export function serviceFileText(service: Service): string {
  return `${JSON.stringify(serviceFileOf(service), null, 2)}\n`
}

/** A file name the service's title can safely give: "Sunday 20 December.kovalin-service.json". */
export function serviceFileName(title: string): string {
  const safe =
    title
      .replace(/[\\/:*?"<>|\u0000-\u001f]+/g, ' ')
      .replace(/\s+/g, ' ')
      .trim() || 'Service'
  return `${safe}.${SERVICE_FILE_FORMAT}.json`
}

function parsed(text: string): unknown {
  try {
    return JSON.parse(text)
  } catch {
    return undefined
  }
}

/**
 * The service in a file's text, under new ids so an import never replaces a service already
 * here; or the reason it cannot be opened.
 */
export function readServiceFile(text: string, now = new Date().toISOString()): ServiceFileReading {
  const file = parsed(text)
  if (typeof file !== 'object' || file === null || !('format' in file)) {
    return { problem: NOT_A_SERVICE_FILE }
  }
  if (file.format !== SERVICE_FILE_FORMAT) return { problem: NOT_A_SERVICE_FILE }
  const version = 'version' in file ? file.version : undefined
  if (typeof version !== 'number' || !Number.isInteger(version) || version < 1) {
    return { problem: DAMAGED_SERVICE_FILE }
  }
  if (version > SERVICE_FILE_VERSION) return { problem: newerVersionProblem(version) }
  const service = readService('service' in file ? file.service : undefined, now)
  if (service === null) return { problem: DAMAGED_SERVICE_FILE }
  return {
    service: {
      ...service,
      id: newServiceId('service'),
      updatedAt: now,
      items: service.items.map((item) => ({ ...item, id: newServiceId('item') })),
    },
  }
}
