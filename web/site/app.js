// The page: the file list, the settings, the preview of the cut lines and
// the run. The work happens in worker.js; the slices it sends go into one
// ZIP built while they come (client-zip), or straight into a folder the
// user picked where the browser can write into folders.
import { downloadZip } from "./vendor/client-zip.js";
import { strings } from "./strings.js";

const $ = (id) => document.getElementById(id);
const lang = (navigator.languages || [navigator.language]).some((l) => /^zh\b/i.test(l)) ? "zh" : "en";
// A key with a "One" form (English "1 slice written") takes it for a count of 1.
const t = (key, ...args) => {
  if (args[0] === 1 && strings[lang]?.[`${key}One`]) key = `${key}One`;
  const text = (strings[lang] && strings[lang][key]) || strings.en[key] || key;
  return text.replace(/\{(\d)\}/g, (_, i) => String(args[Number(i)]));
};

document.documentElement.lang = lang === "zh" ? "zh-CN" : "en";
for (const node of document.querySelectorAll("[data-i18n]")) node.textContent = t(node.dataset.i18n);
for (const node of document.querySelectorAll("[data-i18n-label]")) node.setAttribute("aria-label", t(node.dataset.i18nLabel));

let files = []; // File objects, in list order (the stitch order)
let worker = null;
let workerReady = null;
let running = null; // the run under way
let zipBlob = null;
let zipName = "slices.zip";
let preview = null; // {width, height, image} of the first file
let probeCount = 0;
let presets = []; // the core's preset table
let lines = []; // the row cuts the preview shows, in the cut picture's rows

function startWorker() {
  worker = new Worker("worker.js");
  workerReady = new Promise((resolve) => {
    worker.addEventListener("message", function first({ data }) {
      if (data.type !== "ready") return;
      worker.removeEventListener("message", first);
      if (!presets.length) showPresets(data.presets);
      resolve();
    });
  });
  worker.addEventListener("message", ({ data }) => onWorkerMessage(data));
}

// ---- the file list ----

function setFiles(list) {
  files = [...list].filter((f) => f.size >= 0);
  // The last run's result belongs to the pictures it cut.
  zipBlob = null;
  $("download").disabled = true;
  showStatus("");
  $("problems").replaceChildren();
  $("progress").value = 0;
  renderFiles();
  updatePreview();
  $("slice").disabled = files.length === 0;
  $("save-folder").disabled = files.length === 0;
}

function renderFiles() {
  const ol = $("file-list");
  ol.replaceChildren();
  files.forEach((file, i) => {
    const li = document.createElement("li");
    const name = document.createElement("span");
    name.textContent = `${file.name} (${formatBytes(file.size)})`;
    li.append(name);
    const up = button("↑", t("moveUp", file.name), () => move(i, -1));
    up.disabled = i === 0;
    const down = button("↓", t("moveDown", file.name), () => move(i, 1));
    down.disabled = i === files.length - 1;
    const remove = button("×", t("remove", file.name), () => {
      files.splice(i, 1);
      setFiles(files);
    });
    li.append(up, down, remove);
    ol.append(li);
  });
}

function button(text, label, action) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = text;
  b.setAttribute("aria-label", label);
  b.title = label;
  b.addEventListener("click", action);
  return b;
}

function move(i, by) {
  const j = i + by;
  [files[i], files[j]] = [files[j], files[i]];
  renderFiles();
  updatePreview();
  $("file-list").children[j]?.querySelectorAll("button")[by < 0 ? 0 : 1]?.focus();
}

function formatBytes(n) {
  if (n < 1024) return `${n} B`;
  if (n < 1024 * 1024) return `${(n / 1024).toFixed(0)} KB`;
  return `${(n / 1024 / 1024).toFixed(1)} MB`;
}

