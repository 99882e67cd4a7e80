// PDF packs checked with poppler's tools: one page per slice at the slice's
// size in points, JPEG slices given back byte for byte by pdfimages, other
// slices losslessly, and the title and producer in the document's
// information.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "pack/pack.h"
#include "pack_test_util.h"

namespace {

// Runs pdfinfo on the document and returns the text after the first line that starts with
// "field:", with the spaces after the colon skipped. For example, "Title:    Episode 7" gives
// "Episode 7". The result is empty when no line matches or nothing follows the colon.
std::string InfoField(const std::string& pdf, const std::string& field) {
  std::istringstream in(RunTool(std::string(kPdfInfo) + " " + Quoted(pdf)));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) {
      // The search starts just past the colon, at field.size() + 1.
      const size_t value = line.find_first_not_of(' ', field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  return "";
}

// Returns the names in the folder that start with prefix, sorted by name so that zero-padded
// numbered names come in their numeric order. The result is empty when the folder cannot be
// opened.
std::vector<std::string> Files(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Both images are converted to 24 bpp, so a file read back at another depth still matches by
// colour. The byte counts agree because the widths, heights and depths are already equal.
bool SamePixels(const std::string& a, const std::string& b) {
  kit::KitImage x, y, xr, yr;
  if (!kit::LoadImage(a, x).ok() || !kit::LoadImage(b, y).ok()) return false;
  if (x.width() != y.width() || x.height() != y.height()) return false;
  kit::ConvertDepth(x, xr, 24);
  kit::ConvertDepth(y, yr, 24);
  return std::equal(xr.pixels(), xr.pixels() + xr.size_bytes(), yr.pixels());
}

// Each test is skipped when pdfinfo or pdfimages is not executable. Each test gets its own scratch
// folder in dir_.
class Pdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have(kPdfInfo) || !Have(kPdfImages)) GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_TRUE(dir_.ok());
  }
  tamberlo::intake::TempDir dir_;
};

TEST_F(Pdf, PagesSizesAndImagesAtEachResolution) {
  const std::vector<pk::PackPage> pages = {
      Slice(dir_.path(), "1.jpg", 1080, 1000, kit::Format::kJpeg, 24, 1),
      Slice(dir_.path(), "2.png", 300, 200, kit::Format::kPng, 24, 2),
      Slice(dir_.path(), "3.jpg", 1080, 377, kit::Format::kJpeg, 24, 3),
      Slice(dir_.path(), "4.bmp", 64, 48, kit::Format::kBmp, 24, 4),
  };
  // Each round writes over the same episode.pdf. A page side in points is its pixels times 72 /
  // dpi: 1080 pixels are 810 points at 96 dpi and 259.2 points at 300 dpi.
  for (double dpi : {96.0, 300.0}) {
    SCOPED_TRACE(dpi);
    pk::PackInfo info{"Episode 7"};
    info.dpi = dpi;
    const std::string pdf = dir_.File("episode.pdf");
    ASSERT_TRUE(pk::WritePack(pk::PackKind::kPdf, pages, info, pdf).ok());

    const auto sizes = PageSizes(pdf);
    ASSERT_EQ(sizes.size(), pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_NEAR(sizes[i].first, pages[i].width * 72 / dpi, 0.01) << i;
      EXPECT_NEAR(sizes[i].second, pages[i].height * 72 / dpi, 0.01) << i;
    }
    EXPECT_EQ(InfoField(pdf, "Title"), "Episode 7");
    EXPECT_EQ(InfoField(pdf, "Producer"), "Tamberlo");

    // One image per page, in order: the JPEG slices as DCT, the others Flate.
    std::istringstream list(RunTool(std::string(kPdfImages) + " -list " + Quoted(pdf)));
    std::vector<std::string> encodings;
    for (std::string line; std::getline(list, line);) {
      std::istringstream fields(line);
      int page = 0, num = 0, width = 0, height = 0;
      std::string type, color, comp, bpc, enc;
      // Only data rows parse. The header's first word and the dashed rule both fail the read into
      // an int, so neither row adds an encoding.
      if (fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc) {
        // pdfimages counts pages from 1, while pages is indexed from 0.
        EXPECT_EQ(width, pages[page - 1].width);
        EXPECT_EQ(height, pages[page - 1].height);
        encodings.push_back(enc);
      }
    }
    EXPECT_EQ(encodings, (std::vector<std::string>{"jpeg", "image", "jpeg", "image"}));

    const std::string root = dir_.File("img");
    // With -all, each image keeps its stored form, so the JPEG slices come out as the very bytes
    // that were embedded. The files are named from the img root, which is why Files searches for
    // "img-".
    RunTool(std::string(kPdfImages) + " -all " + Quoted(pdf) + " " + Quoted(root));
    // After sorting, images[i] belongs to page i + 1, because the images are one per page and in
    // page order.
    const std::vector<std::string> images = Files(dir_.path(), "img-");
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(ReadBytes(dir_.File(images[0])), ReadBytes(pages[0].path));
    EXPECT_EQ(ReadBytes(dir_.File(images[2])), ReadBytes(pages[2].path));
    EXPECT_TRUE(SamePixels(dir_.File(images[1]), pages[1].path));
    EXPECT_TRUE(SamePixels(dir_.File(images[3]), pages[3].path));
    // The extracted files are deleted so that the next dpi round finds only its own four;
    // otherwise the count check would see eight.
    for (const std::string& name : images) std::remove(dir_.File(name).c_str());
  }
}

// A 32 bpp slice carries alpha, which must show in pdfimages' list as an smask image. The title
// mixes CJK and accented letters to check that pdfinfo gives them back unchanged.
TEST_F(Pdf, AlphaBecomesASoftMaskAndTitlesKeepTheirLetters) {
  const std::vector<pk::PackPage> pages = {
      Slice(dir_.path(), "alpha.png", 50, 40, kit::Format::kPng, 32)};
  const std::string pdf = dir_.File("alpha.pdf");
  ASSERT_TRUE(pk::WritePack(pk::PackKind::kPdf, pages, {"切图 Café"}, pdf).ok());
  EXPECT_EQ(InfoField(pdf, "Title"), "切图 Café");
  const std::string list = RunTool(std::string(kPdfImages) + " -list " + Quoted(pdf));
  EXPECT_NE(list.find("smask"), std::string::npos) << list;
}

TEST_F(Pdf, PagesBeyondAPdfPageAreRefusedWithTheReason) {
  // 20000 pixels at 96 dpi are 15000 points; a PDF page side holds 14400.
  pk::PackPage tall{dir_.File("tall.jpg"), 10, 20000, kit::Format::kJpeg};
  kit::WriteImage(kit::Format::kJpeg, Picture(10, 20000), tall.path.c_str(), {});
  const std::string pdf = dir_.File("tall.pdf");
  // This call leaves info.dpi unset, so the default applies; the reason text must contain the
  // 15000-point side that caused the refusal.
  const tamberlo::Status status = pk::WritePack(pk::PackKind::kPdf, {tall}, {"t"}, pdf);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.reason().find("15000"), std::string::npos) << status.reason();
  // A refused pack leaves no file at the output path.
  EXPECT_FALSE(Exists(pdf));
  pk::PackInfo fine{"t"};
  // At 150 dpi the same 20000 pixels are 20000 * 72 / 150 = 9600 points, which is within 14400, so
  // the pack is written.
  fine.dpi = 150;
  EXPECT_TRUE(pk::WritePack(pk::PackKind::kPdf, {tall}, fine, pdf).ok());
}

}  // namespace
