// Every writable row of the format table written and read back: the kit's
// readers give back what the row's writer wrote (exactly, or within the
// coder's loss), and independent decoders (netpbm, Pillow, ImageMagick) see
// the same pixels in the files of the formats the kit codes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/kit.h"
#include "convert/own_formats_support.h"
#include "convert/png_jpeg_tiff_support.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

// One way of writing a row: its defaults, or one setting changed.
struct Written {
  const FormatRow* row;
  WriteSettings settings;
  std::string name;  // "PPM", "PPM_plain", "WEBP_lossless"
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.name; }

std::vector<Written> EveryWrittenForm() {
  std::vector<Written> forms;
  for (const FormatRow& row : kFormatTable) {
    if (!row.can_write) continue;
    forms.push_back({&row, row.defaults, row.text});
    if ((row.options & kTakesPlain) && row.format != Format::kPbm) {  // PBM is always plain
      WriteSettings plain = row.defaults;
      plain.raw = 0;
      forms.push_back({&row, plain, std::string(row.text) + "_plain"});
    }
    if (row.options & kTakesLossless) {
      WriteSettings lossless = row.defaults;
      lossless.lossless = 1;
      forms.push_back({&row, lossless, std::string(row.text) + "_lossless"});
    }
  }
  return forms;
}

// What a format keeps of a colour picture.
enum class Kept { kColour, kGrey, kBlackAndWhite };

Kept KeptBy(Format format) {
  switch (format) {
    case Format::kPgm:
      return Kept::kGrey;
    case Format::kPbm:
      return Kept::kBlackAndWhite;
    default:
      return Kept::kColour;
  }
}

// A format that takes a quality codes with loss unless told to be lossless.
bool Lossy(const Written& w) {
  return (w.row->options & kTakesQuality) != 0 && w.settings.lossless == 0;
}

// The largest difference of a channel level a lossy coder may make on a
// smooth picture at the default quality.
constexpr int kLossyTolerance = 6;

// For lossy coders a smooth picture; otherwise noise with an odd width and a
// long run of one value beside it, so that run-length coders write both
// kinds of code and rows need padding.
KitImage PictureFor(const Written& w) {
  if (Lossy(w)) {
    return codectest::MakeRgbImage(40, 27,
                                   [](int x, int y) { return codectest::SmoothRgb(x, y, 40, 27); });
  }
  KitImage image = test::NoiseImage(33, 9, 7);
  std::fill(image.row(2), image.row(5), 0xC7);
  return image;
}

// What the file should hold: the picture as the format keeps it, with the
// grey formula checked independently of the kit's depth conversion.
KitImage Expected(const Written& w, const KitImage& picture) {
  const Kept kept = KeptBy(w.row->format);
  if (kept == Kept::kColour)
    return test::ImageOf(picture.width(), picture.height(), 24, test::PixelsOf(picture));
  test::Bytes levels;
  for (size_t i = 0; i < picture.size_bytes(); i += 3) {
    const uint8_t* p = picture.pixels() + i;
    const uint8_t grey = owntest::Grey(p[0], p[1], p[2]);
    levels.push_back(kept == Kept::kGrey ? grey : grey < 128 ? 0 : 255);
  }
  return test::ImageOf(picture.width(), picture.height(), 8, levels);
}

int WorstDifference(const test::Bytes& a, const test::Bytes& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// ---------------------------------------------------------------------------
// The kit's own readers.

class FormatRoundTrip : public testing::TestWithParam<Written> {};

TEST_P(FormatRoundTrip, ReaderGivesBackWhatTheWriterWrote) {
  const Written& w = GetParam();
  if (!w.row->can_read) GTEST_SKIP() << "no reader decodes " << w.row->text << " files";
  const KitImage picture = PictureFor(w);
  test::ScratchDir dir;
  const std::string path = dir.File(std::string("out.") + w.row->extension);
  ASSERT_TRUE(w.row->write(path, picture, w.settings).ok());
  KitImage back;
  ASSERT_EQ(LoadAnyImage(path, back), kSuccess);
  const KitImage expected = Expected(w, picture);
  if (Lossy(w)) {
    ASSERT_EQ(back.width(), expected.width());
    ASSERT_EQ(back.height(), expected.height());
    ASSERT_EQ(back.bpp(), expected.bpp());
    EXPECT_LE(WorstDifference(test::PixelsOf(back), test::PixelsOf(expected)), kLossyTolerance);
  } else {
    EXPECT_TRUE(test::SameImage(back, expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Writable, FormatRoundTrip, testing::ValuesIn(EveryWrittenForm()),
                         [](const testing::TestParamInfo<Written>& info) {
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------
// Independent decoders, for the formats the kit codes itself (the library
// formats' writer tests ask Pillow about their files).

const owntest::Decoder kNetpbmPnm{"netpbm", "/usr/bin/pamtopnm", "/usr/bin/pamtopnm {}"};
const owntest::Decoder kNetpbmPcx{"netpbm", "/usr/bin/pcxtoppm", "/usr/bin/pcxtoppm {}"};
const owntest::Decoder kNetpbmSgi{"netpbm", "/usr/bin/sgitopnm", "/usr/bin/sgitopnm {}"};

std::vector<owntest::Decoder> IndependentDecodersOf(Format format) {
  switch (format) {
    case Format::kBmp:
      return {owntest::kPillow, owntest::kImageMagick};
    case Format::kPcx:
      return {kNetpbmPcx, owntest::kPillow, owntest::kImageMagick};
    case Format::kSgi:
      return {kNetpbmSgi, owntest::kPillow, owntest::kImageMagick};
    case Format::kPpm:
    case Format::kPgm:
    case Format::kPbm:
      return {kNetpbmPnm, owntest::kPillow};
    default:  // PIC: no independent reader here
      return {};
  }
}

struct DecodedBy {
  Written written;
  owntest::Decoder decoder;
};

void PrintTo(const DecodedBy& c, std::ostream* os) {
  *os << c.written.name << " by " << c.decoder.name;
}

std::vector<DecodedBy> EveryIndependentCheck() {
  std::vector<DecodedBy> checks;
  for (const Written& w : EveryWrittenForm()) {
    for (const owntest::Decoder& d : IndependentDecodersOf(w.row->format)) checks.push_back({w, d});
  }
  return checks;
}

class FormatReadBack : public testing::TestWithParam<DecodedBy> {};

TEST_P(FormatReadBack, IndependentDecoderSeesTheSamePixels) {
  const Written& w = GetParam().written;
  const owntest::Decoder& decoder = GetParam().decoder;
  if (!owntest::Available(decoder)) GTEST_SKIP() << decoder.name << " is not installed";
  const KitImage picture = PictureFor(w);
  test::ScratchDir dir;
  const std::string path = dir.File(std::string("out.") + w.row->extension);
  ASSERT_TRUE(w.row->write(path, picture, w.settings).ok());
  const auto decoded = owntest::DecodeWith(decoder, path);
  ASSERT_TRUE(decoded) << decoder.name << " could not read the file";
  EXPECT_EQ(decoded->width, picture.width());
  EXPECT_EQ(decoded->height, picture.height());
  EXPECT_EQ(decoded->rgb, test::RgbOf(Expected(w, picture)));
}

INSTANTIATE_TEST_SUITE_P(KitCodedFormats, FormatReadBack,
                         testing::ValuesIn(EveryIndependentCheck()),
                         [](const testing::TestParamInfo<DecodedBy>& info) {
                           return info.param.written.name + "_" + info.param.decoder.name;
                         });

}  // namespace
}  // namespace tamberlo::kit
