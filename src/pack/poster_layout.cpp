// Poster arithmetic: paper sizes, the picture's scale, the sheets' grid and
// their labels.
#include "pack/poster_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tamberlo::pack {

// Millimetre sizes go through kPointsPerMm (72 / 25.4), so A4 is 595.28 x 841.89 points. The US
// sizes are inches times 72, so Letter is 612 x 792.
void PaperPoints(Paper paper, double* width, double* height) {
  switch (paper) {
    case Paper::kA4:
      *width = 210 * kPointsPerMm, *height = 297 * kPointsPerMm;
      return;
    case Paper::kA3:
      *width = 297 * kPointsPerMm, *height = 420 * kPointsPerMm;
      return;
    case Paper::kLetter:
      *width = 8.5 * 72, *height = 11 * 72;
      return;
    case Paper::kLegal:
      *width = 8.5 * 72, *height = 14 * 72;
      return;
    case Paper::kTabloid:
      *width = 11 * 72, *height = 17 * 72;
      return;
  }
}

Result<PosterLayout> LayoutPoster(int32_t picture_width, int32_t picture_height,
                                  const PosterSettings& settings) {
  if (picture_width < 1 || picture_height < 1)
    return Status(StatusCode::kBadArguments, "the picture is empty");
  if (settings.pages_across < 1)
    return Status(StatusCode::kBadArguments, "a poster is at least 1 page across");
  PosterLayout layout;
  PaperPoints(settings.paper, &layout.page_width, &layout.page_height);
  // Landscape swaps the sides before the margin is taken off, so the printable area is turned as
  // well.
  if (settings.landscape) std::swap(layout.page_width, layout.page_height);
  layout.margin = kPosterMarginMm * kPointsPerMm;
  layout.printable_width = layout.page_width - 2 * layout.margin;
  layout.printable_height = layout.page_height - 2 * layout.margin;
  layout.overlap = settings.glue_margin_mm * kPointsPerMm;
  const double limit = std::min(layout.printable_width, layout.printable_height) / 2;
  // The negated test refuses NaN as well as values out of range. On A4 portrait the shorter
  // printable side is 538.58 pt, so the glue margin must stay under 269.29 pt (95.0 mm). The bound
  // also keeps printable_height - overlap, the step between rows, above zero.
  if (!(layout.overlap >= 0 && layout.overlap < limit)) {
    char text[120];
    std::snprintf(text, sizeof text, "the glue margin must be at least 0 and under %.1f mm",
                  limit / kPointsPerMm);
    return Status(StatusCode::kBadArguments, text);
  }
  layout.columns = settings.pages_across;
  layout.picture_width =
      layout.columns * layout.printable_width - (layout.columns - 1) * layout.overlap;
  // The picture is scaled to fill the columns' combined width exactly, and its height follows at
  // the same scale.
  layout.scale = layout.picture_width / picture_width;
  layout.picture_height = picture_height * layout.scale;
  // The first row covers printable_height and each further row adds printable_height - overlap.
  // The 1e-9 stops a quotient that misses a whole number only by rounding from adding one more
  // row.
  const double rows = layout.picture_height <= layout.printable_height
                          ? 1
                          : 1 + std::ceil((layout.picture_height - layout.printable_height) /
                                              (layout.printable_height - layout.overlap) -
                                          1e-9);
  // The count is compared as a double before the cast, so an enormous row count is refused instead
  // of overflowing int.
  if (rows * layout.columns > kMaxPosterPages)
    return Status(StatusCode::kBadArguments,
                  "the poster would take more than " + std::to_string(kMaxPosterPages) + " pages");
  layout.rows = static_cast<int>(rows);
  return layout;
}

std::string PageLabel(int row, int column) {
  std::string letters;
  // Rows are written in bijective base 26. Row 25 is n = 26, which gives "Z" and stops. Row 26 is
  // n = 27, which gives "A" and then n = 1, another "A", so the label starts "AA".
  for (int n = row + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters + std::to_string(column + 1) + " (row " + std::to_string(row + 1) + ", column " +
         std::to_string(column + 1) + ")";
}

}  // namespace tamberlo::pack
