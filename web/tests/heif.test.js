// HEIF sources in the page: HEIC through libheif and libde265, turned as
// stored, cut as the command line cuts them; AVIF (no AV1 decoder in the
// web build) skipped with its reason.
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test } from "@playwright/test";
import { cliPath, cliSlices, startSlicing, zipOfRun } from "./helpers.js";

const data = join(dirname(fileURLToPath(import.meta.url)), "../../tests/data/convert");

test("a turned and mirrored HEIC cuts as the command line's, byte for byte", async ({ page }) => {
  test.skip(!cliPath(), "TAMBERLO_CLI names no tamberlo-cli");
  const source = join(data, "heif_irot_imir.heic");
  await startSlicing(page, [source], { rows: 2, cols: 2, format: "png" });
  const web = await zipOfRun(page, 60_000);
  const cli = cliSlices([source], ["--rows", "2", "--cols", "2", "--format", "png"]);
  expect([...web.keys()].sort()).toEqual([...cli.keys()].sort());
  for (const [name, bytes] of cli) expect(Buffer.compare(Buffer.from(web.get(name)), bytes), name).toBe(0);
});

test("an AVIF is skipped with its reason", async ({ page }) => {
  await startSlicing(page, [join(data, "heif_alpha.avif")], { rows: 2, format: "png" });
  await expect(page.getByTestId("status")).toContainText("0 slices written", { timeout: 60_000 });
  await expect(page.getByTestId("problems")).toContainText("heif_alpha.avif");
});
