// The web version against tamberlo-cli, in one run (scripts/web.sh bench):
// - a 1080 x 20,000 PNG into 20 PNG slices: the page timed from the click on
//   Slice to the ZIP ready (the download button enabled), the command line
//   with one thread and with its default threads; the ratios;
// - the peak memory of Chromium's processes while the page slices a
//   1080 x 200,000 PNG into 200 PNG slices (the sum of their proportional
//   set sizes, polled every 100 ms, beside the same sum with the page open
//   and idle, and the largest single process);
// - the site's size: the wasm and js files, each gzipped.
// Prints a Markdown table. TAMBERLO_SITE, TAMBERLO_CLI and CHROMIUM as for
// the browser tests; ROUNDS (default 3) timed rounds, the median kept.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { createRequire } from "node:module";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../web");
const require = createRequire(join(web, "package.json"));
const { chromium } = require("@playwright/test");
const { longPng } = await import(join(web, "tests/helpers.js"));

const site = process.env.TAMBERLO_SITE || resolve(here, "../build-web/site");
const cli = process.env.TAMBERLO_CLI;
const rounds = Number(process.env.ROUNDS || 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function timeCli(source, args) {
  const times = [];
  for (let i = 0; i < rounds; ++i) {
    const out = mkdtempSync(join(tmpdir(), "tamberlo-bench-"));
    const start = process.hrtime.bigint();
    execFileSync(cli, ["slice", source, ...args, "--out", out, "--quiet"]);
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
    rmSync(out, { recursive: true });
  }
  return median(times);
}

// Every process under pid (itself included).
function tree(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = Number(readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone
    }
  }
  const all = [];
  const walk = (p) => {
    all.push(p);
    for (const c of children.get(p) || []) walk(c);
  };
  walk(pid);
  return all;
}

function pssKb(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Pss:\s+(\d+)/m.exec(text)[1]);
  } catch {
    return 0;
  }
}

async function startServer() {
  const server = spawn("node", [join(web, "serve.mjs"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((ok) => server.stdout.on("data", (d) => ok(/http\S+/.exec(String(d))[0])));
  return { server, url };
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  return page;
}

// Seconds from the click on Slice to the ZIP ready.
async function timePage(page, source, rows) {
  await page.getByTestId("file-input").setInputFiles([source]);
  await page.waitForFunction(() => /\d+ × \d+/.test(document.getElementById("preview-note").textContent), null, {
    timeout: 600_000,
  });
  await page.getByTestId("rows").fill(String(rows));
  await page.getByTestId("format").selectOption("png");
  const start = process.hrtime.bigint();
  await page.getByTestId("slice").click();
  await page.waitForFunction(() => !document.getElementById("download").disabled, null, { timeout: 1_200_000 });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const status = await page.getByTestId("status").textContent();
  if (!status.includes(`${rows} slices written`)) throw new Error(`the page said: ${status}`);
  return seconds;
}

const { server, url } = await startServer();
const server_ = await chromium.launchServer({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--no-sandbox"],
});
const browser = await chromium.connect(server_.wsEndpoint());
const rowsOut = [];
try {
  const source20k = longPng(1080, 20000);
  const pageTimes = [];
  for (let i = 0; i < rounds; ++i) {
    const page = await openPage(browser, url);
    pageTimes.push(await timePage(page, source20k, 20));
    await page.close();
  }
  const pageTime = median(pageTimes);
  rowsOut.push(["1080 × 20,000 PNG → 20 PNG, page (click to ZIP ready)", `${pageTime.toFixed(2)} s`]);
  if (cli) {
    const one = timeCli(source20k, ["--rows", "20", "--format", "png", "--jobs", "1"]);
    const all = timeCli(source20k, ["--rows", "20", "--format", "png"]);
    rowsOut.push(["same, tamberlo-cli --jobs 1", `${one.toFixed(2)} s (page ${(pageTime / one).toFixed(2)} ×)`]);
    rowsOut.push(["same, tamberlo-cli default jobs", `${all.toFixed(2)} s (page ${(pageTime / all).toFixed(2)} ×)`]);
  }

  const source200k = longPng(1080, 200000);
  const page = await openPage(browser, url);
  const pid = server_.process().pid;
  const sample = () => tree(pid).map(pssKb);
  // The browser with the page open and nothing chosen yet.
  await page.waitForTimeout(1000);
  const idle = sample();
  const idleTotal = idle.reduce((a, b) => a + b, 0);
  let peakTotal = 0;
  let peakOne = 0;
  const poll = setInterval(() => {
    const kbs = sample();
    peakOne = Math.max(peakOne, ...kbs);
    peakTotal = Math.max(peakTotal, kbs.reduce((a, b) => a + b, 0));
  }, 100);
  const seconds = await timePage(page, source200k, 200);
  clearInterval(poll);
  rowsOut.push([
    "1080 × 200,000 PNG → 200 PNG, page",
    `${seconds.toFixed(1)} s; peak PSS of all Chromium processes ${(peakTotal / 1024).toFixed(0)} MB (${(idleTotal / 1024).toFixed(0)} MB with the page open and idle), largest process ${(peakOne / 1024).toFixed(0)} MB`,
  ]);
  await page.close();

  let gz = 0;
  for (const name of readdirSync(site)) {
    if (!/\.(wasm|js)$/.test(name)) continue;
    gz += gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
  }
  for (const name of readdirSync(join(site, "vendor"))) {
    if (/\.js$/.test(name)) gz += gzipSync(readFileSync(join(site, "vendor", name)), { level: 9 }).length;
  }
  rowsOut.push(["site size, wasm + js gzipped", `${(gz / 1024 / 1024).toFixed(2)} MB`]);
} finally {
  await browser.close();
  await server_.close();
  server.kill();
}
console.log("| measure | result |\n|---|---|");
for (const [what, result] of rowsOut) console.log(`| ${what} | ${result} |`);
