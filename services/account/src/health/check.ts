import http from 'node:http';
import path from 'node:path';
import { readKeptSecret } from '../auth/keptSecrets.js';
import { identityKeyFile, identityProof, newChallenge, proofMatches } from './proof.js';

const answerTimeoutMs = 3000;

export const checkOutcome = { proven: 0, nothingAnswers: 3, notProven: 4 } as const;
type Outcome = (typeof checkOutcome)[keyof typeof checkOutcome];

interface Answer {
  body: unknown;
  endpoint: { address: string; port: number };
}

function ask(url: URL): Promise<Answer | null> {
  return new Promise((resolve) => {
    const request = http.get(url, { timeout: answerTimeoutMs, agent: false }, (response) => {
      const endpoint = {
        address: response.socket.remoteAddress ?? '',
        port: response.socket.remotePort ?? 0,
      };
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk: string) => {
        if (text.length < 4096) text += chunk;
      });
      response.on('end', () => {
        resolve({ body: parseJson(text), endpoint });
      });
      response.on('error', () => {
        resolve({ body: null, endpoint });
      });
    });
    request.on('timeout', () => request.destroy());
    request.on('error', () => {
      resolve(null);
    });
  });
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/** Whether the service at `baseUrl` holds the identity key kept in `dataDir`. */
export async function checkService(baseUrl: string, dataDir: string): Promise<Outcome> {
  const challenge = newChallenge();
  const url = new URL('/health', baseUrl);
  url.searchParams.set('challenge', challenge);
  const answer = await ask(url);
  if (answer === null) return checkOutcome.nothingAnswers;
  const key = readKeptSecret(path.join(dataDir, identityKeyFile));
  if (key === undefined || key.length === 0) return checkOutcome.notProven;
  const proof = (answer.body as { proof?: unknown } | null)?.proof;
  return proofMatches(identityProof(key, challenge, answer.endpoint), proof)
    ? checkOutcome.proven
    : checkOutcome.notProven;
}
