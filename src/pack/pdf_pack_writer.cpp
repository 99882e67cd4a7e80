// PDF packs: each slice on a page of its own pixel size at the pack's
// resolution (points = pixels * 72 / dpi), filling the page.
#include <cstdio>

#include "pack/pack_writers.h"
#include "pack/pdf_document.h"

namespace tamberlo::pack {
namespace {

// A slice side in points; fails when a PDF page cannot be that long.
Result<double> PagePoints(int32_t pixels, double dpi) {
  const double points = pixels * 72.0 / dpi;
  if (points >= kMinPagePoints && points <= kMaxPagePoints) return points;
  char text[200];
  std::snprintf(text, sizeof text,
                "%d pixels at %g dpi make %.1f points, and a PDF page side is %g to %g points",
                static_cast<int>(pixels), dpi, points, kMinPagePoints, kMaxPagePoints);
  return Status(StatusCode::kBadArguments, text);
}

}  // namespace

Status WritePdfPack(const std::vector<PackPage>& pages, const PackInfo& info,
                    const std::string& path) {
  PdfDocument pdf;
  if (Status set = pdf.SetInfo(info.title, info.producer); !set.ok()) return set;
  for (const PackPage& page : pages) {
    const Result<double> width = PagePoints(page.width, info.dpi);
    const Result<double> height = PagePoints(page.height, info.dpi);
    if (!width.ok() || !height.ok())
      return {StatusCode::kBadArguments,
              page.path + ": " + (width.ok() ? height : width).status().reason()};
    Result<PdfPicture> picture = pdf.AddPicture(page.path);
    if (!picture.ok()) return picture.status();
    HPDF_Page pdf_page = pdf.AddPage(*width, *height);
    if (!pdf_page ||
        HPDF_Page_DrawImage(pdf_page, picture->image, 0, 0, static_cast<HPDF_REAL>(*width),
                            static_cast<HPDF_REAL>(*height)) != HPDF_OK)
      return pdf.failure(page.path);
  }
  return pdf.Save(path);
}

}  // namespace tamberlo::pack
