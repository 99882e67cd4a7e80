// Photo CD input: synthetic Image Pac files built here.
#include <unistd.h>

#include <cstring>
#include <string>

#include "convert/own_formats_support.h"
#include "convert/reader.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

constexpr size_t kMinSize = 1048576;
constexpr size_t kBase = 196608;
constexpr size_t kWidth = 768;
constexpr size_t kBaseEnd = kBase + kWidth * 512 * 3 / 2;  // 786432

// A file of `size` bytes, with or without the signature, whose Base image is
// mid grey with neutral chroma.
Bytes PhotoCd(size_t size, bool signature) {
  Bytes f(size, 0);
  if (signature) std::memcpy(f.data() + 2048, "PCD_IPI", 7);
  for (size_t pair = 0; pair < 256 && kBase + (pair + 1) * 3 * kWidth <= size; ++pair) {
    uint8_t* p = f.data() + kBase + pair * 3 * kWidth;
    std::memset(p, 128, 2 * kWidth);
    std::memset(p + 2 * kWidth, 156, kWidth / 2);
    std::memset(p + 2 * kWidth + kWidth / 2, 137, kWidth / 2);
  }
  return f;
}

// Pair `pair`: its upper luma row, lower luma row and chroma row.
uint8_t* Upper(Bytes& f, size_t pair) { return f.data() + kBase + pair * 3 * kWidth; }
uint8_t* Lower(Bytes& f, size_t pair) { return Upper(f, pair) + kWidth; }
uint8_t* C1(Bytes& f, size_t pair) { return Upper(f, pair) + 2 * kWidth; }
uint8_t* C2(Bytes& f, size_t pair) { return C1(f, pair) + kWidth / 2; }

const uint8_t* Pixel(const KitImage& image, int32_t x, int32_t y) { return image.row(y) + 3 * x; }

TEST(PhotoCdReader, DecodesBaseRowPairsThroughTheYccFormulas) {
  Bytes f = PhotoCd(kMinSize, true);
  std::memset(Upper(f, 0), 0, kWidth);    // row 0: black (Y 0, neutral chroma)
  std::memset(Lower(f, 0), 255, kWidth);  // row 1: white after clamping
  // Rows 2 and 3: the last pixel pair takes the last chroma of each half.
  Upper(f, 1)[767] = 100;
  Lower(f, 1)[766] = 100;
  C1(f, 1)[383] = 200;
  C2(f, 1)[383] = 100;

  test::ScratchDir dir;
  const std::string path = dir.File("image.pcd");
  test::WriteBytes(path, f);
  KitImage image;
  auto reader = MakePhotoCdReader();
  ASSERT_TRUE(reader->Open(path, &image).ok());
  ASSERT_TRUE(reader->Decode().ok());
  ASSERT_EQ(image.width(), 768);
  ASSERT_EQ(image.height(), 512);
  ASSERT_EQ(image.bpp(), 24);

  EXPECT_EQ(Bytes(Pixel(image, 0, 0), Pixel(image, 0, 0) + 3), (Bytes{0, 0, 0}));
  EXPECT_EQ(Bytes(Pixel(image, 767, 1), Pixel(image, 767, 1) + 3), (Bytes{255, 255, 255}));
  // Y 100, c1 = 44, c2 = -37: R 92.30, G 148.79, B 230.83 before the floor.
  EXPECT_EQ(Bytes(Pixel(image, 767, 2), Pixel(image, 767, 2) + 3), (Bytes{92, 148, 230}));
  EXPECT_EQ(Bytes(Pixel(image, 766, 3), Pixel(image, 766, 3) + 3), (Bytes{92, 148, 230}));
  // Mid grey 128 with neutral chroma: floor(180.16 + 0.5).
  EXPECT_EQ(Bytes(Pixel(image, 0, 511), Pixel(image, 0, 511) + 3), (Bytes{180, 180, 180}));
}

struct OpenCase {
  const char* name;
  size_t size;
  bool signature;
  bool opens;
  bool decodes;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class PhotoCdOpen : public testing::TestWithParam<OpenCase> {};

// The signature opens the file; the decode needs the whole Base image, and
// a file cut inside it is refused as truncated.
TEST_P(PhotoCdOpen, OpensOnTheSignatureAndDecodesAWholeBaseImage) {
  const OpenCase& c = GetParam();
  test::ScratchDir dir;
  const std::string path = dir.File("image.pcd");
  test::WriteBytes(path, PhotoCd(c.size, c.signature));
  KitImage image;
  auto reader = MakePhotoCdReader();
  ASSERT_EQ(reader->Open(path, &image).ok(), c.opens);
  if (!c.opens) return reader->Reset();
  const Status decoded = reader->Decode();
  EXPECT_EQ(decoded.ok(), c.decodes);
  if (c.decodes) {
    EXPECT_EQ(image.width(), 768);
    EXPECT_EQ(image.height(), 512);
  } else {
    EXPECT_EQ(decoded.code(), StatusCode::kCorrupt);
    EXPECT_EQ(decoded.reason(),
              "truncated Photo CD: the file ends inside the 768 x 512 Base image");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PhotoCdOpen,
    testing::Values(OpenCase{"OneMebibyte", kMinSize, true, true, true},
                    // A file of the Base image alone, as large as a public
                    // sample's 788,480 bytes (2 KiB of padding after Base).
                    OpenCase{"BaseOnly788480Bytes", 788480, true, true, true},
                    OpenCase{"EndsWithTheBaseImage", kBaseEnd, true, true, true},
                    OpenCase{"CutOneByteInsideBase", kBaseEnd - 1, true, true, false},
                    OpenCase{"CutBeforeBase", kBase, true, true, false},
                    OpenCase{"NoSignature", kMinSize, false, false, false},
                    OpenCase{"LargerNoSignature", 3 * kMinSize, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhotoCdReader, FileCutShortAfterOpeningFailsTheDecode) {
  test::ScratchDir dir;
  const std::string path = dir.File("image.pcd");
  test::WriteBytes(path, PhotoCd(kMinSize, true));
  KitImage image;
  auto reader = MakePhotoCdReader();
  ASSERT_TRUE(reader->Open(path, &image).ok());
  ASSERT_EQ(truncate(path.c_str(), kBase + 1000), 0);
  EXPECT_FALSE(reader->Decode().ok());
}

}  // namespace
}  // namespace tamberlo::kit
