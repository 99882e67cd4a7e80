// Faults met during an export run: an output folder that cannot take files,
// an existing output file that is read-only, a disk that fills up, sources
// deleted or replaced while the batch runs, and no usable temporary folder.
// In every case the slices and sources that can be written still are, every
// failure is counted and reported, no partial file carries a slice's name
// (the run writes under a temporary name and renames), and the sources are
// never modified.
//
// Some faults need privileges to stage (a read-only folder as root, a small
// tmpfs, a private mount namespace); those tests skip with a message where
// the mechanism is not available.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "child_process.h"
#include "convert/kit.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "file_facts.h"
#include "oracles/route_run.h"
#include "support/fake_settings.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace {

namespace ex = tamberlo::exporter;
namespace fs = std::filesystem;
namespace kit = tamberlo::kit;
using hostile::FileNames;
using hostile::Fingerprint;
using hostile::FingerprintOf;
using tamberlo::test::ScratchDir;

// A picture with a pattern, written through the kit.
void MakeImage(const std::string& path, int32_t width, int32_t height, kit::Format format,
               uint8_t seed = 0) {
  kit::KitImage image;
  ASSERT_TRUE(image.Allocate(width, height, 24, 0));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = image.row(y);
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 7 + seed);
      row[3 * x + 1] = static_cast<uint8_t>(y * 13 + seed);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) + seed);
    }
  }
  ASSERT_TRUE(kit::WriteImage(format, image, path.c_str(), {}).ok()) << path;
}

// The runs here: two rows and two columns as PNG into a chosen folder.
struct Settings : tamberlo::test::FakeSettings {
  Settings() {
    rows = 2;
    columns = 2;
    row_height = 1;
    column_width = 1;
    format = kit::Format::kPng;
    quality = 90;
    to_source_folder = false;
  }
};

class Hooks : public ex::ExportHooks {
 public:
  std::string folder;
  std::function<void(const ex::ExportProgress&)> after_slice;
  std::vector<ex::SliceFailure> slice_failures;
  std::vector<ex::SourceFailure> source_failures;

  std::string AskOutputFolder() override { return folder; }
  void AfterSlice(const ex::ExportProgress& p) override {
    if (after_slice) after_slice(p);
  }
  void SliceFailed(const ex::SliceFailure& f) override {
    std::lock_guard lock(mutex_);
    slice_failures.push_back(f);
  }
  void SourceFailed(const ex::SourceFailure& f) override {
    std::lock_guard lock(mutex_);
    source_failures.push_back(f);
  }

  int64_t FailedSliceCount() const {
    int64_t n = 0;
    for (const auto& f : slice_failures) n += f.count;
    return n;
  }
  bool SliceFailed(const std::string& path) const {
    for (const auto& f : slice_failures)
      if (f.path == path) return true;
    return false;
  }
  bool SourceFailedAt(const std::string& path) const {
    for (const auto& f : source_failures)
      if (f.path == path) return true;
    return false;
  }

 private:
  std::mutex mutex_;
};

// How the run is driven: which slice path, live settings (the desktop tool)
// or fixed ones (the command line), and how many threads.
struct Mode {
  const char* name;
  tamberlo::oracles::Route route;
  bool fixed;
  int jobs;
};

void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

const Mode kModes[] = {
    {"InMemoryLive", tamberlo::oracles::Route::kShipped, false, 1},
    {"InMemoryFixed", tamberlo::oracles::Route::kShipped, true, 1},
    {"InMemoryTwoJobs", tamberlo::oracles::Route::kShipped, true, 2},
    {"ThroughFilesLive", tamberlo::oracles::Route::kThroughFiles, false, 1},
    {"ThroughFilesFixed", tamberlo::oracles::Route::kThroughFiles, true, 1},
};

ex::ExportSummary RunExport(Settings& settings, Hooks& hooks, const Mode& mode) {
  ex::ExportOptions options;
  options.fixed_settings = mode.fixed;
  options.jobs = mode.jobs;
  tamberlo::oracles::RouteRun run(settings, hooks, options, mode.route);
  return run.Run();
}

