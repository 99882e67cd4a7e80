// The web version's entry point into the core: a slice request in JSON from
// the page's worker fills the one slice request the command line and the
// desktop tool fill, and runs it as the command line does (one thread), over the files the worker
// mounted, writing the slices into an output folder of the in-memory file system. Every slice,
// progress step and failure is told to the worker through the hooks of
// Module (onSlice, onProgress, onSourceFailed, onSliceFailed) as it happens;
// the worker takes each slice file away at once. The other calls serve the
// page's form and preview: the preset table, a picture reduced for the
// preview of the cut lines, and the shape a request gives a picture.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/kit.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "export/presets.h"
#include "export/size_budget.h"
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
// fields); an empty text on success, else what is wrong. As on the command
// line, a preset fills the request first and the form's values (which the
// page set from the preset, or the user changed) win; a format that takes
// no size budget drops the preset's budgets.
std::string ReadRequest(const char* text, ex::SliceRequest& r) {
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "the request is no JSON object";
  try {
    if (const std::string name = j.value("preset", std::string()); !name.empty()) {
      const ex::Preset* preset = ex::FindPreset(name);
      if (preset == nullptr) return "unknown preset '" + name + "'";
      ex::ApplyPreset(*preset, r);
    }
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
    r.cuts = j.value("cuts", std::vector<int32_t>());
    if (r.shape.canvas != ex::Canvas::kNone) {
      r.shape.crop = j.value("crop", false);
      if (const std::string pad = j.value("pad", std::string()); !pad.empty()) {
        const auto colour = ex::ParsePadColour(pad);
        if (!colour) return "the padding colour is no #RRGGBB";
        r.shape.pad = *colour;
        r.pad_text = pad;
      }
    }
  } catch (const json::exception& e) {
    return e.what();
  }
  if (r.lossless || !ex::TakesSizeBudget(r.format, ex::WriteSettingsOf(r.format, r.quality))) {
    r.max_bytes = r.episode_bytes = 0;
    r.max_size_text.clear();
    r.episode_text.clear();
  }
  if (r.out.empty()) return "no output folder";
  r.jobs = 1;
  return ex::Validate(r).reason();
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

// The preset table: each preset's name, its one-line description and what
// it fills (0, false or null where it leaves an option as it is).
EMSCRIPTEN_KEEPALIVE const char* tamberlo_presets() {
  json list = json::array();
  for (const ex::Preset& p : ex::Presets()) {
    list.push_back({{"name", p.name},
                    {"description", p.description},
                    {"maxWidth", p.max_width},
                    {"height", p.height},
                    {"canvas", p.canvas == ex::Canvas::kPanels   ? "panels"
                               : p.canvas == ex::Canvas::kSquare ? "square"
                                                                 : ""},
                    {"rowHeight", p.row_height},
                    {"smart", p.smart},
                    {"rows", p.rows},
                    {"cols", p.columns},
                    {"colWidth", p.column_width},
                    {"maxSize", p.max_size ? p.max_size : ""},
                    {"episodeSize", p.episode_size ? p.episode_size : ""}});
  }
  return Answer(list);
}

// The picture a width x height source becomes before it is cut under the
// request (its preset's resizing, padding or cropping): the canvas's size
// and where the resized source lies on it; or what is wrong.
EMSCRIPTEN_KEEPALIVE const char* tamberlo_shape(const char* request_json, int width, int height) {
  ex::SliceRequest request;
  if (const std::string error = ReadRequest(request_json, request); !error.empty())
    return Answer({{"error", error}});
  const ex::ShapeOptions shape = ex::WorkflowOf(request, nullptr).shape;
  const ex::ShapeGeometry g = shape.Any() ? ex::ShapeOf(shape, width, height)
                                          : ex::ShapeGeometry{width, height, width, height, 0, 0};
  return Answer({{"width", g.width},
                 {"height", g.height},
                 {"scaledWidth", g.scaled_width},
                 {"scaledHeight", g.scaled_height},
                 {"left", g.left},
                 {"top", g.top}});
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