$("file-input").addEventListener("change", (e) => setFiles(e.target.files));
const drop = $("drop");
for (const type of ["dragenter", "dragover"]) {
  drop.addEventListener(type, (e) => {
    e.preventDefault();
    drop.classList.add("over");
  });
}
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (e) => {
  e.preventDefault();
  drop.classList.remove("over");
  if (e.dataTransfer.files.length) setFiles(e.dataTransfer.files);
});

// ---- the settings ----

function modeOf(name) {
  return document.querySelector(`input[name="${name}"]:checked`).value;
}

function setMode(name, value) {
  document.querySelector(`input[name="${name}"][value="${value}"]`).checked = true;
}

// The presets come from the core's table; choosing one fills the form
// with what it sets (the run applies the preset, then the form's values,
// which win where the user changed them).
function showPresets(list) {
  presets = list;
  for (const preset of list) {
    const option = document.createElement("option");
    option.value = option.textContent = preset.name;
    $("preset").append(option);
  }
}

$("preset").addEventListener("change", () => {
  const preset = presets.find((p) => p.name === $("preset").value);
  $("preset-note").textContent = preset ? preset.description : "";
  $("crop").disabled = $("pad").disabled = !preset?.canvas;
  if (preset) {
    if (preset.rowHeight > 0) {
      setMode("row-mode", "pixels");
      $("row-height").value = preset.rowHeight;
    }
    if (preset.rows > 0) {
      setMode("row-mode", "count");
      $("rows").value = preset.rows;
    }
    if (preset.cols > 0) {
      setMode("col-mode", "count");
      $("cols").value = preset.cols;
    }
    if (preset.colWidth > 0) {
      setMode("col-mode", "pixels");
      $("col-width").value = preset.colWidth;
    }
    $("smart").checked = preset.smart;
    $("format").value = "jpg";
  }
  drawPreview();
});

// Typing into a number picks its mode.
for (const [id, name, value] of [
  ["rows", "row-mode", "count"],
  ["row-height", "row-mode", "pixels"],
  ["cuts", "row-mode", "cuts"],
  ["cols", "col-mode", "count"],
  ["col-width", "col-mode", "pixels"],
]) {
  $(id).addEventListener("input", () => {
    document.querySelector(`input[name="${name}"][value="${value}"]`).checked = true;
    drawPreview();
  });
}
for (const input of document.querySelectorAll("#settings input, #settings select"))
  input.addEventListener("change", drawPreview);
$("rotate").addEventListener("input", () => ($("rotate-on").checked = true));
$("smart-sensitivity").addEventListener("input", () => ($("smart").checked = true));
$("stitch").addEventListener("change", updatePreview);

const whole = (id) => Math.max(1, Math.floor(Number($(id).value) || 1));

// The rows of the cuts field: whole numbers from 1, increasing, one
// value each (as --cuts takes them); null when the field holds other text.
function cutsOfField() {
  const text = $("cuts").value.trim();
  if (!text) return [];
  const values = text.split(/\s*[,，\s]\s*/).map(Number);
  if (values.some((v, i) => !Number.isInteger(v) || v < 1 || (i > 0 && v <= values[i - 1]))) return null;
  return values;
}

function request() {
  const cutMode = modeOf("row-mode") === "cuts";
  const r = {
    rows: whole("rows"),
    cols: whole("cols"),
    rowHeight: modeOf("row-mode") === "pixels" ? whole("row-height") : 0,
    colWidth: modeOf("col-mode") === "pixels" ? whole("col-width") : 0,
    flipH: $("flip-h").checked,
    flipV: $("flip-v").checked,
    rotate: $("rotate-on").checked ? String(Number($("rotate").value) || 0) : "",
    grey: $("grey").checked,
    format: $("format").value,
    quality: Math.min(100, whole("quality")),
    stitch: $("stitch").checked && files.length > 1,
  };
  if (cutMode) r.cuts = cutsOfField() || [];
  if ($("preset").value) {
    r.preset = $("preset").value;
    r.crop = $("crop").checked;
    r.pad = $("pad").value;
  }
  if ($("smart").checked) {
    r.smart = { sensitivity: Math.min(100, Math.max(0, Math.floor(Number($("smart-sensitivity").value) || 0))) };
  }
  return r;
}

