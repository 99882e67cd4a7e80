// One PDF document built with libharu: its metadata, its pictures (a JPEG
// file's bytes as they are, any other picture decoded and stored
// losslessly), its pages, and the first failure in words.
#pragma once

#include <hpdf.h>

#include <cstdint>
#include <string>

#include "convert/status.h"

namespace tamberlo::pack {

// A PDF page side is at least 3 and at most 14400 points (200 inches).
inline constexpr double kMinPagePoints = 3;
inline constexpr double kMaxPagePoints = 14400;

// A picture added to the document, with its size in pixels.
struct PdfPicture {
  HPDF_Image image = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool passed_through = false;  // the JPEG file's bytes, not decoded
};

class PdfDocument {
 public:
  // A document whose images and page content are deflated.
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // The title (UTF-8) and the producer in the document information.
  Status SetInfo(const std::string& title, const std::string& producer);

  // Adds the picture file as an image. A baseline or progressive 8-bit
  // grey or YCbCr JPEG that needs no turning is embedded unchanged (DCT);
  // any other picture is decoded upright by the kit and embedded with
  // Flate, its alpha as a soft mask.
  Result<PdfPicture> AddPicture(const std::string& path);

  // A new last page of width x height points; null when that fails
  // (failure() says why).
  HPDF_Page AddPage(double width, double height);

  // Writes the document to path.
  Status Save(const std::string& path);

  HPDF_Doc doc() { return doc_; }
  // Why the last step failed, with what was being done; ok when nothing
  // failed.
  Status failure(const std::string& doing) const;

 private:
  HPDF_Doc doc_;
};

}  // namespace tamberlo::pack
