// The PDF document over libharu, and the choice between passing a JPEG
// through and decoding a picture.
#include "pack/pdf_document.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "convert/jpeg_shared.h"
#include "convert/kit.h"
#include "convert/kit_image.h"
#include "convert/source_meta.h"

namespace tamberlo::pack {
namespace {

// The orientation an APP1 segment's EXIF data give; 1 for other segments.
int MarkerOrientation(const jpeg_saved_marker_ptr marker) {
  // The six compared bytes are the identifier "Exif" followed by two zero bytes, the literal's own
  // terminator counted.
  static constexpr char kExif[] = "Exif\0";
  if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
      std::memcmp(marker->data, kExif, 6) != 0)
    return 1;
  // The whole segment goes to the kit's EXIF reader, which yields the orientation value.
  return kit::ExifOrientation(std::span<const uint8_t>(marker->data, marker->data_length));
}

// Whether the file is a JPEG that a PDF reader decodes to the picture the
// kit shows: 8-bit Huffman-coded grey or YCbCr, upright as stored.
bool PassesThrough(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char magic[3] = {};
  // The first three bytes must be the JPEG start-of-image marker followed by the next marker's
  // 0xFF. Any other file is decoded by the kit instead, and a matching file is rewound so that
  // libjpeg reads it from the start.
  const bool jpeg = std::fread(magic, 1, 3, file) == 3 && magic[0] == 0xFF && magic[1] == 0xD8 &&
                    magic[2] == 0xFF;
  if (!jpeg || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  jpeg_decompress_struct info;
  kit::jpeg::ErrorManager errors;
  info.err = kit::jpeg::InstallErrorManager(errors);
  bool passes = false;
  // When libjpeg reports an error, the error manager jumps back here with a non-zero value and
  // passes stays false, so an unreadable header sends the file to the kit. The destroy and close
  // below run on both paths.
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // APP1 segments are kept in full, up to 0xFFFF bytes, so that their EXIF orientation can be
    // read once the header is parsed.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    int orientation = 1;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
      if (m->marker == JPEG_APP0 + 1 && orientation == 1) orientation = MarkerOrientation(m);
    // Only 8-bit, Huffman-coded, upright grey or YCbCr data pass. CMYK, other precisions,
    // arithmetic coding or any EXIF turn send the picture to the kit, which decodes it upright.
    passes = info.data_precision == 8 && !info.arith_code && orientation == 1 &&
             ((info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE) ||
              (info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr));
  }
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return passes;
}

}  // namespace

PdfDocument::PdfDocument() : doc_(HPDF_New(nullptr, nullptr)) {
  // Compression is set only when the document was made; the methods below report a null doc_ as
  // out of memory.
  if (doc_) HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
}

PdfDocument::~PdfDocument() {
  if (doc_) HPDF_Free(doc_);
}

Status PdfDocument::failure(const std::string& doing) const {
  if (!doc_) return {StatusCode::kFailed, doing + ": out of memory"};
  // HPDF_GetError holds the document's last error code, so the result stays ok until some libharu
  // call has failed. The code is then printed in hex and its detail in decimal.
  const HPDF_STATUS code = HPDF_GetError(doc_);
  if (code == HPDF_OK) return Status::Ok();
  char text[96];
  std::snprintf(text, sizeof text, ": PDF library error 0x%04X (detail %u)",
                static_cast<unsigned>(code), static_cast<unsigned>(HPDF_GetErrorDetail(doc_)));
  return {StatusCode::kFailed, doing + text};
}

Status PdfDocument::SetInfo(const std::string& title, const std::string& producer) {
  if (!doc_) return failure("making the PDF");
  // Text beyond ASCII goes through the UTF-8 encoder, which writes the
  // strings as UTF-16.
  bool ascii = true;
  // One non-ASCII byte in either string switches the whole document to the UTF-8 encoder before
  // either attribute is set; an empty title or producer is left out of the information.
  for (char c : title + producer) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii &&
      (HPDF_UseUTFEncodings(doc_) != HPDF_OK || HPDF_SetCurrentEncoder(doc_, "UTF-8") != HPDF_OK))
    return failure("setting the PDF's text encoding");
  if (!title.empty() && HPDF_SetInfoAttr(doc_, HPDF_INFO_TITLE, title.c_str()) != HPDF_OK)
    return failure("setting the PDF's title");
  if (!producer.empty() && HPDF_SetInfoAttr(doc_, HPDF_INFO_PRODUCER, producer.c_str()) != HPDF_OK)
    return failure("setting the PDF's producer");
  return Status::Ok();
}

