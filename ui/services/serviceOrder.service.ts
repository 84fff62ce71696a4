import { invoke, isDesktopShell } from '@/shell'
import type {
  ServiceSummary as StoredSummary,
  StoredService,
  StoredServiceItem,
} from '@/shell/commands'
import { readStorageJson, writeStorageJson } from '@/storage'
import { duplicateService } from '@/utils/serviceOrder'
import { serviceFileName, serviceFileText } from '@/utils/serviceFile'
import {
  newServiceId,
  readService,
  readServiceItem,
  summaryOf,
  tidyTitle,
  type Service,
  type ServiceItem,
  type ServiceSummary,
} from '@/utils/serviceRecords'

/**
 * Where services are kept: the desktop's database through the host's commands, or, in a browser
 * without the desktop shell, this window's local storage. Every write writes the whole service.
 */
export interface ServiceRepository {
  /** Most recently saved first. */
  list(): Promise<ServiceSummary[]>
  load(id: string): Promise<Service | null>
  /** Answers the service as kept, with its new update time. */
  save(service: Service): Promise<Service>
  remove(id: string): Promise<void>
  /** Null when there is no service `id`. */
  duplicate(id: string, title: string): Promise<Service | null>
}

export const LOCAL_SERVICES_KEY = 'kovalin:services:v1'

export const LOCAL_STORAGE_FULL =
  'The browser refused to store the service. Free some space (for example delete old services) and try again.'

function readLocalServices(): Service[] {
  const stored = readStorageJson<unknown>(LOCAL_SERVICES_KEY, [])
  return Array.isArray(stored)
    ? stored.map((value) => readService(value)).filter((service) => service !== null)
    : []
}

function writeLocalServices(services: Service[]): void {
  if (!writeStorageJson(LOCAL_SERVICES_KEY, services)) throw new Error(LOCAL_STORAGE_FULL)
}

const newestFirst = (a: { updatedAt: string }, b: { updatedAt: string }) =>
  b.updatedAt.localeCompare(a.updatedAt)

/** Runs a storage step as the native commands answer: later, and a throw as a rejection. */
const settle = <T>(step: () => T): Promise<T> => new Promise<T>((resolve) => resolve(step()))

/** The browser build's repository: every service in one local-storage record. */
export function localServiceRepository(now = () => new Date().toISOString()): ServiceRepository {
  return {
    list: () => settle(() => readLocalServices().map(summaryOf).sort(newestFirst)),
    load: (id) => settle(() => readLocalServices().find((service) => service.id === id) ?? null),
    save: (service) =>
      settle(() => {
        const kept = { ...service, updatedAt: now() }
        const others = readLocalServices().filter((stored) => stored.id !== service.id)
        writeLocalServices([kept, ...others])
        return kept
      }),
    remove: (id) =>
      settle(() => writeLocalServices(readLocalServices().filter((service) => service.id !== id))),
    duplicate: (id, title) =>
      settle(() => {
        const services = readLocalServices()
        const source = services.find((service) => service.id === id)
        if (!source) return null
        const copy = duplicateService(source, title, now())
        writeLocalServices([copy, ...services])
        return copy
      }),
  }
}

// The host names a service's title `name` and keeps each item's content as given.

function fromStored(stored: StoredService): Service {
  return {
    id: stored.id,
    title: tidyTitle(stored.name),
    createdAt: stored.createdAt,
    updatedAt: stored.updatedAt,
    items: stored.items.map(readServiceItem).filter((item) => item !== null),
  }
}

const storedItem = (item: ServiceItem): StoredServiceItem => ({
  ...item,
  content: { ...item.content },
})

const summaryFromStored = (stored: StoredSummary): ServiceSummary => ({
  id: stored.id,
  title: tidyTitle(stored.name),
  updatedAt: stored.updatedAt,
  itemCount: stored.itemCount,
})

/** The desktop's repository: the services tables of the local database, through the host. */
export function nativeServiceRepository(): ServiceRepository {
  return {
    list: async () => (await invoke('list_services')).map(summaryFromStored),
    load: async (id) => {
      const stored = await invoke('load_service', { id })
      return stored && fromStored(stored)
    },
    save: async (service) => {
      const { updatedAt } = await invoke('save_service', {
        service: { id: service.id, name: service.title, items: service.items.map(storedItem) },
      })
      return { ...service, updatedAt }
    },
    remove: async (id) => {
      await invoke('delete_service', { id })
    },
    duplicate: async (id, title) => {
      const newId = newServiceId('service')
      return fromStored(await invoke('duplicate_service', { id, newId, name: title }))
    },
  }
}

/** The repository of this window: the desktop's database, else local storage. */
export function createServiceRepository(): ServiceRepository {
  return isDesktopShell ? nativeServiceRepository() : localServiceRepository()
}

/** The browser saves a file by downloading it; the download has its copy once the click is handled. */
function downloadFile(name: string, text: string): void {
  const address = URL.createObjectURL(new Blob([text], { type: 'application/json' }))
  const link = document.createElement('a')
  link.href = address
  link.download = name
  link.click()
  setTimeout(() => URL.revokeObjectURL(address), 0)
}

/**
 * Saves one service as a service file. The desktop's web view drops downloads, so there the host
 * asks where to save it: answers the path chosen, or null when the user cancelled. In a browser the
 * download goes where the browser puts downloads, and the answer is the file's name.
 */
export async function exportServiceFile(service: Service): Promise<string | null> {
  const fileName = serviceFileName(service.title)
  const content = serviceFileText(service)
  if (isDesktopShell) return invoke('export_service_file', { fileName, content })
  downloadFile(fileName, content)
  return fileName
}
