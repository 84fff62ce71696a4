import { createServer } from 'node:http'
import type { AddressInfo } from 'node:net'

export interface PassageRequest {
  passage: string
  /** The query value exactly as sent, still URI-encoded. */
  translation: string | null
}

export type PassageAnswer =
  | { status: number; verses?: unknown[] }
  | { hold: Promise<void>; status: number; verses?: unknown[] }

/** Decides the reply to one passage request; the default answers three verses of it. */
export type PassageRoute = (request: PassageRequest) => PassageAnswer

export interface PassageServer {
  /** Base address as the UI setting holds it, ending in /bible. */
  baseUrl: string
  requests: PassageRequest[]
  answerWith(route: PassageRoute): void
  close(): Promise<void>
}

/** Verses the way the web service sends them, with padding the client must trim. */
export function webVerses(bookName: string, chapter: number, count: number): unknown[] {
  return Array.from({ length: count }, (_, index) => ({
    book_id: 'XXX',
    book_name: bookName,
    chapter,
    verse: index + 1,
    text: `  ${bookName} ${chapter}:${index + 1} text \n`,
  }))
}

const threeVerses: PassageRoute = ({ passage }) => ({
  status: 200,
  verses: webVerses(passage, 1, 3),
})

/** A real HTTP server on 127.0.0.1 shaped like the passage API: GET /bible/{passage}. */
export async function startPassageServer(): Promise<PassageServer> {
  let route: PassageRoute = threeVerses
  const requests: PassageRequest[] = []
  const server = createServer((incoming, response) => {
    const url = new URL(incoming.url ?? '/', 'http://127.0.0.1')
    const request: PassageRequest = {
      passage: decodeURIComponent(url.pathname.replace(/^\/bible\//, '')),
      translation: /[?&]translation=([^&]*)/.exec(url.search)?.[1] ?? null,
    }
    requests.push(request)
    const answer = route(request)
    const send = () => {
      response.writeHead(answer.status, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify({ reference: request.passage, verses: answer.verses ?? [] }))
    }
    if ('hold' in answer) void answer.hold.then(send)
    else send()
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    baseUrl: `http://127.0.0.1:${port}/bible`,
    requests,
    answerWith(next) {
      route = next
    },
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections()
        server.close(() => resolve())
      }),
  }
}
