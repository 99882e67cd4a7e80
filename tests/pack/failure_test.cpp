// A pack or a poster that cannot be completed leaves nothing under its name
// (and a file already there as it was), and no part file behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "pack/pack.h"
#include "pack_test_util.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || std::string(e->d_name).find(".part") != std::string::npos)
        names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct FailureCase {
  const char* name;
  pk::PackKind kind;
  const char* bad_file;  // the slice that fails halfway
  kit::Format format;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class PackFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PackFailure, LeavesNoContainerAndNoPartFile) {
  const FailureCase& c = GetParam();
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::vector<pk::PackPage> pages = {Slice(dir.path(), "a.jpg", 20, 20, kit::Format::kJpeg),
                                     Slice(dir.path(), "b.jpg", 20, 20, kit::Format::kJpeg)};
  // A damaged slice after good ones: the writer has started when it fails.
  const std::string bad = dir.File(c.bad_file);
  {
    std::ofstream out(bad, std::ios::binary);
    out << "not a picture at all";
  }
  pages.push_back({bad, 20, 20, c.format});
  const std::vector<std::string> before = Names(dir.path());

  const std::string fresh = dir.File(std::string("fresh.") + pk::PackExtension(c.kind));
  const tamberlo::Status status = pk::WritePack(c.kind, pages, {"x"}, fresh);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.reason().find(c.bad_file), std::string::npos) << status.reason();
  EXPECT_EQ(Names(dir.path()), before);

  // A container from an earlier run stays as it was.
  const std::string earlier = dir.File(std::string("earlier.") + pk::PackExtension(c.kind));
  {
    std::ofstream out(earlier, std::ios::binary);
    out << "earlier";
  }
  EXPECT_FALSE(pk::WritePack(c.kind, pages, {"x"}, earlier).ok());
  EXPECT_EQ(ReadBytes(earlier), std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PackFailure,
    ::testing::Values(FailureCase{"pdf", pk::PackKind::kPdf, "c.png", kit::Format::kPng},
                      FailureCase{"epub", pk::PackKind::kEpub, "c.bmp", kit::Format::kBmp}),
    [](const auto& info) { return std::string(info.param.name); });

// Files may grow to a few kilobytes while it lives: a write past that fails
// as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(PackFailure, FullDiskMidWrite) {
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::vector<pk::PackPage> pages;
  for (int i = 0; i < 6; ++i)
    pages.push_back(
        Slice(dir.path(), std::to_string(i) + ".png", 120, 120, kit::Format::kPng, 24, i + 1));
  const std::vector<std::string> before = Names(dir.path());
  for (pk::PackKind kind : {pk::PackKind::kCbz, pk::PackKind::kPdf, pk::PackKind::kEpub}) {
    const std::string path = dir.File(std::string("full.") + pk::PackExtension(kind));
    tamberlo::Status status;
    {
      FileSizeLimit limit(16 * 1024);
      status = pk::WritePack(kind, pages, {"full"}, path);
    }
    EXPECT_FALSE(status.ok()) << pk::PackExtension(kind);
    EXPECT_EQ(Names(dir.path()), before) << pk::PackExtension(kind);
  }
  tamberlo::Status poster;
  {
    FileSizeLimit limit(16 * 1024);
    poster = pk::WritePoster(pages[0].path, {}, dir.File("poster.pdf"));
  }
  EXPECT_FALSE(poster.ok());
  EXPECT_EQ(Names(dir.path()), before);
}

TEST(PackFailure, RefusedDestinationsAndPages) {
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const pk::PackPage page = Slice(dir.path(), "a.jpg", 20, 20, kit::Format::kJpeg);
  // A folder under the container's name.
  const std::string folder = dir.File("book.cbz");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  EXPECT_FALSE(pk::WritePack(pk::PackKind::kCbz, {page}, {"book"}, folder).ok());
  // One of the slices under the container's name.
  EXPECT_FALSE(pk::WritePack(pk::PackKind::kCbz, {page}, {"a"}, page.path).ok());
  EXPECT_EQ(ReadBytes(page.path).size() > 0 && ReadBytes(page.path)[0] == 0xFF, true);
  // A missing slice, no slices, a resolution of 0.
  const std::string out = dir.File("out.pdf");
  EXPECT_FALSE(pk::WritePack(pk::PackKind::kPdf, {{dir.File("gone.jpg"), 20, 20}}, {}, out).ok());
  EXPECT_FALSE(pk::WritePack(pk::PackKind::kPdf, {}, {}, out).ok());
  pk::PackInfo zero_dpi;
  zero_dpi.dpi = 0;
  EXPECT_FALSE(pk::WritePack(pk::PackKind::kPdf, {page}, zero_dpi, out).ok());
  EXPECT_FALSE(Exists(out));
  // A poster of a picture that is not one.
  EXPECT_FALSE(pk::WritePoster(dir.File("gone.png"), {}, dir.File("poster.pdf")).ok());
  EXPECT_FALSE(Exists(dir.File("poster.pdf")));
}

}  // namespace
