#!/usr/bin/env node
// A church of 2,000 members on one dated reading plan, against the real account service over
// loopback: the owner opening the plan (GET /api/plans/:id and the member list with progress),
// a member's today card (GET /api/plans/today) and the church directory. Prints p50/p95 of the
// service time per request, with the spread (min, p99, max), one request at a time.
//
//   node bench/plan-members.bench.mjs [--members 2000] [--requests 300] [--store sqlite|postgres]
//
// --store postgres needs a server in KOVALIN_TEST_DATABASE_URL:
// `bash scripts/with-postgres.sh node bench/plan-members.bench.mjs --store postgres`.
// Needs the built service (npm --prefix services/account ci && npm --prefix services/account run build).
import { randomUUID } from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import {
  percentile,
  scratchDatabase,
  serviceRoot,
  startService,
} from "./accountService.mjs";

const fromService = createRequire(path.join(serviceRoot, "package.json"));
const admin = { email: "admin@bench.test", password: "Bench-mark-42" };
const ownersTargetP95Ms = 50;
const planDays = 365;

function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  if (index < 0) return fallback;
  const value = process.argv[index + 1];
  if (typeof fallback === "number") {
    const number = Number(value);
    if (!Number.isInteger(number) || number <= 0)
      throw new Error(`--${name} needs a positive whole number`);
    return number;
  }
  return value;
}

const members = option("members", 2000);
const requests = option("requests", 300);
const store = option("store", "sqlite");
if (!["sqlite", "postgres"].includes(store))
  throw new Error("--store needs sqlite or postgres");

/** The calendar date `days` from today in UTC, as the plan's start date. */
function isoDate(days) {
  return new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);
}

/** One kept-alive connection per account, as the app holds one. */
function client(baseUrl) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  let token = "";
  const request = (method, urlPath, body) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const headers = token ? { authorization: `Bearer ${token}` } : {};
    if (payload !== undefined) headers["content-type"] = "application/json";
    return new Promise((resolve, reject) => {
      const req = http.request(
        baseUrl + urlPath,
        { method, headers, agent },
        (res) => {
          let text = "";
          res.setEncoding("utf8");
          res.on("data", (chunk) => (text += chunk));
          res.on("end", () => {
            const answer = text ? JSON.parse(text) : undefined;
            if (res.statusCode >= 400)
              reject(
                new Error(`${method} ${urlPath}: ${res.statusCode} ${text}`),
              );
            else resolve(answer);
          });
        },
      );
      req.on("error", reject);
      req.end(payload);
    });
  };
  return {
    request,
    async signIn(email, password) {
      token = (await request("POST", "/api/auth/login", { email, password }))
        .accessToken;
    },
    async register(email, displayName) {
      const answer = await request("POST", "/api/auth/register", {
        email,
        password: admin.password,
        displayName,
      });
      token = answer.accessToken;
      return answer.user;
    },
    close: () => agent.destroy(),
  };
}

/** Writes rows straight into the service's database, in batches, under one transaction. */
async function openSeeder(dataDir, databaseUrl) {
  if (databaseUrl === undefined) {
    const Database = fromService("better-sqlite3");
    const db = new Database(path.join(dataDir, "kovalin-account.db"));
    db.pragma("busy_timeout = 5000");
    return {
      async insert(table, columns, rows) {
        const statement = db.prepare(
          `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`,
        );
        db.transaction(() => rows.forEach((row) => statement.run(...row)))();
      },
      async close() {
        db.close();
      },
    };
  }
  const pg = fromService("pg");
  const db = new pg.Client({ connectionString: databaseUrl });
  await db.connect();
  return {
    async insert(table, columns, rows) {
      for (let start = 0; start < rows.length; start += 500) {
        const batch = rows.slice(start, start + 500);
        const tuples = batch.map(
          (_, r) =>
            `(${columns.map((_, c) => `$${r * columns.length + c + 1}`).join(", ")})`,
        );
        await db.query(
          `INSERT INTO ${table} (${columns.join(", ")}) VALUES ${tuples.join(", ")}`,
          batch.flat(),
        );
      }
    },
    close: () => db.end(),
  };
}