// ---- the preview ----

const probes = new Map();
// The reduced picture's longer side: a long picture's preview scrolls, and
// a cut line dragged on it lands within a few of the picture's rows.
const previewSide = 4000;

function probe(file) {
  const id = ++probeCount;
  return new Promise((resolve) => {
    probes.set(id, resolve);
    workerReady.then(() => worker.postMessage({ type: "probe", id, file, maxSide: previewSide }));
  });
}

async function updatePreview() {
  const file = files[0];
  preview = null;
  drawPreview();
  if (!file || running) return;
  $("preview-note").textContent = t("previewReading");
  const answer = await probe(file);
  if (files[0] !== file) return;
  if (answer.error) {
    $("preview-note").textContent = t("previewFailed", file.name, answer.error);
    return;
  }
  const image = new ImageData(new Uint8ClampedArray(answer.pixels.buffer), answer.smallWidth, answer.smallHeight);
  preview = { width: answer.width, height: answer.height, image: await createImageBitmap(image) };
  $("preview-note").textContent = t("previewOf", file.name, answer.width, answer.height);
  drawPreview();
}

// Cut positions along a side of `size` pixels, as the core's grid cuts
// them: count mode gives even pieces, pixel mode pieces of `piece` with the
// last taking the rest.
function cuts(size, mode, count, piece) {
  const at = [];
  if (mode === "pixels") {
    for (let y = piece; y < size; y += piece) at.push(y);
  } else {
    for (let i = 1; i < count; ++i) at.push(Math.floor((size * i) / count));
  }
  return at;
}

// Asks the core what the request makes of the picture before it is cut
// (a preset's resizing, padding or cropping).
function shapeOf(r, width, height) {
  const id = ++probeCount;
  return new Promise((resolve) => {
    probes.set(id, resolve);
    workerReady.then(() => worker.postMessage({ type: "shape", id, request: r, width, height }));
  });
}

let drawCount = 0;
let activeLine = 0; // the cut line that takes the focus from the keyboard
let dragging = false; // a line is being dragged: redraws leave the lines alone

// The reduced picture on its canvas with the cut lines: the row cuts as
// lines that can be dragged (or moved with the keys), the column cuts
// drawn. Moving a line turns the rows into explicit cuts at the lines.
async function drawPreview() {
  const canvas = $("preview");
  const draw = ++drawCount;
  if (!preview) {
    canvas.width = canvas.height = 0;
    lines = [];
    renderLines(1);
    $("add-cut").disabled = true;
    if (!files.length) $("preview-note").textContent = t("previewNone");
    return;
  }
  const r = request();
  let shape = { width: preview.width, height: preview.height, scaledWidth: preview.width, scaledHeight: preview.height, left: 0, top: 0 };
  if (r.preset) {
    const answer = await shapeOf(r, preview.width, preview.height);
    if (draw !== drawCount || !preview) return;
    if (answer.error) {
      $("preview-note").textContent = answer.error;
    } else {
      shape = answer;
      $("preview-note").textContent = t("previewShaped", files[0].name, preview.width, preview.height, shape.width, shape.height);
    }
  } else {
    $("preview-note").textContent = t("previewOf", files[0].name, preview.width, preview.height);
  }
  const { width, height } = shape;
  const scale = Math.min(1, previewSide / height, 360 / width);
  canvas.width = Math.max(1, Math.round(width * scale));
  canvas.height = Math.max(1, Math.round(height * scale));
  const g = canvas.getContext("2d");
  g.fillStyle = $("pad").value;
  g.fillRect(0, 0, canvas.width, canvas.height);
  g.drawImage(preview.image, shape.left * scale, shape.top * scale, shape.scaledWidth * scale, shape.scaledHeight * scale);
  // Stitched pictures are cut as one, which the preview of the first does
  // not show: its row cuts are drawn, not moved.
  const movable = !r.stitch;
  const rowCuts = r.cuts ? r.cuts.filter((y) => y < height) : cuts(height, r.rowHeight ? "pixels" : "count", r.rows, r.rowHeight);
  // Column cuts (and fixed row cuts): pink between white edges, as the
  // row cut lines.
  g.beginPath();
  for (const x of cuts(width, r.colWidth ? "pixels" : "count", r.cols, r.colWidth)) {
    g.moveTo(Math.round(x * scale), 0);
    g.lineTo(Math.round(x * scale), canvas.height);
  }
  for (const y of movable ? [] : rowCuts) {
    g.moveTo(0, Math.round(y * scale));
    g.lineTo(canvas.width, Math.round(y * scale));
  }
  g.strokeStyle = "#fff";
  g.lineWidth = 4;
  g.stroke();
  g.strokeStyle = "#e0266b";
  g.lineWidth = 2;
  g.stroke();
  if (dragging) return;
  lines = rowCuts;
  preview.shape = shape;
  preview.scale = scale;
  renderLines(scale, movable);
  $("add-cut").disabled = !movable;
  canvas.setAttribute("aria-label", $("preview-note").textContent);
}