Result<PdfPicture> PdfDocument::AddPicture(const std::string& path) {
  if (!doc_) return failure("making the PDF");
  PdfPicture picture;
  // A passed-through JPEG keeps its compressed bytes, and its pixel size is the one libharu reads
  // from the file.
  if (PassesThrough(path)) {
    picture.image = HPDF_LoadJpegImageFromFile(doc_, path.c_str());
    if (!picture.image) return failure(path);
    picture.width = static_cast<int32_t>(HPDF_Image_GetWidth(picture.image));
    picture.height = static_cast<int32_t>(HPDF_Image_GetHeight(picture.image));
    picture.passed_through = true;
    return picture;
  }
  kit::KitImage image;
  Status loaded = kit::LoadImage(path, image);
  if (!loaded.ok()) return Status(loaded.code(), path + ": " + loaded.reason());
  picture.width = image.width();
  picture.height = image.height();
  // Multiplied in size_t so that a large picture, such as 50000 x 50000 = 2.5e9 pixels, does not
  // overflow int.
  const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
  const auto raw = [&](const uint8_t* data, HPDF_ColorSpace space) {
    return HPDF_LoadRawImageFromMem(doc_, data, static_cast<HPDF_UINT>(image.width()),
                                    static_cast<HPDF_UINT>(image.height()), space, 8);
  };
  // An 8-bit image without a palette holds grey levels and is stored at one byte a pixel; a
  // paletted 8-bit image goes to the conversion in the last branch.
  if (image.bpp() == 8 && image.palette_size() == 0) {
    picture.image = raw(image.pixels(), HPDF_CS_DEVICE_GRAY);
  } else if (image.bpp() == 32) {
    std::vector<uint8_t> rgb(pixels * 3), alpha(pixels);
    bool opaque = true;
    const uint8_t* p = image.pixels();
    // Each 32-bit pixel is read as four bytes, alpha first and then the three colour bytes, and
    // split into an RGB plane and an alpha plane.
    for (size_t i = 0; i < pixels; ++i, p += 4) {
      alpha[i] = p[0];
      opaque = opaque && p[0] == 255;
      std::memcpy(&rgb[i * 3], p + 1, 3);
    }
    picture.image = raw(rgb.data(), HPDF_CS_DEVICE_RGB);
    // The alpha plane becomes a soft mask only when some pixel is not fully opaque; if the mask
    // cannot be made or attached, the whole picture fails.
    if (picture.image && !opaque) {
      HPDF_Image mask = raw(alpha.data(), HPDF_CS_DEVICE_GRAY);
      if (!mask || HPDF_Image_AddSMask(picture.image, mask) != HPDF_OK) picture.image = nullptr;
    }
  } else if (image.bpp() == 24) {
    picture.image = raw(image.pixels(), HPDF_CS_DEVICE_RGB);
  } else {
    kit::KitImage rgb;
    // Every other depth, including paletted 8-bit images, is converted to 24-bit RGB before it is
    // stored.
    if (!kit::ConvertDepth(image, rgb, 24)) return Status(StatusCode::kFailed, "out of memory");
    picture.image = raw(rgb.pixels(), HPDF_CS_DEVICE_RGB);
  }
  if (!picture.image) return failure(path);
  return picture;
}

HPDF_Page PdfDocument::AddPage(double width, double height) {
  if (!doc_) return nullptr;
  HPDF_Page page = HPDF_AddPage(doc_);
  // Returns null when libharu cannot add the page or set either side; failure() then reads the
  // error that libharu recorded.
  if (!page || HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width)) != HPDF_OK ||
      HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height)) != HPDF_OK)
    return nullptr;
  return page;
}

Status PdfDocument::Save(const std::string& path) {
  if (!doc_) return failure("making the PDF");
  // A failure to write keeps libharu's reason but is reported as kWriteFailed instead of kFailed.
  if (HPDF_SaveToFile(doc_, path.c_str()) != HPDF_OK) {
    Status why = failure("writing the PDF");
    return {StatusCode::kWriteFailed, why.reason()};
  }
  return Status::Ok();
}

}  // namespace tamberlo::pack
