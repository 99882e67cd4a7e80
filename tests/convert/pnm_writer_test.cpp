// PPM, PGM and PBM output: headers, plain line breaks and grey levels
// (format_round_trip_test reads their files back).
#include <filesystem>
#include <string>

#include "convert/own_formats_support.h"
#include "convert/writers.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

// Writes image as kind 24 (PPM), 8 (PGM) or 1 (PBM) in a fresh scratch directory and returns the
// file's bytes. A failed write is recorded with EXPECT, so the caller still compares whatever was
// read.
Bytes WriteAndRead(const KitImage& image, int kind, bool plain) {
  test::ScratchDir dir;
  const std::string path = dir.File("out.pnm");
  EXPECT_TRUE(WritePnm(path, image, kind, plain).ok());
  return test::ReadBytes(path);
}

struct HeaderCase {
  const char* name;
  int kind;
  bool plain;
  const char* header;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class PnmHeader : public testing::TestWithParam<HeaderCase> {};

// Only the header prefix is compared. The 640 x 3 noise picture supplies the size line "640 3".
TEST_P(PnmHeader, StartsWithMagicCommentAndSize) {
  const HeaderCase& c = GetParam();
  const Bytes file = WriteAndRead(test::NoiseImage(640, 3), c.kind, c.plain);
  const std::string header = c.header;
  ASSERT_GE(file.size(), header.size());
  EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header.size())),
            header);
}

// Plain PPM and PGM use P3 and P2, raw ones P6 and P5. PBM has no maxval line and is always
// written as plain P1, whatever the raw flag says.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PnmHeader,
    testing::Values(HeaderCase{"RawPpm", 24, false, "P6\n#Created by Quorlanix 1.0\n640 3 255\n"},
                    HeaderCase{"PlainPpm", 24, true, "P3\n#Created by Quorlanix 1.0\n640 3 255\n"},
                    HeaderCase{"RawPgm", 8, false, "P5\n#Created by Quorlanix 1.0\n640 3 255\n"},
                    HeaderCase{"PlainPgm", 8, true, "P2\n#Created by Quorlanix 1.0\n640 3 255\n"},
                    HeaderCase{"Pbm", 1, true, "P1\n#Created by Quorlanix 1.0\n640 3\n"},
                    HeaderCase{"PbmRawFlagIgnored", 1, false,
                               "P1\n#Created by Quorlanix 1.0\n640 3\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PnmWriter, PlainPpmBreaksAfterEveryFifthPixelAndEndsWithItsSeparator) {
  // 2 x 3 pixels: values 1..18.
  Bytes pixels;
  // Eighteen byte values make six RGB pixels of a 2 x 3 image.
  for (uint8_t v = 1; v <= 18; ++v) pixels.push_back(v);
  const Bytes file = WriteAndRead(test::ImageOf(2, 3, 24, pixels), 24, true);
  // Fifteen values (five pixels) fill the first line before a line feed. Every value, the last
  // included, is followed by its separator, so the file ends with a blank.
  const std::string body = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n16 17 18 ";
  EXPECT_EQ(file, test::BytesOf("P3\n#Created by Quorlanix 1.0\n2 3 255\n" + body));
}

TEST(PnmWriter, PbmMarksLevelsBelow128AsBlack) {
  // 255 and 128 give 0 (white), while 0 and 127 give 1 (black): the threshold is below 128.
  const Bytes file = WriteAndRead(test::ImageOf(4, 1, 8, {255, 0, 128, 127}), 1, true);
  EXPECT_EQ(file, test::BytesOf("P1\n#Created by Quorlanix 1.0\n4 1\n0 1 0 1 "));
}

TEST(PnmWriter, PgmOfPrimaryColoursUsesTheGreyFormula) {
  const Bytes file =
      WriteAndRead(test::ImageOf(3, 1, 24, {255, 0, 0, 0, 255, 0, 0, 0, 255}), 8, false);
  // Pure red, green and blue map to the three raw P5 bytes in that order. The raw body has no
  // separators.
  EXPECT_EQ(file, test::BytesOf(std::string("P5\n#Created by Quorlanix 1.0\n3 1 255\n") +
                                "\x4C\x95\x1D"));
}

// The plain bodies by the plain rule: every value's decimal text, a line feed
// after every `per_line`-th value of the whole image, else a blank.
std::string PlainByRule(const Bytes& values, size_t per_line, bool bits) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    out += bits ? (values[i] < 128 ? "1" : "0") : std::to_string(values[i]);
    out += (i + 1) % per_line == 0 ? '\n' : ' ';
  }
  return out;
}

TEST(PnmWriter, PlainBodiesMatchTheRuleAcrossRowEnds) {
  // 37 x 7 crosses row ends at every counter position; the pattern covers 0..255.
  const KitImage rgb = test::NoiseImage(37, 7, 5);
  Bytes grey;
  // The grey levels come from owntest::Grey applied to each RGB triple, the formula the PGM and
  // PBM output is checked against.
  for (size_t i = 0; i < rgb.size_bytes(); i += 3) {
    grey.push_back(owntest::Grey(rgb.pixels()[i], rgb.pixels()[i + 1], rgb.pixels()[i + 2]));
  }
  const std::string size = "37 7";
  // Plain PPM breaks after every 15 values. Plain PGM and PBM below break after every 32.
  EXPECT_EQ(WriteAndRead(rgb, 24, true),
            test::BytesOf("P3\n#Created by Quorlanix 1.0\n" + size + " 255\n" +
                          PlainByRule(test::PixelsOf(rgb), 15, false)));
  EXPECT_EQ(WriteAndRead(rgb, 8, true), test::BytesOf("P2\n#Created by Quorlanix 1.0\n" + size +
                                                      " 255\n" + PlainByRule(grey, 32, false)));
  EXPECT_EQ(WriteAndRead(rgb, 1, true), test::BytesOf("P1\n#Created by Quorlanix 1.0\n" + size +
                                                      "\n" + PlainByRule(grey, 32, true)));
}

TEST(PnmWriter, RefusesOtherKindsWithoutCreatingAFile) {
  test::ScratchDir dir;
  const std::string path = dir.File("out.pnm");
  // Kind 16 and an empty image are both refused, and neither call may leave the file behind.
  EXPECT_FALSE(WritePnm(path, test::NoiseImage(2, 2), 16, false).ok());
  EXPECT_FALSE(WritePnm(path, KitImage(), 24, false).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tamberlo::kit