// One focusable element per row cut, over the canvas; the elements stay
// (and keep focus or a drag under way) when only their places change.
function renderLines(scale, movable = false) {
  const box = $("cut-lines");
  const count = movable ? lines.length : 0;
  while (box.children.length > count) box.lastChild.remove();
  while (box.children.length < count) {
    const line = document.createElement("div");
    const i = box.children.length;
    line.className = "cut-line";
    line.setAttribute("data-testid", "cut-line");
    line.setAttribute("role", "slider");
    line.setAttribute("aria-orientation", "vertical");
    line.setAttribute("aria-label", t("cutLine", i + 1));
    line.addEventListener("pointerdown", (e) => startDrag(e, line, i));
    line.addEventListener("keydown", (e) => keyOnLine(e, i));
    line.addEventListener("focus", () => {
      activeLine = i;
      for (const other of box.children) other.tabIndex = other === line ? 0 : -1;
    });
    box.append(line);
  }
  // One tab stop for all the lines (the one last focused); Page Up and
  // Page Down go from line to line.
  activeLine = Math.min(activeLine, count - 1);
  [...box.children].forEach((line, i) => (line.tabIndex = i === Math.max(0, activeLine) ? 0 : -1));
  if (!count) return;
  box.style.width = `${$("preview").width}px`;
  lines.forEach((y, i) => {
    const line = box.children[i];
    line.setAttribute("aria-valuemin", 1);
    line.setAttribute("aria-valuemax", preview.shape.height - 1);
    line.setAttribute("aria-valuenow", y);
    line.title = t("cutAt", y);
    line.style.top = `${Math.round(y * scale)}px`;
    line.style.width = `${$("preview").width}px`;
  });
}

// Line i placed at row y, kept between its neighbours and inside the picture.
function placeLine(i, y) {
  const low = i > 0 ? lines[i - 1] + 1 : 1;
  const high = i < lines.length - 1 ? lines[i + 1] - 1 : preview.shape.height - 1;
  lines[i] = Math.max(low, Math.min(high, Math.round(y)));
}

// The lines become the request's explicit cuts (which smart cuts would move).
function commitLines() {
  $("cuts").value = lines.join(",");
  setMode("row-mode", "cuts");
  $("smart").checked = false;
  drawPreview();
}

