// The page's worker: runs the core (tamberlo-core.js and .wasm) off the main
// thread. The chosen files are mounted read-only, so the core reads them in
// pieces through Blob.slice and no file is copied whole into memory; each
// slice the core writes is taken out of the in-memory output folder at once
// and sent to the page. Messages in: {type: "probe", file, maxSide},
// {type: "shape", request, width, height} and {type: "slice", files, request}.
// Messages out: "ready" (with the core's preset table), "probe", "shape",
// "slice", "progress", "sourceFailed", "sliceFailed", "done", "error".
/* global createTamberloCore, importScripts */
importScripts("tamberlo-core.js");

let core = null;
const ready = createTamberloCore({
  print: () => {},
  printErr: (text) => console.warn(text),
  onSlice(path) {
    let data;
    try {
      data = core.FS.readFile(path);
      core.FS.unlink(path);
    } catch (error) {
      postMessage({ type: "sliceFailed", name: path.slice(path.lastIndexOf("/") + 1), reason: String(error) });
      return;
    }
    postMessage({ type: "slice", name: path.slice(path.lastIndexOf("/") + 1), data }, [
      data.buffer,
    ]);
  },
  onProgress(slicesDone, total, rowsRead, rowsTotal) {
    postMessage({ type: "progress", slicesDone, total, rowsRead, rowsTotal });
  },
  onSourceFailed(path, reason) {
    postMessage({ type: "sourceFailed", name: path.slice(path.lastIndexOf("/") + 1), reason });
  },
  onSliceFailed(path, reason, count, noPixels) {
    postMessage({ type: "sliceFailed", name: path.slice(path.lastIndexOf("/") + 1), reason, count, noPixels });
  },
}).then((module) => {
  core = module;
  core.FS.mkdir("/in");
  postMessage({ type: "ready", presets: JSON.parse(core.ccall("tamberlo_presets", "string", [], [])) });
  return module;
});

// Mounts files at /in/1/NAME, /in/2/NAME, ...: one folder each, so two files
// of one name stay apart. Answers their paths.
function mount(files) {
  core.FS.mount(
    core.WORKERFS || core.FS.filesystems.WORKERFS,
    { blobs: files.map((file, i) => ({ name: `${i + 1}/${file.name}`, data: file })) },
    "/in",
  );
  return files.map((file, i) => `/in/${i + 1}/${file.name}`);
}

function unmount() {
  core.FS.unmount("/in");
}

function probe(file, maxSide) {
  const [path] = mount([file]);
  try {
    const answer = JSON.parse(core.ccall("tamberlo_probe", "string", ["string", "number"], [path, maxSide]));
    if (answer.error) return answer;
    const bytes = answer.smallWidth * answer.smallHeight * 4;
    const address = answer.pixels;
    answer.pixels = core.HEAPU8.slice(address, address + bytes);
    core._free(address);
    return answer;
  } finally {
    unmount();
  }
}

// The picture a width x height source becomes under the request's preset.
function shape(request, width, height) {
  const text = JSON.stringify({ ...request, files: ["preview"], out: "/out" });
  return JSON.parse(core.ccall("tamberlo_shape", "string", ["string", "number", "number"], [text, width, height]));
}

function slice(files, request) {
  const out = "/out";
  try {
    core.FS.mkdir(out);
  } catch {
    // left by an earlier run
  }
  request.files = mount(files);
  request.out = out;
  try {
    return JSON.parse(core.ccall("tamberlo_slice", "string", ["string"], [JSON.stringify(request)]));
  } finally {
    unmount();
  }
}

onmessage = async ({ data }) => {
  await ready;
  try {
    if (data.type === "probe") {
      const answer = probe(data.file, data.maxSide);
      postMessage({ type: "probe", id: data.id, ...answer }, answer.pixels ? [answer.pixels.buffer] : []);
    } else if (data.type === "shape") {
      postMessage({ type: "shape", id: data.id, ...shape(data.request, data.width, data.height) });
    } else if (data.type === "slice") {
      postMessage({ type: "done", summary: slice(data.files, data.request) });
    }
  } catch (error) {
    postMessage({ type: "error", id: data.id, message: String(error && error.message ? error.message : error) });
  }
};
