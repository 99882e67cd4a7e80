// The run's manifest (--manifest FILE.json): for every source (or the
// stitched sources with their offsets) each written slice with its file
// name, row, column, rectangle in the source and the processing applied.
// Read and written as JSON with nlohmann-json; join reads it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/status.h"

namespace tamberlo::exporter {

inline constexpr int kManifestVersion = 1;

struct ManifestProcessing {
  bool mirror_horizontal = false;
  bool mirror_vertical = false;
  bool rotate = false;
  double angle = 0;  // degrees, clockwise; read only when rotate
  bool grey = false;
  int32_t overlap = 0;  // rows each row slice but the last reaches into the next
  friend bool operator==(const ManifestProcessing&, const ManifestProcessing&) = default;
};

struct ManifestSlice {
  std::string file;  // relative to the manifest's folder, or absolute
  int64_t row = 0;
  int64_t col = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;  // the rectangle in the source
  int quality = 0;  // the quality used (JPEG, lossy WebP); 0 for other formats
  ManifestProcessing processing;
  friend bool operator==(const ManifestSlice&, const ManifestSlice&) = default;
};

// A stitched source's part: the file and where its rows lie in the strip.
struct ManifestPart {
  std::string path;
  int32_t top = 0;
  int32_t height = 0;
  int32_t width = 0;  // the file's own width (before --fit-width)
  // The file's own rows that are in the strip, [from, from + kept)
  // (de-duplicated stitching leaves out rows; kept -1: all of them).
  int32_t from = 0;
  int32_t kept = -1;
  friend bool operator==(const ManifestPart&, const ManifestPart&) = default;
};

struct ManifestSource {
  std::string path;  // the source file (the first part's when stitched)
  int32_t width = 0;
  int32_t height = 0;
  std::vector<ManifestPart> parts;  // stitched sources only
  std::vector<int32_t> cuts;        // the rows cut at when given explicitly
  std::vector<ManifestSlice> slices;
  friend bool operator==(const ManifestSource&, const ManifestSource&) = default;
};

struct Manifest {
  std::string format;  // the slices' format ("PNG")
  std::vector<ManifestSource> sources;
  friend bool operator==(const Manifest&, const Manifest&) = default;
};

std::string ManifestToJson(const Manifest& manifest);

// The manifest, or the reason when the text is not JSON (kCorrupt), not a
// manifest (kUnknownFormat), a manifest of another version (kUnsupported)
// or one without every field of the right type (kCorrupt).
Result<Manifest> ManifestFromJson(std::string_view text);

// How a slice's path is written into a manifest at manifest_path: its file
// name when both lie in the same folder, else the path made absolute.
std::string SlicePathForManifest(const std::string& slice_path, const std::string& manifest_path);

// Where a manifest's slice entry points: absolute entries as they are,
// others relative to the manifest's folder.
std::string ResolveManifestPath(const std::string& entry, const std::string& manifest_path);

}  // namespace tamberlo::exporter
