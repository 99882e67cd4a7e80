// Faults found by running public test suites through the readers, each on
// the public file (copied into tests/data/convert) or a small file of the
// same structure: TIFF orientation tags, HEIF brands and image sequences,
// GIF frames of no size and giflib's reasons, and XMP orientation.
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/source_meta.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

const char* kUpright = "from PIL import ImageOps\nim = ImageOps.exif_transpose(im)\n";

Bytes Pixels(const KitImage& image) {
  KitImage rgb;
  const KitImage* source = &image;
  if (image.bpp() != 24) {
    EXPECT_TRUE(ConvertDepth(image, rgb, 24));
    source = &rgb;
  }
  return Bytes(source->pixels(), source->pixels() + source->size_bytes());
}

Status Load(const std::string& path, KitImage& image, bool keep_orientation = false) {
  MetaRule rule;
  rule.keep_orientation = keep_orientation;
  return LoadImage(path, image, rule, nullptr);
}

// A fixture copied to a scratch folder, where Pillow's helper may write
// beside it.
std::string Copied(ScratchDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  WriteBytes(path, ReadBytes(Fixture(name)));
  return path;
}

// Pillow's g4_orientation_1.tif ... _8.tif: a 590 x 88 fax picture stored
// under each Orientation tag (5-8 stored 88 wide). By default the upright
// picture, as Pillow's load turns it; with keep_orientation the stored
// pixels, which the tag's turn makes upright.
TEST(TiffOrientation, EveryTagGivesTheUprightPictureOrTheStoredOne) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  ScratchDir dir;
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const std::string name = "tiff_g4_orientation_" + std::to_string(o) + ".tif";
    KitImage upright;
    ASSERT_TRUE(Load(Fixture(name), upright).ok());
    EXPECT_EQ(upright.width(), 590);
    EXPECT_EQ(upright.height(), 88);
    const auto pillow = PillowDecode(Copied(dir, name), "RGB");
    ASSERT_TRUE(pillow.has_value());
    EXPECT_EQ(pillow->width, 590);
    EXPECT_EQ(Pixels(upright), pillow->pixels);

    KitImage stored;
    ASSERT_TRUE(Load(Fixture(name), stored, true).ok());
    EXPECT_EQ(stored.width(), SwapsSides(o) ? 88 : 590);
    ASSERT_TRUE(ApplyOrientation(stored, o));
    EXPECT_EQ(Pixels(stored), Pixels(upright));
  }
}

