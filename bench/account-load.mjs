#!/usr/bin/env node
// Load benchmark of the local account service over loopback, in two runs, each against its own
// freshly started service:
// - saturation: clients sign in, then create, list, update and delete notes with no pause;
// - church: every client, signed in as its own account beforehand, sends one request per second
//   (start times spread over the first second) from the mix the app sends most: notes list, plans
//   list, a Bible passage and now and then a session refresh.
// - hub: a client on one process sends plan progress, a client on the other (or the same, with one
//   process) receives it; one message at a time.
// Prints requests, errors and latency figures per operation.
//
//   node bench/account-load.mjs [--run saturation|church|hub|all] [--clients 200] [--seconds N]
//                               [--store sqlite|postgres] [--processes 1]
//
// --seconds defaults to 60 for the saturation run and 30 for the church run. --store postgres
// needs a server whose address is in KOVALIN_TEST_DATABASE_URL, each run getting a database of
// its own there: `bash scripts/with-postgres.sh node bench/account-load.mjs --store postgres`.
// With several processes the clients are split between them. Needs the built service
// (npm --prefix services/account ci && npm --prefix services/account run build); with the built
// Bible import tool the church run reads passages from the real offline Bibles.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";
import {
  percentile,
  scratchDatabase,
  serviceMain,
  startService,
} from "./accountService.mjs";

const repoRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "..",
);
const bibleImporter = path.join(
  repoRoot,
  "build/tools/bible_import/kovalin-bible-import",
);
const password = "Bench-mark-42";
const churchTargetP99Ms = 20;
const hubTargetP95Ms = 20;
// Processes sharing one database must sign tokens with one key.
const sharedJwtSecret = "the-benchmark-signing-key-of-every-process";
const WebSocket = createRequire(
  path.join(repoRoot, "services/account/package.json"),
)("ws");

function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  const value = index < 0 ? fallback : Number(process.argv[index + 1]);
  if (value !== undefined && (!Number.isInteger(value) || value <= 0)) {
    throw new Error(`--${name} needs a positive whole number`);
  }
  return value;
}

function choice(name, allowed, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  const value = index < 0 ? fallback : process.argv[index + 1];
  if (!allowed.includes(value))
    throw new Error(`--${name} needs one of ${allowed.join(", ")}`);
  return value;
}

/**
 * Time the service's event-loop thread has spent on a CPU and waiting for one, in ms, from the
 * kernel's scheduler statistics (Linux); null elsewhere. The first says what the service costs,
 * the second how much other work on the machine delayed it.
 */
function threadTimes(pid) {
  try {
    const [onCpu, waiting] = fs
      .readFileSync(`/proc/${pid}/schedstat`, "utf8")
      .split(" ");
    return { onCpu: Number(onCpu) / 1e6, waiting: Number(waiting) / 1e6 };
  } catch {
    return null;
  }
}

/**
 * Runs `task(service)` against service processes of their own on a throw-away data directory and
 * database; `service.baseUrlFor(i)` splits clients between the processes.
 */
