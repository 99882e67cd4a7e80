// SGI output: the header and the channel-planar bottom-up data
// (format_round_trip_test reads its files back).
#include <string>

#include "convert/own_formats_support.h"
#include "convert/writers.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

// Two rows of two RGB pixels, so the expected output can be traced byte by byte.
TEST(SgiWriter, TwoByTwoIsHeaderThenChannelsFromTheBottomRow) {
  test::ScratchDir dir;
  const std::string path = dir.File("out.sgi");
  // Top row: (1,2,3) (4,5,6); bottom row: (7,8,9) (10,11,12).
  ASSERT_TRUE(
      WriteSgi(path, test::ImageOf(2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})).ok());
  const Bytes file = test::ReadBytes(path);
  // The size is a 512-byte header plus 2 x 2 pixels x 3 channels, which is 12 data bytes.
  ASSERT_EQ(file.size(), 524u);

  // Every header byte not set below must be zero, because all 512 bytes are compared.
  Bytes header(512, 0);
  const Bytes fields = {0x01, 0xDA, 0, 1, 0, 3, 0, 2, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 255};
  std::copy(fields.begin(), fields.end(), header.begin());
  const std::string name = "Quorlanix SGI Exports";
  // The name is copied in from offset 24, and the bytes after it stay zero.
  std::copy(name.begin(), name.end(), header.begin() + 24);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 512), header);
  // The data is channel-planar with the bottom row first: red of the bottom row (7, 10), red of
  // the top row (1, 4), then green (8, 11, 2, 5), then blue (9, 12, 3, 6).
  EXPECT_EQ(Bytes(file.begin() + 512, file.end()), (Bytes{7, 10, 1, 4, 8, 11, 2, 5, 9, 12, 3, 6}));
}

}  // namespace
}  // namespace tamberlo::kit
