// 16-bit TIFF in every layout the reader takes (strips or tiles, samples
// together or in planes, grey or RGB, alpha of either kind or none, extra
// samples, orientations, compressions), written here with libtiff from one
// set of 16-bit samples: each reads as those samples reduced by libpng's
// rule, (v * 255 + 32895) >> 16, with associated alpha divided out; and the
// same layout written with the reduced 8-bit samples (read through libtiff's
// RGBA interface) reads alike. Broken 16-bit data is refused with its
// reason.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

constexpr int kW = 37, kH = 21;  // not whole 16 x 16 tiles

constexpr int kNoExtra = -1;

struct WideCase {
  const char* name;
  uint16_t photometric;
  int extra;         // the ExtraSamples value of one extra sample, or kNoExtra
  uint16_t samples;  // per pixel
  bool tiled;
  bool separate;
  uint16_t orientation;
  uint16_t compression;
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

bool IsAlpha(const WideCase& c) {
  const uint16_t colours = c.photometric == PHOTOMETRIC_RGB ? 3 : 1;
  if (c.samples == colours) return false;
  if (c.extra == EXTRASAMPLE_ASSOCALPHA || c.extra == EXTRASAMPLE_UNASSALPHA) return true;
  return c.samples > 3;  // unmarked or undeclared beside more than three samples
}

bool IsAssociated(const WideCase& c) { return IsAlpha(c) && c.extra != EXTRASAMPLE_UNASSALPHA; }

// The stored 16-bit sample s of pixel (x, y): spread over the whole range;
// alpha (sample 1 or 3) 0, full or anything, with the colours of
// associated alpha at most alpha.
uint16_t Sample16(const WideCase& c, int x, int y, int s) {
  const auto spread = [](uint32_t v) { return static_cast<uint16_t>((v * 2654435761u) >> 16); };
  const uint16_t colours = c.photometric == PHOTOMETRIC_RGB ? 3 : 1;
  const auto alpha = [&] {
    return x % 5 == 0 ? uint16_t{0} : x % 5 == 1 ? uint16_t{65535} : spread(x * 131 + y * 7 + 99);
  };
  if (s < colours) {
    const uint16_t v = spread(static_cast<uint32_t>(x * 977 + y * 7919 + s * 104729));
    return IsAssociated(c) ? static_cast<uint16_t>(uint32_t{v} * alpha() / 65535) : v;
  }
  return s == colours ? alpha() : spread(static_cast<uint32_t>(x + y + s));
}

int Reduce(uint16_t v) { return (v * 255 + 32895) >> 16; }  // libpng's rule, written out

// The pixel expected at (x, y): A, R, G, B with alpha, else R, G, B.
std::vector<uint8_t> ExpectedPixel(const WideCase& c, int x, int y) {
  std::vector<int> rgb;
  if (c.photometric == PHOTOMETRIC_RGB) {
    for (int s = 0; s < 3; ++s) rgb.push_back(Reduce(Sample16(c, x, y, s)));
  } else {
    const uint16_t v = Sample16(c, x, y, 0);
    const int g = Reduce(c.photometric == PHOTOMETRIC_MINISWHITE ? 65535 - v : v);
    rgb = {g, g, g};
  }
  std::vector<uint8_t> out;
  if (IsAlpha(c)) {
    const int a = Reduce(Sample16(c, x, y, c.photometric == PHOTOMETRIC_RGB ? 3 : 1));
    out.push_back(static_cast<uint8_t>(a));
    if (IsAssociated(c)) {
      for (int& v : rgb) v = a == 0 ? 0 : std::min(255L, std::lround(v * 255.0 / a));
    }
  }
  for (int v : rgb) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The case's file, of 16-bit samples or of those samples reduced to 8 bits.
bool WriteCase(const WideCase& c, const std::string& path, int bits) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, c.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, c.orientation);
  if (c.extra != kNoExtra) {
    const uint16_t colours = c.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    std::vector<uint16_t> extra(c.samples - colours, EXTRASAMPLE_UNSPECIFIED);
    extra[0] = static_cast<uint16_t>(c.extra);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(extra.size()), extra.data());
  }
  const int cw = c.tiled ? 16 : kW, ch = c.tiled ? 16 : 4;  // tile, or strip of 4 rows
  if (c.tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, cw);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, ch);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, ch);
  }
  const int planes = c.separate ? c.samples : 1, per_pixel = c.separate ? 1 : c.samples;
  bool ok = true;
  for (int plane = 0; plane < planes; ++plane) {
    for (int top = 0; top < kH; top += ch) {
      for (int left = 0; left < kW; left += cw) {
        // Outside the picture: padding of a tile, not written for a strip.
        const int rows = c.tiled ? ch : std::min(ch, kH - top);
        std::vector<uint16_t> wide(static_cast<size_t>(cw) * rows * per_pixel, 0);
        for (int r = 0; r < rows; ++r) {
          for (int x = 0; x < cw; ++x) {
            for (int k = 0; k < per_pixel; ++k) {
              const int px = left + x, py = top + r, s = c.separate ? plane : k;
              if (px < kW && py < kH)
                wide[(static_cast<size_t>(r) * cw + x) * per_pixel + k] = Sample16(c, px, py, s);
            }
          }
        }
        std::vector<uint8_t> narrow(wide.size());
        std::transform(wide.begin(), wide.end(), narrow.begin(),
                       [](uint16_t v) { return static_cast<uint8_t>(Reduce(v)); });
        void* data = bits == 16 ? static_cast<void*>(wide.data()) : narrow.data();
        const tmsize_t size = static_cast<tmsize_t>(wide.size() * (bits / 8));
        if (c.tiled) {
          ok = ok && TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, plane), data,
                                          size) == size;
        } else {
          ok = ok &&
               TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, top, plane), data, size) == size;
        }
      }
    }
  }
  TIFFClose(tif);
  return ok;
}