function startDrag(event, line, i) {
  event.preventDefault();
  line.setPointerCapture(event.pointerId);
  line.classList.add("dragging");
  line.focus();
  dragging = true;
  const top = $("preview").getBoundingClientRect().top;
  const move = (e) => {
    placeLine(i, (e.clientY - top) / preview.scale);
    line.style.top = `${Math.round(lines[i] * preview.scale)}px`;
    line.title = t("cutAt", lines[i]);
  };
  line.addEventListener("pointermove", move);
  line.addEventListener(
    "lostpointercapture",
    () => {
      line.removeEventListener("pointermove", move);
      line.classList.remove("dragging");
      dragging = false;
      commitLines();
    },
    { once: true },
  );
}

function keyOnLine(event, i) {
  const step = Math.max(1, Math.round(1 / preview.scale)) * (event.shiftKey ? 10 : 1);
  if (event.key === "ArrowUp" || event.key === "ArrowDown") {
    placeLine(i, lines[i] + (event.key === "ArrowUp" ? -step : step));
  } else if (event.key === "Delete" || event.key === "Backspace") {
    lines.splice(i, 1);
  } else if (event.key === "PageUp" || event.key === "PageDown") {
    event.preventDefault();
    $("cut-lines").children[i + (event.key === "PageUp" ? -1 : 1)]?.focus();
    return;
  } else {
    return;
  }
  event.preventDefault();
  commitLines();
}

// A new cut in the middle of the tallest row.
$("add-cut").addEventListener("click", () => {
  if (!preview?.shape) return;
  const edges = [0, ...lines, preview.shape.height];
  let best = 0;
  for (let i = 1; i < edges.length - 1; ++i) if (edges[i + 1] - edges[i] > edges[best + 1] - edges[best]) best = i;
  if (edges[best + 1] - edges[best] < 2) return;
  lines.splice(best, 0, Math.floor((edges[best] + edges[best + 1]) / 2));
  commitLines();
});

// ---- the run ----

// An async queue the ZIP writer reads while the worker fills it.
class SliceQueue {
  constructor() {
    this.items = [];
    this.wake = null;
    this.closed = false;
  }
  push(item) {
    this.items.push(item);
    this.wake?.();
  }
  close() {
    this.closed = true;
    this.wake?.();
  }
  async *[Symbol.asyncIterator]() {
    for (;;) {
      if (this.items.length) {
        yield this.items.shift();
      } else if (this.closed) {
        return;
      } else {
        await new Promise((resolve) => (this.wake = resolve));
        this.wake = null;
      }
    }
  }
}

async function startRun(folder) {
  if (!files.length || running) return;
  zipBlob = null;
  $("download").disabled = true;
  $("problems").replaceChildren();
  const queue = new SliceQueue();
  running = {
    queue,
    folder,
    written: 0,
    pendingWrites: Promise.resolve(),
    start: performance.now(),
    problems: 0,
    zip: folder ? null : downloadZip(queue).blob(),
  };
  zipName = `${files[0].name.replace(/\..*$/, "") || "slices"}.zip`;
  // The keyboard's place moves with the run: from the disabled Slice to Abort.
  const fromButton = ["slice", "save-folder"].includes(document.activeElement?.id);
  setRunning(true);
  if (fromButton) $("abort").focus({ preventScroll: true });
  showStatus(t("starting"));
  await workerReady;
  worker.postMessage({ type: "slice", files, request: request() });
}

function setRunning(on) {
  $("slice").disabled = on || !files.length;
  $("save-folder").disabled = on || !files.length;
  $("abort").disabled = !on;
  $("file-input").disabled = on;
  $("progress").value = 0;
}

function showStatus(text) {
  $("status").textContent = text;
}

function problem(text) {
  const li = document.createElement("li");
  li.textContent = text;
  $("problems").append(li);
  if (running) running.problems += 1;
}

