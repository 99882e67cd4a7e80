// SGI output: the header, the channel-planar bottom-up data and read-back by
// netpbm, Pillow and ImageMagick.
#include <string>

#include "convert/own_formats_support.h"
#include "convert/writers.h"

namespace tamberlo::kit {
namespace {

using owntest::Bytes;

TEST(SgiWriter, TwoByTwoIsHeaderThenChannelsFromTheBottomRow) {
  owntest::ScratchDir dir;
  const std::string path = dir.Path("out.sgi");
  // Top row: (1,2,3) (4,5,6); bottom row: (7,8,9) (10,11,12).
  ASSERT_TRUE(
      WriteSgi(path, owntest::MakeImage(2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})).ok());
  const Bytes file = owntest::ReadBytes(path);
  ASSERT_EQ(file.size(), 524u);

  Bytes header(512, 0);
  const Bytes fields = {0x01, 0xDA, 0, 1, 0, 3, 0, 2, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 255};
  std::copy(fields.begin(), fields.end(), header.begin());
  const std::string name = "Quorlanix SGI Exports";
  std::copy(name.begin(), name.end(), header.begin() + 24);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 512), header);
  EXPECT_EQ(Bytes(file.begin() + 512, file.end()), (Bytes{7, 10, 1, 4, 8, 11, 2, 5, 9, 12, 3, 6}));
}

class SgiReadBack : public testing::TestWithParam<owntest::Decoder> {};

TEST_P(SgiReadBack, IndependentDecoderSeesTheSamePixels) {
  const owntest::Decoder& decoder = GetParam();
  if (!owntest::Available(decoder)) GTEST_SKIP() << decoder.name << " is not installed";
  owntest::ScratchDir dir;
  const std::string path = dir.Path("out.sgi");
  const KitImage image = owntest::MakeRgb(7, 5, 11);
  ASSERT_TRUE(WriteSgi(path, image).ok());
  const auto decoded = owntest::DecodeWith(decoder, path);
  ASSERT_TRUE(decoded) << decoder.name << " could not read the file";
  EXPECT_EQ(decoded->width, 7);
  EXPECT_EQ(decoded->height, 5);
  EXPECT_EQ(decoded->rgb, owntest::PixelsOf(image));
}

INSTANTIATE_TEST_SUITE_P(Decoders, SgiReadBack,
                         testing::Values(owntest::Decoder{"netpbm", "/usr/bin/sgitopnm",
                                                          "/usr/bin/sgitopnm {}"},
                                         owntest::kPillow, owntest::kImageMagick),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tamberlo::kit
