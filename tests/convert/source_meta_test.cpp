// Orientation and colour profiles against Pillow: every EXIF orientation
// turned as ImageOps.exif_transpose turns it (and kept as stored on
// request), in each container that carries one, whole and row by row; the
// ICC profile read from JPEG, PNG, WebP and TIFF as Pillow reads it, and
// written into the colour files of those formats but not the grey ones.
#include "convert/source_meta.h"

#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/writers.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

// Pillow's picture as a viewer shows it (upright) or as stored, and the
// file's profile as hex ("" when it has none).
const char* kUpright = "from PIL import ImageOps\nim = ImageOps.exif_transpose(im)\n";
const char* kProfile = "print('icc=' + (im.info.get('icc_profile') or b'').hex())\n";

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
  return text;
}

Bytes Pixels(const KitImage& image) {
  return Bytes(image.pixels(), image.pixels() + image.size_bytes());
}

// The largest difference of two equally long pixel blocks.
int MaxDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

class SourceMetaTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  }
  ScratchDir dir_;
};

TEST_F(SourceMetaTest, EveryOrientationTurnsAsPillowTurnsIt) {
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const std::string path = Fixture("meta_orient" + std::to_string(o) + ".png");
    KitImage upright;
    SourceMeta meta;
    ASSERT_TRUE(LoadImage(path, upright, MetaRule(), &meta).ok());
    EXPECT_EQ(meta.orientation, 1);  // turned
    const auto shown = PillowDecode(path, "RGB", kUpright);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(upright.width(), SwapsSides(o) ? 3 : 5);
    EXPECT_EQ(Pixels(upright), shown->pixels);

    KitImage stored;
    MetaRule keep;
    keep.keep_orientation = true;
    ASSERT_TRUE(LoadImage(path, stored, keep, &meta).ok());
    EXPECT_EQ(meta.orientation, o);
    EXPECT_EQ(Pixels(stored), PillowDecode(path, "RGB")->pixels);
  }
}

// JPEG (APP1, APP2), PNG (eXIf, iCCP), WebP (EXIF, ICCP), TIFF (tags).
TEST_F(SourceMetaTest, EachContainerGivesItsOrientationAndProfile) {
  for (const char* name : {"meta_orient6_icc.jpg", "meta_orient6_icc.png", "meta_orient6_icc.webp",
                           "meta_orient6_icc.tif"}) {
    SCOPED_TRACE(name);
    const std::string path = Fixture(name);
    const auto shown = PillowDecode(path, "RGB", std::string(kUpright) + kProfile);
    ASSERT_TRUE(shown.has_value());
    ASSERT_FALSE(Fact(*shown, "icc").empty());
    // Pillow 9.4's exif_transpose leaves a TIFF file as stored: its twin in
    // PNG (the same pixels, turned by ImageMagick's -auto-orient alike) is
    // the picture expected.
    const bool tiff = std::string(name).ends_with(".tif");
    const Bytes expected =
        tiff ? PillowDecode(Fixture("meta_orient6_icc.png"), "RGB", kUpright)->pixels
             : shown->pixels;

    KitImage image;
    SourceMeta meta;
    ASSERT_TRUE(LoadImage(path, image, MetaRule(), &meta).ok());
    EXPECT_EQ(Hex(meta.icc), Fact(*shown, "icc"));
    // The 8 x 4 stored pixels stand 4 wide and 8 high.
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.height(), 8);
    KitImage rgb;
    ASSERT_TRUE(ConvertDepth(image, rgb, 24));
    EXPECT_LE(MaxDifference(Pixels(rgb), expected), 2);  // JPEG: IDCTs may differ

    // Row by row: the same picture (decoded whole to be turned), or the
    // stored rows when the orientation is kept.
    for (const bool keep : {false, true}) {
      RowSource rows;
      ASSERT_TRUE(rows.Open(path, keep).ok());
      EXPECT_EQ(Hex(rows.meta().icc), Fact(*shown, "icc"));
      EXPECT_EQ(rows.width(), keep ? 8 : 4);
      KitImage read;
      ASSERT_TRUE(read.Allocate(rows.width(), rows.height(), 24, 0));
      std::vector<uint8_t*> pointers;
      for (int32_t r = 0; r < read.height(); ++r) pointers.push_back(read.row(r));
      ASSERT_TRUE(rows.ReadRows(pointers.data(), read.height()));
      EXPECT_TRUE(rows.Finish());
      KitImage expected;
      MetaRule rule;
      rule.keep_orientation = keep;
      ASSERT_TRUE(LoadImage(path, expected, rule, nullptr).ok());
      KitImage expected_rgb;
      ASSERT_TRUE(ConvertDepth(expected, expected_rgb, 24));
      EXPECT_EQ(Pixels(read), Pixels(expected_rgb)) << "keep " << keep;
    }
  }
}

