// Row-by-row decoding gives what LoadAnyImage and a conversion to 24 bits
// give: the same outcome for every fixture and hostile file, the same pixels
// for every file that decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/own_formats_support.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> EveryDataFile() {
  std::vector<std::string> files;
  for (const char* area : {"convert", "hostile"}) {
    const fs::path root = fs::path(TAMBERLO_TEST_DATA) / area;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The rows of a file read through a RowSource in chunks of 1, 2, 3 ...
// rows; rows at `dropped` (every 7th when set) are read as null rows and
// left zero. Empty when any step fails.
struct Streamed {
  int open = 0;
  bool sound = false;
  bool whole = false;
  KitImage image;
};

Streamed ReadByRows(const std::string& path, bool drop_some) {
  Streamed out;
  RowSource source;
  out.open = CodeOf(source.Open(path));
  if (out.open != kSuccess) return out;
  out.whole = source.whole();
  if (!out.image.Allocate(source.width(), source.height(), 24, 0)) return out;
  int32_t next = 0;
  for (int32_t chunk = 1; next < source.height(); ++chunk) {
    const int32_t n = std::min(chunk, source.height() - next);
    std::vector<uint8_t*> rows;
    for (int32_t i = 0; i < n; ++i) {
      const bool drop = drop_some && (next + i) % 7 == 3;
      rows.push_back(drop ? nullptr : out.image.row(next + i));
    }
    if (!source.ReadRows(rows.data(), n)) return out;
    next += n;
  }
  out.sound = source.Finish();
  uint8_t* const past[1] = {nullptr};
  EXPECT_FALSE(source.ReadRows(past, 1)) << "a row past the height";
  return out;
}

TEST(RowSource, SameOutcomeAndPixelsAsLoadAnyImage) {
  const std::vector<std::string> files = EveryDataFile();
  ASSERT_GT(files.size(), 20u);
  int streamed = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    KitImage loaded;
    const int code = LoadAnyImage(path, loaded);
    KitImage expected;
    if (code == kSuccess) {
      ASSERT_TRUE(ConvertDepth(loaded, expected, 24));
    }
    for (const bool drop : {false, true}) {
      const Streamed got = ReadByRows(path, drop);
      if (code != kSuccess) {
        // Refused at the same step, or found damaged while reading.
        EXPECT_TRUE(got.open == code || (got.open == kSuccess && !got.sound)) << got.open;
        continue;
      }
      ASSERT_EQ(got.open, kSuccess);
      EXPECT_TRUE(got.sound);
      ASSERT_EQ(got.image.width(), expected.width());
      ASSERT_EQ(got.image.height(), expected.height());
      for (int32_t r = 0; r < expected.height(); ++r) {
        if (drop && r % 7 == 3) continue;
        ASSERT_EQ(std::memcmp(got.image.row(r), expected.row(r), expected.stride()), 0)
            << "row " << r;
      }
      if (!got.whole && !drop) ++streamed;
    }
  }
  // JPEG and non-interlaced PNG fixtures of every colour type go row by row.
  EXPECT_GE(streamed, 10);
}

TEST(RowSource, InterlacedPngAndOtherFormatsAreTakenWhole) {
  const std::string data = std::string(TAMBERLO_TEST_DATA) + "/convert/";
  struct Case {
    const char* file;
    bool whole;
  };
  for (const Case c :
       {Case{"png_rgb.png", false}, Case{"png_rgb_adam7.png", true}, Case{"jpeg_grey.jpg", false},
        Case{"bmp_win_7x3.bmp", true}, Case{"tiff_rgb.tif", true}}) {
    SCOPED_TRACE(c.file);
    RowSource source;
    ASSERT_TRUE(source.Open(data + c.file).ok());
    EXPECT_EQ(source.whole(), c.whole);
    KitImage image;
    EXPECT_EQ(source.TakeWhole(image), c.whole);
    if (c.whole) {
      EXPECT_EQ(image.bpp(), 24);
      EXPECT_EQ(image.width(), source.width());
      EXPECT_FALSE(source.TakeWhole(image));  // once
    }
  }
}

TEST(RowSource, MissingAndStoppedEarly) {
  test::ScratchDir dir;
  RowSource source;
  EXPECT_EQ(CodeOf(source.Open(dir.File("missing.png"))), kMissingSource);
  EXPECT_EQ(CodeOf(source.Open(dir.File(""))), kMissingSource);  // the folder itself
  // A picture left half read is not sound, and closing it is safe.
  ASSERT_TRUE(source.Open(std::string(TAMBERLO_TEST_DATA) + "/convert/jpeg_rgb.jpg").ok());
  uint8_t* const row[1] = {nullptr};
  ASSERT_TRUE(source.ReadRows(row, 1));
  EXPECT_FALSE(source.Finish());
  source.Close();
  EXPECT_FALSE(source.ReadRows(row, 1));
}

}  // namespace
}  // namespace tamberlo::kit
