// Slice names of sources that would write the same names: decided before
// anything is written, the same in every kind of run, and never a slice
// replaced by a later source's.
#include "export/slice_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export_test_util.h"
#include "intake/names.h"
#include "oracles/route_run.h"

namespace {

namespace fs = std::filesystem;

// Input sources, their output folders, and the expected base of each source in order.
struct NamingCase {
  const char* name;
  std::vector<std::string> sources;
  // The test fills an empty list with "out" for every source.
  std::vector<std::string> folders;  // empty: all in one folder
  std::vector<std::string> bases;
};

// Planning sees every source before it names one, so a later source's own base such as x-2 is
// skipped, and an empty source name gets an empty base.
const NamingCase kNamingCases[] = {
    {"UniqueDottedNamesKeepTheirBase", {"a.b.png", "c.d.e.jpg", "f.png"}, {}, {"a", "c", "f"}},
    // Every source of a group takes its full stem, the first one too.
    {"Screenshots",
     {"Screenshot 2026-12-15 at 10.22.33.png", "Screenshot 2026-12-15 at 10.41.07.png"},
     {},
     {"Screenshot 2026-12-15 at 10.22.33", "Screenshot 2026-12-15 at 10.41.07"}},
    {"TripleCollision",
     {"page.1.png", "page.2.png", "page.3.png"},
     {},
     {"page.1", "page.2", "page.3"}},
    {"StemEqualsTheBase",
     {"page.1.png", "page.2.png", "page.png"},
     {},
     {"page.1", "page.2", "page"}},
    {"SameStemInThreeFormats", {"p.png", "p.jpg", "p.bmp"}, {}, {"p", "p-2", "p-3"}},
    // x-2 is another source's own base name: the second x takes x-3.
    {"SuffixSkipsAnotherSourcesBase", {"x.y.png", "x.png", "x-2.png"}, {}, {"x.y", "x", "x-2"}},
    {"SuffixSkipsALaterSourcesBase", {"x.png", "x.gif", "x-2.png"}, {}, {"x", "x-3", "x-2"}},
    {"StemTakenWithinTheGroup", {"a.png", "a.b.png", "a.b.gif"}, {}, {"a", "a.b", "a.b-2"}},
    {"SameFileTwice", {"d/a.png", "d/a.png"}, {}, {"a", "a-2"}},
    {"DifferentFoldersDoNotCollide",
     {"one/page.1.png", "two/page.2.png", "one/page.3.png"},
     {"one", "two", "one"},
     {"page.1", "page", "page.3"}},
    {"NoFileNameTakesNoPart", {"", "a.png", "a.b.png"}, {}, {"", "a", "a.b"}},
};

class SliceBasePlan : public testing::TestWithParam<NamingCase> {};

TEST_P(SliceBasePlan, EverySourceOfAGroupTakesItsStemThenANumber) {
  const NamingCase& c = GetParam();
  std::vector<std::string> folders = c.folders;
  // One shared folder puts every source's name in the same collision space.
  if (folders.empty()) folders.assign(c.sources.size(), "out");
  const std::vector<ex::SliceBase> plan = ex::PlanSliceBases(c.sources, folders);
  ASSERT_EQ(plan.size(), c.bases.size());
  // Pairs of folder and base; a repeat means two sources would write the same slice files.
  std::set<std::pair<std::string, std::string>> seen;
  for (size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(plan[i].base, c.bases[i]) << c.sources[i];
    // usual is the intake name part 0, such as "a" for "a.b.png", whether or not the base differs
    // from it.
    EXPECT_EQ(plan[i].usual, tamberlo::intake::GetNamePart(c.sources[i], 0));
    // An empty source has no file to name, so it is left out of the uniqueness check.
    if (!c.sources[i].empty()) {
      EXPECT_TRUE(seen.emplace(folders[i], plan[i].base).second) << c.sources[i];
    }
  }
}

// gtest requires unique names made of letters, digits and underscores, which the case names
// provide.
INSTANTIATE_TEST_SUITE_P(Names, SliceBasePlan, testing::ValuesIn(kNamingCases),
                         [](const testing::TestParamInfo<NamingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FolderIdentity, SameFolderUnderTwoSpellings) {
  char cwd[4096];
  // getcwd returns nullptr when the path does not fit in 4096 bytes.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // An empty path and the working folder followed by "/./" must have the same identity.
  EXPECT_EQ(ex::FolderIdentity(""), ex::FolderIdentity(std::string(cwd) + "/./"));
  EXPECT_NE(ex::FolderIdentity("/"), ex::FolderIdentity(cwd));
  // Two folders that do not exist must still get different identities.
  EXPECT_NE(ex::FolderIdentity("/no/such/folder/a/"), ex::FolderIdentity("/no/such/folder/b/"));
}

// Whole runs over colliding sources: every source's slices are written,
// none is replaced, the renamed sources are reported, in every kind of run.
struct RunKind {
  const char* name;
  // Copied into ExportOptions::fixed_settings.
  bool fixed;
  // Chooses Route::kShipped over Route::kWholeDecode.
  bool stream;
  int jobs;
};

// Live is the only kind without fixed settings.
const RunKind kRunKinds[] = {
    {"Live", false, false, 1},
    {"Streaming", true, true, 1},
    {"StreamingTwoJobs", true, true, 2},
    {"WholeDecodeTwoJobs", true, false, 2},
};

class CollidingSources : public testing::TestWithParam<RunKind> {
 protected:
  // Sources go under a and b, and slices go under out or next to their sources.
  CollidingSources() {
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
    fs::create_directories(root_ / "out");
  }

  // Saves a PNG and keeps its pixels under the full path, so ExpectSlicesOf must be given a path
  // that Make returned.
  std::string Make(const std::string& relative, uint32_t seed) {
    const std::string path = (root_ / relative).string();
    pictures_[path] = PhotoImage(24, 20, seed);
    EXPECT_TRUE(SaveAs(kit::Format::kPng, pictures_[path], path));
    return path;
  }

  ex::ExportSummary Run(const std::vector<std::string>& files, bool to_source_folder,
                        RecordingHooks& hooks) {
    FakeSettings settings;
    // Two rows and one column cut each 24 x 20 source into two 24 x 10 slices, so each source
    // writes two files.
    settings.rows = 2;
    settings.columns = 1;
    settings.format = kit::Format::kPng;  // the slices' pixels can be compared exactly
    settings.to_source_folder = to_source_folder;
    settings.files = files;
    // Sets the hooks' folder_answer to root/out, the folder where IntoOneOutputFolder looks for
    // its slices.
    hooks.folder_answer = (root_ / "out").string();
    ex::ExportOptions options;
    options.fixed_settings = GetParam().fixed;
    options.jobs = GetParam().jobs;
    return tamberlo::oracles::RouteRun(settings, hooks, options,
                                       GetParam().stream ? tamberlo::oracles::Route::kShipped
                                                         : tamberlo::oracles::Route::kWholeDecode)
        .Run();
  }

  // The slice base_ROW_1.PNG in folder holds the top or bottom half of source.
  void ExpectSlicesOf(const std::string& source, const std::string& folder,
                      const std::string& base) {
    for (int row = 1; row <= 2; ++row) {
      const std::string path =
          (root_ / folder / (base + "_" + std::to_string(row) + "_1.PNG")).string();
      kit::KitImage slice;
      // ASSERT_EQ ends only this helper on failure, so the remaining rows go unchecked.
      ASSERT_EQ(kit::LoadAnyImage(path, slice), kit::kSuccess) << path;
      // Row 1 holds source rows 0..9 and row 2 holds rows 10..19.
      EXPECT_TRUE(SameImage(slice, Region(pictures_.at(source), 0, 10 * (row - 1), 24, 10)))
          << path << " is not from " << source;
    }
  }

  std::set<std::string> Names(const std::string& folder) const {
    std::set<std::string> names;
    // This lists only one level, so a source's own folder also counts its sources.
    for (const auto& entry : fs::directory_iterator(root_ / folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  // dir_ is declared before root_, so it is built first and root_ can take its path.
  ScratchDir dir_{"tamberlo-names-test-"};
  const fs::path root_ = dir_.path();
  std::map<std::string, kit::KitImage> pictures_;
};

TEST_P(CollidingSources, IntoOneOutputFolder) {
  // Six sources of two slices each give the 12 files expected below.
  const std::vector<std::string> files = {Make("a/Screenshot at 10.22.33.png", 1),
                                          Make("a/Screenshot at 10.41.07.png", 2),
                                          Make("b/Screenshot at 10.22.33.png", 3),
                                          Make("a/page.1.png", 4),
                                          Make("b/page.png", 5),
                                          Make("a/page.2.png", 6)};
  RecordingHooks hooks;
  const ex::ExportSummary s = Run(files, false, hooks);
  EXPECT_EQ(s.slices_written, 12);
  EXPECT_EQ(s.slices_failed, 0);
  EXPECT_EQ(Names("out").size(), 12u);
  ExpectSlicesOf(files[0], "out", "Screenshot at 10.22.33");
  ExpectSlicesOf(files[1], "out", "Screenshot at 10.41.07");
  // The b screenshot has the same full stem as the first a screenshot, so it takes -2.
  ExpectSlicesOf(files[2], "out", "Screenshot at 10.22.33-2");
  ExpectSlicesOf(files[3], "out", "page.1");
  // page.png's base is already its usual name, so it is not among the renamed.
  ExpectSlicesOf(files[4], "out", "page");
  ExpectSlicesOf(files[5], "out", "page.2");
  ASSERT_EQ(s.renamed.size(), 5u);
  // Positions count the sources from 1.
  EXPECT_EQ(s.renamed[0].position, 1);
  EXPECT_EQ(s.renamed[0].path, files[0]);
  EXPECT_EQ(s.renamed[0].base, "Screenshot at 10.22.33");
  // The usual name is the part before the first dot.
  EXPECT_EQ(s.renamed[0].usual, "Screenshot at 10");
  EXPECT_EQ(s.renamed[1].base, "Screenshot at 10.41.07");
  EXPECT_EQ(s.renamed[2].base, "Screenshot at 10.22.33-2");
  EXPECT_EQ(s.renamed[3].base, "page.1");
  EXPECT_EQ(s.renamed[4].base, "page.2");
}

TEST_P(CollidingSources, NextToTheirSources) {
  // Three spellings of folder a; b's screenshot collides with none.
  const std::string first = Make("a/Screenshot at 10.22.33.png", 1);
  const std::string second = Make("a/Screenshot at 10.41.07.png", 2);
  const std::string other = Make("b/Screenshot at 10.50.00.png", 3);
  // The second and fourth entries are two spellings of second's path in folder a, so they collide
  // with each other and write under base and base-2.
  const std::vector<std::string> files = {
      first, (root_ / "b/../a/Screenshot at 10.41.07.png").string(), other,
      (root_ / "a/./Screenshot at 10.41.07.png").string()};
  RecordingHooks hooks;
  const ex::ExportSummary s = Run(files, true, hooks);
  EXPECT_EQ(s.slices_written, 8);
  ExpectSlicesOf(first, "a", "Screenshot at 10.22.33");
  ExpectSlicesOf(second, "a", "Screenshot at 10.41.07");
  ExpectSlicesOf(second, "a", "Screenshot at 10.41.07-2");
  ExpectSlicesOf(other, "b", "Screenshot at 10");
  // Folder a holds 2 sources plus 6 slices: 2 of first and 4 of second.
  EXPECT_EQ(Names("a").size(), 2u + 6u);
  EXPECT_EQ(Names("b").size(), 1u + 2u);
  // Renamed are first and both entries of second; other keeps its usual name.
  EXPECT_EQ(s.renamed.size(), 3u);
}

TEST_P(CollidingSources, UniqueNamesAreKeptAndNothingIsReported) {
  // Each source writes into its own folder, so the equal stems never collide.
  const std::vector<std::string> files = {Make("a/long.page.png", 1), Make("b/long.page.png", 2)};
  RecordingHooks hooks;
  const ex::ExportSummary s = Run(files, true, hooks);
  EXPECT_EQ(s.slices_written, 4);
  ExpectSlicesOf(files[0], "a", "long");
  ExpectSlicesOf(files[1], "b", "long");
  EXPECT_TRUE(s.renamed.empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, CollidingSources, testing::ValuesIn(kRunKinds),
                         [](const testing::TestParamInfo<RunKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
