// PCX output: the header and the run-length coder (format_round_trip_test
// reads its files back).
#include <filesystem>
#include <string>

#include "convert/own_formats.h"
#include "convert/own_formats_support.h"
#include "convert/writers.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

Bytes Repeat(size_t n, uint8_t v) { return Bytes(n, v); }

struct RleCase {
  const char* name;
  Bytes line;
  Bytes encoded;
};
void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }

class PcxRunLength : public testing::TestWithParam<RleCase> {};

TEST_P(PcxRunLength, EncodesAsLaidOut) {
  const RleCase& c = GetParam();
  // Sized for the worst case, where every byte becomes a count and a value. PcxEncode returns how
  // many bytes it used, and the vector is cut to that.
  Bytes out(2 * c.line.size() + 1);
  out.resize(own::PcxEncode(c.line.data(), c.line.size(), out.data()));
  EXPECT_EQ(out, c.encoded);
}

// Runs stop at 63: 200 equal bytes become three 0xFF counts (63 each) and 0xCB (11). Any byte of
// 0xC0 or above, even alone, gets the count 0xC1 so it is not read as a count. Lower single bytes
// stay literal, and equal pairs become runs.
INSTANTIATE_TEST_SUITE_P(
    Lines, PcxRunLength,
    testing::Values(RleCase{"TwoHundredEqualBytes",
                            Repeat(200, 0x07),
                            {0xFF, 0x07, 0xFF, 0x07, 0xFF, 0x07, 0xCB, 0x07}},
                    RleCase{"SingleHighByte", {0x10, 0xC5, 0x20}, {0x10, 0xC1, 0xC5, 0x20}},
                    RleCase{"SingleLowByte", {0x41}, {0x41}},
                    RleCase{"TwoEqualBytes", {0x41, 0x41}, {0xC2, 0x41}},
                    RleCase{"RunOf64LeavesASingle", Repeat(64, 0xC0), {0xFF, 0xC0, 0xC1, 0xC0}},
                    RleCase{"EqualHighBytesPair", {0xFF, 0xFF, 0x00}, {0xC2, 0xFF, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes at depth 24 into a scratch file and returns its bytes, read before the directory is
// removed.
Bytes WriteAndRead(const KitImage& image) {
  test::ScratchDir dir;
  const std::string path = dir.File("out.pcx");
  EXPECT_TRUE(WritePcx(path, image, 24).ok());
  return test::ReadBytes(path);
}

TEST(PcxWriter, HeaderOfAnOddWidthImage) {
  Bytes expected(128, 0);
  auto le16 = [&](size_t at, int v) {
    expected[at] = static_cast<uint8_t>(v);
    expected[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  expected[0] = 10;
  expected[1] = 5;
  expected[2] = 1;
  expected[3] = 8;
  le16(8, 300);   // x max = width - 1
  le16(10, 2);    // y max = height - 1
  le16(12, 300);  // resolution
  le16(14, 300);
  expected[65] = 3;
  le16(66, 302);  // bytes per plane line: width rounded up to even
  le16(70, 800);
  le16(72, 600);
  const Bytes file = WriteAndRead(test::NoiseImage(301, 3));
  ASSERT_GE(file.size(), 128u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 128), expected);
}

TEST(PcxWriter, ScanLinesRunAcrossPlanesAndPadOddWidthsWithZero) {
  // A row of two pixels of grey 7: the three planes are one run of six.
  const Bytes even = WriteAndRead(test::ImageOf(2, 1, 24, Repeat(6, 7)));
  EXPECT_EQ(Bytes(even.begin() + 128, even.end()), (Bytes{0xC6, 0x07}));
  // One pixel: each plane is the value and a zero fill byte.
  const Bytes odd = WriteAndRead(test::ImageOf(1, 2, 24, {1, 2, 3, 0xD0, 0xD0, 9}));
  // Second row (0xD0, 0xD0, 9): each high value takes the count 0xC1, and the zero pad after each
  // plane keeps the R and G values from joining into one run.
  EXPECT_EQ(Bytes(odd.begin() + 128, odd.end()),
            (Bytes{1, 0, 2, 0, 3, 0, 0xC1, 0xD0, 0, 0xC1, 0xD0, 0, 9, 0}));
}

// The grey row 5 6 is repeated for the R, G and B planes. The even width needs no pad, and no
// neighbours are equal, so every byte is literal.
TEST(PcxWriter, GreySourceIsWrittenAsThreeEqualPlanes) {
  const Bytes file = WriteAndRead(test::ImageOf(2, 1, 8, {5, 6}));
  EXPECT_EQ(Bytes(file.begin() + 128, file.end()), (Bytes{5, 6, 5, 6, 5, 6}));
}

// Depth 32 and an empty image are both refused, and neither leaves a file behind.
TEST(PcxWriter, RefusesOtherDepthsWithoutCreatingAFile) {
  test::ScratchDir dir;
  const std::string path = dir.File("out.pcx");
  EXPECT_FALSE(WritePcx(path, test::NoiseImage(2, 2), 32).ok());
  EXPECT_FALSE(WritePcx(path, KitImage(), 24).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tamberlo::kit
