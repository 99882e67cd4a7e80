// The web version's entry point into the core: a slice request in JSON from
// the page's worker fills the one slice request the command line and the
// desktop tool fill, and runs it as the command line does (one thread), over the files the worker
// mounted, writing the slices into an output folder of the in-memory file system. Every slice,
// progress step and failure is told to the worker through the hooks of
// Module (onSlice, onProgress, onSourceFailed, onSliceFailed) as it happens;
// the worker takes each slice file away at once. A second call reduces a
// picture for the page's preview of the cut lines.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/kit.h"
#include "export/export_run.h"
#include "export/slice_request.h"

namespace {

namespace ex = tamberlo::exporter;
namespace kit = tamberlo::kit;
using nlohmann::json;

// clang-format off
EM_JS(void, TellSlice, (const char* path), {
  Module.onSlice(UTF8ToString(path));
});
EM_JS(void, TellProgress, (double slices_done, double total, double rows_read, double rows_total),
      { Module.onProgress(slices_done, total, rows_read, rows_total); });
EM_JS(void, TellSourceFailed, (const char* path, const char* reason), {
  Module.onSourceFailed(UTF8ToString(path), UTF8ToString(reason));
});
EM_JS(void, TellSliceFailed, (const char* path, const char* reason, double count, int no_pixels), {
  Module.onSliceFailed(UTF8ToString(path), UTF8ToString(reason), count, no_pixels !== 0);
});
// clang-format on

// The slice request from the page's JSON (web/site/worker.js names the
// fields); an empty text on success, else what is wrong.
std::string ReadRequest(const char* text, ex::SliceRequest& r) {
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "the request is no JSON object";
  try {
    r.files = j.at("files").get<std::vector<std::string>>();
    r.out = j.at("out").get<std::string>();
    const int32_t row_height = j.value("rowHeight", 0), column_width = j.value("colWidth", 0);
    r.rows.mode = row_height > 0 ? ex::CutMode::kPixels : ex::CutMode::kCount;
    r.rows.pixels = row_height;
    r.rows.count = std::max(1, j.value("rows", 1));
    r.columns.mode = column_width > 0 ? ex::CutMode::kPixels : ex::CutMode::kCount;
    r.columns.pixels = column_width;
    r.columns.count = std::max(1, j.value("cols", 1));
    r.flip_h = j.value("flipH", false);
    r.flip_v = j.value("flipV", false);
    r.angle_text = j.value("rotate", std::string());
    r.rotate = !r.angle_text.empty();
    r.grey = j.value("grey", false);
    const kit::FormatRow* row = kit::FindFormat(j.value("format", std::string("jpg")));
    if (row == nullptr || !row->can_write) return "unknown format";
    r.format = row->format;
    r.quality = std::clamp(j.value("quality", 100), 1, 100);
    r.lossless = j.value("lossless", false);
    if (j.contains("smart") && j["smart"].is_object()) {
      r.smart.on = true;
      r.smart.sensitivity = std::clamp(j["smart"].value("sensitivity", 90), 0, 100);
      if (const int range = j["smart"].value("range", -1); range >= 0) r.smart.range = range;
      r.smart.margin = std::max(0, j["smart"].value("margin", 0));
    }
    r.stitch = j.value("stitch", false);
  } catch (const json::exception& e) {
    return e.what();
  }
  if (r.files.empty()) return "no files";
  if (r.out.empty()) return "no output folder";
  r.jobs = 1;
  return {};
}

class WorkerHooks : public ex::ExportHooks {
 public:
  explicit WorkerHooks(const std::string& out) : out_(out) {}
  std::string AskOutputFolder() override { return out_; }
  // A slice written is in the output folder now (a failed one is not).
  void AfterSlice(const ex::ExportProgress& p) override {
    struct stat st;
    if (!p.path.empty() && stat(p.path.c_str(), &st) == 0) TellSlice(p.path.c_str());
    Progressed(p);
  }
  void Progressed(const ex::ExportProgress& p) override {
    TellProgress(static_cast<double>(p.slices_done), static_cast<double>(p.total),
                 static_cast<double>(p.rows_read), static_cast<double>(p.rows_total));
  }
  void SourceFailed(const ex::SourceFailure& f) override {
    TellSourceFailed(f.path.c_str(), f.reason.c_str());
  }
  void SliceFailed(const ex::SliceFailure& f) override {
    TellSliceFailed(f.path.c_str(), f.reason.c_str(), static_cast<double>(f.count), f.no_pixels);
  }

