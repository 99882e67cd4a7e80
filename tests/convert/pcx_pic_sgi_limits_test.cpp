// The PCX, PIC and SGI writers against their 16-bit size fields and against
// a destination that cannot take the whole file.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>

#include "convert/own_formats_support.h"
#include "convert/writers.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using WriteFn = std::function<bool(const std::string&, const KitImage&)>;

const WriteFn kPcx = [](const std::string& p, const KitImage& i) {
  return WritePcx(p, i, 24).ok();
};
const WriteFn kPic = [](const std::string& p, const KitImage& i) {
  return WritePic(p, i, 24).ok();
};
const WriteFn kSgi = [](const std::string& p, const KitImage& i) { return WriteSgi(p, i).ok(); };

struct SizeCase {
  const char* name;
  WriteFn write;
  int32_t width, height;
  bool accepted;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class OwnWriterSize : public testing::TestWithParam<SizeCase> {};

TEST_P(OwnWriterSize, LargestSizesFitTheFieldsAndLargerAreRefusedWithoutAFile) {
  const SizeCase& c = GetParam();
  KitImage image;
  ASSERT_TRUE(image.Allocate(c.width, c.height, 24, 0));
  test::ScratchDir dir;
  const std::string path = dir.File("out");
  EXPECT_EQ(c.write(path, image), c.accepted);
  EXPECT_EQ(std::filesystem::exists(path), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Writers, OwnWriterSize,
                         testing::Values(
                             // PCX: x max = width - 1 and the even bytes per line are 16-bit.
                             SizeCase{"PcxWidth65534", kPcx, 65534, 1, true},
                             SizeCase{"PcxWidth65535", kPcx, 65535, 1, false},
                             SizeCase{"PcxHeight65536", kPcx, 1, 65536, true},
                             SizeCase{"PcxHeight65537", kPcx, 1, 65537, false},
                             SizeCase{"PicWidth65535", kPic, 65535, 1, true},
                             SizeCase{"PicWidth65536", kPic, 65536, 1, false},
                             SizeCase{"PicHeight65536", kPic, 1, 65536, false},
                             SizeCase{"SgiWidth65535", kSgi, 65535, 1, true},
                             SizeCase{"SgiWidth65536", kSgi, 65536, 1, false},
                             SizeCase{"SgiHeight65536", kSgi, 1, 65536, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs in a child process whose file size limit is 4 KiB, so that a larger
// file cannot be completed; exits 0 when the writer reported the failure and
// removed what it had written.
[[noreturn]] void WriteUnderSizeLimit(const WriteFn& write, const std::string& path) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  const bool written = write(path, test::NoiseImage(300, 300));
  std::_Exit(!written && !std::filesystem::exists(path) ? 0 : 1);
}

void ExpectFailedWriteLeavesNoFile(const WriteFn& write) {
  test::ScratchDir dir;
  const std::string path = dir.File("out");
  EXPECT_EXIT(WriteUnderSizeLimit(write, path), testing::ExitedWithCode(0), "");
}

TEST(OwnWriterFailure, PcxRemovesAnIncompleteFile) { ExpectFailedWriteLeavesNoFile(kPcx); }
TEST(OwnWriterFailure, SgiRemovesAnIncompleteFile) { ExpectFailedWriteLeavesNoFile(kSgi); }

}  // namespace
}  // namespace tamberlo::kit
