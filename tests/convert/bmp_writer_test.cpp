// The BMP writer: exact header and row bytes (format_round_trip_test reads
// its files back).
#include <gtest/gtest.h>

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

// Reads four little-endian bytes. The top byte is widened to uint32_t before the shift by 24,
// because a promoted int would overflow for values 0x80 and above.
uint32_t U32At(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

TEST(BmpWriter, OnePixelIs58BytesExactly) {
  const KitImage image = test::ImageOf(1, 1, 24, {0x11, 0x22, 0x33});
  test::ScratchDir dir;
  ASSERT_TRUE(WriteBmp(dir.File("one.bmp"), image, 24).ok());
  // 54 header bytes, then 3 pixel bytes and 1 padding byte, giving the 58 stored at offset 2.
  const Bytes expected = {
      'B',  'M',  58,   0, 0, 0,        // signature, file size
      0,    0,    0,    0,              // reserved
      54,   0,    0,    0,              // pixel data offset
      40,   0,    0,    0,              // header size
      1,    0,    0,    0,              // width
      1,    0,    0,    0,              // height, positive: bottom-up
      1,    0,    24,   0,              // planes, bits per pixel
      0,    0,    0,    0,              // compression
      0,    0,    0,    0,              // image size
      0,    0,    0,    0, 0, 0, 0, 0,  // resolutions
      0,    0,    0,    0, 0, 0, 0, 0,  // colours used, important
      0x33, 0x22, 0x11, 0,              // B, G, R and one padding byte
  };
  EXPECT_EQ(test::ReadBytes(dir.File("one.bmp")), expected);
}

// Widths 1 to 5 need 1, 2, 3, 0 and 1 padding bytes per row.
class BmpWriterWidth : public testing::TestWithParam<int> {};

TEST_P(BmpWriterWidth, RowsGoBottomUpAsBgrPaddedWithZeroes) {
  const int width = GetParam();
  const int height = 3;
  const KitImage image = test::NoiseImage(width, height, static_cast<uint32_t>(width));
  test::ScratchDir dir;
  ASSERT_TRUE(WriteBmp(dir.File("w.bmp"), image, 24).ok());
  const Bytes file = test::ReadBytes(dir.File("w.bmp"));

  // Rounds 3 × width up to a multiple of four. For example, width 5 gives (15 + 3) / 4 × 4 = 16
  // and width 4 gives 12.
  const size_t stride = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
  ASSERT_EQ(file.size(), 54 + height * stride);
  EXPECT_EQ(U32At(file, 2), file.size());
  EXPECT_EQ(U32At(file, 10), 54u);
  EXPECT_EQ(U32At(file, 18), static_cast<uint32_t>(width));
  EXPECT_EQ(U32At(file, 22), static_cast<uint32_t>(height));
  for (int i = 0; i < height; ++i) {
    // File row i holds image row height - 1 - i, because a positive height means bottom-up order.
    const uint8_t* src = image.row(height - 1 - i);
    const size_t at = 54 + i * stride;
    for (int x = 0; x < width; ++x) {
      // The image's bytes are R, G, B, and the file stores them reversed, so file byte 0 is source
      // byte 2.
      EXPECT_EQ(file[at + 3 * x + 0], src[3 * x + 2]) << "row " << i << " x " << x;
      EXPECT_EQ(file[at + 3 * x + 1], src[3 * x + 1]);
      EXPECT_EQ(file[at + 3 * x + 2], src[3 * x + 0]);
    }
    // Bytes from 3 × width to the end of the stride must be zero. Width 4 has none, so this loop
    // does not run for it.
    for (size_t p = 3 * width; p < stride; ++p)
      EXPECT_EQ(file[at + p], 0) << "padding of row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpWriterWidth, testing::Values(1, 2, 3, 4, 5));

TEST(BmpWriter, ExpandsGreyToEqualChannels) {
  // A 3 × 1 grey image at 8 bits is written at 24 bits.
  const KitImage grey = test::ImageOf(3, 1, 8, {0, 77, 255});
  test::ScratchDir dir;
  ASSERT_TRUE(WriteBmp(dir.File("g.bmp"), grey, 24).ok());
  const Bytes file = test::ReadBytes(dir.File("g.bmp"));
  // The 9 pixel bytes are padded to a 12-byte row.
  ASSERT_EQ(file.size(), 54u + 12u);
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()),
            (Bytes{0, 0, 0, 77, 77, 77, 255, 255, 255, 0, 0, 0}));
}

TEST(BmpWriter, RefusesOtherDepthsEmptyImagesAndUncreatableFiles) {
  test::ScratchDir dir;
  const KitImage image = test::NoiseImage(2, 2);
  // Only depth 24 is accepted. A refusal leaves no file behind, and neither does an empty image.
  EXPECT_FALSE(WriteBmp(dir.File("d8.bmp"), image, 8).ok());
  EXPECT_FALSE(std::filesystem::exists(dir.File("d8.bmp")));
  EXPECT_FALSE(WriteBmp(dir.File("empty.bmp"), KitImage(), 24).ok());
  EXPECT_FALSE(std::filesystem::exists(dir.File("empty.bmp")));
  // A path whose folders do not exist makes the write fail.
  EXPECT_FALSE(WriteBmp(dir.File("no/such/folder/x.bmp"), image, 24).ok());
}

}  // namespace
}  // namespace tamberlo::kit
