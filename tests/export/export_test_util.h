// Helpers shared by the export tests: generated pictures, files, a scratch
// folder, and settings and hooks the tests can steer.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "intake/temp_dir.h"

namespace {

namespace ex = tamberlo::exporter;
namespace kit = tamberlo::kit;

// A photo-like picture: smooth gradients with a little noise and a few
// hard edges, so lossy and run-length coders all have work to do.
inline kit::KitImage PatternImage(int32_t width, int32_t height, uint32_t seed = 1) {
  kit::KitImage image;
  image.Allocate(width, height, 24, 0);
  uint32_t state = seed * 2654435761u + 12345u;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = image.row(y);
    for (int32_t x = 0; x < width; ++x, p += 3) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>((state >> 24) & 15) - 8;
      const int edge = ((x / 17 + y / 23) % 5 == 0) ? 60 : 0;
      auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      p[0] = clamp((x * 255) / (width > 1 ? width - 1 : 1) + noise + edge);
      p[1] = clamp((y * 255) / (height > 1 ? height - 1 : 1) - noise);
      p[2] = clamp(((x + y + static_cast<int>(seed) * 40) % 256) + noise / 2 - edge);
    }
  }
  return image;
}

inline bool SaveAs(kit::Format format, const kit::KitImage& image, const std::string& path) {
  return kit::WriteImage(format, image, path.c_str(), kit::WriteSettings{}).ok();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// Every file of a folder with its bytes, by name.
inline std::map<std::string, std::vector<uint8_t>> FolderContents(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> contents;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") contents[name] = ReadBytes(folder + "/" + name);
    }
    closedir(dir);
  }
  return contents;
}

inline bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The rectangle of a 24-bit kit image as a new image.
inline kit::KitImage Region(const kit::KitImage& source, int32_t x, int32_t y, int32_t w,
                            int32_t h) {
  kit::KitImage out;
  out.Allocate(w, h, 24, 0);
  for (int32_t r = 0; r < h; ++r)
    std::copy(source.row(y + r) + 3 * x, source.row(y + r) + 3 * (x + w), out.row(r));
  return out;
}

inline bool SamePixels(const kit::KitImage& a, const kit::KitImage& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.bpp() != b.bpp()) return false;
  for (int32_t r = 0; r < a.height(); ++r)
    if (!std::equal(a.row(r), a.row(r) + a.stride(), b.row(r))) return false;
  return true;
}

// Settings held in plain fields; on_read runs before every read, so a test
// can change a setting in the middle of a run.
class FakeSettings : public ex::ExportSettings {
 public:
  int32_t rows = 1, columns = 1, row_height = 0, column_width = 0;
  ex::CutMode row_mode = ex::CutMode::kCount, column_mode = ex::CutMode::kCount;
  bool mirror_h = false, mirror_v = false, rotate = false, grey = false;
  std::string angle = "0";
  int format = 0;
  int quality = 100;
  bool to_source_folder = true;
  std::vector<std::string> files;
  int reads_of_row_count = 0;

  int32_t RowCount() override { return ++reads_of_row_count, rows; }
  int32_t ColumnCount() override { return columns; }
  int32_t RowHeight() override { return row_height; }
  int32_t ColumnWidth() override { return column_width; }
  ex::CutMode RowMode() override { return row_mode; }
  ex::CutMode ColumnMode() override { return column_mode; }
  bool MirrorHorizontal() override { return mirror_h; }
  bool MirrorVertical() override { return mirror_v; }
  bool RotateSlices() override { return rotate; }
  std::string AngleText() override { return angle; }
  bool Grey() override { return grey; }
  kit::Format OutputFormat() override { return ex::FormatAt(format); }
  int Quality() override { return quality; }
  bool ToSourceFolder() override { return to_source_folder; }
  int64_t FileCount() override { return static_cast<int64_t>(files.size()); }
  std::string FileAt(int64_t position) override {
    return files.at(static_cast<size_t>(position - 1));
  }
};

// Records every call; on_slice runs inside AfterSlice.
class RecordingHooks : public ex::ExportHooks {
 public:
  std::string folder_answer;
  std::vector<std::string> calls;
  std::vector<int> positions;
  std::vector<std::string> slice_paths;
  std::vector<ex::SourceFailure> source_failures;
  std::vector<ex::SliceFailure> slice_failures;
  std::vector<std::string> opened;
  std::function<void(const ex::ExportProgress&)> on_slice;

  std::string AskOutputFolder() override {
    calls.push_back("ask");
    return folder_answer;
  }
  void OpenProgress() override { calls.push_back("open-progress"); }
  void CloseProgress() override { calls.push_back("close-progress"); }
  void AfterSlice(const ex::ExportProgress& p) override {
    positions.push_back(p.position);
    slice_paths.push_back(p.path);
    if (on_slice) on_slice(p);
  }
  void OpenFolder(const std::string& folder) override {
    calls.push_back("open-folder");
    opened.push_back(folder);
  }
  void SourceFailed(const ex::SourceFailure& f) override { source_failures.push_back(f); }
  void SliceFailed(const ex::SliceFailure& f) override { slice_failures.push_back(f); }
};

}  // namespace
