import axios, {
  isAxiosError,
  type AxiosError,
  type AxiosRequestConfig,
  type InternalAxiosRequestConfig,
} from 'axios'
import { apiBaseUrl } from '@/settings'
import { announceSessionExpired, announceSessionRefreshed } from './authEvents'
import { RefreshTokenReadError } from './refreshTokenVault'
import { isNetworkError } from './serviceErrors'
import { tokenStore } from './tokenStore'
import type { AuthResponse } from './user'

export type RequestConfig = Pick<AxiosRequestConfig, 'method' | 'url' | 'params' | 'data'>

const REQUEST_TIMEOUT_MS = 15000
const REFRESH_PATH = '/api/auth/refresh'
const CREDENTIAL_PATHS = new Set(['/api/auth/login', '/api/auth/register', REFRESH_PATH])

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

// One renewal for the whole window, whoever asks (a 401 here, the session restore): the
// service takes a second use of the same refresh token as theft and revokes the session.
let renewal: Promise<AuthResponse> | null = null
const waitingRequests: WaitingRequest[] = []

/** Sent around the client's handlers: no bearer header, and never itself renewed. */
async function sendRenewal(): Promise<AuthResponse> {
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
  return data
}

/** Settles the queued requests, in arrival order, before whoever started the renewal. */
async function settleWaitingRequests(pending: Promise<AuthResponse>): Promise<AuthResponse> {
  try {
    const answer = await pending
    for (const waiting of waitingRequests.splice(0)) waiting.resume(answer.accessToken)
    return answer
  } catch (renewalError) {
    for (const waiting of waitingRequests.splice(0)) waiting.fail(renewalError)
    throw renewalError
  } finally {
    renewal = null
  }
}

/**
 * Renews the token pair from the stored refresh token, joining the renewal in flight if
 * there is one. Holds the new pair and answers the service's body.
 */
export function renewSession(): Promise<AuthResponse> {
  renewal ??= settleWaitingRequests(sendRenewal())
  return renewal
}

/**
 * True when a renewal failed without the service judging the session: it was not reached,
 * or the stored refresh token could not be read. The session is kept for a later try.
 */
function renewalLeftSessionOpen(error: unknown): boolean {
  return isNetworkError(error) || error instanceof RefreshTokenReadError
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
  let token: string
  try {
    token = (await renewSession()).accessToken
  } catch (renewalError) {
    if (!renewalLeftSessionOpen(renewalError)) {
      await tokenStore.clear()
      announceSessionExpired()
    }
    throw error
  }
  return resend(config, token)
}

/** A 401 to these means wrong credentials or a dead refresh token, never a stale bearer. */
function isCredentialCall(config: InternalAxiosRequestConfig): boolean {
  return config.url !== undefined && CREDENTIAL_PATHS.has(config.url)
}

async function handleFailure(error: unknown) {
  if (!isAxiosError(error) || error.response?.status !== 401) throw error
  const config = error.config
  if (!config || config.kovalinRetried || isCredentialCall(config)) throw error
  if (!tokenStore.hasSession()) {
    await tokenStore.clear()
    throw error
  }
  config.kovalinRetried = true
  if (renewal) return waitForRenewal(config)
  return renewAndResend(error, config)
}

http.interceptors.response.use(undefined, handleFailure)

/** Sends one request to the account service and answers the response's JSON body. */
export async function send<T>(config: RequestConfig): Promise<T> {
  return (await http.request<T>(config)).data
}