// What a run must always hold to: the reported failures add up to the
// counted ones.
void ExpectFailuresReported(const ex::ExportSummary& s, const Hooks& hooks) {
  EXPECT_EQ(hooks.FailedSliceCount(), s.slices_failed);
  EXPECT_EQ(static_cast<int64_t>(hooks.source_failures.size()), s.sources_failed);
  for (const auto& f : hooks.slice_failures) EXPECT_FALSE(f.reason.empty()) << f.path;
  for (const auto& f : hooks.source_failures) EXPECT_FALSE(f.reason.empty()) << f.path;
}

// No temporary slice file is left behind in a folder.
void ExpectNoLeftovers(const std::string& folder) {
  for (const std::string& name : FileNames(folder)) {
    EXPECT_EQ(name.find(".part"), std::string::npos) << folder << "/" << name;
    EXPECT_NE(name.rfind(".tamberlo", 0), 0u) << folder << "/" << name;
  }
}

// The slices base_R_C.EXT of a rows x columns cut all exist and decode in
// full at the slice size (so none of them is a partial file).
void ExpectCompleteSlices(const std::string& folder, const std::string& base, int rows, int columns,
                          int32_t slice_width, int32_t slice_height, const std::string& ext) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const std::string path =
          folder + "/" + base + "_" + std::to_string(r) + "_" + std::to_string(c) + "." + ext;
      kit::KitImage image;
      ASSERT_EQ(kit::LoadAnyImage(path, image), kit::kSuccess) << path;
      EXPECT_EQ(image.width(), slice_width) << path;
      EXPECT_EQ(image.height(), slice_height) << path;
    }
  }
}

bool IsRoot() { return geteuid() == 0; }

