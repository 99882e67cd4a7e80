// The manifest's JSON both ways, and join rebuilding a source from slices
// cut, mirrored, turned and overlapped as the run makes them, in every
// lossless format the kit reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/join.h"
#include "export/manifest.h"
#include "export/process.h"
#include "export/raster.h"
#include "export_test_util.h"
#include "intake/temp_dir.h"

namespace {

using tamberlo::Status;

// Builds a manifest whose fields mostly hold non-default values, so a round trip that drops or
// mixes up a field fails the equality. The processing values follow the order mirror horizontal,
// mirror vertical, rotate, angle, grey, overlap, as in the join test below.
ex::Manifest Sample() {
  ex::Manifest m;
  m.format = "PNG";
  ex::ManifestSource& s = m.sources.emplace_back();
  s.path = "/pics/page 1.png";
  s.width = 30;
  s.height = 20;
  // The second part de-duplicated: 8 of its own rows from row 5 kept.
  s.parts = {{"/pics/page 1.png", 0, 12, 30}, {"/pics/page 2.png", 12, 8, 60, 5, 8}};
  ex::ManifestSlice slice{"page_1_1.PNG", 1, 1, 0, 0, 30, 12, 0, {}};
  slice.processing = {true, false, true, 270, false, 2};
  s.slices = {slice, {"x.PNG", 2, 1, 0, 10, 30, 10, 85, {}}};
  return m;
}

// Equality on the whole `Manifest` compares every source, part and slice that was written out.
TEST(Manifest, JsonRoundTrip) {
  const ex::Manifest m = Sample();
  const auto back = ex::ManifestFromJson(ex::ManifestToJson(m));
  ASSERT_TRUE(back.ok()) << back.status().reason();
  EXPECT_EQ(*back, m);
}

// Each case edits the sample JSON in a single place so that it carries exactly one fault.
// `std::string::replace` acts on the first match of the searched text.
TEST(Manifest, RefusesWhatIsNotAManifest) {
  std::string json = ex::ManifestToJson(Sample());
  const std::string wrong_type = [&] {
    std::string t = json;
    // The replaced length of 8 is the length of "\"row\": 1", so the number becomes a quoted
    // string.
    t.replace(t.find("\"row\": 1"), 8, "\"row\": \"1\"");
    return t;
  }();
  const std::string no_field = [&] {
    std::string t = json;
    // Removes "\"width\": 30," (12 characters), so the first width field is missing.
    t.replace(t.find("\"width\": 30,"), 12, "");
    return t;
  }();
  // Numbers a field's type cannot hold are refused, not wrapped or
  // truncated (a fuzz finding: 1e21 converted to int).
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = json;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string text, reason;
  } cases[] = {{"{", "not JSON"},
               {with("\"tamberlo_manifest\": 1", "\"tamberlo_manifest\": 1e21"), "another version"},
               {with("\"width\": 30,", "\"width\": 4294967326,"), "'width' is out of range"},
               {with("\"x\": 0,", "\"x\": 1e21,"), "'x' is not a whole number"},
               {with("\"y\": 0", "\"y\": 0.5"), "'y' is not a whole number"},
               {with("\"row\": 1,", "\"row\": 18446744073709551615,"), "'row' is out of range"},
               {"[1, 2]", "not a slice manifest"},
               {"{\"tamberlo_manifest\": 7}", "another version"},
               {wrong_type, "wrong type"},
               {no_field, "missing"}};
  // Each case must fail, and its reason must contain the expected words; the reason may hold more
  // detail around them.
  for (const Case& c : cases) {
    const auto read = ex::ManifestFromJson(c.text);
    EXPECT_FALSE(read.ok()) << c.text;
    const std::string& error = read.status().reason();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// `SlicePathForManifest` writes a slice in the manifest's folder as a bare file name.
// `ResolveManifestPath` puts the manifest's folder in front of a relative name and leaves an
// absolute path as it is.
TEST(Manifest, SlicePathsRelativeToTheManifest) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string folder = dir.path() + "/";
  EXPECT_EQ(ex::SlicePathForManifest(folder + "a_1_1.PNG", folder + "m.json"), "a_1_1.PNG");
  EXPECT_EQ(ex::ResolveManifestPath("a_1_1.PNG", folder + "m.json"), folder + "a_1_1.PNG");
  EXPECT_EQ(ex::ResolveManifestPath("/x/a.PNG", folder + "m.json"), "/x/a.PNG");
}

// One quarter turn of a 5 x 3 image gives width 3. The original top left pixel (3 bytes) lands at
// x = 2 of the first row, so a turn goes clockwise, and three more turns restore the image.
// `QuarterTurnsOf` brings -90 to 3 and 450 to 1, and has no value for angles that are not
// multiples of 90.
TEST(QuarterTurns, FourTurnsAreTheIdentityAndOneMovesTheCorner) {
  const kit::KitImage image = PhotoImage(5, 3);
  kit::KitImage once, back;
  ASSERT_TRUE(ex::RotateQuarterTurns(image, 1, once));
  ASSERT_EQ(once.width(), 3);
  // The top left pixel goes to the top right corner.
  EXPECT_TRUE(std::equal(image.row(0), image.row(0) + 3, once.row(0) + 3 * 2));
  ASSERT_TRUE(ex::RotateQuarterTurns(once, 3, back));
  EXPECT_TRUE(SameImage(back, image));
  EXPECT_EQ(ex::QuarterTurnsOf(-90), 3);
  EXPECT_EQ(ex::QuarterTurnsOf(450), 1);
  EXPECT_FALSE(ex::QuarterTurnsOf(45).has_value());
}

// A source each lossless format holds exactly: colour for most, grey for
// PGM (cut with grey on, as a user making PGM slices would), black and white
// for PBM.
enum class Kind { kColour, kGrey, kBlackAndWhite };

// The loop condition skips all rows for colour. Black and white thresholds each byte of the greyed
// row at 128.
kit::KitImage SourceOfKind(Kind kind) {
  kit::KitImage image = PhotoImage(23, 41, 5);
  for (int32_t y = 0; kind != Kind::kColour && y < image.height(); ++y) {
    ex::GreyPixels(image.row(y), static_cast<size_t>(image.width()));
    if (kind == Kind::kBlackAndWhite)
      for (uint8_t* p = image.row(y); p < image.row(y) + 3 * image.width(); ++p)
        *p = *p < 128 ? 0 : 255;
  }
  return image;
}

// Slices made by the run's own in-memory path (ProcessSliceInMemory), with
// the mirrors, a quarter turn and overlap, written in each lossless format
// (every one the kit reads back), join back into the source's exact pixels.
TEST(Join, RebuildsTheSourceExactlyFromLosslessSlices) {
  struct Lossless {
    kit::Format format;
    Kind kind;
  } formats[] = {{kit::Format::kPng, Kind::kColour},  {kit::Format::kBmp, Kind::kColour},
                 {kit::Format::kTiff, Kind::kColour}, {kit::Format::kPpm, Kind::kColour},
                 {kit::Format::kPgm, Kind::kGrey},    {kit::Format::kPbm, Kind::kBlackAndWhite},
                 {kit::Format::kPcx, Kind::kColour},  {kit::Format::kPic, Kind::kColour},
                 {kit::Format::kSgi, Kind::kColour}};
  // The source differs per format kind; each angle gets a fresh scratch folder, so file names
  // never clash between runs.
  for (const Lossless& format : formats) {
    const std::string text = kit::RowOf(format.format).text;
    const kit::KitImage source = SourceOfKind(format.kind);
    // A -90 angle checks that negative angles join like 270, and the vertical mirror is added only
    // at 90.
    for (double angle : {0.0, 90.0, 180.0, 270.0, -90.0}) {
      ScratchDir dir;
      ASSERT_TRUE(dir.ok());
      ex::Manifest manifest;
      manifest.format = text;
      ex::ManifestSource& entry = manifest.sources.emplace_back();
      entry.path = "source.png";
      entry.width = source.width();
      entry.height = source.height();
      ex::SliceProcessing processing;
      processing.mirror_horizontal = 1;
      processing.mirror_vertical = angle == 90.0 ? 1 : 0;
      processing.rotate = angle != 0.0;
      processing.angle = static_cast<float>(angle);
      processing.grey = format.kind == Kind::kGrey;
      // Rows of 11 in 41 give pieces (0, 11), (11, 11), (22, 11) and (33, 8). With an overlap of 3
      // the first three grow to 14 rows and reach into the next piece, so the join must handle
      // overlapping rows. Columns 2 in 23 are (0, 11) and (11, 12).
      const int32_t overlap = 3;
      for (int64_t j = 1; j <= 4; ++j) {
        const ex::Span rows =
            ex::WithOverlap(ex::PieceSpan(ex::CutMode::kPixels, 41, 4, 11, j), overlap, 41);
        for (int64_t k = 1; k <= 2; ++k) {
          const ex::Span columns = ex::PieceSpan(ex::CutMode::kCount, 23, 2, 0, k);
          kit::KitImage slice;
          ASSERT_TRUE(ex::ProcessSliceInMemory(source, columns, rows, processing, slice));
          const std::string name = "s_" + std::to_string(j) + "_" + std::to_string(k) + "." + text;
          ASSERT_TRUE(kit::WriteImage(format.format, slice, (dir.path() + "/" + name).c_str(),
                                      ex::WriteSettingsOf(format.format, 100))
                          .ok());
          // The slice is placed by its columns and rows in source coordinates before mirroring and
          // turning; the processing record tells the join what to undo.
          ex::ManifestSlice& s = entry.slices.emplace_back();
          s.file = name;
          s.row = j;
          s.col = k;
          s.x = columns.offset;
          s.y = rows.offset;
          s.width = columns.length;
          s.height = rows.length;
          s.processing = {processing.mirror_horizontal == 1,
                          processing.mirror_vertical == 1,
                          processing.rotate,
                          angle,
                          processing.grey,
                          overlap};
        }
      }
      // The manifest goes through a file and is parsed back, so the join works from what a run
      // would have written.
      const std::string manifest_path = dir.path() + "/m.json";
      ASSERT_TRUE(WriteText(manifest_path, ex::ManifestToJson(manifest)));
      const std::vector<uint8_t> bytes = ReadBytes(manifest_path);
      const auto read = ex::ManifestFromJson(std::string(bytes.begin(), bytes.end()));
      ASSERT_TRUE(read.ok()) << read.status().reason();
      kit::KitImage joined;
      // `JoinSource` takes the source index 0 and the manifest path, and resolves the slices'
      // relative file names against that path.
      const Status joined_status = ex::JoinSource(*read, 0, manifest_path, joined);
      ASSERT_TRUE(joined_status.ok()) << text << " " << angle << ": " << joined_status.reason();
      EXPECT_TRUE(SameImage(joined, source)) << text << " " << angle;
    }
  }
}

// The base manifest has a 4 x 8 source and one slice covering its top half. Each case adds a
// second slice at row 2 that carries a single fault, and the reason must name that fault.
TEST(Join, NamesTheSliceAtFault) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const kit::KitImage slice = PhotoImage(4, 4);
  ASSERT_TRUE(SaveAs(kit::Format::kPng, slice, dir.path() + "/a.PNG"));
  ex::Manifest m;
  m.format = "PNG";
  ex::ManifestSource& s = m.sources.emplace_back();
  s.width = 4;
  s.height = 8;
  s.slices = {{"a.PNG", 1, 1, 0, 0, 4, 4, 0, {}}};
  const std::string at = dir.path() + "/m.json";
  kit::KitImage out;
  struct Case {
    ex::ManifestSlice slice;
    std::string reason;
  } cases[] = {
      {{"missing.PNG", 2, 1, 0, 4, 4, 4, 0, {}}, "missing.PNG"},
      {{"a.PNG", 2, 1, 0, 4, 4, 3, 0, {}}, "the manifest says 4 x 3"},
      {{"a.PNG", 2, 1, 0, 6, 4, 4, 0, {}}, "outside the source"},
      {{"a.PNG", 2, 1, 0, 4, 4, 4, 0, {false, false, true, 45, false, 0}}, "multiples of 90"},
  };
  for (const Case& c : cases) {
    ex::Manifest bad = m;
    bad.sources[0].slices.push_back(c.slice);
    const Status joined = ex::JoinSource(bad, 0, at, out);
    ASSERT_FALSE(joined.ok());
    EXPECT_NE(joined.reason().find(c.reason), std::string::npos) << joined.reason();
  }
  // With only the valid slice the join succeeds even though rows 4 to 7 have no slice, so each
  // failure above comes from the added slice.
  EXPECT_TRUE(ex::JoinSource(m, 0, at, out).ok());
  // Slices of a format no reader decodes are refused with the format named
  // (every output format has a reader today).
  for (const kit::FormatRow& row : kit::kFormatTable) {
    if (row.can_read) continue;
    m.format = row.text;
    const Status unreadable = ex::JoinSource(m, 0, at, out);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_NE(
        unreadable.reason().find(std::string(row.text) + " files, which no reader here decodes"),
        std::string::npos);
  }
}

}  // namespace
