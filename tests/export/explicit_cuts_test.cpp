// Rows cut at given rows (the request's cuts): each slice holds exactly the
// source's rows between two cuts, with columns, overlap and processing as
// for the grid; a cut outside a picture fails that source with the cut
// named; the manifest records the cuts. And the step after each source: it
// gets the written slices in slice order, and when it takes them, no slice
// file is left.
#include <algorithm>
#include <string>
#include <vector>

#include "export/manifest.h"
#include "export/row_shaper.h"
#include "export/slice_request.h"
#include "export_test_util.h"

namespace {

using tamberlo::StatusCode;

struct CutsCase {
  const char* name;
  std::vector<int32_t> cuts;
  int32_t columns;
  int32_t overlap;
  bool flip_v;
  // The row slices' rows in the source: top, height.
  std::vector<std::pair<int32_t, int32_t>> rows;
};

class ExplicitCuts : public testing::TestWithParam<CutsCase> {};

// The slices of a 30 x 20 picture, read back, hold the source's rows (upside
// down when mirrored) and columns.
TEST_P(ExplicitCuts, SlicesHoldTheSourceRows) {
  const CutsCase& c = GetParam();
  ScratchDir dir;
  const kit::KitImage source = PhotoImage(30, 20, 7);
  ASSERT_TRUE(SaveAs(kit::Format::kPng, source, dir.File("p.png")));
  ex::SliceRequest request;
  request.files = {dir.File("p.png")};
  request.cuts = c.cuts;
  request.columns.count = c.columns;
  request.overlap = c.overlap;
  request.flip_v = c.flip_v;
  request.format = kit::Format::kPng;
  request.out = dir.File("out");
  request.manifest_path = dir.File("out/m.json");
  ASSERT_EQ(mkdir(request.out.c_str(), 0777), 0);
  ASSERT_TRUE(ex::Validate(request).ok());
  RecordingHooks hooks;
  ex::Manifest manifest;
  ex::RunControl control;
  control.manifest = &manifest;
  const ex::ExportSummary summary = ex::ExportRun(request, hooks, control).Run();
  ASSERT_EQ(summary.slices_failed + summary.sources_failed, 0);
  ASSERT_EQ(summary.slices_written, static_cast<int64_t>(c.rows.size()) * c.columns);
  ASSERT_EQ(manifest.sources.size(), 1u);
  EXPECT_EQ(manifest.sources[0].cuts, c.cuts);
  for (size_t r = 0; r < c.rows.size(); ++r) {
    for (int32_t col = 0; col < c.columns; ++col) {
      const int32_t x = 30 * col / c.columns, w = 30 * (col + 1) / c.columns - x;
      kit::KitImage expected = Region(source, x, c.rows[r].first, w, c.rows[r].second);
      if (c.flip_v) {
        const int32_t h = expected.height();
        for (int32_t y = 0; y < h / 2; ++y)
          std::swap_ranges(expected.row(y), expected.row(y) + 3 * w, expected.row(h - 1 - y));
      }
      const std::string name =
          dir.File("out/p_" + std::to_string(r + 1) + "_" + std::to_string(col + 1) + ".PNG");
      kit::KitImage slice;
      ASSERT_EQ(kit::LoadAnyImage(name, slice), kit::kSuccess) << name;
      EXPECT_TRUE(SameImage(slice, expected)) << name;
      const ex::ManifestSlice& entry =
          manifest.sources[0].slices[r * static_cast<size_t>(c.columns) + col];
      EXPECT_EQ(entry.y, c.rows[r].first);
      EXPECT_EQ(entry.height, c.rows[r].second);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExplicitCuts,
    testing::Values(CutsCase{"OneCut", {1}, 1, 0, false, {{0, 1}, {1, 19}}},
                    CutsCase{"LastRow", {5, 19}, 1, 0, false, {{0, 5}, {5, 14}, {19, 1}}},
                    CutsCase{"WithColumns", {4, 11}, 3, 0, false, {{0, 4}, {4, 7}, {11, 9}}},
                    CutsCase{"WithOverlap", {4, 11}, 1, 3, false, {{0, 7}, {4, 10}, {11, 9}}},
                    CutsCase{"Mirrored", {6}, 2, 0, true, {{0, 6}, {6, 14}}}),
    [](const testing::TestParamInfo<CutsCase>& info) { return std::string(info.param.name); });

// Cuts checked against a picture's height: the first that does not fit is
// named; the first row and the rows beyond the last are not inside.
TEST(ExplicitCuts, CheckNamesTheFirstBadCut) {
  struct Case {
    std::vector<int32_t> cuts;
    const char* named;  // null: fits
  };
  const Case cases[] = {{{1, 19}, nullptr},   {{20}, "row 20 "},  {{5, 25, 30}, "row 25 "},
                        {{0, 5}, "row 0 "},   {{5, 5}, "row 5 "}, {{8, 3}, "row 3 "},
                        {{19, 20}, "row 20 "}};
  for (const Case& c : cases) {
    const tamberlo::Status status = ex::CheckCuts(c.cuts, 20);
    if (c.named == nullptr) {
      EXPECT_TRUE(status.ok()) << status.reason();
    } else {
      EXPECT_EQ(status.code(), StatusCode::kBadArguments);
      EXPECT_NE(status.reason().find(c.named), std::string::npos) << status.reason();
    }
  }
}

// A cut below a short picture fails that source, with the reason, and the
// run goes on to the next source, which it fits.
TEST(ExplicitCuts, CutOutsideOnePictureFailsThatSourceOnly) {
  ScratchDir dir;
  ASSERT_TRUE(SaveAs(kit::Format::kPng, PhotoImage(8, 10, 1), dir.File("short.png")));
  ASSERT_TRUE(SaveAs(kit::Format::kPng, PhotoImage(8, 40, 2), dir.File("tall.png")));
  ex::SliceRequest request;
  request.files = {dir.File("short.png"), dir.File("tall.png")};
  request.cuts = {5, 12};
  request.format = kit::Format::kPng;
  RecordingHooks hooks;
  const ex::ExportSummary summary = ex::ExportRun(request, hooks).Run();
  EXPECT_EQ(summary.sources_failed, 1);
  EXPECT_EQ(summary.slices_written, 3);
  ASSERT_EQ(hooks.source_failures.size(), 1u);
  EXPECT_EQ(hooks.source_failures[0].path, dir.File("short.png"));
  EXPECT_NE(hooks.source_failures[0].reason.find("row 12 "), std::string::npos)
      << hooks.source_failures[0].reason;
  EXPECT_FALSE(FileExists(dir.File("short_1_1.PNG")));
  EXPECT_TRUE(FileExists(dir.File("tall_3_1.PNG")));
}

// A step that records what it is handed, and whether the files it names
// are there when it runs, of the size it is told.
class RecordingStep : public ex::SourceStep {
 public:
  explicit RecordingStep(bool keeps) : keeps_(keeps) {}
  bool KeepsSlices() const override { return keeps_; }
  ex::StepOutcome AfterSource(const ex::WrittenSource& source) override {
    seen.push_back(source);
    for (const ex::WrittenSlice& slice : source.slices) {
      kit::KitImage image;
      all_present = all_present && kit::LoadAnyImage(slice.file, image) == kit::kSuccess &&
                    image.width() == slice.width && image.height() == slice.height;
    }
    return {source.folder + source.base + ".box", tamberlo::Status::Ok()};
  }
  std::vector<ex::WrittenSource> seen;
  bool all_present = true;

 private:
  bool keeps_;
};

// The step sees each sound source once, in order, its slices rows first
// then columns with their written sizes (rotated: wider than cut); a
// failed source is not handed on. When the step takes the slices, they are
// in part files while it runs and none is left after it.
TEST(SourceStep, GetsTheWrittenSlicesInOrder) {
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps ? "keeps the slices" : "takes the slices");
    ScratchDir dir;
    ASSERT_TRUE(SaveAs(kit::Format::kPng, PhotoImage(20, 60, 1), dir.File("a.png")));
    ASSERT_TRUE(WriteText(dir.File("bad.png"), "not a picture"));
    ASSERT_TRUE(SaveAs(kit::Format::kPng, PhotoImage(20, 60, 2), dir.File("c.png")));
    ex::SliceRequest request;
    request.files = {dir.File("a.png"), dir.File("bad.png"), dir.File("c.png")};
    request.rows.count = 3;
    request.columns.count = 2;
    request.rotate = true;
    request.angle_text = "90";
    request.format = kit::Format::kPng;
    request.out = dir.File("out");
    request.jobs = 3;
    ASSERT_EQ(mkdir(request.out.c_str(), 0777), 0);
    RecordingHooks hooks;
    RecordingStep step(keeps);
    ex::RunControl control;
    control.step = &step;
    const ex::ExportSummary summary = ex::ExportRun(request, hooks, control).Run();
    EXPECT_EQ(summary.sources_failed, 1);
    EXPECT_EQ(summary.step_outputs,
              (std::vector<std::string>{dir.File("out/a.box"), dir.File("out/c.box")}));
    ASSERT_EQ(step.seen.size(), 2u);
    EXPECT_TRUE(step.all_present);
    for (const ex::WrittenSource& source : step.seen) {
      ASSERT_EQ(source.slices.size(), 6u);
      for (size_t i = 0; i < 6; ++i) {
        const ex::WrittenSlice& slice = source.slices[i];
        EXPECT_EQ(slice.row, static_cast<int64_t>(i / 2 + 1));
        EXPECT_EQ(slice.column, static_cast<int64_t>(i % 2 + 1));
        EXPECT_GT(slice.width, slice.height);  // 10 x 20 turned a quarter
        EXPECT_EQ(slice.file == slice.name, keeps);
      }
    }
    EXPECT_EQ(step.seen[1].base, "c");
    // Nothing but the slices the step keeps: no part file either.
    EXPECT_EQ(FolderContents(request.out).size(), keeps ? 12u : 0u);
  }
}

}  // namespace