async function withService(
  task,
  { store, processes },
  prepareEnv = () => ({}),
) {
  const dataDir = fs.mkdtempSync(
    path.join(os.tmpdir(), "kovalin-account-bench-"),
  );
  const database = scratchDatabase(store);
  try {
    const env = {
      ...prepareEnv(dataDir),
      ...database.env,
      KOVALIN_JWT_SECRET: sharedJwtSecret,
      // Hundreds of clients sign in from this one address; the benchmark measures, not limits.
      KOVALIN_PASSWORD_ATTEMPTS_PER_MINUTE: "1000000",
    };
    // The first process migrates; the others start on the schema it made.
    const started = [await startService(dataDir, env)];
    for (let i = 1; i < processes; i++)
      started.push(await startService(dataDir, env));
    try {
      return await task({
        baseUrlFor: (index) => started[index % started.length].baseUrl,
        threadTimes: () =>
          sumThreadTimes(started.map(({ child }) => threadTimes(child.pid))),
      });
    } finally {
      await Promise.all(
        started.map(({ child }) => {
          child.removeAllListeners("exit");
          child.kill("SIGTERM");
          return new Promise((resolve) => child.once("exit", resolve));
        }),
      );
    }
  } finally {
    database.drop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

function sumThreadTimes(times) {
  if (times.some((time) => time === null)) return null;
  return times.reduce((sum, time) => ({
    onCpu: sum.onCpu + time.onCpu,
    waiting: sum.waiting + time.waiting,
  }));
}

/** A client keeps one connection open, as the app does, and holds its account's tokens. */
function makeClient(baseUrl, index) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  return {
    baseUrl,
    email: `bench${index}@kovalin.test`,
    token: "",
    refreshToken: "",
    request(method, urlPath, body) {
      const payload = body === undefined ? undefined : JSON.stringify(body);
      const headers = {};
      if (this.token) headers.authorization = `Bearer ${this.token}`;
      if (payload !== undefined) headers["content-type"] = "application/json";
      return new Promise((resolve, reject) => {
        const req = http.request(
          baseUrl + urlPath,
          { method, headers, agent },
          (res) => {
            let text = "";
            res.setEncoding("utf8");
            res.on("data", (chunk) => (text += chunk));
            res.on("end", () =>
              resolve({
                status: res.statusCode,
                body: text ? JSON.parse(text) : undefined,
              }),
            );
          },
        );
        req.on("error", reject);
        req.end(payload);
      });
    },
    holdSession(answer) {
      this.token = answer.accessToken;
      this.refreshToken = answer.refreshToken;
    },
    close() {
      agent.destroy();
    },
  };
}

async function inBatches(count, batchSize, task) {
  for (let start = 0; start < count; start += batchSize) {
    const batch = [];
    for (let i = start; i < Math.min(count, start + batchSize); i++)
      batch.push(task(i));
    await Promise.all(batch);
  }
}

/** An untimed request that must succeed for the run to mean anything. */
async function expectStatus(client, status, method, urlPath, body) {
  const reply = await client.request(method, urlPath, body);
  if (reply.status !== status) {
    throw new Error(
      `${method} ${urlPath} answered ${reply.status}, expected ${status}`,
    );
  }
  return reply.body;
}

async function registerAccounts(pool) {
  console.log(`Registering ${pool.length} accounts (not timed)...`);
  await inBatches(pool.length, 8, async (i) => {
    const session = await expectStatus(
      pool[i],
      201,
      "POST",
      "/api/auth/register",
      {
        email: pool[i].email,
        password,
        displayName: `Bench ${i}`,
      },
    );
    pool[i].holdSession(session);
  });
}

/** Latencies per operation and failures (4xx/5xx answers and broken connections). */
function makeRecorder() {
  const latencies = new Map();
  const errorSamples = new Map();
  let errors = 0;
  const countError = (sample) => {
    errors += 1;
    errorSamples.set(sample, (errorSamples.get(sample) ?? 0) + 1);
  };
  return {
    async timed(client, operation, method, urlPath, body) {
      const started = process.hrtime.bigint();
      try {
        const reply = await client.request(method, urlPath, body);
        const list = latencies.get(operation) ?? [];
        list.push(Number(process.hrtime.bigint() - started) / 1e6);
        latencies.set(operation, list);
        if (reply.status >= 400) countError(`${operation} ${reply.status}`);
        return reply;
      } catch (error) {
        countError(`${operation} ${error.code ?? error.message}`);
        return { status: 0, body: undefined };
      }
    },
    /** Prints the figures; answers the p99 over all operations. */
    report(clients, elapsedSeconds, serviceThread) {
      const all = [...latencies.values()].flat().sort((a, b) => a - b);
      const line = (name, list) =>
        `${name.padEnd(12)} ${String(list.length).padStart(8)}  p50 ${percentile(list, 0.5).toFixed(2).padStart(8)} ms  p99 ${percentile(list, 0.99).toFixed(2).padStart(8)} ms`;
      console.log("");
      console.log(
        `clients ${clients}, duration ${elapsedSeconds.toFixed(1)} s, requests ${all.length}, throughput ${(all.length / elapsedSeconds).toFixed(0)} req/s`,
      );
      console.log(`errors ${errors}`);
      for (const [sample, count] of errorSamples)
        console.log(`  ${sample}: ${count}`);
      // Figures depend on what else the machine runs: show its load alongside them.
      console.log(
        `load average at the end (1 min) ${os.loadavg()[0].toFixed(2)} on ${os.cpus().length} cores`,
      );
      if (serviceThread !== null) {
        const perRequest = (ms) => (ms / all.length).toFixed(3);
        console.log(
          `service event-loop thread per request: ${perRequest(serviceThread.onCpu)} ms on a CPU, ${perRequest(serviceThread.waiting)} ms waiting for one`,
        );
      }
      for (const [name, list] of latencies) {
        list.sort((a, b) => a - b);
        console.log(line(name, list));
      }
      console.log(line("all", all));
      return percentile(all, 0.99);
    },
  };
}

/** One client per account, each account registered (untimed), spread over the processes. */
async function registeredPool(service, clients) {
  const pool = Array.from({ length: clients }, (_, i) =>
    makeClient(service.baseUrlFor(i), i),
  );
  await registerAccounts(pool);
  return pool;
}

/** Runs the timed part of a run, closes its clients and prints the figures; answers the p99. */
async function timedPhase(service, pool, recorder, work) {
  const before = service.threadTimes();
  const started = Date.now();
  await work();
  const elapsed = (Date.now() - started) / 1000;
  const after = service.threadTimes();
  pool.forEach((client) => client.close());
  const serviceThread =
    before === null || after === null
      ? null
      : {
          onCpu: after.onCpu - before.onCpu,
          waiting: after.waiting - before.waiting,
        };
  return recorder.report(pool.length, elapsed, serviceThread);
}

/** Every client works through its notes with no pause between requests. */
async function saturationRun(service, { clients, seconds }) {
  const pool = await registeredPool(service, clients);
  const recorder = makeRecorder();
  console.log(
    `Saturation run: ${clients} clients without pause for ${seconds} s...`,
  );
  const deadline = Date.now() + seconds * 1000;
  await timedPhase(service, pool, recorder, () =>
    Promise.all(
      pool.map(async (client) => {
        const login = await recorder.timed(
          client,
          "sign-in",
          "POST",
          "/api/auth/login",
          {
            email: client.email,
            password,
          },
        );
        if (login.status !== 200) return;
        client.holdSession(login.body);
        while (Date.now() < deadline) {
          const created = await recorder.timed(
            client,
            "create",
            "POST",
            "/api/notes",
            {
              verseRef: "JHN.3.16",
              content: "For God so loved the world",
              tags: ["bench"],
              isShared: false,
            },
          );
          await recorder.timed(client, "list", "GET", "/api/notes");
          if (created.status !== 201) continue;
          await recorder.timed(
            client,
            "update",
            "PUT",
            `/api/notes/${created.body.id}`,
            {
              content: "He gave his Son",
              tags: ["bench"],
              isShared: false,
            },
          );
          await recorder.timed(
            client,
            "delete",
            "DELETE",
            `/api/notes/${created.body.id}`,
          );
        }
      }),
    ),
  );
}

/** What a member keeps on the service: a few verse notes and a published reading plan. */
async function seedAccount(client) {
  for (const verseRef of ["JHN.3.16", "PSA.23.1", "ROM.8.28"]) {
    await expectStatus(client, 201, "POST", "/api/notes", {
      verseRef,
      content: "A reflection for the small group",
      tags: ["sunday"],
      isShared: false,
    });
  }
  const plan = await expectStatus(client, 201, "POST", "/api/plans", {
    title: "Gospel of John",
    description: "A chapter a day",
    isPublic: true,
  });
  for (const dayNumber of [1, 2, 3]) {
    await expectStatus(client, 200, "POST", `/api/plans/${plan.id}/days`, {
      dayNumber,
      title: `Day ${dayNumber}`,
      verseRefs: [`JHN.${dayNumber}.1`],
    });
  }
  await expectStatus(client, 200, "POST", `/api/plans/${plan.id}/publish`);
}

// Passages the built-in fixture also holds, so the run works without the offline Bibles.
const passages = ["john+3", "psalms+23", "genesis+1", "john+3:16"];

/**
 * The cycle each client walks through, one request a second: the lists and passages the screens
 * load, and a session refresh every tenth request (far more often than the app's 15-minute access
 * tokens need, which keeps the one writing request of the mix well represented).
 */
const churchCycle = [
  ...Array.from({ length: 3 }, (_, round) => [
    (recorder, client) =>
      recorder.timed(client, "notes list", "GET", "/api/notes"),
    (recorder, client) =>
      recorder.timed(client, "plans list", "GET", "/api/plans"),
    (recorder, client, tick) =>
      recorder.timed(
        client,
        "passage",
        "GET",
        `/bible/${passages[(tick + round) % passages.length]}?translation=kjv`,
      ),
  ]).flat(),
  async (recorder, client) => {
    const reply = await recorder.timed(
      client,
      "refresh",
      "POST",
      "/api/auth/refresh",
      {
        refreshToken: client.refreshToken,
      },
    );
    if (reply.status === 200) client.holdSession(reply.body);
  },
];

/**
 * Sends on a fixed schedule whatever the answers' pace (a slow answer does not delay the next
 * request), so slowness shows up in the latencies instead of lowering the load.
 */
async function churchClient(
  recorder,
  client,
  { index, clients, seconds, startAt },
) {
  const offsetMs = (index * 1000) / clients;
  const sent = [];
  for (let tick = 0; tick < seconds; tick++) {
    const due = startAt + offsetMs + tick * 1000;
    await sleep(Math.max(0, due - Date.now()));
    const send = churchCycle[(index + tick) % churchCycle.length];
    sent.push(send(recorder, client, tick));
  }
  await Promise.all(sent);
}

async function churchRun(service, { clients, seconds }) {
  const pool = await registeredPool(service, clients);
  const recorder = makeRecorder();
  await inBatches(clients, 8, (i) => seedAccount(pool[i]));
  console.log(
    `Church run: ${clients} clients, one request per second each, for ${seconds} s...`,
  );
  const p99 = await timedPhase(service, pool, recorder, () => {
    const startAt = Date.now();
    return Promise.all(
      pool.map((client, index) =>
        churchClient(recorder, client, { index, clients, seconds, startAt }),
      ),
    );
  });
  console.log(
    `target p99 < ${churchTargetP99Ms} ms: ${p99 < churchTargetP99Ms ? "met" : "missed"} (p99 ${p99.toFixed(2)} ms)`,
  );
}

/** Serves passages from the real offline Bibles when the import tool is built. */
function realBibleEnvironment(dataDir) {
  if (!fs.existsSync(bibleImporter)) {
    console.log(
      "Bible import tool not built: passages come from the built-in fixture",
    );
    return {};
  }
  const database = path.join(dataDir, "kovalin_local.db");
  console.log(
    "Importing the offline Bibles for the passage route (not timed)...",
  );
  execFileSync(bibleImporter, ["--database", database], { stdio: "ignore" });
  return { KOVALIN_BIBLE_DB: database };
}

/** A hub client past its handshake, in the given plan's group. */
async function hubMember(baseUrl, session, planId) {
  const url = `${baseUrl.replace("http", "ws")}/hubs/collaboration?access_token=${encodeURIComponent(session.accessToken)}`;
  const socket = new WebSocket(url);
  const listeners = new Set();
  socket.on("message", (data) => {
    for (const record of data
      .toString("utf8")
      .split("\u001e")
      .filter(Boolean)) {
      const message = JSON.parse(record);
      for (const listener of listeners) listener(message);
    }
  });
  await new Promise((resolve, reject) => {
    socket.once("open", resolve);
    socket.once("error", reject);
  });
  const next = (accept) =>
    new Promise((resolve) => {
      const listener = (message) => {
        if (!accept(message)) return;
        listeners.delete(listener);
        resolve(message);
      };
      listeners.add(listener);
    });
  const handshake = next(() => true);
  socket.send(`{"protocol":"json","version":1}\u001e`);
  await handshake;
  const joined = next((message) => message.type === 3);
  socket.send(
    `${JSON.stringify({ type: 1, invocationId: "1", target: "JoinPlan", arguments: [planId] })}\u001e`,
  );
  if ((await joined).error !== undefined)
    throw new Error("the hub refused JoinPlan");
  return {
    send: (progress) =>
      socket.send(
        `${JSON.stringify({ type: 1, target: "BroadcastProgress", arguments: [planId, progress] })}\u001e`,
      ),
    nextProgress: () => next((message) => message.target === "ProgressUpdated"),
    close: () => socket.close(),
  };
}

/** One message at a time from a client on the first process to one on the last. */
async function hubRun(service, { messages }) {
  const [sender, receiver] = [
    makeClient(service.baseUrlFor(0), 0),
    makeClient(service.baseUrlFor(1), 1),
  ];
  await registerAccounts([sender, receiver]);
  const plan = await expectStatus(sender, 201, "POST", "/api/plans", {
    title: "Hub latency",
    description: null,
    isPublic: true,
  });
  await expectStatus(sender, 200, "POST", `/api/plans/${plan.id}/days`, {
    dayNumber: 1,
    title: "Day 1",
    verseRefs: ["JHN.1.1"],
  });
  await expectStatus(sender, 200, "POST", `/api/plans/${plan.id}/publish`);
  await expectStatus(receiver, 204, "POST", `/api/plans/${plan.id}/join`);
  const from = await hubMember(
    sender.baseUrl,
    { accessToken: sender.token },
    plan.id,
  );
  const to = await hubMember(
    receiver.baseUrl,
    { accessToken: receiver.token },
    plan.id,
  );
  console.log(
    `Hub run: ${messages} messages from ${sender.baseUrl} to ${receiver.baseUrl}...`,
  );
  const latencies = [];
  for (let i = 0; i < messages; i++) {
    const arrived = to.nextProgress();
    const started = process.hrtime.bigint();
    from.send({ day: i });
    await arrived;
    latencies.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  from.close();
  to.close();
  [sender, receiver].forEach((client) => client.close());
  latencies.sort((a, b) => a - b);
  const p95 = percentile(latencies, 0.95);
  console.log(
    `hub message p50 ${percentile(latencies, 0.5).toFixed(2)} ms  p95 ${p95.toFixed(2)} ms  max ${latencies.at(-1).toFixed(2)} ms`,
  );
  console.log(
    `target p95 < ${hubTargetP95Ms} ms: ${p95 < hubTargetP95Ms ? "met" : "missed"}`,
  );
}

async function main() {
  const run = choice("run", ["saturation", "church", "hub", "all"], "all");
  const clients = option("clients", 200);
  const seconds = option("seconds", undefined);
  const setup = {
    store: choice("store", ["sqlite", "postgres"], "sqlite"),
    processes: option("processes", 1),
  };
  if (!fs.existsSync(serviceMain)) {
    throw new Error(
      "build the service first: npm --prefix services/account ci && npm --prefix services/account run build",
    );
  }
  console.log(`Store ${setup.store}, ${setup.processes} service process(es)`);
  if (run === "saturation" || run === "all") {
    console.log("== Saturation");
    await withService(
      (service) => saturationRun(service, { clients, seconds: seconds ?? 60 }),
      setup,
    );
  }
  if (run === "church" || run === "all") {
    console.log("== Realistic church");
    await withService(
      (service) => churchRun(service, { clients, seconds: seconds ?? 30 }),
      setup,
      realBibleEnvironment,
    );
  }
  if (run === "hub" || run === "all") {
    console.log("== Hub");
    await withService((service) => hubRun(service, { messages: 1000 }), setup);
  }
}

main().catch((error) => {
  console.error(`account-load: ${error.message}`);
  process.exit(1);
});
