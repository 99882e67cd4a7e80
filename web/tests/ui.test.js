// The page's form beyond the grid: presets from the core's table, cut
// lines dragged on the preview (or moved with the keys) against the
// command line's --cuts, dropping and a run from the keyboard, and the
// language of the browser.
import { execFileSync } from "node:child_process";
import { expect, test } from "@playwright/test";
import { cliPath, cliSlices, decode, difference, longPng, zipOfRun } from "./helpers.js";

test("the presets are the core's, and a preset's slices are the command line's", async ({ page }) => {
  test.skip(!cliPath(), "TAMBERLO_CLI names no tamberlo-cli");
  await page.goto("/");
  const listed = execFileSync(cliPath(), ["--list-presets"], { encoding: "utf8" })
    .trim()
    .split("\n")
    .map((line) => line.split(/\s+/)[0]);
  await expect(page.getByTestId("preset").locator("option")).toHaveCount(listed.length + 1);
  const offered = await page.getByTestId("preset").locator("option").evaluateAll((os) => os.map((o) => o.value));
  expect(offered.slice(1)).toEqual(listed);

  for (const { preset, source, crop } of [
    { preset: "tapas", source: longPng(1080, 20000), crop: false },
    { preset: "grid-3x3", source: longPng(1080, 3000), crop: true },
  ]) {
    await page.goto("/");
    await page.getByTestId("file-input").setInputFiles([source]);
    await page.getByTestId("preset").selectOption(preset);
    if (crop) await page.getByTestId("crop").check();
    await expect(page.getByTestId("format")).toHaveValue("jpg");
    await page.getByTestId("slice").click();
    const web = await zipOfRun(page);
    const cli = cliSlices([source], ["--preset", preset, ...(crop ? ["--crop"] : [])]);
    expect([...web.keys()].sort(), preset).toEqual([...cli.keys()].sort());
    for (const [name, bytes] of cli) expect(difference(decode(web.get(name)), decode(bytes)).mean, name).toBeLessThan(1);
  }
});

test("cut lines moved on the preview cut as --cuts does, byte for byte", async ({ page }) => {
  test.skip(!cliPath(), "TAMBERLO_CLI names no tamberlo-cli");
  const source = longPng(1080, 20000);
  await page.goto("/");
  await page.getByTestId("file-input").setInputFiles([source]);
  await page.getByTestId("rows").fill("4");
  await page.getByTestId("format").selectOption("png");
  const lines = page.getByTestId("cut-line");
  await expect(lines).toHaveCount(3);
  // The first line dragged down by 40 preview pixels.
  await lines.nth(0).scrollIntoViewIfNeeded();
  const box = await lines.nth(0).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y + 20, { steps: 4 });
  await page.mouse.move(x, y + 40, { steps: 4 });
  await page.mouse.up();
  const dragged = (await page.getByTestId("cuts").inputValue()).split(",").map(Number);
  expect(dragged).toHaveLength(3);
  expect(dragged[0]).toBeGreaterThan(5000);
  expect(dragged.slice(1)).toEqual([10000, 15000]);
  // The second moved up with the keys, the third removed, one added.
  await lines.nth(1).focus();
  await page.keyboard.press("Shift+ArrowUp");
  await lines.nth(2).focus();
  await page.keyboard.press("Delete");
  await page.getByTestId("add-cut").click();
  const cuts = await page.getByTestId("cuts").inputValue();
  const rows = cuts.split(",").map(Number);
  expect(rows).toHaveLength(3);
  expect(rows[1]).toBeLessThan(10000);
  await expect(lines).toHaveCount(3);

  await page.getByTestId("slice").click();
  const web = await zipOfRun(page);
  const cli = cliSlices([source], ["--cuts", cuts, "--format", "png"]);
  expect([...web.keys()].sort()).toEqual([...cli.keys()].sort());
  for (const [name, bytes] of cli) expect(Buffer.compare(Buffer.from(web.get(name)), bytes), name).toBe(0);
});

test("pictures dropped on the drop zone are taken", async ({ page }) => {
  await page.goto("/");
  const dataTransfer = await page.evaluateHandle(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array([1, 2, 3])], "dropped.png", { type: "image/png" }));
    return transfer;
  });
  await page.dispatchEvent("#drop", "drop", { dataTransfer });
  await expect(page.locator("#file-list")).toContainText("dropped.png");
  await expect(page.getByTestId("slice")).toBeEnabled();
});

test("a run from the keyboard: Enter on Slice, then Enter on the download the focus moves to", async ({ page }) => {
  await page.goto("/");
  await page.getByTestId("file-input").setInputFiles([longPng(1080, 3000)]);
  await page.getByTestId("rows").fill("3");
  await page.getByTestId("slice").focus();
  await page.keyboard.press("Enter");
  await expect(page.getByTestId("download")).toBeFocused({ timeout: 60_000 });
  const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
  expect(download.suggestedFilename()).toBe("long-1080x3000.zip");
  await expect(page.getByTestId("status")).toContainText("3 slices written");
});

test.describe("the browser's language", () => {
  for (const { locale, lang, slice, written } of [
    { locale: "zh-CN", lang: "zh-CN", slice: "切片", written: "已写出 2 张切片" },
    { locale: "en-GB", lang: "en", slice: "Slice", written: "2 slices written" },
  ]) {
    test(locale, async ({ browser }) => {
      const context = await browser.newContext({ locale });
      const page = await context.newPage();
      await page.goto("/");
      await expect(page.locator("html")).toHaveAttribute("lang", lang);
      await expect(page.getByTestId("slice")).toHaveText(slice);
      await page.getByTestId("file-input").setInputFiles([longPng(1080, 3000)]);
      await page.getByTestId("rows").fill("2");
      await page.getByTestId("slice").click();
      await expect(page.getByTestId("status")).toContainText(written, { timeout: 60_000 });
      await context.close();
    });
  }
});
