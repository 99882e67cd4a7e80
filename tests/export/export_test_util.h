// Helpers shared by the export tests: pictures written and cut, folders
// read whole, and hooks that record what a run reports; the shared test
// helpers (scratch folder, bytes, pictures, fake settings) by their plain
// names.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "support/fake_settings.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace {

namespace ex = tamberlo::exporter;
namespace kit = tamberlo::kit;
using tamberlo::test::FakeSettings;
using tamberlo::test::PhotoImage;
using tamberlo::test::ReadBytes;
using tamberlo::test::SameImage;
using tamberlo::test::ScratchDir;
using tamberlo::test::WriteText;

// The formats of the desktop tool's file-type list, in its order.
inline std::vector<kit::Format> ListFormats() {
  std::vector<kit::Format> formats;
  for (size_t i = 0; i < ex::kListSize; ++i) formats.push_back(kit::kFormatTable[i].format);
  return formats;
}

// A format's test name: its list text ("JPG").
inline std::string FormatName(const testing::TestParamInfo<kit::Format>& info) {
  return kit::RowOf(info.param).text;
}

inline bool SaveAs(kit::Format format, const kit::KitImage& image, const std::string& path) {
  return kit::WriteImage(format, image, path.c_str(), kit::WriteSettings{}).ok();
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