class WideTiff : public testing::TestWithParam<WideCase> {};

TEST_P(WideTiff, ReadsAsItsSamplesRoundedAndAsItsEightBitVersion) {
  const WideCase& c = GetParam();
  ScratchDir dir;
  const std::string wide = dir.File("wide.tif"), narrow = dir.File("narrow.tif");
  ASSERT_TRUE(WriteCase(c, wide, 16));
  ASSERT_TRUE(WriteCase(c, narrow, 8));
  KitImage image;
  auto reader = MakeTiffReader();
  Status failure;
  ASSERT_EQ(ReadWith(*reader, wide, image, &failure), "ok") << failure.reason();
  // The stored pixels; the kit turns them by the orientation, as for any file.
  EXPECT_EQ(reader->meta().orientation, c.orientation);
  ASSERT_EQ(image.width(), kW);
  ASSERT_EQ(image.height(), kH);
  ASSERT_EQ(image.bpp(), IsAlpha(c) ? 32 : 24);
  const int step = image.bpp() / 8;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = image.row(y) + step * x;
      ASSERT_EQ(std::vector<uint8_t>(p, p + step), ExpectedPixel(c, x, y)) << x << "," << y;
    }
  }
  KitImage eight;
  ASSERT_EQ(ReadWith(*reader, narrow, eight), "ok");
  EXPECT_TRUE(SameImage(image, eight));
}

constexpr uint16_t kGrey = PHOTOMETRIC_MINISBLACK, kRgb = PHOTOMETRIC_RGB;
constexpr int kAssoc = EXTRASAMPLE_ASSOCALPHA, kUnass = EXTRASAMPLE_UNASSALPHA;
constexpr int kUnspecified = EXTRASAMPLE_UNSPECIFIED;
constexpr uint16_t kTopLeft = ORIENTATION_TOPLEFT;
constexpr uint16_t kNone = COMPRESSION_NONE, kLzw = COMPRESSION_LZW;
constexpr uint16_t kDeflate = COMPRESSION_ADOBE_DEFLATE;

