// Softimage PIC output: the header, the channel packet and the pixel rows.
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

// Writes at depth 24 into a scratch file and returns its bytes before the directory is removed.
Bytes WriteAndRead(const KitImage& image) {
  test::ScratchDir dir;
  const std::string path = dir.File("out.pic");
  EXPECT_TRUE(WritePic(path, image, 24).ok());
  return test::ReadBytes(path);
}

TEST(PicWriter, HeaderPacketAndRowsTopToBottom) {
  const KitImage image = test::NoiseImage(7, 3);
  const Bytes file = WriteAndRead(image);
  // A 104-byte header and a 4-byte channel packet, then 7 x 3 pixels of three bytes each,
  // uncompressed.
  ASSERT_EQ(file.size(), 104u + 4u + 3u * 7u * 3u);

  Bytes header(104, 0);
  const Bytes magic = {0x53, 0x80, 0xF6, 0x34};
  std::copy(magic.begin(), magic.end(), header.begin());
  const std::string comment = "Create byOrvinkessal";
  std::copy(comment.begin(), comment.end(), header.begin() + 8);
  const std::string id = "PICT";
  std::copy(id.begin(), id.end(), header.begin() + 88);
  // Width and height are big-endian 16-bit fields at 92 and 94; both sizes are under 256, so only
  // the low bytes are set.
  header[93] = 7;                                // width
  header[95] = 3;                                // height
  const Bytes ratio = {0x40, 0x15, 0x55, 0x55};  // 7 / 3 as a big-endian single
  std::copy(ratio.begin(), ratio.end(), header.begin() + 96);
  header[101] = 3;  // fields: full frame
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 104), header);
  EXPECT_EQ(Bytes(file.begin() + 104, file.begin() + 108), (Bytes{0, 8, 0, 0xE0}));
  // The rows follow in the image's own order, byte for byte.
  EXPECT_EQ(Bytes(file.begin() + 108, file.end()), test::PixelsOf(image));
}

TEST(PicWriter, GreySourceIsExpandedToRgb) {
  const Bytes file = WriteAndRead(test::ImageOf(2, 1, 8, {9, 200}));
  // Each grey value is repeated into R, G and B.
  EXPECT_EQ(Bytes(file.begin() + 108, file.end()), (Bytes{9, 9, 9, 200, 200, 200}));
}

// The third argument is the depth to write, not the source's: 8 is refused, as is an empty image
// at 24, and neither leaves a file.
TEST(PicWriter, RefusesOtherDepthsWithoutCreatingAFile) {
  test::ScratchDir dir;
  const std::string path = dir.File("out.pic");
  EXPECT_FALSE(WritePic(path, test::NoiseImage(2, 2), 8).ok());
  EXPECT_FALSE(WritePic(path, KitImage(), 24).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tamberlo::kit