function onWorkerMessage(data) {
  if (data.type === "probe" || data.type === "shape") {
    probes.get(data.id)?.(data);
    probes.delete(data.id);
    return;
  }
  if (data.type === "error" && data.id) {
    probes.get(data.id)?.({ error: data.message });
    probes.delete(data.id);
    return;
  }
  const run = running;
  if (!run) return;
  switch (data.type) {
    case "slice":
      run.written += 1;
      if (run.folder) {
        run.pendingWrites = run.pendingWrites.then(() => writeInto(run.folder, data.name, data.data));
      } else {
        run.queue.push({ name: data.name, lastModified: new Date(), input: data.data });
      }
      break;
    case "progress": {
      run.made = data.slicesDone;
      const fraction = data.rowsTotal > 0 ? Math.min(1, data.rowsRead / data.rowsTotal) : 0;
      $("progress").value = fraction;
      const seconds = (performance.now() - run.start) / 1000;
      const left = fraction > 0.02 ? Math.round((seconds / fraction) * (1 - fraction)) : null;
      showStatus(left === null ? t("progress", data.slicesDone) : t("progressLeft", data.slicesDone, left));
      break;
    }
    case "sourceFailed":
      problem(t("sourceFailed", data.name, data.reason));
      break;
    case "sliceFailed":
      problem(data.noPixels ? t("noPixels", data.count, data.name) : t("sliceFailed", data.name, data.reason));
      break;
    case "done":
      finishRun(data.summary);
      break;
    case "error":
      problem(data.message);
      finishRun({ error: data.message });
      break;
  }
}

async function writeInto(folder, name, data) {
  const handle = await folder.getFileHandle(name, { create: true });
  const writable = await handle.createWritable();
  await writable.write(data);
  await writable.close();
}

async function finishRun(summary, aborted = false) {
  const run = running;
  run.queue.close();
  $("progress").value = aborted ? $("progress").value : 1;
  $("abort").disabled = true;
  const parts = [];
  if (summary.error) parts.push(t("failed", summary.error));
  parts.push(t(aborted ? "abortedWritten" : "written", run.written));
  // The core hands a picture's slices out once it has read the picture to
  // its end and found it sound; slices made before an abort are dropped.
  if (aborted && run.made > run.written) problem(t("abortedMade", run.made - run.written));
  if (summary.failed) parts.push(t("slicesFailed", summary.failed));
  if (summary.sourcesFailed) parts.push(t("sourcesFailed", summary.sourcesFailed));
  for (const note of summary.notes || []) problem(note);
  for (const r of summary.renamed || []) problem(t("renamed", r.path.replace(/^.*\//, ""), r.base));
  if (run.folder) {
    await run.pendingWrites.catch((e) => problem(String(e)));
  } else {
    zipBlob = await run.zip;
  }
  const seconds = ((performance.now() - run.start) / 1000).toFixed(1);
  showStatus(`${parts.join(", ")} (${t("seconds", seconds)})`);
  running = null;
  setRunning(false);
  $("progress").value = aborted ? 0 : 1;
  $("download").disabled = !zipBlob || run.written === 0;
  // And from the disabled Abort to the download, or back to Slice.
  if (document.activeElement === $("abort") || document.activeElement === document.body)
    ($("download").disabled ? $("slice") : $("download")).focus({ preventScroll: true });
}

$("slice").addEventListener("click", () => startRun(null));
$("abort").addEventListener("click", () => {
  if (!running) return;
  // The core runs without pause inside the worker: ending the worker is
  // the abort. The slices already made stay in the ZIP.
  worker.terminate();
  probes.forEach((resolve) => resolve({ error: t("aborted") }));
  probes.clear();
  startWorker();
  finishRun({}, true);
});
$("download").addEventListener("click", () => {
  if (!zipBlob) return;
  const a = document.createElement("a");
  a.href = URL.createObjectURL(zipBlob);
  a.download = zipName;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
});
if ("showDirectoryPicker" in window) {
  $("save-folder").hidden = false;
  $("save-folder").disabled = true;
  $("save-folder").addEventListener("click", async () => {
    let folder;
    try {
      folder = await window.showDirectoryPicker({ mode: "readwrite" });
    } catch {
      return; // cancelled
    }
    startRun(folder);
  });
}

startWorker();
if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("service-worker.js").catch(() => {});
}
