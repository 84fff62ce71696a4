#!/usr/bin/env node
// A static update host on loopback for running and testing the updater: serves a folder (the
// manifest, its signature and packages) over https, logs every request, and answers packages in
// one of several modes:
//   length   the whole file with a Content-Length header
//   chunked  the file in pieces with no length (chunked transfer)
//   stall    half the file with its full length announced, then nothing more
// Usage: node tools/update-host/update-host.mjs --root DIR --cert FILE --key FILE [--port N] [--mode M]
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:https';
import { basename, join, normalize } from 'node:path';
import { parseArgs } from 'node:util';

export const modes = ['length', 'chunked', 'stall'];
const chunkSize = 64 * 1024;

function sendChunked(response, body) {
  response.writeHead(200, { 'content-type': 'application/octet-stream' });
  for (let offset = 0; offset < body.length; offset += chunkSize)
    response.write(body.subarray(offset, offset + chunkSize));
  response.end();
}

function sendStalled(response, body) {
  response.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': body.length });
  response.write(body.subarray(0, Math.floor(body.length / 2)));
}

// Starts the host; `requests` lists the paths asked for, in order.
export async function startUpdateHost({ root, cert, key, port = 0, mode = 'length' }) {
  const host = { requests: [], mode };
  const server = createServer({ cert, key }, async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'https://host').pathname));
    host.requests.push(path);
    let body;
    try {
      body = await readFile(join(root, path));
    } catch {
      response.writeHead(404).end('not found');
      return;
    }
    const isPackage = !basename(path).startsWith('latest.json');
    if (isPackage && host.mode === 'chunked') return sendChunked(response, body);
    if (isPackage && host.mode === 'stall') return sendStalled(response, body);
    response.writeHead(200, { 'content-length': body.length }).end(body);
  });
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((listening) => server.listen(port, '127.0.0.1', listening));
  host.base = `https://127.0.0.1:${server.address().port}`;
  host.close = () =>
    new Promise((closed) => {
      for (const socket of sockets) socket.destroy();
      server.close(closed);
    });
  return host;
}

if (process.argv[1] && import.meta.url.endsWith(basename(process.argv[1]))) {
  const { values } = parseArgs({
    options: {
      root: { type: 'string' },
      cert: { type: 'string' },
      key: { type: 'string' },
      port: { type: 'string', default: '0' },
      mode: { type: 'string', default: 'length' },
    },
  });
  if (!values.root || !values.cert || !values.key || !modes.includes(values.mode)) {
    console.error(`usage: update-host.mjs --root DIR --cert FILE --key FILE [--port N] [--mode ${modes.join('|')}]`);
    process.exit(2);
  }
  const host = await startUpdateHost({
    root: values.root,
    cert: await readFile(values.cert),
    key: await readFile(values.key),
    port: Number(values.port),
    mode: values.mode,
  });
  console.log(`update host listening on ${host.base} (${host.mode})`);
  const logRequests = setInterval(() => {
    while (host.requests.length) console.log(`GET ${host.requests.shift()}`);
  }, 250);
  process.on('SIGINT', () => {
    clearInterval(logRequests);
    host.close().then(() => process.exit(0));
  });
}
