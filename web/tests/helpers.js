// What the browser tests share: test pictures made with pngjs, the native
// tamberlo-cli's slices of them, and a run of the page from choosing the
// files to the ZIP's contents.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect } from "@playwright/test";
import { unzipSync } from "fflate";
import jpeg from "jpeg-js";
import { PNG } from "pngjs";

const fixtures = join(tmpdir(), `tamberlo-web-fixtures-${process.getuid?.() ?? 0}`);

// A width x height RGB PNG of gradients and stripes, with a white band of
// 24 rows every 700 rows (quiet rows for smart cuts); made once per size.
export function longPng(width, height) {
  mkdirSync(fixtures, { recursive: true });
  const path = join(fixtures, `long-${width}x${height}.png`);
  if (existsSync(path)) return path;
  const png = new PNG({ width, height, colorType: 2, inputColorType: 2, inputHasAlpha: false });
  const data = Buffer.alloc(width * height * 3);
  for (let y = 0, i = 0; y < height; ++y) {
    const band = y % 700 >= 676;
    for (let x = 0; x < width; ++x, i += 3) {
      data[i] = band ? 255 : (x + y) & 255;
      data[i + 1] = band ? 255 : ((x * 3) ^ y) & 255;
      data[i + 2] = band ? 255 : ((y >> 4) + ((x >> 5) & 1) * 90) & 255;
    }
  }
  png.data = data;
  writeFileSync(path, PNG.sync.write(png, { colorType: 2, inputColorType: 2, inputHasAlpha: false }));
  return path;
}

export function cliPath() {
  const cli = process.env.TAMBERLO_CLI;
  return cli && existsSync(cli) ? cli : null;
}

// The native tool's slices: name -> bytes.
export function cliSlices(files, args) {
  const out = mkdtempSync(join(tmpdir(), "tamberlo-cli-"));
  try {
    execFileSync(cliPath(), ["slice", ...files, ...args, "--out", out, "--quiet", "--jobs", "1"], {
      stdio: ["ignore", "ignore", "pipe"],
    });
  } catch (error) {
    if (error.status !== 1) throw error; // 1: some source or slice failed
  }
  const slices = new Map();
  for (const name of readdirSync(out)) slices.set(name, readFileSync(join(out, name)));
  return slices;
}

// Chooses the files and settings on the page and starts the run.
export async function startSlicing(page, files, settings = {}) {
  await page.goto("/");
  await page.getByTestId("file-input").setInputFiles(files);
  for (const id of ["rows", "row-height", "cols", "quality"])
    if (settings[id] !== undefined) await page.getByTestId(id).fill(String(settings[id]));
  if (settings.format) await page.getByTestId("format").selectOption(settings.format);
  await page.getByTestId("slice").click();
}

// Waits for the run's end and answers the ZIP's files: name -> bytes.
export async function zipOfRun(page, timeout = 240_000) {
  await expect(page.getByTestId("download")).toBeEnabled({ timeout });
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByTestId("download").click(),
  ]);
  const zip = unzipSync(new Uint8Array(readFileSync(await download.path())));
  return new Map(Object.entries(zip));
}

// Decoded pixels: {width, height, rgb} from PNG or JPEG bytes.
export function decode(bytes) {
  if (bytes[0] === 0x89) {
    const png = PNG.sync.read(Buffer.from(bytes));
    return { width: png.width, height: png.height, rgba: png.data };
  }
  const image = jpeg.decode(bytes, { useTArray: true, formatAsRGBA: true });
  return { width: image.width, height: image.height, rgba: image.data };
}

// The largest difference of one colour sample between two decoded pictures
// of one size, and their mean absolute difference.
export function difference(a, b) {
  expect([a.width, a.height]).toEqual([b.width, b.height]);
  let max = 0;
  let sum = 0;
  let count = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.rgba[i + c] - b.rgba[i + c]);
      max = Math.max(max, d);
      sum += d;
      ++count;
    }
  }
  return { max, mean: sum / count };
}
