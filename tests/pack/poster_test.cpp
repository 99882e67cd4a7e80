// Poster pages: the layout's arithmetic on worked numbers, and A4 sheets
// rendered by poppler on which a line of the picture that lies in the glue
// margin shows on both neighbours, one overlap apart; and the kinds and
// papers a front end lists, by their names.
#include <gtest/gtest.h>

#include <sstream>

#include "pack/pack.h"
#include "pack/poster_layout.h"
#include "pack_test_util.h"

namespace {

constexpr double kMm = 72 / 25.4;

struct LayoutCase {
  const char* name;
  int32_t width, height;
  pk::PosterSettings settings;
  double page_width, page_height, picture_width;
  int columns, rows;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

pk::PosterSettings Settings(int across, pk::Paper paper, bool landscape, double glue) {
  pk::PosterSettings s;
  s.pages_across = across;
  s.paper = paper;
  s.landscape = landscape;
  s.glue_margin_mm = glue;
  return s;
}

class PosterLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PosterLayoutTable, SheetsAndScale) {
  const LayoutCase& c = GetParam();
  const auto layout = pk::LayoutPoster(c.width, c.height, c.settings);
  ASSERT_TRUE(layout.ok()) << layout.status().reason();
  EXPECT_NEAR(layout->page_width, c.page_width, 0.01);
  EXPECT_NEAR(layout->page_height, c.page_height, 0.01);
  EXPECT_NEAR(layout->picture_width, c.picture_width, 0.01);
  EXPECT_NEAR(layout->scale * c.width, layout->picture_width, 1e-9);
  EXPECT_EQ(layout->columns, c.columns);
  EXPECT_EQ(layout->rows, c.rows);
  // The last row reaches the picture's bottom; one row fewer would not.
  EXPECT_GE(layout->Top(layout->rows - 1) + layout->printable_height, layout->picture_height);
  if (layout->rows > 1)
    EXPECT_LT(layout->Top(layout->rows - 2) + layout->printable_height, layout->picture_height);
}

// A4 is 210 x 297 mm; the sheets keep 10 mm margins, so A4 prints 190 mm
// across: N sheets with g mm of glue show N * 190 - (N - 1) * g mm.
INSTANTIATE_TEST_SUITE_P(
    Papers, PosterLayoutTable,
    ::testing::Values(LayoutCase{"A4_2across", 1000, 3000, Settings(2, pk::Paper::kA4, false, 10),
                                 595.276, 841.890, 370 * kMm, 2, 5},
                      LayoutCase{"A4_landscape_3across", 2000, 1000,
                                 Settings(3, pk::Paper::kA4, true, 10), 841.890, 595.276,
                                 (3 * 277 - 2 * 10) * kMm, 3, 3},
                      LayoutCase{"A3_no_glue", 100, 100, Settings(1, pk::Paper::kA3, false, 0),
                                 841.890, 1190.551, 277 * kMm, 1, 1},
                      LayoutCase{"letter_glue_25", 500, 500,
                                 Settings(2, pk::Paper::kLetter, false, 25), 612, 792,
                                 2 * (612 - 20 * kMm) - 25 * kMm, 2, 2},
                      LayoutCase{"legal", 300, 900, Settings(1, pk::Paper::kLegal, false, 10), 612,
                                 1008, 612 - 20 * kMm, 1, 2},
                      LayoutCase{"tabloid", 300, 300, Settings(4, pk::Paper::kTabloid, false, 10),
                                 792, 1224, 4 * (792 - 20 * kMm) - 30 * kMm, 4, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PosterLayout, RefusedSettings) {
  EXPECT_FALSE(pk::LayoutPoster(100, 100, Settings(0, pk::Paper::kA4, false, 10)).ok());
  EXPECT_FALSE(pk::LayoutPoster(100, 100, Settings(1, pk::Paper::kA4, false, -1)).ok());
  EXPECT_FALSE(pk::LayoutPoster(100, 100, Settings(1, pk::Paper::kA4, false, 95)).ok());
  EXPECT_FALSE(pk::LayoutPoster(10, 100000, Settings(20, pk::Paper::kA4, false, 10)).ok());
}

TEST(PosterLayout, Labels) {
  EXPECT_EQ(pk::PageLabel(1, 1), "B2 (row 2, column 2)");
  EXPECT_EQ(pk::PageLabel(0, 9), "A10 (row 1, column 10)");
  EXPECT_EQ(pk::PageLabel(25, 0), "Z1 (row 26, column 1)");
  EXPECT_EQ(pk::PageLabel(26, 0), "AA1 (row 27, column 1)");
  EXPECT_EQ(pk::PageLabel(52, 2), "BA3 (row 53, column 3)");
}

// The centre of the dark pixels of one row or one column of a grey render,
// between first and last (pixels); -1 when there are none.
double DarkCentre(const kit::KitImage& grey, bool along_row, int at, int first, int last) {
  double sum = 0;
  int count = 0;
  for (int i = first; i <= last; ++i) {
    const uint8_t v = along_row ? grey.row(at)[i] : grey.row(i)[at];
    if (v < 128) sum += i, ++count;
  }
  return count ? sum / count : -1;
}

TEST(Poster, A4SheetsOverlapByTheGlueMargin) {
  if (!Have(kPdfInfo) || !Have(kPdfToPpm)) GTEST_SKIP() << "poppler-utils is not installed";
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  // White, with a black column and a black row that fall inside the glue
  // margins between the first two columns and the first two rows.
  const pk::PosterSettings settings = Settings(2, pk::Paper::kA4, false, 10);
  const auto layout = pk::LayoutPoster(1000, 1500, settings);
  ASSERT_TRUE(layout.ok());
  const int line_x = static_cast<int>((layout->Left(1) + layout->overlap / 2) / layout->scale);
  const int line_y = static_cast<int>((layout->Top(1) + layout->overlap / 2) / layout->scale);
  kit::KitImage picture;
  picture.Allocate(1000, 1500, 24, 0);
  for (int32_t y = 0; y < 1500; ++y)
    for (int32_t x = 0; x < 1000; ++x) {
      const uint8_t v = (std::abs(x - line_x) <= 1 || std::abs(y - line_y) <= 1) ? 0 : 255;
      std::fill_n(picture.row(y) + 3 * x, 3, v);
    }
  const std::string png = dir.File("lines.png");
  ASSERT_TRUE(kit::WriteImage(kit::Format::kPng, picture, png.c_str(), {}).ok());
  pk::PosterSettings marked = settings;
  marked.marks = true;
  const std::string pdf = dir.File("poster.pdf");
  const tamberlo::Status written = pk::WritePoster(png, marked, pdf);
  ASSERT_TRUE(written.ok()) << written.reason();

  // 2 x 3 sheets of A4.
  std::istringstream info(RunTool(std::string(kPdfInfo) + " -f 1 -l 100 " + Quoted(pdf)));
  int sheets = 0;
  for (std::string line; std::getline(info, line);) {
    double w = 0, h = 0;
    int page = 0;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf pts", &page, &w, &h) == 3) {
      ++sheets;
      EXPECT_NEAR(w, 595.28, 0.01);
      EXPECT_NEAR(h, 841.89, 0.01);
    }
  }
  ASSERT_EQ(layout->rows, 3);
  EXPECT_EQ(sheets, 6);
  EXPECT_NE(
      RunTool(std::string("/usr/bin/pdftotext ") + Quoted(pdf) + " -").find("B2 (row 2, column 2)"),
      std::string::npos);

  // Rendered at 72 dpi a pixel is a point. Sheets 1 (A1), 2 (A2), 3 (B1).
  RunTool(std::string(kPdfToPpm) + " -r 72 -gray -f 1 -l 3 " + Quoted(pdf) + " " +
          Quoted(dir.File("sheet")));
  kit::KitImage a1, a2, b1;
  ASSERT_TRUE(kit::LoadImage(dir.File("sheet-1.pgm"), a1).ok());
  ASSERT_TRUE(kit::LoadImage(dir.File("sheet-2.pgm"), a2).ok());
  ASSERT_TRUE(kit::LoadImage(dir.File("sheet-3.pgm"), b1).ok());
  const int m = static_cast<int>(layout->margin + 1);
  const int right = static_cast<int>(layout->margin + layout->printable_width - 1);
  const int bottom = static_cast<int>(layout->margin + layout->printable_height - 1);
  const int middle = a1.height() / 2;
  // The column: on A1 near its right edge, on A2 near its left edge.
  const double x1 = DarkCentre(a1, true, middle, m, right);
  const double x2 = DarkCentre(a2, true, middle, m, right);
  ASSERT_GT(x1, 0);
  ASSERT_GT(x2, 0);
  EXPECT_NEAR(layout->printable_width - (x1 - x2), 10 * kMm, 1.0);
  // The row: on A1 near its bottom, on B1 near its top.
  const int centre = a1.width() / 3;
  const double y1 = DarkCentre(a1, false, centre, m, bottom);
  const double y2 = DarkCentre(b1, false, centre, m, bottom);
  ASSERT_GT(y1, 0);
  ASSERT_GT(y2, 0);
  EXPECT_NEAR(layout->printable_height - (y1 - y2), 10 * kMm, 1.0);
}

// The lists front ends offer: every kind and paper, each found again by
// the name it is shown under.
TEST(PackNames, EveryKindAndPaperByItsName) {
  EXPECT_EQ(pk::PackKinds().size(), 3u);
  for (pk::PackKind kind : pk::PackKinds()) {
    pk::PackKind back;
    ASSERT_TRUE(pk::ParsePackKind(pk::PackExtension(kind), &back));
    EXPECT_EQ(back, kind);
  }
  EXPECT_EQ(pk::Papers().size(), 5u);
  for (pk::Paper paper : pk::Papers()) {
    pk::Paper back;
    ASSERT_TRUE(pk::ParsePaper(pk::PaperName(paper), &back)) << pk::PaperName(paper);
    EXPECT_EQ(back, paper);
  }
}

}  // namespace
