// The page in Chromium: its slices against the native tool's, its names,
// its requests, aborting, a file it cannot read, and a very long picture.
import { writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import { cliPath, cliSlices, decode, difference, longPng, startSlicing, zipOfRun } from "./helpers.js";

test.describe("slices of a 1080x20000 PNG", () => {
  for (const { format, settings, args, exact } of [
    { format: "png", settings: { rows: 20 }, args: ["--rows", "20"], exact: true },
    { format: "jpg", settings: { rows: 20, quality: 90 }, args: ["--rows", "20", "--quality", "90"], exact: false },
    { format: "png", settings: { "row-height": 1500, cols: 2 }, args: ["--row-height", "1500", "--cols", "2"], exact: true },
  ]) {
    test(`${format} ${args.join(" ")} equal the command line's`, async ({ page }) => {
      test.skip(!cliPath(), "TAMBERLO_CLI names no tamberlo-cli");
      const source = longPng(1080, 20000);
      await startSlicing(page, [source], { ...settings, format });
      const web = await zipOfRun(page);
      const cli = cliSlices([source], [...args, "--format", format]);
      expect([...web.keys()].sort()).toEqual([...cli.keys()].sort());
      for (const [name, bytes] of cli) {
        const diff = difference(decode(web.get(name)), decode(bytes));
        if (exact) expect(diff.max, name).toBe(0);
        else expect(diff.mean, name).toBeLessThan(1);
      }
      await expect(page.getByTestId("status")).toContainText(`${cli.size} slices written`);
    });
  }
});

test("names follow the command line's pattern", async ({ page }) => {
  await startSlicing(page, [longPng(1080, 20000)], { rows: 3, cols: 2, format: "bmp" });
  const web = await zipOfRun(page);
  expect([...web.keys()].sort()).toEqual(
    ["1_1", "1_2", "2_1", "2_2", "3_1", "3_2"].map((rc) => `long-1080x20000_${rc}.BMP`),
  );
});

test("no request leaves the page's origin", async ({ page, baseURL }) => {
  const origin = new URL(baseURL).origin;
  const requests = [];
  page.context().on("request", (request) => requests.push(request.url()));
  await startSlicing(page, [longPng(1080, 20000)], { rows: 5, format: "webp" });
  await zipOfRun(page);
  expect(requests.length).toBeGreaterThan(0);
  for (const url of requests) expect(url.startsWith("blob:") || new URL(url).origin === origin, url).toBe(true);
});

test("abort stops the run and a new run works", async ({ page }) => {
  await startSlicing(page, [longPng(1080, 100000)], { rows: 100, format: "png" });
  await expect(page.getByTestId("abort")).toBeEnabled();
  await page.waitForTimeout(1500);
  await page.getByTestId("abort").click();
  await expect(page.getByTestId("status")).toContainText("Aborted");
  await expect(page.getByTestId("slice")).toBeEnabled();
  await page.getByTestId("file-input").setInputFiles([longPng(1080, 20000)]);
  await page.getByTestId("rows").fill("2");
  await page.getByTestId("slice").click();
  const web = await zipOfRun(page);
  expect(web.size).toBe(2);
});

test("a file that is no picture shows why", async ({ page }) => {
  const folder = mkdtempSync(join(tmpdir(), "tamberlo-bad-"));
  const bad = join(folder, "broken.png");
  writeFileSync(bad, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(200, 7)]));
  await startSlicing(page, [bad], { rows: 2, format: "png" });
  await expect(page.getByTestId("status")).toContainText("0 slices written", { timeout: 60_000 });
  await expect(page.getByTestId("problems")).toContainText("broken.png");
  if (cliPath()) {
    // The reason is the command line's.
    const { spawnSync } = await import("node:child_process");
    const run = spawnSync(cliPath(), ["slice", bad, "--out", folder, "--quiet"], { encoding: "utf8" });
    const reason = run.stderr.split(": ").slice(2).join(": ").trim();
    expect(reason.length).toBeGreaterThan(0);
    await expect(page.getByTestId("problems")).toContainText(reason);
  }
});

test("a 1080x100000 PNG completes", async ({ page }) => {
  test.setTimeout(600_000);
  await startSlicing(page, [longPng(1080, 100000)], { rows: 100, format: "png" });
  const web = await zipOfRun(page, 540_000);
  expect(web.size).toBe(100);
  const last = decode(web.get("long-1080x100000_100_1.PNG"));
  expect([last.width, last.height]).toEqual([1080, 1000]);
  await expect(page.getByTestId("status")).toContainText("100 slices written");
});