TEST_F(SourceMetaTest, ColourFilesCarryTheProfileGreyFilesNone) {
  SourceMeta source;
  KitImage image;
  ASSERT_TRUE(LoadImage(Fixture("meta_orient6_icc.png"), image, MetaRule(), &source).ok());
  ASSERT_FALSE(source.icc.empty());
  const std::string profile = Hex(source.icc);
  struct Case {
    Format format;
    int grey;
    bool carries;
  };
  const Case cases[] = {
      {Format::kJpeg, 0, true}, {Format::kJpeg, 1, false}, {Format::kPng, 0, true},
      {Format::kTiff, 0, true}, {Format::kTiff, 1, false}, {Format::kWebp, 0, true},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.File("out." + std::string(RowOf(c.format).extension));
    SCOPED_TRACE(path + " grey " + std::to_string(c.grey));
    WriteSettings settings = RowOf(c.format).defaults;
    settings.grey = c.grey;
    settings.lossless = 1;
    settings.icc = source.icc;
    ASSERT_TRUE(WriteImage(c.format, image, path.c_str(), settings).ok());
    const auto written = PillowDecode(path, "", kProfile);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(Fact(*written, "icc"), c.carries ? profile : "");
    // And our reader finds it there too.
    SourceMeta back;
    KitImage again;
    ASSERT_TRUE(LoadImage(path, again, MetaRule(), &back).ok());
    EXPECT_EQ(Hex(back.icc), c.carries ? profile : "");
  }
  // The JPEG encoded in memory (the size budget's) carries it as well.
  Bytes bytes;
  ASSERT_TRUE(EncodeJpeg(image, 90, true, 1, 0, bytes, source.icc).ok());
  WriteBytes(dir_.File("memory.jpg"), bytes);
  EXPECT_EQ(Fact(*PillowDecode(dir_.File("memory.jpg"), "", kProfile), "icc"), profile);
}

// Converting keeps the profile unless stripped, and turns unless kept.
TEST_F(SourceMetaTest, ConvertFileFollowsTheRule) {
  const std::string source = Fixture("meta_orient6_icc.webp");
  const std::string profile = Fact(*PillowDecode(source, "RGB", kProfile), "icc");
  for (const bool strip : {false, true}) {
    for (const bool keep : {false, true}) {
      const std::string out = dir_.File("c.png");
      MetaRule rule;
      rule.strip = strip;
      rule.keep_orientation = keep;
      ASSERT_TRUE(ConvertFile(source.c_str(), out.c_str(), Format::kPng, {}, rule).ok());
      const auto written = PillowDecode(out, "RGB", kProfile);
      EXPECT_EQ(Fact(*written, "icc"), strip ? "" : profile);
      EXPECT_EQ(written->width, keep ? 8 : 4);
    }
  }
}

// What is not an orientation reads as 1; profiles of other colour spaces
// than RGB are not kept.
TEST(SourceMetaRules, DamagedExifAndForeignProfilesAreIgnored) {
  const std::vector<std::vector<uint8_t>> exifs = {
      {},
      {'E', 'x', 'i', 'f', 0, 0},
      {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F},
      {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 1, 0x12, 0, 3, 0, 0, 0, 1, 0, 9, 0, 0},  // value 9
      std::vector<uint8_t>(64, 0xFF),
  };
  for (const auto& exif : exifs) EXPECT_EQ(ExifOrientation(exif), 1);
  // The same entry with value 6 is read, with or without the APP1 start.
  std::vector<uint8_t> six = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 1, 0x12, 0, 3,
                              0,   0,   0, 1,  0, 6, 0, 0, 0, 0, 0, 0,    0, 0};
  EXPECT_EQ(ExifOrientation(six), 6);
  six.insert(six.begin(), {'E', 'x', 'i', 'f', 0, 0});
  EXPECT_EQ(ExifOrientation(six), 6);

  std::vector<uint8_t> profile(200, 0);
  SourceMeta meta;
  std::copy_n("GRAY", 4, profile.begin() + 16);
  KeepProfile(meta, profile);
  EXPECT_TRUE(meta.icc.empty());
  KeepProfile(meta, std::vector<uint8_t>(100, 0));  // shorter than a header
  EXPECT_TRUE(meta.icc.empty());
  std::copy_n("RGB ", 4, profile.begin() + 16);
  KeepProfile(meta, profile);
  EXPECT_EQ(meta.icc, profile);
}

}  // namespace
}  // namespace tamberlo::kit