/** The church, its plan and two real accounts through the API; the other members straight in. */
async function seedChurch(baseUrl, dataDir, databaseUrl) {
  const administrator = client(baseUrl);
  await administrator.signIn(admin.email, admin.password);
  const church = await administrator.request("POST", "/api/churches", {
    name: "Bench Chapel",
  });
  const owner = client(baseUrl);
  const ownerUser = await owner.register("owner@bench.test", "Owner");
  const reader = client(baseUrl);
  const readerUser = await reader.register("reader@bench.test", "Reader");
  for (const user of [ownerUser, readerUser])
    await administrator.request("POST", `/api/churches/${church.id}/members`, {
      userId: user.id,
    });
  administrator.close();

  // Today is day 100 of a year-long plan.
  const plan = await owner.request("POST", "/api/plans", {
    title: "The Bible in a year",
    isPublic: true,
    startDate: isoDate(-99),
  });
  await owner.request("PUT", `/api/plans/${plan.id}/days`, {
    days: Array.from({ length: planDays }, (_, i) => ({
      title: `Day ${i + 1}`,
      verseRefs: ["PSA.1.1", "JHN.1.1"],
    })),
  });
  await owner.request("POST", `/api/plans/${plan.id}/publish`);
  await reader.request("POST", `/api/plans/${plan.id}/join`);
  await reader.request("POST", `/api/plans/${plan.id}/progress`, {
    dayNumber: 97,
  });

  console.log(
    `Seeding ${members - 1} more members with progress (not timed)...`,
  );
  const seeder = await openSeeder(dataDir, databaseUrl);
  try {
    const now = new Date().toISOString();
    const users = Array.from({ length: members - 1 }, (_, i) => [
      randomUUID(),
      `member${i}@bench.test`,
      `Member ${i}`,
      "not-a-password-hash",
      "Member",
      church.id,
      now,
    ]);
    await seeder.insert(
      "users",
      [
        "id",
        "email",
        "display_name",
        "password_hash",
        "role",
        "church_id",
        "created_at",
      ],
      users,
    );
    const reached = (i) => (i * 7) % 101;
    await seeder.insert(
      "plan_participants",
      ["plan_id", "user_id", "current_day", "joined_at", "last_read_at"],
      users.map(([id], i) => [plan.id, id, reached(i), now, now]),
    );
    const events = users.flatMap(([id], i) =>
      Array.from({ length: Math.min(reached(i), 5) }, (_, day) => [
        plan.id,
        id,
        "done",
        day + 1,
        now,
      ]),
    );
    await seeder.insert(
      "plan_progress_events",
      ["plan_id", "user_id", "action", "day_number", "recorded_at"],
      events,
    );
  } finally {
    await seeder.close();
  }
  return { owner, reader, plan, church };
}

/**
 * Milliseconds the service's event-loop thread has spent on a CPU, from the kernel's scheduler
 * statistics (Linux; null elsewhere): what a request costs whatever else the machine runs.
 */
function serviceCpuMs(pid) {
  try {
    return (
      Number(fs.readFileSync(`/proc/${pid}/schedstat`, "utf8").split(" ")[0]) /
      1e6
    );
  } catch {
    return null;
  }
}

/** Times `requests` requests one after another, after a few untimed ones; answers the p95. */
async function measure(servicePid, label, send) {
  for (let i = 0; i < 20; i++) await send();
  const times = [];
  const cpuBefore = serviceCpuMs(servicePid);
  for (let i = 0; i < requests; i++) {
    const started = process.hrtime.bigint();
    await send();
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  const cpuAfter = serviceCpuMs(servicePid);
  times.sort((a, b) => a - b);
  const figure = (ms) => ms.toFixed(2).padStart(7);
  const cpu =
    cpuBefore === null || cpuAfter === null
      ? ""
      : `, service CPU ${((cpuAfter - cpuBefore) / requests).toFixed(2)} ms per request`;
  console.log(
    `${label.padEnd(36)} n ${times.length}  p50 ${figure(percentile(times, 0.5))} ms  p95 ${figure(percentile(times, 0.95))} ms   (min ${figure(times[0])}, p99 ${figure(percentile(times, 0.99))}, max ${figure(times[times.length - 1])}${cpu})`,
  );
  return percentile(times, 0.95);
}

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "kovalin-plan-bench-"));
  const database = scratchDatabase(store);
  const env = {
    ...database.env,
    KOVALIN_ADMIN_EMAIL: admin.email,
    KOVALIN_ADMIN_PASSWORD: admin.password,
  };
  const { child, baseUrl } = await startService(dataDir, env);
  try {
    const { owner, reader, plan, church } = await seedChurch(
      baseUrl,
      dataDir,
      database.url,
    );
    const memberList = await owner.request(
      "GET",
      `/api/plans/${plan.id}/members`,
    );
    const today = await reader.request(
      "GET",
      "/api/plans/today?timeZone=Europe/Berlin",
    );
    if (memberList.length !== members || today[0]?.behindBy === undefined)
      throw new Error("the seeded church does not read back as seeded");
    console.log(
      `Store ${store}; ${members} members on one plan of ${planDays} days; today is day ${today[0].dayNumber}, the reader is ${today[0].behindBy} behind. ${requests} requests each, one at a time.`,
    );
    const ownersP95 = Math.max(
      await measure(child.pid, "owner: GET /api/plans/:id", () =>
        owner.request("GET", `/api/plans/${plan.id}`),
      ),
      await measure(child.pid, "owner: GET /api/plans/:id/members", () =>
        owner.request("GET", `/api/plans/${plan.id}/members`),
      ),
    );
    await measure(child.pid, "member: GET /api/plans/today", () =>
      reader.request("GET", "/api/plans/today?timeZone=Europe/Berlin"),
    );
    await measure(child.pid, "member: GET /api/churches/:id/plans", () =>
      reader.request("GET", `/api/churches/${church.id}/plans`),
    );
    console.log(
      `owner's view p95 ${ownersP95.toFixed(2)} ms (target under ${ownersTargetP95Ms} ms): ${ownersP95 < ownersTargetP95Ms ? "met" : "NOT met"}; load average ${os.loadavg()[0].toFixed(2)} on ${os.cpus().length} cores`,
    );
    owner.close();
    reader.close();
  } finally {
    child.removeAllListeners("exit");
    child.kill("SIGTERM");
    await new Promise((resolve) => child.once("exit", resolve));
    database.drop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

await main();