// The kit's small HEIC and AVIF fixtures with their ftyp box rewritten in
// place: the major brand, minor version 0, the first compatible brand, then
// the second in every further place (the box keeps its size, so the offsets
// after it stay right).
Bytes WithBrands(const std::string& fixture, const char* major, const char* first,
                 const char* second) {
  Bytes file = ReadBytes(Fixture(fixture));
  EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), (Bytes{'f', 't', 'y', 'p'}));
  const size_t box = file[3];
  const char* brands[] = {major, "\0\0\0\0", first};
  for (size_t at = 8; at + 4 <= box; at += 4) {
    const char* brand = at < 20 ? brands[(at - 8) / 4] : second;
    std::copy(brand, brand + 4, file.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return file;
}

struct BrandCase {
  const char* name;
  const char* fixture;
  const char* major;
  const char* first;
  const char* second;
  const char* refusal;  // "" when it decodes
};

class HeifBrands : public testing::TestWithParam<BrandCase> {};

// Sniffed by any HEIF brand among the major and compatible ones, then
// libheif decides; a sequence libheif cannot read as a still picture is
// refused as such. Other ftyp files never reach libheif.
TEST_P(HeifBrands, OpenByTheirFtypBrands) {
  const BrandCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.File("file");
  WriteBytes(path, WithBrands(c.fixture, c.major, c.first, c.second));
  KitImage image;
  const Status status = LoadImage(path, image);
  EXPECT_EQ(status.reason(), c.refusal);
  if (c.refusal[0] == '\0') {
    EXPECT_EQ(image.width(), 13);
    EXPECT_EQ(image.height(), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Brands, HeifBrands,
    testing::Values(
        // libheif's example.heic and most conformance files: mif1 major.
        BrandCase{"Mif1Major", "heif_rgb.heic", "mif1", "mif1", "heic", ""},
        BrandCase{"Mif2Major", "heif_rgb.heic", "mif2", "mif2", "heic", ""},
        // A sequence file that has a primary still image.
        BrandCase{"Msf1MajorWithAStill", "heif_rgb.heic", "msf1", "msf1", "heic", ""},
        BrandCase{"HeisMajor", "heif_rgb.heic", "heis", "mif1", "heic", ""},
        BrandCase{"AvisMajorWithAStill", "heif_alpha.avif", "avis", "avif", "mif1", ""},
        // The brands of an AVIF sequence without a still picture.
        BrandCase{"AvisSequenceOnly", "heif_alpha.avif", "avis", "avis", "msf1",
                  "unsupported: an AVIF image sequence without a still picture"},
        BrandCase{"HevcSequenceOnly", "heif_rgb.heic", "msf1", "msf1", "hevc",
                  "unsupported: a HEIF image sequence without a still picture"},
        BrandCase{"Mp4", "heif_rgb.heic", "mp41", "isom", "mp42",
                  "unknown format: no reader knows its first bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pillow's star.avifs: an AVIF sequence (avis) with a primary still image.
TEST(HeifSequence, WithAStillPictureDecodesIt) {
  KitImage image;
  const Status status = LoadImage(Fixture("heif_pillow_star.avifs"), image);
  ASSERT_TRUE(status.ok()) << status.reason();
  EXPECT_EQ(image.width(), 159);
  EXPECT_EQ(image.height(), 159);
  EXPECT_EQ(image.bpp(), 32);
}

struct GifCase {
  const char* file;
  const char* reason;  // "" when it decodes
};

class GifSuite : public testing::TestWithParam<GifCase> {};

constexpr const char* kPastTheTrailer =
    "damaged GIF: giflib cannot decode its picture data and reads past the trailer: failed to "
    "read from given file (giflib error 102)";

// A conformance suite's frames of no width or height give the 1 x 1 screen
// in its background colour (white); files giflib cannot decode are refused
// with giflib's own words.
TEST_P(GifSuite, DecodesOrNamesGiflibsReason) {
  const GifCase& c = GetParam();
  KitImage image;
  const Status status = LoadImage(Fixture(c.file), image);
  EXPECT_EQ(status.reason(), c.reason);
  if (c.reason[0] != '\0') return;
  ASSERT_EQ(image.width(), 1);
  ASSERT_EQ(image.height(), 1);
  EXPECT_EQ(Pixels(image), (Bytes{255, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(Files, GifSuite,
                         testing::Values(GifCase{"gif_suite_image-zero-size.gif", ""},
                                         GifCase{"gif_suite_image-zero-width.gif", ""},
                                         GifCase{"gif_suite_image-zero-height.gif", ""},
                                         GifCase{"gif_suite_no-data.gif",
                                                 "damaged GIF: no picture before its end"},
                                         // LZW data using all 4096 codes without a clear code:
                                         // giflib reads past the trailer.
                                         GifCase{"gif_suite_max-codes.gif", kPastTheTrailer},
                                         GifCase{"gif_pillow_issue_2811.gif", kPastTheTrailer}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// XMP orientation (tiff:Orientation) where EXIF has none: Pillow's PNG
// with an exiftool-written packet (orientation 3) turns as Pillow turns it;
// generated WebP and TIFF files (orientation 6, which Pillow 9.4 does not
// read there) turn by the packet's value.
TEST(XmpOrientation, TurnsThePictureWhereExifHasNone) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  ScratchDir dir;
  const std::string png = Copied(dir, "meta_xmp_orient3_exiftool.png");
  KitImage upright;
  ASSERT_TRUE(Load(png, upright).ok());
  const auto shown = PillowDecode(png, "RGB", kUpright);
  ASSERT_TRUE(shown.has_value());
  const auto stored = PillowDecode(png, "RGB");
  ASSERT_NE(shown->pixels, stored->pixels);
  EXPECT_EQ(Pixels(upright), shown->pixels);

  for (const char* name : {"meta_xmp_orient6.webp", "meta_xmp_orient6.tif"}) {
    SCOPED_TRACE(name);
    KitImage turned, kept;
    SourceMeta meta;
    MetaRule keep;
    keep.keep_orientation = true;
    ASSERT_TRUE(LoadImage(Fixture(name), kept, keep, &meta).ok());
    EXPECT_EQ(meta.orientation, 6);
    EXPECT_EQ(kept.width(), 8);
    ASSERT_TRUE(Load(Fixture(name), turned).ok());
    EXPECT_EQ(turned.width(), 4);
    ASSERT_TRUE(ApplyOrientation(kept, 6));
    EXPECT_EQ(Pixels(turned), Pixels(kept));
  }
}

}  // namespace
}  // namespace tamberlo::kit
