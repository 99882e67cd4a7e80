// BMP data checked by an independent codec (Pillow): what GetData writes
// decodes to the pixels GetPixel reports, and files Pillow writes load with
// the pixels Pillow reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "bitmap/dib.h"
#include "dib_test_support.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace {

using namespace dibtest;
using tamberlo::DIB;
using tamberlo::test::ScratchDir;
using tamberlo::test::WriteBytes;
using tamberlo::test::WriteText;

constexpr const char* kPython = "/usr/bin/python3";

// decode PATH: prints "W H" and then every pixel as rrggbb hex, row by row.
// encode PATH MODE W H SEED: writes a random image as BMP, then decodes it.
constexpr const char* kScript = R"(
import random, sys
from PIL import Image
if sys.argv[1] == "encode":
    mode, w, h, seed = sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    rng = random.Random(seed)
    im = Image.new("RGB", (w, h))
    im.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(w * h)])
    if mode == "P":
        im = im.quantize(colors=200)
    elif mode == "1":
        im = im.convert("1")
    im.save(sys.argv[2], "BMP")
im = Image.open(sys.argv[2])
im.load()
print(im.size[0], im.size[1])
print(im.convert("RGB").tobytes().hex())
)";

bool HavePillow() {
  if (access(kPython, X_OK) != 0) return false;
  return std::system((std::string(kPython) + " -c 'import PIL' 2>/dev/null").c_str()) == 0;
}

struct Decoded {
  int width = -1, height = -1;
  std::vector<uint32_t> pixels;  // 0x00BBGGRR, row by row
};

Decoded RunPillow(const ScratchDir& dir, const std::string& args) {
  const std::string script = dir.File("pillow.py");
  WriteText(script, kScript);
  Decoded out;
  FILE* p = popen((std::string(kPython) + " " + script + " " + args).c_str(), "r");
  if (!p) return out;
  if (std::fscanf(p, "%d %d", &out.width, &out.height) == 2) {
    for (int i = 0; i < out.width * out.height; ++i) {
      unsigned r, g, b;
      if (std::fscanf(p, " %2x%2x%2x", &r, &g, &b) != 3) break;
      out.pixels.push_back(Rgb(r, g, b));
    }
  }
  pclose(p);
  return out;
}

class DibDecoder : public testing::TestWithParam<int> {};

TEST_P(DibDecoder, GetDataDecodesToTheSamePixels) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow is not available to " << kPython;
  const int depth = GetParam();
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // A loaded random image, and one built by Mirror (a header as Create
  // writes it) at an odd width, so row padding is exercised.
  DIB loaded;
  ASSERT_TRUE(LoadRandom(loaded, depth, 13, 7, 900 + depth));
  auto built = loaded.Mirror(1, 0);
  for (DIB* d : {&loaded, built.get()}) {
    const std::vector<uint8_t> bytes = d->GetData();
    const std::string path = dir.File("out.bmp");
    ASSERT_TRUE(WriteBytes(path, bytes));
    const Decoded pillow = RunPillow(dir, "decode " + path);
    ASSERT_EQ(pillow.width, 13);
    ASSERT_EQ(pillow.height, 7);
    std::vector<uint32_t> ours = Pixels(*d);
    if (depth == 16) {
      // Pillow widens five bits as v * 255 / 31; ours are v * 8.
      for (uint32_t& c : ours) {
        auto widen = [](uint32_t v) { return (v / 8) * 255 / 31; };
        c = Rgb(widen(c & 255), widen(c >> 8 & 255), widen(c >> 16 & 255));
      }
    }
    EXPECT_EQ(pillow.pixels, ours);
  }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DibDecoder, testing::ValuesIn(kDepths), DepthName);

TEST(DibPillowFiles, LoadWithThePixelsPillowReports) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow is not available to " << kPython;
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char* mode;
    int depth;
  } cases[] = {{"RGB", 24}, {"P", 8}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string path = dir.File(std::string("in-") + c.mode + ".bmp");
    const Decoded pillow =
        RunPillow(dir, std::string("encode ") + path + " " + c.mode + " 11 6 42");
    ASSERT_EQ(pillow.width, 11);
    DIB d;
    ASSERT_TRUE(d.LoadFile(path)) << d.LastError();
    EXPECT_EQ(d.GetBitDepth(), c.depth);
    EXPECT_EQ(Pixels(d), pillow.pixels);
  }
}

}  // namespace