INSTANTIATE_TEST_SUITE_P(
    Layouts, WideTiff,
    testing::Values(
        WideCase{"GreyStrips", kGrey, kNoExtra, 1, false, false, kTopLeft, kDeflate},
        WideCase{"WhiteIsZeroStrips", PHOTOMETRIC_MINISWHITE, kNoExtra, 1, false, false, kTopLeft,
                 kNone},
        WideCase{"GreyTiles", kGrey, kNoExtra, 1, true, false, kTopLeft, kLzw},
        WideCase{"GreyUnassociatedStrips", kGrey, kUnass, 2, false, false, kTopLeft, kNone},
        WideCase{"GreyAssociatedPlanarTiles", kGrey, kAssoc, 2, true, true, kTopLeft, kDeflate},
        // One unmarked extra sample beside grey is not alpha.
        WideCase{"GreyUnspecifiedExtra", kGrey, kUnspecified, 2, false, false, kTopLeft, kNone},
        WideCase{"RgbStrips", kRgb, kNoExtra, 3, false, false, kTopLeft, kNone},
        WideCase{"RgbPlanarStrips", kRgb, kNoExtra, 3, false, true, kTopLeft, kLzw},
        WideCase{"RgbTiles", kRgb, kNoExtra, 3, true, false, kTopLeft, kDeflate},
        WideCase{"RgbPlanarTiles", kRgb, kNoExtra, 3, true, true, kTopLeft, kNone},
        WideCase{"RgbUnassociatedStrips", kRgb, kUnass, 4, false, false, kTopLeft, kDeflate},
        WideCase{"RgbUnassociatedPlanarTiles", kRgb, kUnass, 4, true, true, kTopLeft, kNone},
        WideCase{"RgbAssociatedStrips", kRgb, kAssoc, 4, false, false, kTopLeft, kNone},
        WideCase{"RgbAssociatedTiles", kRgb, kAssoc, 4, true, false, kTopLeft, kLzw},
        // A fourth sample unmarked or undeclared is associated alpha.
        WideCase{"RgbUnspecifiedExtra", kRgb, kUnspecified, 4, false, false, kTopLeft, kNone},
        WideCase{"RgbUndeclaredFourth", kRgb, kNoExtra, 4, true, false, kTopLeft, kNone},
        // Samples after the alpha are skipped.
        WideCase{"RgbAlphaAndMore", kRgb, kUnass, 5, false, false, kTopLeft, kNone},
        WideCase{"RgbAlphaAndMorePlanar", kRgb, kUnass, 5, true, true, kTopLeft, kNone},
        WideCase{"RgbBottomRight", kRgb, kNoExtra, 3, false, false, ORIENTATION_BOTRIGHT, kNone},
        WideCase{"RgbaRightTopTiles", kRgb, kUnass, 4, true, false, ORIENTATION_RIGHTTOP, kDeflate},
        WideCase{"GreyAlphaLeftBotPlanar", kGrey, kAssoc, 2, false, true, ORIENTATION_LEFTBOT,
                 kNone}),
    [](const testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

// Broken 16-bit data, in strips and in tiles: refused with the reason.
struct BrokenCase {
  const char* name;
  WideCase layout;
  void (*damage)(Bytes&);
  const char* reason;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenWideTiff : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenWideTiff, IsRefusedWithItsReason) {
  const BrokenCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.File("broken.tif");
  ASSERT_TRUE(WriteCase(c.layout, path, 16));
  Bytes bytes = ReadBytes(path);
  c.damage(bytes);
  WriteBytes(path, bytes);
  KitImage image;
  auto reader = MakeTiffReader();
  StderrCapture err(dir.File("stderr.txt"));
  Status failure;
  EXPECT_EQ(ReadWith(*reader, path, image, &failure), "decode");
  EXPECT_EQ(failure.reason(), c.reason);
  EXPECT_EQ(err.Finish(), "");
}

// libtiff writes the pixel data from offset 8, the directory after it.
void Scramble(Bytes& b) {
  for (size_t i = 40; i < 400; ++i) b[i] = static_cast<uint8_t>(i * 37);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWideTiff,
    testing::Values(BrokenCase{"DeflateTilesCorrupt",
                               {"", kRgb, kUnass, 4, true, false, kTopLeft, kDeflate},
                               Scramble,
                               "damaged TIFF data"},
                    BrokenCase{"LzwPlanarStripsCorrupt",
                               {"", kRgb, kNoExtra, 3, false, true, kTopLeft, kLzw},
                               Scramble,
                               "damaged TIFF data"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamberlo::kit
