#include "export/manifest.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "intake/names.h"

namespace tamberlo::exporter {

namespace {

using nlohmann::json;

json ProcessingToJson(const ManifestProcessing& p) {
  return {{"mirror_horizontal", p.mirror_horizontal},
          {"mirror_vertical", p.mirror_vertical},
          {"rotate", p.rotate},
          {"angle", p.angle},
          {"grey", p.grey},
          {"overlap", p.overlap}};
}

ManifestProcessing ProcessingFromJson(const json& j) {
  ManifestProcessing p;
  p.mirror_horizontal = j.at("mirror_horizontal").get<bool>();
  p.mirror_vertical = j.at("mirror_vertical").get<bool>();
  p.rotate = j.at("rotate").get<bool>();
  p.angle = j.at("angle").get<double>();
  p.grey = j.at("grey").get<bool>();
  p.overlap = j.at("overlap").get<int32_t>();
  return p;
}

// The folder of a path, made absolute (the working folder for a bare name).
std::string AbsoluteFolder(const std::string& path) {
  std::string folder = intake::FolderOf(path);
  if (folder.empty()) folder = ".";
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) != nullptr) folder = resolved;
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
    if (!source.cuts.empty()) entry["cuts"] = source.cuts;
    if (!source.parts.empty()) {
      json parts = json::array();
      for (const ManifestPart& part : source.parts) {
        json entry_part = {
            {"path", part.path}, {"top", part.top}, {"height", part.height}, {"width", part.width}};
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
  return document.dump(2) + "\n";
}

Result<Manifest> ManifestFromJson(std::string_view text) {
  auto fail = [](StatusCode code, std::string why) -> Result<Manifest> {
    return Status(code, std::move(why));
  };
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) return fail(StatusCode::kCorrupt, "not JSON");
  try {
    if (!document.is_object() || !document.contains("tamberlo_manifest"))
      return fail(StatusCode::kUnknownFormat, "not a slice manifest");
    if (document.at("tamberlo_manifest").get<int>() != kManifestVersion)
      return fail(StatusCode::kUnsupported, "a manifest of another version");
    Manifest manifest;
    manifest.format = document.at("format").get<std::string>();
    for (const json& entry : document.at("sources")) {
      ManifestSource& source = manifest.sources.emplace_back();
      source.path = entry.at("path").get<std::string>();
      source.width = entry.at("width").get<int32_t>();
      source.height = entry.at("height").get<int32_t>();
      if (entry.contains("cuts")) source.cuts = entry.at("cuts").get<std::vector<int32_t>>();
      if (entry.contains("parts")) {
        for (const json& p : entry.at("parts")) {
          ManifestPart& part = source.parts.emplace_back();
          part.path = p.at("path").get<std::string>();
          part.top = p.at("top").get<int32_t>();
          part.height = p.at("height").get<int32_t>();
          part.width = p.at("width").get<int32_t>();
          if (p.contains("kept")) {
            part.from = p.at("from").get<int32_t>();
            part.kept = p.at("kept").get<int32_t>();
          }
        }
      }
      for (const json& s : entry.at("slices")) {
        ManifestSlice& slice = source.slices.emplace_back();
        slice.file = s.at("file").get<std::string>();
        slice.row = s.at("row").get<int64_t>();
        slice.col = s.at("col").get<int64_t>();
        slice.x = s.at("x").get<int32_t>();
        slice.y = s.at("y").get<int32_t>();
        slice.width = s.at("width").get<int32_t>();
        slice.height = s.at("height").get<int32_t>();
        slice.quality = s.at("quality").get<int>();
        slice.processing = ProcessingFromJson(s.at("processing"));
      }
    }
    return manifest;
  } catch (const json::exception& e) {
    return fail(StatusCode::kCorrupt,
                std::string("a field is missing or of the wrong type (") + e.what() + ")");
  }
}

std::string SlicePathForManifest(const std::string& slice_path, const std::string& manifest_path) {
  const std::string folder = AbsoluteFolder(slice_path);
  const std::string name = intake::GetNamePart(slice_path, intake::kFileName);
  if (folder == AbsoluteFolder(manifest_path)) return name;
  return folder + name;
}

std::string ResolveManifestPath(const std::string& entry, const std::string& manifest_path) {
  if (!entry.empty() && entry.front() == '/') return entry;
  return intake::FolderOf(manifest_path) + entry;
}

}  // namespace tamberlo::exporter
