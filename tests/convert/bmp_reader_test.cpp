// The BMP reader: both row orders, both header kinds, files from independent
// encoders, and headers that lie about sizes and offsets.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "convert/kit.h"
#include "convert/own_formats_support.h"
#include "convert/reader.h"
#include "convert/writers.h"
#include "oracles/convert_operations.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

// Fixture directory, joined with names such as "bmp_win_7x3.bmp"; the trailing slash lets the
// names be appended directly.
const std::string kData = std::string(TAMBERLO_TEST_DATA) + "/convert/";

// Writes v little-endian into four existing bytes. For example, Put32(b, 22, -4) writes FC FF FF
// FF into the height field. The vector must already hold at + 4 bytes, because operator[] never
// grows it.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The two-byte form, used for the bit count at offset 28 and for the 16-bit fields of the OS/2
// header.
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Decodes with the BMP reader alone; an empty image when it refuses.
KitImage ReadBmp(const std::string& path) {
  KitImage image;
  auto reader = MakeBmpReader();
  // A refusal at Open is followed by Reset and Clear, so a refusal at either step leaves the
  // caller with an empty image and nothing else to check.
  if (!reader->Open(path, &image).ok()) {
    reader->Reset();
    image.Clear();
    return image;
  }
  // A failure at Decode also empties the image, so both refusal steps look the same to the tests.
  if (!reader->Decode().ok()) image.Clear();
  return image;
}

Bytes BmpOf(const KitImage& image) {
  // Writes the image as a 24-bit file in a scratch directory and returns its bytes. EXPECT is used
  // instead of ASSERT because the helper returns a value.
  test::ScratchDir dir;
  EXPECT_TRUE(WriteBmp(dir.File("x.bmp"), image, 24).ok());
  return test::ReadBytes(dir.File("x.bmp"));
}

// The fixtures' picture: R = 37x, G = 91y, B = 13xy + 5 (mod 256).
Bytes Pattern(int width, int height) {
  // Builds row-major R, G, B triplets. For example, pixel (2, 1) is R 74, G 91, B 2·1·13 + 5 = 31.
  Bytes rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<uint8_t>(x * 37 % 256));
      rgb.push_back(static_cast<uint8_t>(y * 91 % 256));
      rgb.push_back(static_cast<uint8_t>((x * y * 13 + 5) % 256));
    }
  }
  return rgb;
}

class BmpRoundTrip : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(BmpRoundTrip, ReadsBackWhatTheWriterWrote) {
  const auto [width, height] = GetParam();
  // The seed is width × height, so each size gets different noise.
  const KitImage image = test::NoiseImage(width, height, static_cast<uint32_t>(width * height));
  test::ScratchDir dir;
  ASSERT_TRUE(WriteBmp(dir.File("r.bmp"), image, 24).ok());
  const KitImage back = ReadBmp(dir.File("r.bmp"));
  ASSERT_EQ(back.bpp(), 24);
  EXPECT_EQ(back.width(), width);
  EXPECT_EQ(back.height(), height);
  EXPECT_EQ(test::PixelsOf(back), test::PixelsOf(image));
}

// Widths 1, 2, 5, 37 and 400 need 1, 2, 1, 1 and 0 padding bytes per row. The 400 × 3000 case
// exercises a large file.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpRoundTrip,
                         testing::Values(std::pair{1, 1}, std::pair{2, 3}, std::pair{5, 4},
                                         std::pair{37, 23}, std::pair{400, 3000}));

TEST(BmpReader, TopDownAndBottomUpTwinsDecodeAlike) {
  const KitImage image = test::NoiseImage(5, 4, 3);
  // A 5 × 4 image written at 24 bits is a 54-byte header plus four 16-byte rows.
  const Bytes bottom_up = BmpOf(image);
  // The twin: negative height, rows stored in the opposite order.
  Bytes top_down(bottom_up.begin(), bottom_up.begin() + 54);
  // Offset 22 is the height of the 40-byte header. Writing -4 (FC FF FF FF) marks the rows as
  // stored top-down.
  Put32(top_down, 22, static_cast<uint32_t>(-4));
  // Each row holds 5 × 3 = 15 bytes, rounded up to a multiple of four.
  const size_t stride = 16;
  // The bottom-up file stores the picture's top row last, so copying rows from i = 3 down to 0
  // puts the top row first.
  for (int i = 3; i >= 0; --i) {
    const auto row = bottom_up.begin() + 54 + static_cast<std::ptrdiff_t>(i * stride);
    top_down.insert(top_down.end(), row, row + stride);
  }
  test::ScratchDir dir;
  test::WriteBytes(dir.File("up.bmp"), bottom_up);
  test::WriteBytes(dir.File("down.bmp"), top_down);
  const KitImage a = ReadBmp(dir.File("up.bmp"));
  const KitImage b = ReadBmp(dir.File("down.bmp"));
  ASSERT_FALSE(a.Empty());
  ASSERT_FALSE(b.Empty());
  EXPECT_EQ(test::PixelsOf(a), test::PixelsOf(image));
  EXPECT_EQ(test::PixelsOf(b), test::PixelsOf(image));

  // Through the operation, too: both give byte-identical output.
  ASSERT_EQ(ConvertToBmp(dir.File("up.bmp").c_str(), dir.File("up_out.bmp").c_str()), 1);
  // ConvertToBmp returns 1 on success. Comparing the two outputs byte for byte shows that the
  // input's row order leaves no trace in what is written.
  ASSERT_EQ(ConvertToBmp(dir.File("down.bmp").c_str(), dir.File("down_out.bmp").c_str()), 1);
  EXPECT_EQ(test::ReadBytes(dir.File("up_out.bmp")), test::ReadBytes(dir.File("down_out.bmp")));
}