// In the calling process's own mount namespace: /tmp read-only (nothing can
// be made there, what it holds stays visible, so a checkout under /tmp keeps
// working) and `writable`, a folder of the test, bound onto itself and made
// writable again (a bind inside a read-only mount starts read-only). Needs
// root.
bool ReadOnlyTmpExcept(const std::string& writable) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("/tmp", "/tmp", nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
         mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
         mount(writable.c_str(), writable.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
         mount(nullptr, writable.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
}

// The same for a command run by hostile::Run: the shell steps of
// ReadOnlyTmpExcept, then the command.
std::vector<std::string> WithReadOnlyTmpExcept(const std::string& writable,
                                               std::vector<std::string> argv) {
  std::vector<std::string> wrapped = {
      "/usr/bin/unshare",
      "--mount",
      "--propagation",
      "private",
      "/bin/sh",
      "-c",
      "mount --rbind /tmp /tmp && mount -o remount,bind,ro /tmp && "
      "mount --rbind \"$1\" \"$1\" && mount -o remount,bind,rw \"$1\" && shift && exec \"$@\"",
      "sh",
      writable};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

bool CanCreateIn(const std::string& folder) {
  const std::string probe = folder + "/.probe";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// Makes a folder refuse new files for as long as it lives: mode 0555 for an
// ordinary user; for root, who ignores modes, the immutable attribute.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
    if (IsRoot()) {
      immutable_ = SetImmutable(folder_, true);
    } else {
      chmod(folder_.c_str(), 0555);
    }
    ok_ = !CanCreateIn(folder_);
  }
  ~ReadOnlyFolder() {
    if (immutable_) SetImmutable(folder_, false);
    chmod(folder_.c_str(), 0755);
  }
  bool ok() const { return ok_; }

 private:
  std::string folder_;
  bool immutable_ = false;
  bool ok_ = false;
};

// A small tmpfs mounted on a folder for as long as it lives.
class SmallDisk {
 public:
  SmallDisk(std::string folder, const char* size) : folder_(std::move(folder)) {
    const std::string options = std::string("size=") + size + ",mode=0755";
    ok_ = mount("tamberlo-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
          0;
  }
  ~SmallDisk() {
    if (ok_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool ok() const { return ok_; }

 private:
  std::string folder_;
  bool ok_ = false;
};

class Faults : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    sources_ = dir_.File("sources");
    fs::create_directory(sources_);
  }

  std::string Source(const std::string& name, int32_t w = 40, int32_t h = 30, uint8_t seed = 0) {
    const std::string path = sources_ + "/" + name;
    MakeImage(path, w, h, kit::Format::kPng, seed);
    return path;
  }

  std::map<std::string, Fingerprint> Fingerprints(const std::vector<std::string>& paths) {
    std::map<std::string, Fingerprint> prints;
    for (const std::string& p : paths) prints[p] = FingerprintOf(p);
    return prints;
  }

  void ExpectUnchanged(const std::map<std::string, Fingerprint>& before) {
    for (const auto& [path, print] : before) EXPECT_TRUE(FingerprintOf(path) == print) << path;
  }

  ScratchDir dir_;
  std::string sources_;
};

// An output folder that is a regular file, or lies under one: every slice
// fails, each is reported, and nothing else is touched.
TEST_P(Faults, OutputFolderThatCannotHoldFiles) {
  const std::string a = Source("a.png"), b = Source("b.png", 40, 30, 9);
  const std::string plain = dir_.File("plain-file");
  ASSERT_TRUE(tamberlo::test::WriteBytes(plain, {'x'}));
  for (const std::string& folder : {plain, plain + "/sub"}) {
    SCOPED_TRACE(folder);
    const auto before = Fingerprints({a, b, plain});
    Settings settings;
    settings.files = {a, b};
    Hooks hooks;
    hooks.folder = folder;
    const ex::ExportSummary s = RunExport(settings, hooks, GetParam());
    EXPECT_EQ(s.slices_written, 0);
    EXPECT_EQ(s.slices_failed, 8);
    EXPECT_EQ(s.sources_failed, 0);
    ExpectFailuresReported(s, hooks);
    ExpectUnchanged(before);
    EXPECT_EQ(FileNames(dir_.path()), (std::vector<std::string>{"plain-file", "sources"}));
    EXPECT_EQ(FileNames(sources_), (std::vector<std::string>{"a.png", "b.png"}));
  }
}

// Slices next to their sources, one source in a folder that refuses new
// files: its slices fail, the other source's are written.
TEST_P(Faults, SourceFolderNotWritable) {
  fs::create_directory(dir_.File("locked"));
  fs::create_directory(dir_.File("open"));
  const std::string a = dir_.File("locked/a.png");
  const std::string b = dir_.File("open/b.png");
  MakeImage(a, 40, 30, kit::Format::kPng);
  MakeImage(b, 40, 30, kit::Format::kPng, 5);
  ReadOnlyFolder locked(dir_.File("locked"));
  if (!locked.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
  const auto before = Fingerprints({a, b});
  Settings settings;
  settings.files = {a, b};
  settings.to_source_folder = true;
  Hooks hooks;
  const ex::ExportSummary s = RunExport(settings, hooks, GetParam());
  EXPECT_EQ(s.slices_written, 4);
  EXPECT_EQ(s.slices_failed, 4);
  EXPECT_EQ(s.sources_failed, 0);
  ExpectFailuresReported(s, hooks);
  EXPECT_TRUE(hooks.SliceFailed(dir_.File("locked/a_1_1.PNG")));
  EXPECT_EQ(FileNames(dir_.File("locked")), (std::vector<std::string>{"a.png"}));
  ExpectCompleteSlices(dir_.File("open"), "b", 2, 2, 20, 15, "PNG");
  ExpectNoLeftovers(dir_.File("open"));
  ExpectUnchanged(before);
}

// An output file that already exists and may not be replaced: read-only by
// its mode, immutable, or a folder of that name. That slice fails and the
// existing entry stays as it was; the others are written.
TEST_P(Faults, ExistingOutputThatMayNotBeReplaced) {
  const std::string a = Source("a.png");
  for (const std::string kind : {"read-only", "immutable", "folder"}) {
    SCOPED_TRACE(kind);
    ScratchDir out;
    const std::string taken = out.File("a_1_2.PNG");
    bool immutable = false;
    if (kind == "folder") {
      fs::create_directory(taken);
      ASSERT_TRUE(tamberlo::test::WriteBytes(taken + "/inside", {'k'}));
    } else {
      ASSERT_TRUE(tamberlo::test::WriteBytes(taken, {'k', 'e', 'e', 'p'}));
      chmod(taken.c_str(), 0444);
      if (kind == "immutable") {
        immutable = SetImmutable(taken, true);
        if (!immutable) {
          std::printf("skipped the immutable file: the attribute cannot be set here\n");
          continue;
        }
      }
    }
    const auto before = Fingerprints({a, taken, taken + "/inside"});
    Settings settings;
    settings.files = {a};
    Hooks hooks;
    hooks.folder = out.path();
    const ex::ExportSummary s = RunExport(settings, hooks, GetParam());
    if (immutable) SetImmutable(taken, false);
    EXPECT_EQ(s.slices_written, 3);
    EXPECT_EQ(s.slices_failed, 1);
    ExpectFailuresReported(s, hooks);
    EXPECT_TRUE(hooks.SliceFailed(taken));
    ExpectUnchanged(before);
    for (const char* name : {"a_1_1.PNG", "a_2_1.PNG", "a_2_2.PNG"}) {
      kit::KitImage image;
      EXPECT_EQ(kit::LoadAnyImage(out.File(name), image), kit::kSuccess) << name;
    }
    ExpectNoLeftovers(out.path());
    EXPECT_EQ(FileNames(out.path()),
              (std::vector<std::string>{"a_1_1.PNG", "a_1_2.PNG", "a_2_1.PNG", "a_2_2.PNG"}));
  }
}

// The output disk fills up: the large source's slices do not fit and fail,
// their partial files are removed, and the small source's slices still fit
// and are written whole.
TEST_P(Faults, OutputDiskFillsUp) {
  const std::string big = Source("big.png", 400, 300);
  const std::string small = Source("small.png", 20, 10, 3);
  const std::string disk = dir_.File("disk");
  fs::create_directory(disk);
  SmallDisk mounted(disk, "64k");
  if (!mounted.ok()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const auto before = Fingerprints({big, small});
  Settings settings;
  settings.files = {big, small};
  settings.format = kit::Format::kBmp;  // 200 x 150 x 3 bytes per slice: none fits in 64 KiB
  Hooks hooks;
  hooks.folder = disk;
  const ex::ExportSummary s = RunExport(settings, hooks, GetParam());
  EXPECT_EQ(s.sources_failed, 0);
  ExpectFailuresReported(s, hooks);
  EXPECT_TRUE(hooks.SliceFailed(disk + "/big_1_1.BMP"));
  ExpectNoLeftovers(disk);
  ExpectUnchanged(before);
  if (GetParam().jobs > 1) {
    // Two threads: a small slice written while a large one fills the disk
    // may fail too. Whatever was written is whole.
    EXPECT_EQ(s.slices_written + s.slices_failed, 8);
    EXPECT_GE(s.slices_failed, 4);
    EXPECT_EQ(static_cast<int64_t>(FileNames(disk).size()), s.slices_written);
    for (const std::string& name : FileNames(disk)) {
      kit::KitImage image;
      EXPECT_EQ(kit::LoadAnyImage(disk + "/" + name, image), kit::kSuccess) << name;
      EXPECT_EQ(name.rfind("small_", 0), 0u) << name;
    }
    return;
  }
  EXPECT_EQ(s.slices_written, 4);
  EXPECT_EQ(s.slices_failed, 4);
  ExpectCompleteSlices(disk, "small", 2, 2, 10, 5, "BMP");
  EXPECT_EQ(FileNames(disk).size(), 4u);
}

// Sources deleted or replaced while the batch runs (after the first slice
// of the first source): a deleted one and one replaced by text are skipped
// and reported, one replaced by another picture is cut from the new
// picture, and the untouched ones are written in full and never modified.
TEST_P(Faults, SourcesChangedDuringTheBatch) {
  if (GetParam().jobs > 1) GTEST_SKIP() << "with two threads the next source may already be read";
  const std::string a = Source("a.png"), b = Source("b.png"), c = Source("c.png"),
                    d = Source("d.png"), e = Source("e.png");
  const auto before = Fingerprints({a, d});
  const std::string out = dir_.File("out");
  fs::create_directory(out);
  Settings settings;
  settings.files = {a, b, c, d, e};
  Hooks hooks;
  hooks.folder = out;
  bool changed = false;
  hooks.after_slice = [&](const ex::ExportProgress&) {
    if (changed) return;
    changed = true;
    fs::remove(b);
    tamberlo::test::WriteBytes(c, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    const std::string fresh = sources_ + "/fresh.png";
    MakeImage(fresh, 60, 20, kit::Format::kPng, 77);
    fs::rename(fresh, e);
  };
  const ex::ExportSummary s = RunExport(settings, hooks, GetParam());
  EXPECT_TRUE(changed);
  EXPECT_EQ(s.sources_failed, 2);
  EXPECT_EQ(s.slices_written, 12);
  EXPECT_EQ(s.slices_failed, 0);
  ExpectFailuresReported(s, hooks);
  EXPECT_TRUE(hooks.SourceFailedAt(b));
  EXPECT_TRUE(hooks.SourceFailedAt(c));
  ExpectCompleteSlices(out, "a", 2, 2, 20, 15, "PNG");
  ExpectCompleteSlices(out, "d", 2, 2, 20, 15, "PNG");
  ExpectCompleteSlices(out, "e", 2, 2, 30, 10, "PNG");
  EXPECT_EQ(FileNames(out).size(), 12u);
  ExpectUnchanged(before);
}

// Counts of zero or less (the engine takes any integer from its settings):
// no slice at all, so nothing written and nothing failed, also when more
// rows are asked for than the picture has (empty row strips).
TEST_P(Faults, NoColumnsOrRowsMakeNoSlices) {
  const std::string a = Source("a.png");
  const std::string out = dir_.File("out");
  fs::create_directory(out);
  for (const auto& [rows, columns] : {std::pair{50, 0}, {50, -1}, {3, 0}, {0, 2}, {-1, 2}}) {
    SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(columns) + " columns");
    Settings settings;
    settings.files = {a};
    settings.rows = rows;
    settings.columns = columns;
    Hooks hooks;
    hooks.folder = out;
    const ex::ExportSummary s = RunExport(settings, hooks, GetParam());
    EXPECT_EQ(s.slices_written, 0);
    EXPECT_EQ(s.slices_failed, 0);
    EXPECT_EQ(s.sources_failed, 0);
    ExpectFailuresReported(s, hooks);
    EXPECT_TRUE(FileNames(out).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Faults, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param.name);
                         });

// The same faults through the command line, which needs no privileges to
// stage them: a file-size limit stands for a full disk.
class CliFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  ScratchDir dir_;
};

TEST_F(CliFaults, FileSizeLimitFailsOnlyTheSlicesThatDoNotFit) {
  const std::string big = dir_.File("big.png"), small = dir_.File("small.png");
  MakeImage(big, 400, 300, kit::Format::kPng);
  MakeImage(small, 20, 10, kit::Format::kPng, 3);
  const auto big_before = FingerprintOf(big), small_before = FingerprintOf(small);
  const std::string out = dir_.File("out");
  hostile::Limits limits;
  limits.seconds = 30;
  limits.file_size = 64 * 1024;
  const hostile::Outcome o =
      hostile::Run({TAMBERLO_CLI, "slice", big, small, "--rows", "2", "--cols", "2", "--format",
                    "bmp", "--out", out, "--jobs", "2"},
                   limits, dir_.path());
  ASSERT_FALSE(o.timed_out);
  EXPECT_TRUE(o.Exited(1)) << "exit " << o.exit_code << " signal " << o.signal << "\n" << o.err;
  const auto errors = hostile::Lines(o.err);
  EXPECT_EQ(errors.size(), 4u) << o.err;
  for (const std::string& line : errors) EXPECT_NE(line.find("big_"), std::string::npos) << line;
  EXPECT_EQ(hostile::Lines(o.out).size(), 1u) << o.out;
  EXPECT_EQ(o.out.rfind("4 slices written, 0 sources failed, 4 slices failed", 0), 0u) << o.out;
  ExpectCompleteSlices(out, "small", 2, 2, 10, 5, "BMP");
  ExpectNoLeftovers(out);
  EXPECT_EQ(FileNames(out).size(), 4u);
  EXPECT_TRUE(FingerprintOf(big) == big_before);
  EXPECT_TRUE(FingerprintOf(small) == small_before);
}

// A temporary folder that cannot be used: TMPDIR names a file or a folder
// that does not exist, and (as root, in a private mount namespace) /tmp is
// read-only too. The command line's slice path keeps everything in memory,
// so every slice is still written.
TEST_F(CliFaults, UnusableTemporaryFolder) {
  // Beside the build, which may itself lie under /tmp: the last case keeps
  // this folder writable inside the read-only /tmp.
  const std::string base =
      fs::current_path().string() + "/tamberlo-tmpfault-" + std::to_string(getpid());
  fs::remove_all(base);
  ASSERT_TRUE(fs::create_directory(base));
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{base};
  const std::string source = base + "/a.png";
  MakeImage(source, 40, 30, kit::Format::kPng);
  const auto before = FingerprintOf(source);
  const std::string a_file = base + "/not-a-folder";
  ASSERT_TRUE(tamberlo::test::WriteBytes(a_file, {'x'}));

  struct Case {
    const char* name;
    std::string tmpdir;
    bool read_only_tmp;
  };
  const Case cases[] = {{"TMPDIR is a file", a_file, false},
                        {"TMPDIR does not exist", base + "/missing/deeper", false},
                        {"TMPDIR is a file and /tmp is read-only", a_file, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.read_only_tmp && !IsRoot()) {
      std::printf("skipped '%s': needs root for a private mount namespace\n", c.name);
      continue;
    }
    const std::string out = base + "/out";
    std::error_code ec;
    fs::remove_all(out, ec);
    hostile::Limits limits;
    limits.seconds = 30;
    limits.environment = {{"TMPDIR", c.tmpdir}};
    std::vector<std::string> argv = {TAMBERLO_CLI, "slice",    source, "--rows", "2", "--cols",
                                     "2",          "--format", "png",  "--out",  out};
    if (c.read_only_tmp) argv = WithReadOnlyTmpExcept(base, argv);
    const hostile::Outcome o = hostile::Run(argv, limits, base);
    ASSERT_FALSE(o.timed_out);
    if (c.read_only_tmp && !o.Exited(0) && o.err.find("mount") != std::string::npos &&
        FileNames(out).empty()) {
      std::printf("skipped '%s': %s\n", c.name, o.err.c_str());
      continue;
    }
    EXPECT_TRUE(o.Exited(0)) << "exit " << o.exit_code << "\n" << o.err;
    EXPECT_TRUE(o.err.empty()) << o.err;
    ExpectCompleteSlices(out, "a", 2, 2, 20, 15, "PNG");
    ExpectNoLeftovers(out);
    EXPECT_TRUE(FingerprintOf(source) == before);
  }
}

// The slice path through files needs the process's private temporary folder
// for the conversion source file and the slice temp file. When none can be
// made, every source is skipped and reported, nothing is written and the
// sources are untouched. Run in a fresh process (the folder is made once per
// process), in its own mount namespace with a read-only /tmp (all but the
// test's folder) where that is possible, else with TMPDIR alone pointing at
// a file (then /tmp serves and the slices are written).
TEST(ThroughFilesFaults, NoTemporaryFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string base =
      fs::current_path().string() + "/tamberlo-notmp-" + std::to_string(getpid());
  fs::remove_all(base);
  ASSERT_TRUE(fs::create_directory(base));
  const std::string source = base + "/a.png";
  const std::string out = base + "/out";
  const std::string a_file = base + "/not-a-folder";
  MakeImage(source, 40, 30, kit::Format::kPng);
  ASSERT_TRUE(tamberlo::test::WriteBytes(a_file, {'x'}));
  fs::create_directory(out);
  const auto before = FingerprintOf(source);

  auto child = [&]() {
    setenv("TMPDIR", a_file.c_str(), 1);
    const bool no_tmp = ReadOnlyTmpExcept(base);
    Settings settings;
    settings.files = {source, source};
    Hooks hooks;
    hooks.folder = out;
    tamberlo::oracles::RouteRun run(settings, hooks, {}, tamberlo::oracles::Route::kThroughFiles);
    const ex::ExportSummary s = run.Run();
    bool ok = FingerprintOf(source) == before &&
              static_cast<int64_t>(hooks.source_failures.size()) == s.sources_failed;
    if (no_tmp) {
      ok = ok && s.sources_failed == 2 && s.slices_written == 0 && FileNames(out).empty();
    } else {
      ok = ok && s.sources_failed == 0 && s.slices_written == 4 && FileNames(out).size() == 4;
    }
    for (const std::string& name : FileNames(out))
      ok = ok && name.find(".part") == std::string::npos;
    std::error_code ec;
    fs::remove_all(base, ec);  // this process's own copy of the folder
    std::fprintf(stderr, "%s\n",
                 no_tmp ? "without any temporary folder" : "with TMPDIR alone unusable");
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "temporary folder|TMPDIR");
  EXPECT_TRUE(FingerprintOf(source) == before);
  fs::remove_all(base);
}

}  // namespace
