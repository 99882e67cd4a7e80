// Transparency through the export: a source with alpha gives slices with
// alpha in the formats that hold it, equal to a per-pixel reference (cut,
// mirror and grey on A, R, G, B; a rotation's colours as the RGB path gives
// them, its alpha that of the colour's source pixel and 0 where no source
// pixel reaches); every run (streamed, decoded whole, live) writes the same
// files; formats without alpha write what the source's colours alone give.
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "export/geometry.h"
#include "export/raster.h"
#include "export_test_util.h"
#include "oracles/route_run.h"

namespace {

// The alpha every pixel of the test sources has: a function of its colour,
// 0 and 255 among its values, so a pixel's alpha can be checked wherever
// its colour went.
uint8_t AlphaOf(const uint8_t* rgb) {
  const unsigned k = rgb[0] + 2u * rgb[1] + 3u * rgb[2];
  return k % 7 == 0 ? 0 : k % 7 == 1 ? 255 : static_cast<uint8_t>(rgb[0] ^ rgb[2]);
}

kit::KitImage WithAlpha(const kit::KitImage& rgb) {
  kit::KitImage argb;
  argb.Allocate(rgb.width(), rgb.height(), 32, 0);
  for (int32_t y = 0; y < rgb.height(); ++y) {
    const uint8_t* s = rgb.row(y);
    uint8_t* d = argb.row(y);
    for (int32_t x = 0; x < rgb.width(); ++x, s += 3, d += 4) {
      d[0] = AlphaOf(s);
      std::copy(s, s + 3, d + 1);
    }
  }
  return argb;
}

// A non-interlaced RGBA PNG by libpng: the run reads it strip by strip.
bool WriteStreamedRgbaPng(const std::string& path, const kit::KitImage& argb) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(argb.width()),
                 static_cast<png_uint_32>(argb.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_swap_alpha(png);
    for (int32_t r = 0; r < argb.height(); ++r) png_write_row(png, argb.row(r));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

struct Combo {
  ex::CutMode mode;
  int32_t rows, row_height, columns;
  bool h, v, rotate, grey;
  const char* angle;
};

const Combo kCombos[] = {
    {ex::CutMode::kCount, 4, 0, 2, false, false, false, false, "0"},
    {ex::CutMode::kPixels, 0, 29, 3, true, true, false, true, "0"},
    {ex::CutMode::kCount, 3, 0, 2, false, false, true, false, "30"},
    {ex::CutMode::kCount, 2, 0, 3, true, false, true, true, "90"},
};

FakeSettings SettingsOf(const Combo& c, kit::Format format, const std::vector<std::string>& files) {
  FakeSettings s;
  s.row_mode = c.mode;
  s.rows = c.rows;
  s.row_height = c.row_height;
  s.columns = c.columns;
  s.mirror_h = c.h;
  s.mirror_v = c.v;
  s.rotate = c.rotate;
  s.grey = c.grey;
  s.angle = c.angle;
  s.format = format;
  s.quality = 80;
  s.files = files;
  s.to_source_folder = false;
  return s;
}

class AlphaExportTest : public testing::Test {
 protected:
  ScratchDir dir_{"tamberlo-alpha-test-"};
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  int runs_ = 0;

  // Sources with alpha: streamed (non-interlaced PNG) and decoded whole
  // (interlaced PNG, WebP, SGI).
  std::vector<std::string> AlphaSources() {
    const std::vector<std::string> files = {Path("streamed.png"), Path("adam7.png"),
                                            Path("lossless.webp"), Path("four.sgi")};
    EXPECT_TRUE(WriteStreamedRgbaPng(files[0], WithAlpha(PhotoImage(41, 97, 1))));
    EXPECT_TRUE(SaveAs(kit::Format::kPng, WithAlpha(PhotoImage(30, 64, 2)), files[1]));
    kit::WriteSettings lossless;
    lossless.lossless = 1;
    EXPECT_TRUE(kit::WriteImage(kit::Format::kWebp, WithAlpha(PhotoImage(35, 50, 3)),
                                files[2].c_str(), lossless)
                    .ok());
    EXPECT_TRUE(SaveAs(kit::Format::kSgi, WithAlpha(PhotoImage(27, 44, 4)), files[3]));
    return files;
  }

  // AlphaSources and the fixtures of the readers that give alpha: a GIF
  // with a transparent index, lossy WebP with alpha, AVIF with alpha.
  std::vector<std::string> AllAlphaSources() {
    std::vector<std::string> files = AlphaSources();
    for (const char* name : {"gif_transparent.gif", "webp_lossy_alpha.webp", "heif_alpha.avif"}) {
      files.push_back(Path(name));
      const std::vector<uint8_t> bytes =
          ReadBytes(std::string(TAMBERLO_TEST_DATA) + "/convert/" + name);
      EXPECT_TRUE(WriteText(files.back(), std::string(bytes.begin(), bytes.end())));
      kit::KitImage image;
      EXPECT_EQ(kit::LoadAnyImage(files.back(), image), kit::kSuccess);
      EXPECT_EQ(image.bpp(), 32) << name;
    }
    return files;
  }

  std::map<std::string, std::vector<uint8_t>> Run(FakeSettings settings, bool fixed, bool stream,
                                                  int jobs, std::string* folder = nullptr) {
    const std::string out = Path("out" + std::to_string(runs_++));
    EXPECT_EQ(mkdir(out.c_str(), 0700), 0);
    RecordingHooks hooks;
    hooks.folder_answer = out;
    ex::ExportOptions options;
    options.fixed_settings = fixed;
    options.jobs = jobs;
    const ex::ExportSummary summary =
        tamberlo::oracles::RouteRun(
            settings, hooks, options,
            stream ? tamberlo::oracles::Route::kShipped : tamberlo::oracles::Route::kWholeDecode)
            .Run();
    EXPECT_EQ(summary.sources_failed, 0);
    EXPECT_EQ(summary.slices_failed, 0);
    if (folder != nullptr) *folder = out;
    return FolderContents(out);
  }
};

// The straightforward slice: source pixels one by one, mirrored, greyed
// by the mean of red, green and blue, alpha as it was.
kit::KitImage ReferenceCut(const kit::KitImage& argb, ex::Span columns, ex::Span rows, bool h,
                           bool v, bool grey) {
  kit::KitImage out;
  out.Allocate(columns.length, rows.length, 32, 0);
  for (int32_t y = 0; y < rows.length; ++y) {
    for (int32_t x = 0; x < columns.length; ++x) {
      const int32_t sx = columns.offset + (h ? columns.length - 1 - x : x);
      const int32_t sy = rows.offset + (v ? rows.length - 1 - y : y);
      const uint8_t* s = argb.row(sy) + 4 * static_cast<size_t>(sx);
      uint8_t* d = out.row(y) + 4 * static_cast<size_t>(x);
      std::copy(s, s + 4, d);
      if (grey) d[1] = d[2] = d[3] = static_cast<uint8_t>((s[1] + s[2] + s[3]) / 3);
    }
  }
  return out;
}

TEST_F(AlphaExportTest, PngSlicesMatchThePerPixelReference) {
  const std::vector<std::string> files = AlphaSources();
  for (size_t ci = 0; ci < std::size(kCombos); ++ci) {
    const Combo& c = kCombos[ci];
    SCOPED_TRACE("combination " + std::to_string(ci));
    std::string folder;
    const auto written = Run(SettingsOf(c, kit::Format::kPng, files), true, true, 2, &folder);
    size_t checked = 0;
    for (const std::string& file : files) {
      kit::KitImage source;
      ASSERT_EQ(kit::LoadAnyImage(file, source), kit::kSuccess);
      ASSERT_EQ(source.bpp(), 32);
      kit::KitImage rgb;
      ASSERT_TRUE(kit::ConvertDepth(source, rgb, 24));
      kit::KitImage white;
      white.Allocate(source.width(), source.height(), 24, 0);
      std::fill(white.pixels(), white.pixels() + white.size_bytes(), uint8_t{255});
      const std::string base =
          file.substr(file.rfind('/') + 1, file.rfind('.') - file.rfind('/') - 1);
      // Pixel mode: as many rows as the height needs.
      const int64_t row_count = c.mode == ex::CutMode::kCount
                                    ? c.rows
                                    : (source.height() + c.row_height - 1) / c.row_height;
      for (int64_t j = 1; j <= row_count; ++j) {
        const ex::Span rows = ex::PieceSpan(c.mode, source.height(), row_count, c.row_height, j);
        ASSERT_FALSE(rows.Empty());
        for (int64_t k = 1; k <= c.columns; ++k) {
          const ex::Span columns =
              ex::PieceSpan(ex::CutMode::kCount, source.width(), c.columns, 0, k);
          const std::string name =
              base + "_" + std::to_string(j) + "_" + std::to_string(k) + ".PNG";
          SCOPED_TRACE(name);
          ASSERT_TRUE(written.count(name));
          kit::KitImage slice;
          ASSERT_EQ(kit::LoadAnyImage(folder + "/" + name, slice), kit::kSuccess);
          ASSERT_EQ(slice.bpp(), 32);
          ++checked;
          if (!c.rotate) {
            EXPECT_TRUE(SameImage(slice, ReferenceCut(source, columns, rows, c.h, c.v, c.grey)));
            continue;
          }
          // Colours: the RGB path's. Alpha: the colour's own, before grey;
          // 0 where a white picture turned alike is not white.
          ex::SliceProcessing p;
          p.mirror_horizontal = c.h;
          p.mirror_vertical = c.v;
          p.rotate = true;
          p.angle = std::stof(c.angle);
          kit::KitImage colour, plain, reach;
          ASSERT_TRUE(ex::ProcessSliceInMemory(rgb, columns, rows, p, plain));
          ASSERT_TRUE(ex::ProcessSliceInMemory(white, columns, rows, p, reach));
          p.grey = c.grey;
          ASSERT_TRUE(ex::ProcessSliceInMemory(rgb, columns, rows, p, colour));
          ASSERT_EQ(slice.width(), colour.width());
          ASSERT_EQ(slice.height(), colour.height());
          int corners = 0;
          for (int32_t y = 0; y < slice.height(); ++y) {
            for (int32_t x = 0; x < slice.width(); ++x) {
              const uint8_t* got = slice.row(y) + 4 * static_cast<size_t>(x);
              const size_t at = 3 * static_cast<size_t>(x);
              ASSERT_TRUE(std::equal(got + 1, got + 4, colour.row(y) + at));
              const bool reached = reach.row(y)[at] == 255;
              corners += reached ? 0 : 1;
              ASSERT_EQ(got[0], reached ? AlphaOf(plain.row(y) + at) : 0) << x << "," << y;
            }
          }
          if (p.angle == 30.0f) {
            EXPECT_GT(corners, 0);
          }
        }
      }
    }
    EXPECT_EQ(checked, written.size());
  }
}

TEST_F(AlphaExportTest, EveryRunWritesTheSameFiles) {
  const std::vector<std::string> files = AllAlphaSources();
  for (const kit::Format format : {kit::Format::kPng, kit::Format::kTiff, kit::Format::kSgi,
                                   kit::Format::kWebp, kit::Format::kJpeg, kit::Format::kBmp}) {
    for (size_t ci = 0; ci < std::size(kCombos); ++ci) {
      SCOPED_TRACE(std::string(kit::RowOf(format).text) + ", combination " + std::to_string(ci));
      const FakeSettings settings = SettingsOf(kCombos[ci], format, files);
      const auto streamed = Run(settings, true, true, 2);
      EXPECT_GT(streamed.size(), 20u);
      EXPECT_TRUE(streamed == Run(settings, true, true, 1));
      EXPECT_TRUE(streamed == Run(settings, true, false, 1));  // decoded whole
      // The live run reads its counts from the settings, in pixel mode too.
      if (kCombos[ci].mode == ex::CutMode::kCount) {
        EXPECT_TRUE(streamed == Run(settings, false, false, 1));  // live
      }
    }
  }
}

// Smart cuts and overlap read rows ahead into a carry (or from a picture
// decoded whole): the same slices from either, alpha kept, the overlap's
// rows and alpha those of the source.
TEST_F(AlphaExportTest, ShapedRowsKeepAlphaFromTheCarryAndTheWholePicture) {
  const kit::KitImage picture = WithAlpha(PhotoImage(40, 150, 9));
  ASSERT_EQ(mkdir(Path("a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("b").c_str(), 0700), 0);
  ASSERT_TRUE(WriteStreamedRgbaPng(Path("a/p.png"), picture));
  ASSERT_TRUE(SaveAs(kit::Format::kPng, picture, Path("b/p.png")));  // interlaced: whole
  std::map<std::string, std::vector<uint8_t>> outputs[2];
  std::string folder;
  for (int i = 0; i < 2; ++i) {
    FakeSettings settings =
        SettingsOf(kCombos[0], kit::Format::kPng, {Path(i == 0 ? "a/p.png" : "b/p.png")});
    const std::string out = Path("shaped" + std::to_string(i));
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    RecordingHooks hooks;
    hooks.folder_answer = out;
    ex::ExportOptions options;
    options.fixed_settings = true;
    options.jobs = 2;
    options.workflow.overlap = 7;
    options.workflow.smart = ex::SmartCutSettings{};
    const ex::ExportSummary summary = ex::ExportRun(settings, hooks, options).Run();
    EXPECT_EQ(summary.slices_failed, 0);
    outputs[i] = FolderContents(out);
    folder = out;
  }
  EXPECT_EQ(outputs[0].size(), 8u);
  EXPECT_TRUE(outputs[0] == outputs[1]);
  // The first slice of the left column: the source's rows from the top,
  // alpha and all.
  kit::KitImage slice;
  ASSERT_EQ(kit::LoadAnyImage(folder + "/p_1_1.PNG", slice), kit::kSuccess);
  ASSERT_EQ(slice.bpp(), 32);
  EXPECT_TRUE(
      SameImage(slice, ReferenceCut(picture, {0, 20}, {0, slice.height()}, false, false, false)));
}

TEST_F(AlphaExportTest, FormatsWithoutAlphaWriteTheColoursAlone) {
  const std::vector<std::string> files = AllAlphaSources();
  // The same colours without alpha, under the same names.
  ASSERT_EQ(mkdir(Path("rgb").c_str(), 0700), 0);
  std::vector<std::string> twins;
  for (const std::string& file : files) {
    kit::KitImage image, rgb;
    ASSERT_EQ(kit::LoadAnyImage(file, image), kit::kSuccess);
    ASSERT_TRUE(kit::ConvertDepth(image, rgb, 24));
    twins.push_back(Path("rgb") + file.substr(file.rfind('/')));
    ASSERT_TRUE(kit::WriteImage(kit::Format::kPpm, rgb, twins.back().c_str(), {}).ok());
  }
  for (const kit::Format format : ListFormats()) {
    if (kit::RowOf(format).keeps_alpha) continue;
    SCOPED_TRACE(kit::RowOf(format).text);
    for (const Combo& c : {kCombos[1], kCombos[2]}) {
      EXPECT_TRUE(Run(SettingsOf(c, format, files), true, true, 2) ==
                  Run(SettingsOf(c, format, twins), true, true, 2));
    }
  }
}

}  // namespace