// Files written by Pillow (40-byte header) and ImageMagick (OS/2 12-byte header).
class BmpFixture : public testing::TestWithParam<const char*> {};

TEST_P(BmpFixture, DecodesThePattern) {
  // At 7 pixels wide a row has 21 bytes padded to 24, so the fixtures cover three padding bytes,
  // which the written sizes above do not.
  const KitImage image = ReadBmp(kData + GetParam());
  ASSERT_EQ(image.bpp(), 24);
  EXPECT_EQ(image.width(), 7);
  EXPECT_EQ(image.height(), 3);
  EXPECT_EQ(test::PixelsOf(image), Pattern(7, 3));
}

INSTANTIATE_TEST_SUITE_P(Encoders, BmpFixture,
                         testing::Values("bmp_win_7x3.bmp", "bmp_os2_7x3.bmp"));

TEST(BmpReader, AcceptsBitFieldsCompressionAndTheBaSignatureAt24Bits) {
  const KitImage image = test::NoiseImage(3, 2, 9);
  Bytes file = BmpOf(image);
  // Offset 30 is the compression field. Value 3 marks bit fields, and with the 'A' at byte 1 the
  // signature reads "BA". The test requires the pixels to stay the same.
  Put32(file, 30, 3);
  file[1] = 'A';
  test::ScratchDir dir;
  test::WriteBytes(dir.File("bf.bmp"), file);
  EXPECT_EQ(test::PixelsOf(ReadBmp(dir.File("bf.bmp"))), test::PixelsOf(image));
}

TEST(BmpReader, ReadsTheNextFileAfterARefusalAndAReset) {
  KitImage image;
  auto reader = MakeBmpReader();
  EXPECT_FALSE(
      reader->Open(std::string(TAMBERLO_TEST_DATA) + "/hostile/bmp_64bit.bmp", &image).ok());
  // Without this Reset, the refused file's state could reach the next Open. The test checks that a
  // reset reader decodes normally.
  reader->Reset();
  // The same reader object opens the next files after a reset: a palette
  // one (Pillow's 8-bit file), then a 24-bit one.
  ASSERT_TRUE(reader->Open(kData + "bmp_p8_7x3.bmp", &image).ok());
  ASSERT_TRUE(reader->Decode().ok());
  // A palette file keeps its 8-bit indices and a 256-entry palette instead of being expanded to 24
  // bits.
  EXPECT_EQ(image.bpp(), 8);
  EXPECT_EQ(image.palette_size(), 256);
  // A second Open follows a successful decode with no Reset between them.
  ASSERT_TRUE(reader->Open(kData + "bmp_win_7x3.bmp", &image).ok());
  ASSERT_TRUE(reader->Decode().ok());
  EXPECT_EQ(test::PixelsOf(image), Pattern(7, 3));
}

// Headers that lie: each row damages a valid 5 x 4 file (stride 16, 118 bytes).
struct HostileCase {
  // Becomes the test name through the name generator at the end of the instantiation.
  const char* name;
  // Mutates a valid 118-byte file in place, before it is written to disk.
  std::function<void(Bytes&)> damage;
};

class BmpHostileHeader : public testing::TestWithParam<HostileCase> {};

