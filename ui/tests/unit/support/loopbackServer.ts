import { createServer, type IncomingHttpHeaders, type ServerResponse } from 'node:http'
import type { AddressInfo } from 'node:net'

export interface RecordedRequest {
  method: string
  path: string
  headers: IncomingHttpHeaders
  body: unknown
  /** The status answered, once the answer has been sent. */
  status?: number
}

/** A route answers a status and JSON body, or 'drop' to close the connection unanswered. */
export type RouteAnswer = { status: number; body?: unknown } | 'drop'
export type Route = (request: RecordedRequest) => RouteAnswer | Promise<RouteAnswer>

export interface LoopbackServer {
  url: string
  requests: RecordedRequest[]
  route(method: string, path: string, answer: Route): void
  requestsTo(method: string, path: string): RecordedRequest[]
  close(): Promise<void>
}

function allowCrossOrigin(response: ServerResponse, origin: string | undefined) {
  // Like the account service: the caller's origin is reflected, with credentials.
  response.setHeader('Access-Control-Allow-Origin', origin ?? '*')
  response.setHeader('Access-Control-Allow-Credentials', 'true')
  response.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type')
  response.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE')
  response.setHeader('Vary', 'Origin')
}

async function readJson(stream: AsyncIterable<Buffer>): Promise<unknown> {
  const chunks: Buffer[] = []
  for await (const chunk of stream) chunks.push(chunk)
  const text = Buffer.concat(chunks).toString('utf8')
  return text ? (JSON.parse(text) as unknown) : undefined
}

const NOT_FOUND: Route = () => ({ status: 404, body: { title: 'Not Found' } })

/**
 * Passes a request on to a real server and answers what it answered: a recording proxy, so
 * a test can see and hold the traffic between the client and the real service.
 */
export function forwardTo(baseUrl: string): Route {
  return async ({ method, path, headers, body }) => {
    const forwarded: Record<string, string> = {}
    for (const name of ['authorization', 'content-type']) {
      const value = headers[name]
      if (typeof value === 'string') forwarded[name] = value
    }
    const response = await fetch(`${baseUrl}${path}`, {
      method,
      headers: forwarded,
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const text = await response.text()
    return { status: response.status, body: text ? (JSON.parse(text) as unknown) : undefined }
  }
}

/**
 * A real HTTP server on 127.0.0.1 with scripted routes; other routes go to `fallback`, which
 * answers 404 unless given.
 */
export async function startLoopbackServer(fallback: Route = NOT_FOUND): Promise<LoopbackServer> {
  const routes = new Map<string, Route>()
  const requests: RecordedRequest[] = []
  const server = createServer((incoming, response) => {
    allowCrossOrigin(response, incoming.headers.origin)
    if (incoming.method === 'OPTIONS') {
      response.writeHead(204).end()
      return
    }
    void (async () => {
      const request: RecordedRequest = {
        method: incoming.method ?? 'GET',
        path: incoming.url ?? '/',
        headers: incoming.headers,
        body: await readJson(incoming),
      }
      requests.push(request)
      const route = routes.get(`${request.method} ${request.path.split('?')[0]}`)
      const answer = await (route ?? fallback)(request)
      if (answer === 'drop') {
        incoming.socket.destroy()
        return
      }
      response.writeHead(answer.status, { 'Content-Type': 'application/json' })
      response.end(answer.body === undefined ? '' : JSON.stringify(answer.body))
      request.status = answer.status
    })()
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    route(method, path, answer) {
      routes.set(`${method} ${path}`, answer)
    },
    requestsTo(method, path) {
      return requests.filter((r) => r.method === method && r.path.split('?')[0] === path)
    },
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections()
        server.close(() => resolve())
      }),
  }
}
