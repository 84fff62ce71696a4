import type * as HttpTransport from './httpTransport'
import type { AuthResponse } from './user'

type Transport = typeof HttpTransport
type Query = Record<string, string | number | boolean | null | undefined>

let transport: Promise<Transport> | null = null

// The HTTP library and the renewal logic load with the first call to the service: the
// first screen never needs them, and every start would otherwise parse them.
function loadTransport(): Promise<Transport> {
  transport ??= import('./httpTransport')
  return transport
}

async function send<T>(config: HttpTransport.RequestConfig): Promise<T> {
  return (await loadTransport()).send<T>(config)
}

/** The transport's renewal: one for the whole window, whoever asks. */
export async function renewSession(): Promise<AuthResponse> {
  return (await loadTransport()).renewSession()
}

/** The one client of the account service. Every call answers the response's JSON body. */
export const apiClient = {
  get: <T>(url: string, params?: Query) => send<T>({ method: 'get', url, params }),
  post: <T>(url: string, data?: unknown, params?: Query) =>
    send<T>({ method: 'post', url, data, params }),
  put: <T>(url: string, data?: unknown, params?: Query) =>
    send<T>({ method: 'put', url, data, params }),
  patch: <T>(url: string, data?: unknown, params?: Query) =>
    send<T>({ method: 'patch', url, data, params }),
  delete: <T>(url: string, params?: Query) => send<T>({ method: 'delete', url, params }),
}