TEST_P(BmpHostileHeader, IsUndecodable) {
  Bytes file = BmpOf(test::NoiseImage(5, 4, 5));
  // 54 header bytes plus 4 rows of 16 bytes gives 118, which every damage offset below relies on.
  ASSERT_EQ(file.size(), 118u);
  GetParam().damage(file);
  test::ScratchDir dir;
  test::WriteBytes(dir.File("bad.bmp"), file);
  EXPECT_TRUE(ReadBmp(dir.File("bad.bmp")).Empty());
  KitImage image;
  // The general loader must also refuse the file, returning kUndecodable and leaving the image
  // empty.
  EXPECT_EQ(LoadAnyImage(dir.File("bad.bmp"), image), kUndecodable);
  EXPECT_TRUE(image.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpHostileHeader,
    testing::Values(
        HostileCase{"OffsetFFFFFFFF", [](Bytes& b) { Put32(b, 10, 0xFFFFFFFFu); }},
        HostileCase{"OffsetPastTheEnd", [](Bytes& b) { Put32(b, 10, 119); }},
        HostileCase{"OffsetInsideFileHeader", [](Bytes& b) { Put32(b, 10, 10); }},
        HostileCase{"OffsetZero", [](Bytes& b) { Put32(b, 10, 0); }},
        HostileCase{"OffsetCutsWindowsHeader", [](Bytes& b) { Put32(b, 10, 14 + 16); }},
        HostileCase{"SizeOverflows",
                    [](Bytes& b) {
                      // A width and height of INT32_MAX make width × height × 3 overflow any 32-
                      // or 64-bit signed count.
                      Put32(b, 18, INT32_MAX);
                      Put32(b, 22, INT32_MAX);
                    }},
        HostileCase{"Over4GiBClaimed",
                    [](Bytes& b) {
                      // 65536 × 65536 pixels at 3 bytes each claims 12 GiB, while the file holds
                      // 64 bytes of rows.
                      Put32(b, 18, 65536);
                      Put32(b, 22, 65536);
                    }},
        HostileCase{"HeightIntMin", [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
        HostileCase{"HeightZero", [](Bytes& b) { Put32(b, 22, 0); }},
        HostileCase{"WidthZero", [](Bytes& b) { Put32(b, 18, 0); }},
        HostileCase{"WidthNegative", [](Bytes& b) { Put32(b, 18, static_cast<uint32_t>(-5)); }},
        HostileCase{"HeightBeyondData", [](Bytes& b) { Put32(b, 22, 5); }},
        HostileCase{"TopDownBeyondData", [](Bytes& b) { Put32(b, 22, static_cast<uint32_t>(-5)); }},
        HostileCase{"LastByteMissing", [](Bytes& b) { b.pop_back(); }},
        HostileCase{"HalfTheRows", [](Bytes& b) { b.resize(54 + 32); }},
        HostileCase{"NoRows", [](Bytes& b) { b.resize(54); }},
        HostileCase{"FileHeaderOnly", [](Bytes& b) { b.resize(14); }},
        HostileCase{"TwoBytes", [](Bytes& b) { b.resize(2); }},
        HostileCase{"Rle8", [](Bytes& b) { Put32(b, 30, 1); }},
        HostileCase{"Rle4", [](Bytes& b) { Put32(b, 30, 2); }},
        HostileCase{"CompressionJpeg", [](Bytes& b) { Put32(b, 30, 4); }},
        HostileCase{"Compression2Pow31", [](Bytes& b) { Put32(b, 30, 0x80000000u); }},
        HostileCase{"EightBits", [](Bytes& b) { Put16(b, 28, 8); }},
        HostileCase{"ThirtyTwoBits", [](Bytes& b) { Put16(b, 28, 32); }},
        HostileCase{"Os2HeaderCut",
                    [](Bytes& b) {
                      // A header size of 12 selects the OS/2 form. A data offset of 22 leaves only
                      // 8 of its 12 bytes before the rows.
                      Put32(b, 14, 12);
                      Put32(b, 10, 14 + 8);
                    }},
        HostileCase{"Os2ZeroWidth",
                    [](Bytes& b) {
                      // In the OS/2 header, width, height, planes and bit count are 16-bit fields
                      // at 18, 20, 22 and 24. Offset 26 is 14 + 12.
                      Put32(b, 14, 12);
                      Put32(b, 10, 26);
                      Put16(b, 18, 0);
                      Put16(b, 20, 4);
                      Put16(b, 24, 24);
                    }},
        HostileCase{"Os2Oversized",
                    [](Bytes& b) {
                      // Reuses the OS/2 layout of the previous case, with 65535 × 65535 pixels
                      // declared for a file of 118 bytes.
                      Put32(b, 14, 12);
                      Put32(b, 10, 26);
                      Put16(b, 18, 65535);
                      Put16(b, 20, 65535);
                      Put16(b, 24, 24);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The shared corpus of malformed files: every BMP there is undecodable.
TEST(BmpReader, HostileCorpusIsUndecodable) {
  const std::filesystem::path corpus = std::string(TAMBERLO_TEST_DATA) + "/hostile";
  // A checkout without the corpus skips the test instead of failing it.
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no hostile corpus";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches only at the start, so this is a prefix test for "bmp_".
    if (name.rfind("bmp_", 0) != 0) continue;
    ++seen;
    KitImage image;
    EXPECT_EQ(LoadAnyImage(entry.path().string(), image), kUndecodable) << name;
    EXPECT_TRUE(image.Empty()) << name;
  }
  // Requiring at least one match stops an empty or renamed corpus from passing without checking
  // anything.
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace tamberlo::kit
