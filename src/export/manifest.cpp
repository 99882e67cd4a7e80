/*
 * Converts a Manifest to and from JSON with nlohmann-json and maps slice paths between the
 * manifest's folder and the file system. Writing leaves out empty cuts and parts and the from/kept
 * pair of a part whose kept is negative; reading accepts that shape, keeping defaults for what was
 * left out, and turns a missing field, wrong type or out-of-range whole number into a kCorrupt
 * result instead of an exception.
 */
#include "export/manifest.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "intake/names.h"

namespace tamberlo::exporter {

namespace {

using nlohmann::json;

// A field that is present but holds no whole number of its type's range
// (nlohmann's get would wrap it, or truncate a fraction).
struct BadNumber : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole number within T's range, else BadNumber naming the field.
template <typename T>
T WholeValue(const json& v, const std::string& name) {
  // A float, 2.0 included, is refused; nlohmann counts both signed and unsigned integers as
  // integer.
  if (!v.is_number_integer()) throw BadNumber("'" + name + "' is not a whole number");
  // Checked in the 64-bit type the value is held in, before narrowing: 3000000000 read as int32_t
  // fails rather than wrapping.
  const bool fits = v.is_number_unsigned()
                        ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                        : v.get<int64_t>() >= std::numeric_limits<T>::min() &&
                              v.get<int64_t>() <= std::numeric_limits<T>::max();
  if (!fits) throw BadNumber("'" + name + "' is out of range");
  return v.is_number_unsigned() ? static_cast<T>(v.get<uint64_t>())
                                : static_cast<T>(v.get<int64_t>());
}

// A missing key makes at throw json::out_of_range, which ManifestFromJson turns into kCorrupt.
template <typename T>
T Whole(const json& j, const char* key) {
  return WholeValue<T>(j.at(key), key);
}

// A finite decimal number under key.
double Decimal(const json& j, const char* key) {
  const json& v = j.at(key);
  // Integers pass too and are converted, so an angle written as 90 reads as 90.0.
  if (!v.is_number()) throw BadNumber(std::string("'") + key + "' is not a number");
  return v.get<double>();
}

json ProcessingToJson(const ManifestProcessing& p) {
  return {{"mirror_horizontal", p.mirror_horizontal},
          {"mirror_vertical", p.mirror_vertical},
          {"rotate", p.rotate},
          {"angle", p.angle},
          {"grey", p.grey},
          {"overlap", p.overlap}};
}

// Every field is required here; one missing fails the whole manifest.
ManifestProcessing ProcessingFromJson(const json& j) {
  ManifestProcessing p;
  p.mirror_horizontal = j.at("mirror_horizontal").get<bool>();
  p.mirror_vertical = j.at("mirror_vertical").get<bool>();
  p.rotate = j.at("rotate").get<bool>();
  p.angle = Decimal(j, "angle");
  p.grey = j.at("grey").get<bool>();
  p.overlap = Whole<int32_t>(j, "overlap");
  return p;
}

// The folder of a path, made absolute (the working folder for a bare name).
std::string AbsoluteFolder(const std::string& path) {
  std::string folder = intake::FolderOf(path);
  if (folder.empty()) folder = ".";
  char resolved[PATH_MAX];
  // When realpath fails the folder is kept as written.
  if (realpath(folder.c_str(), resolved) != nullptr) folder = resolved;
  // realpath drops the trailing slash, so one is added; the result always ends in '/'.
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ManifestToJson(const Manifest& manifest) {
  json sources = json::array();
  for (const ManifestSource& source : manifest.sources) {
    json slices = json::array();
    for (const ManifestSlice& s : source.slices) {
      slices.push_back({{"file", s.file},
                        {"row", s.row},
                        {"col", s.col},
                        {"x", s.x},
                        {"y", s.y},
                        {"width", s.width},
                        {"height", s.height},
                        {"quality", s.quality},
                        {"processing", ProcessingToJson(s.processing)}});
    }
    json entry = {{"path", source.path},
                  {"width", source.width},
                  {"height", source.height},
                  {"slices", std::move(slices)}};
    // Left out when empty; the reader reads cuts only when present.
    if (!source.cuts.empty()) entry["cuts"] = source.cuts;
    if (!source.parts.empty()) {
      json parts = json::array();
      for (const ManifestPart& part : source.parts) {
        json entry_part = {
            {"path", part.path}, {"top", part.top}, {"height", part.height}, {"width", part.width}};
        // A negative kept means all rows, so from and kept are left out and the reader keeps its
        // defaults 0 and -1.
        if (part.kept >= 0) {
          entry_part["from"] = part.from;
          entry_part["kept"] = part.kept;
        }
        parts.push_back(std::move(entry_part));
      }
      entry["parts"] = std::move(parts);
    }
    sources.push_back(std::move(entry));
  }
  const json document = {{"tamberlo_manifest", kManifestVersion},
                         {"format", manifest.format},
                         {"sources", std::move(sources)}};
  // Indented by two spaces, with a final newline.
  return document.dump(2) + "\n";
}

Result<Manifest> ManifestFromJson(std::string_view text) {
  auto fail = [](StatusCode code, std::string why) -> Result<Manifest> {
    return Status(code, std::move(why));
  };
  // With exceptions off, text that is not JSON gives a discarded value.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) return fail(StatusCode::kCorrupt, "not JSON");
  try {
    if (!document.is_object() || !document.contains("tamberlo_manifest"))
      return fail(StatusCode::kUnknownFormat, "not a slice manifest");
    // Checked before any other field, so a manifest of another version fails as kUnsupported even
    // if its fields differ.
    const json& version = document.at("tamberlo_manifest");
    if (!version.is_number_integer() || version.get<int64_t>() != kManifestVersion)
      return fail(StatusCode::kUnsupported, "a manifest of another version");
    Manifest manifest;
    manifest.format = document.at("format").get<std::string>();
    for (const json& entry : document.at("sources")) {
      // An entry is appended before its fields are read; a throw partway leaves it half filled,
      // but the whole manifest is then dropped.
      ManifestSource& source = manifest.sources.emplace_back();
      source.path = entry.at("path").get<std::string>();
      source.width = Whole<int32_t>(entry, "width");
      source.height = Whole<int32_t>(entry, "height");
      if (entry.contains("cuts")) {
        for (const json& cut : entry.at("cuts"))
          source.cuts.push_back(WholeValue<int32_t>(cut, "cuts"));
      }
      if (entry.contains("parts")) {
        for (const json& p : entry.at("parts")) {
          ManifestPart& part = source.parts.emplace_back();
          part.path = p.at("path").get<std::string>();
          part.top = Whole<int32_t>(p, "top");
          part.height = Whole<int32_t>(p, "height");
          part.width = Whole<int32_t>(p, "width");
          // The presence of kept decides whether from is required too.
          if (p.contains("kept")) {
            part.from = Whole<int32_t>(p, "from");
            part.kept = Whole<int32_t>(p, "kept");
          }
        }
      }
      for (const json& s : entry.at("slices")) {
        ManifestSlice& slice = source.slices.emplace_back();
        slice.file = s.at("file").get<std::string>();
        slice.row = Whole<int64_t>(s, "row");
        slice.col = Whole<int64_t>(s, "col");
        slice.x = Whole<int32_t>(s, "x");
        slice.y = Whole<int32_t>(s, "y");
        slice.width = Whole<int32_t>(s, "width");
        slice.height = Whole<int32_t>(s, "height");
        slice.quality = Whole<int>(s, "quality");
        slice.processing = ProcessingFromJson(s.at("processing"));
      }
    }
    return manifest;
  } catch (const json::exception& e) {
    return fail(StatusCode::kCorrupt,
                std::string("a field is missing or of the wrong type (") + e.what() + ")");
  } catch (const BadNumber& e) {
    return fail(StatusCode::kCorrupt,
                std::string("a field is of the wrong type or out of range (") + e.what() + ")");
  }
}

std::string SlicePathForManifest(const std::string& slice_path, const std::string& manifest_path) {
  // Absolute folders are compared: with the manifest at out/m.json, slice out/a_1_1.png is written
  // as 'a_1_1.png', a slice in another folder as its absolute folder plus name.
  const std::string folder = AbsoluteFolder(slice_path);
  const std::string name = intake::GetNamePart(slice_path, intake::kFileName);
  if (folder == AbsoluteFolder(manifest_path)) return name;
  return folder + name;
}

std::string ResolveManifestPath(const std::string& entry, const std::string& manifest_path) {
  // Only a leading '/' marks an absolute entry; any other is appended to FolderOf of the manifest
  // path.
  if (!entry.empty() && entry.front() == '/') return entry;
  return intake::FolderOf(manifest_path) + entry;
}

}  // namespace tamberlo::exporter
