import axios, { isAxiosError, type AxiosError, type InternalAxiosRequestConfig } from 'axios'
import { apiBaseUrl } from '@/settings'
import { announceSessionExpired, announceSessionRefreshed } from './authEvents'
import { isNetworkError } from './serviceErrors'
import { tokenStore } from './tokenStore'
import type { AuthResponse } from './user'

const REQUEST_TIMEOUT_MS = 15000
const REFRESH_PATH = '/api/auth/refresh'

declare module 'axios' {
  interface InternalAxiosRequestConfig {
    /** Set once a request has been sent again after a renewal; it is never renewed twice. */
    kovalinRetried?: boolean
  }
}

const http = axios.create({
  baseURL: apiBaseUrl,
  timeout: REQUEST_TIMEOUT_MS,
  withCredentials: true,
  headers: { 'Content-Type': 'application/json' },
})

function withBearer(config: InternalAxiosRequestConfig, token: string) {
  config.headers.set('Authorization', `Bearer ${token}`)
  return config
}

http.interceptors.request.use((config) => {
  const token = tokenStore.getAccess()
  return token ? withBearer(config, token) : config
})

interface WaitingRequest {
  resume(token: string): void
  fail(error: unknown): void
}

let renewal: Promise<string> | null = null
const waitingRequests: WaitingRequest[] = []

/** Sent around the client's handlers: no bearer header, and never itself renewed. */
async function renewTokens(): Promise<string> {
  const refreshToken = await tokenStore.getRefresh()
  const { data } = await axios.post<AuthResponse>(
    `${apiBaseUrl}${REFRESH_PATH}`,
    { refreshToken },
    {
      withCredentials: true,
      timeout: REQUEST_TIMEOUT_MS,
      headers: { 'Content-Type': 'application/json' },
    },
  )
  if (typeof data?.accessToken !== 'string' || data.accessToken === '') {
    throw new Error('The service answered the renewal without an access token')
  }
  await tokenStore.set(data.accessToken, data.refreshToken)
  if (data.user) announceSessionRefreshed(data.user)
  return data.accessToken
}

function resend(config: InternalAxiosRequestConfig, token: string) {
  return http.request(withBearer(config, token))
}

function waitForRenewal(config: InternalAxiosRequestConfig) {
  return new Promise((resolve, reject) => {
    waitingRequests.push({
      resume: (token) => resolve(resend(config, token)),
      fail: reject,
    })
  })
}

async function renewAndResend(error: AxiosError, config: InternalAxiosRequestConfig) {
  const current = renewTokens()
  renewal = current
  let token: string
  try {
    token = await current
  } catch (renewalError) {
    renewal = null
    for (const waiting of waitingRequests.splice(0)) waiting.fail(renewalError)
    if (!isNetworkError(renewalError)) {
      await tokenStore.clear()
      announceSessionExpired()
    }
    throw error
  }
  renewal = null
  for (const waiting of waitingRequests.splice(0)) waiting.resume(token)
  return resend(config, token)
}

async function handleFailure(error: unknown) {
  if (!isAxiosError(error) || error.response?.status !== 401) throw error
  const config = error.config
  if (!config || config.kovalinRetried) throw error
  if (!tokenStore.hasSession()) {
    await tokenStore.clear()
    throw error
  }
  config.kovalinRetried = true
  if (renewal) return waitForRenewal(config)
  return renewAndResend(error, config)
}

http.interceptors.response.use(undefined, handleFailure)

type Query = Record<string, string | number | boolean | null | undefined>

/** The one client of the account service. Every call answers the response's JSON body. */
export const apiClient = {
  async get<T>(path: string, query?: Query): Promise<T> {
    return (await http.get<T>(path, { params: query })).data
  },
  async post<T>(path: string, body?: unknown, query?: Query): Promise<T> {
    return (await http.post<T>(path, body, { params: query })).data
  },
  async put<T>(path: string, body?: unknown, query?: Query): Promise<T> {
    return (await http.put<T>(path, body, { params: query })).data
  },
  async patch<T>(path: string, body?: unknown, query?: Query): Promise<T> {
    return (await http.patch<T>(path, body, { params: query })).data
  },
  async delete<T>(path: string, query?: Query): Promise<T> {
    return (await http.delete<T>(path, { params: query })).data
  },
}

export type ApiClient = typeof apiClient