 private:
  std::string out_;
};

// Text handed to JavaScript; it stays until the next call.
const char* Answer(const json& j) {
  static std::string text;
  text = j.dump();
  return text.c_str();
}

}  // namespace

extern "C" {

// Runs the request; answers the summary as JSON: written, failed,
// sourcesFailed, notes, renamed (or error).
EMSCRIPTEN_KEEPALIVE const char* tamberlo_slice(const char* request_json) {
  ex::SliceRequest request;
  if (const std::string error = ReadRequest(request_json, request); !error.empty())
    return Answer({{"error", error}});
  WorkerHooks hooks(request.out);
  ex::ExportRun run(request, hooks);
  const ex::ExportSummary summary = run.Run();
  json renamed = json::array();
  for (const ex::RenamedSource& r : summary.renamed)
    renamed.push_back({{"path", r.path}, {"base", r.base}, {"usual", r.usual}});
  return Answer({{"written", summary.slices_written},
                 {"failed", summary.slices_failed},
                 {"sourcesFailed", summary.sources_failed},
                 {"notes", summary.notes},
                 {"renamed", renamed}});
}

// The picture at path, upright, reduced to fit max_side pixels on its
// longer side (rows and columns picked evenly), as RGBA at the address in
// the answer's "pixels" (freed by the caller with free), with its
// reduced and full sizes; or its failure's reason.
EMSCRIPTEN_KEEPALIVE const char* tamberlo_probe(const char* path, int max_side) {
  kit::RowSource source;
  if (!source.Open(path).ok()) return Answer({{"error", source.failure().reason()}});
  const int32_t width = source.width(), height = source.height();
  const double scale = std::min(1.0, static_cast<double>(std::max(max_side, 1)) /
                                         std::max<int32_t>(std::max(width, height), 1));
  const int32_t small_w = std::max(1, static_cast<int32_t>(width * scale));
  const int32_t small_h = std::max(1, static_cast<int32_t>(height * scale));
  const int bytes = source.bpp() / 8;
  auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(small_w) * small_h * 4));
  std::vector<uint8_t> row(static_cast<size_t>(width) * bytes);
  uint8_t* rows[1];
  int32_t next = 0;  // the reduced row to fill next
  for (int32_t y = 0; y < height && next < small_h; ++y) {
    const bool wanted = static_cast<int64_t>(next) * height / small_h == y;
    rows[0] = wanted ? row.data() : nullptr;
    if (!source.ReadRows(rows, 1)) {
      std::free(pixels);
      return Answer({{"error", source.failure().reason()}});
    }
    if (!wanted) continue;
    uint8_t* d = pixels + static_cast<size_t>(next) * small_w * 4;
    for (int32_t x = 0; x < small_w; ++x, d += 4) {
      const uint8_t* s = row.data() + static_cast<size_t>(x) * width / small_w * bytes;
      if (bytes == 4) {  // A, R, G, B
        d[0] = s[1], d[1] = s[2], d[2] = s[3], d[3] = s[0];
      } else {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
      }
    }
    ++next;
  }
  source.Close();
  return Answer({{"width", width},
                 {"height", height},
                 {"smallWidth", small_w},
                 {"smallHeight", small_h},
                 {"pixels", reinterpret_cast<uintptr_t>(pixels)}});
}

}  // extern "C"
