// The pack step of a run: a source with slices missing gets no container
// (a pack with pages missing would pass for a whole one), and a poster is
// made of one slice only; neither leaves a file under the container's name.
#include "pack/pack_step.h"

#include <gtest/gtest.h>

#include "export/slice_request.h"
#include "pack_test_util.h"

namespace {

namespace ex = tamberlo::exporter;

TEST(PackStep, RefusesSourcesItCannotPackWhole) {
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  ex::WrittenSource source;
  source.base = "p";
  source.folder = dir.path() + "/";
  source.format = kit::Format::kJpeg;
  for (const char* name : {"p_1_1.JPG", "p_2_1.JPG"}) {
    const pk::PackPage page = Slice(dir.path(), name, 20, 10, kit::Format::kJpeg);
    source.slices.push_back({page.path, page.path, 1, 1, 20, 10});
  }
  struct Case {
    const char* what;
    ex::PublishRequest publish;
    int64_t slices_failed;
    const char* reason;  // null: written
    const char* container;
  };
  ex::PublishRequest cbz, poster;
  cbz.pack = pk::PackKind::kCbz;
  poster.poster = 2;
  const Case cases[] = {
      {"whole", cbz, 0, nullptr, "p.cbz"},
      {"a slice missing", cbz, 1, "1 of its slices were not written", "p.cbz"},
      {"poster of two slices", poster, 0, "poster pages are made of one slice, not 2", "p.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source.slices_failed = c.slices_failed;
    const std::string path = dir.File(c.container);
    std::remove(path.c_str());
    const std::unique_ptr<ex::SourceStep> step = pk::PackStepFor([&] {
      ex::SliceRequest request;
      request.publish = c.publish;
      return request;
    }());
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->KeepsSlices());
    const ex::StepOutcome outcome = step->AfterSource(source);
    EXPECT_EQ(outcome.path, path);
    if (c.reason == nullptr) {
      EXPECT_TRUE(outcome.status.ok()) << outcome.status.reason();
      EXPECT_TRUE(Exists(path));
    } else {
      EXPECT_EQ(outcome.status.reason(), c.reason);
      EXPECT_FALSE(Exists(path));
    }
  }
  EXPECT_EQ(pk::PackStepFor(ex::SliceRequest()), nullptr);
}

}  // namespace
