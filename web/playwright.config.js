// The browser tests: Debian's chromium (Playwright downloads no browser
// here) against the built site, served on 127.0.0.1 by serve.mjs.
// TAMBERLO_SITE names the site (default ../build-web/site), CHROMIUM the
// browser, TAMBERLO_CLI the native tamberlo-cli the slices are compared with.
import { defineConfig } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { dirname, resolve } from "node:path";

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.TAMBERLO_SITE || resolve(here, "../build-web/site");
const port = Number(process.env.TAMBERLO_WEB_PORT || 8411);

export default defineConfig({
  testDir: "tests",
  timeout: 300_000,
  workers: 1,
  reporter: [["list"]],
  use: {
    baseURL: `http://127.0.0.1:${port}/`,
    acceptDownloads: true,
    launchOptions: {
      executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
      args: ["--no-sandbox"],
    },
  },
  webServer: {
    command: `node serve.mjs "${site}" ${port}`,
    url: `http://127.0.0.1:${port}/`,
    reuseExistingServer: false,
  },
});
