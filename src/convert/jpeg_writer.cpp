// JPEG writer: libjpeg with its default settings (JFIF 1.01, sequential
// Huffman coding), the chosen quality with baseline tables, optional optimised
// Huffman tables and smoothing. Colour files are written from 24-bit RGB,
// greyscale files from 8-bit grey; other images are converted first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/jpeg_shared.h"
#include "convert/stdio_buffer.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

struct Compressor {
  jpeg_compress_struct cinfo{};
  jpeg::ErrorManager errors{};
  bool created = false;
  // In memory: libjpeg's growing buffer (malloc'd by the library).
  unsigned char* memory = nullptr;
  unsigned long memory_size = 0;
};

// The library's state lives in *c, outside this frame, so a jump back leaves
// nothing here with an indeterminate value. A null file writes into
// c->memory instead.
bool Compress(Compressor* c, std::FILE* file, const KitImage& image, int quality, bool colour,
              int optimise, int smoothing, std::span<const uint8_t> icc) {
  c->cinfo.err = jpeg::InstallErrorManager(c->errors);
  if (setjmp(c->errors.jump)) return false;
  jpeg_create_compress(&c->cinfo);
  c->created = true;
  if (file != nullptr)
    jpeg_stdio_dest(&c->cinfo, file);
  else
    jpeg_mem_dest(&c->cinfo, &c->memory, &c->memory_size);
  c->cinfo.image_width = static_cast<JDIMENSION>(image.width());
  c->cinfo.image_height = static_cast<JDIMENSION>(image.height());
  c->cinfo.input_components = colour ? 3 : 1;
  c->cinfo.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c->cinfo);
  c->cinfo.optimize_coding = optimise != 0 ? TRUE : FALSE;
  c->cinfo.smoothing_factor = smoothing;
  jpeg_set_quality(&c->cinfo, quality, TRUE);
  jpeg_start_compress(&c->cinfo, TRUE);
  // The profile in APP2 chunks after the JFIF header; grey files carry none.
  if (colour && !icc.empty())
    jpeg_write_icc_profile(&c->cinfo, icc.data(), static_cast<unsigned int>(icc.size()));
  while (c->cinfo.next_scanline < c->cinfo.image_height) {
    if (WriteCancelled()) return false;
    // libjpeg copies the rows it is given; it never writes to them.
    JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int32_t>(c->cinfo.next_scanline)));
    if (jpeg_write_scanlines(&c->cinfo, &row, 1) != 1) return false;
  }
  jpeg_finish_compress(&c->cinfo);
  return true;
}

}  // namespace

Status WriteJpeg(const std::string& path, const KitImage& image, int quality, bool colour,
                 int optimise, int smoothing, std::span<const uint8_t> icc) {
  if (image.Empty() || image.width() < 1 || image.height() < 1) return WriteFailed();
  if (quality < 1 || quality > 100 || smoothing < 0 || smoothing > 100) return WriteFailed();
  StdioBuffer buffer(kWriteBufferBytes);  // outlives the file
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return WriteFailed();
  buffer.Attach(file);

  KitImage converted;
  const KitImage* source = &image;
  bool ok = true;
  if (colour ? image.bpp() != 24 : (image.bpp() != 8 || image.palette_size() != 0)) {
    ok = ConvertDepth(image, converted, colour ? 24 : 8);
    source = &converted;
  }

  Compressor compressor;
  ok = ok && Compress(&compressor, file, *source, quality, colour, optimise, smoothing, icc);
  if (compressor.created) jpeg_destroy_compress(&compressor.cinfo);
  if (std::fclose(file) != 0) ok = false;
  return Written(ok);
}

Status EncodeJpeg(const KitImage& image, int quality, bool colour, int optimise, int smoothing,
                  std::vector<uint8_t>& out, std::span<const uint8_t> icc) {
  out.clear();
  if (image.Empty() || image.width() < 1 || image.height() < 1) return WriteFailed();
  if (quality < 1 || quality > 100 || smoothing < 0 || smoothing > 100) return WriteFailed();
  KitImage converted;
  const KitImage* source = &image;
  bool ok = true;
  if (colour ? image.bpp() != 24 : (image.bpp() != 8 || image.palette_size() != 0)) {
    ok = ConvertDepth(image, converted, colour ? 24 : 8);
    source = &converted;
  }
  Compressor compressor;
  ok = ok && Compress(&compressor, nullptr, *source, quality, colour, optimise, smoothing, icc);
  if (compressor.created) jpeg_destroy_compress(&compressor.cinfo);
  if (ok && compressor.memory != nullptr)
    out.assign(compressor.memory, compressor.memory + compressor.memory_size);
  std::free(compressor.memory);
  return Written(ok && !out.empty());
}

Status WriteJpegFile(const std::string& path, const KitImage& image, const WriteSettings& s) {
  return WriteJpeg(path, image, s.quality, s.grey != 1, s.optimise, s.smoothing, s.icc);
}

}  // namespace tamberlo::kit
