// Poster pages: the picture is embedded once, at full resolution, and every
// sheet draws it at the layout's scale, clipped to its printable area, with
// its label and, when asked, cut and glue marks in its margin.
#include "intake/names.h"
#include "pack/container_output.h"
#include "pack/pack.h"
#include "pack/pdf_document.h"
#include "pack/poster_layout.h"

namespace tamberlo::pack {
namespace {

constexpr HPDF_REAL kMarkWidth = 0.3f;  // points
constexpr HPDF_REAL kLabelSize = 9;     // points
constexpr double kMarkGap = 3;          // between a mark and the printable area
constexpr double kMarkReach = 0.7;      // a mark's length, in margins

void Line(HPDF_Page page, double x0, double y0, double x1, double y1) {
  HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x0), static_cast<HPDF_REAL>(y0));
  HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1));
}

// Cut marks at the printable area's corners: the sheet is cut along them
// where it goes over a neighbour. Glue marks, dashed, where the neighbour
// to the right and the one below reach to when laid on this sheet.
void DrawMarks(HPDF_Page page, const PosterLayout& layout, int row, int column) {
  const double m = layout.margin, left = m, right = layout.page_width - m, bottom = m,
               top = layout.page_height - m, reach = m * kMarkReach;
  HPDF_Page_SetLineWidth(page, kMarkWidth);
  HPDF_Page_SetGrayStroke(page, 0);
  for (double x : {left, right}) {
    const double out = x == left ? -1 : 1;
    for (double y : {bottom, top}) {
      const double up = y == top ? 1 : -1;
      Line(page, x, y + up * kMarkGap, x, y + up * reach);
      Line(page, x + out * kMarkGap, y, x + out * reach, y);
    }
  }
  HPDF_Page_Stroke(page);
  const bool right_neighbour = column + 1 < layout.columns, lower_neighbour = row + 1 < layout.rows;
  if (!right_neighbour && !lower_neighbour) return;
  const HPDF_UINT16 dash[] = {2, 2};
  HPDF_Page_SetDash(page, dash, 2, 0);
  HPDF_Page_SetGrayStroke(page, 0.4f);
  if (right_neighbour) {
    const double x = right - layout.overlap;
    Line(page, x, top + kMarkGap, x, top + reach);
    Line(page, x, bottom - kMarkGap, x, bottom - reach);
  }
  if (lower_neighbour) {
    const double y = bottom + layout.overlap;
    Line(page, left - kMarkGap, y, left - reach, y);
    Line(page, right + kMarkGap, y, right + reach, y);
  }
  HPDF_Page_Stroke(page);
  HPDF_Page_SetDash(page, nullptr, 0, 0);
}

bool DrawSheet(HPDF_Page page, HPDF_Image image, HPDF_Font font, const PosterLayout& layout,
               int row, int column, bool marks) {
  const double m = layout.margin;
  const auto real = [](double v) { return static_cast<HPDF_REAL>(v); };
  HPDF_Page_GSave(page);
  HPDF_Page_Rectangle(page, real(m), real(m), real(layout.printable_width),
                      real(layout.printable_height));
  HPDF_Page_Clip(page);
  HPDF_Page_EndPath(page);
  HPDF_Page_DrawImage(page, image, real(m - layout.Left(column)),
                      real(layout.page_height - m + layout.Top(row) - layout.picture_height),
                      real(layout.picture_width), real(layout.picture_height));
  HPDF_Page_GRestore(page);
  if (marks) DrawMarks(page, layout, row, column);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, font, kLabelSize);
  HPDF_Page_TextOut(page, real(m), real(m * 0.35), PageLabel(row, column).c_str());
  return HPDF_Page_EndText(page) == HPDF_OK;
}

Status WritePosterFile(const std::string& picture_path, const PosterSettings& settings,
                       const std::string& path) {
  PdfDocument pdf;
  const std::string title = settings.title.empty()
                                ? intake::GetNamePart(picture_path, intake::kBaseName)
                                : settings.title;
  if (Status set = pdf.SetInfo(title, settings.producer); !set.ok()) return set;
  Result<PdfPicture> picture = pdf.AddPicture(picture_path);
  if (!picture.ok()) return picture.status();
  const Result<PosterLayout> layout = LayoutPoster(picture->width, picture->height, settings);
  if (!layout.ok()) return layout.status();
  HPDF_Font font = HPDF_GetFont(pdf.doc(), "Helvetica", "WinAnsiEncoding");
  if (!font) return pdf.failure("loading the label font");
  for (int row = 0; row < layout->rows; ++row) {
    for (int column = 0; column < layout->columns; ++column) {
      HPDF_Page page = pdf.AddPage(layout->page_width, layout->page_height);
      if (!page || !DrawSheet(page, picture->image, font, *layout, row, column, settings.marks))
        return pdf.failure("drawing page " + PageLabel(row, column));
    }
  }
  return pdf.Save(path);
}

}  // namespace

Status WritePoster(const std::string& picture, const PosterSettings& settings,
                   const std::string& path) {
  return WriteContainer(path, {picture}, [&](const std::string& part) {
    return WritePosterFile(picture, settings, part);
  });
}

}  // namespace tamberlo::pack
