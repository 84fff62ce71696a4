// Shared by the account service benchmarks: the real service started on a free loopback port,
// a throw-away database per run, and percentiles of sorted timings.
import { execFileSync, spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "..",
);
export const serviceRoot = path.join(repoRoot, "services/account");
export const serviceMain = path.join(serviceRoot, "dist/src/main.js");

/** Starts the service on a free loopback port with the given data directory. */
export function startService(dataDir, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [serviceMain], {
      env: {
        ...process.env,
        KOVALIN_ACCOUNT_PORT: "0",
        KOVALIN_ACCOUNT_HOST: "127.0.0.1",
        KOVALIN_ACCOUNT_DATA_DIR: dataDir,
        KOVALIN_FIRST_ACCOUNT_ADMIN: "0",
        ...env,
      },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let output = "";
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/[^\s]+)/.exec(output);
      if (match) resolve({ child, baseUrl: match[1] });
    });
    child.on("exit", (code) =>
      reject(new Error(`the service exited early (code ${code})`)),
    );
  });
}

/**
 * A database of its own for one run: the SQLite file in the data folder (no `url`), or one
 * created on the server in KOVALIN_TEST_DATABASE_URL. `env` is what the service needs to use it.
 */
export function scratchDatabase(store) {
  if (store === "sqlite") return { url: undefined, env: {}, drop: () => {} };
  const server = process.env.KOVALIN_TEST_DATABASE_URL;
  if (server === undefined) {
    throw new Error(
      "--store postgres needs KOVALIN_TEST_DATABASE_URL (bash scripts/with-postgres.sh ...)",
    );
  }
  const name = `kovalin_bench_${process.pid}_${Date.now()}`;
  execFileSync("psql", [server, "-qc", `CREATE DATABASE ${name}`]);
  const url = new URL(server);
  url.pathname = `/${name}`;
  return {
    url: url.toString(),
    env: { KOVALIN_DATABASE_URL: url.toString() },
    drop: () =>
      execFileSync("psql", [
        server,
        "-qc",
        `DROP DATABASE ${name} WITH (FORCE)`,
      ]),
  };
}

/** The value at `fraction` of a sorted list; NaN for an empty one. */
export function percentile(sorted, fraction) {
  if (sorted.length === 0) return NaN;
  return sorted[
    Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))
  ];
}
