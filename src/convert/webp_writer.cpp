// WebP writer: libwebp with the quality of the JPEG writer (1-100, lossy) or
// lossless, the library's default method; RGB, or RGB with alpha for a
// 32-bit picture (lossless then keeps the colour of transparent pixels
// exactly, lossy lets the encoder change it). A picture
// wider or higher than the format's 16383 pixels is refused, never cropped.
// The encoder's output goes straight to the file; into memory for the size
// budget's trials, and for a picture with a colour profile, whose ICCP
// chunk the muxer adds there before the file is written once.
#include <webp/encode.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/own_formats.h"
#include "convert/stdio_buffer.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

int WriteChunk(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* file = static_cast<std::FILE*>(picture->custom_ptr);
  return std::fwrite(data, 1, size, file) == size ? 1 : 0;
}

// The kit's A, R, G, B pixels through libwebp's R, G, B, A import.
bool ImportArgb(WebPPicture& picture, const KitImage& image) {
  const size_t count = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
  std::vector<uint8_t> rgba(count * 4);
  const uint8_t* s = image.pixels();
  uint8_t* d = rgba.data();
  for (size_t i = 0; i < count; ++i, s += 4, d += 4) {
    d[0] = s[1];
    d[1] = s[2];
    d[2] = s[3];
    d[3] = s[0];
  }
  return WebPPictureImportRGBA(&picture, rgba.data(), image.width() * 4) != 0;
}

int AppendChunk(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(picture->custom_ptr);
  try {
    bytes->insert(bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    return 0;  // no exception through the C library
  }
  return 1;
}

// Encodes image through writer (libwebp's chunk callback with custom_ptr);
// true when the encoder and every write succeeded.
bool EncodeWebpThrough(const KitImage& image, int quality, bool lossless, WebPWriterFunction writer,
                       void* custom_ptr) {
  if (image.Empty() || !WebpFits(image.width(), image.height()) || quality < 1 || quality > 100)
    return false;
  const bool alpha = image.bpp() == 32;
  KitImage scratch;
  const KitImage* pixels = alpha ? &image : own::AtDepth(image, 24, scratch);
  if (pixels == nullptr) return false;

  WebPConfig config;
  if (!WebPConfigInit(&config)) return false;
  config.quality = static_cast<float>(quality);
  config.lossless = lossless ? 1 : 0;
  config.exact = alpha && lossless ? 1 : 0;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return false;
  picture.use_argb = lossless ? 1 : 0;
  picture.width = pixels->width();
  picture.height = pixels->height();
  if (!(alpha ? ImportArgb(picture, *pixels)
              : WebPPictureImportRGB(&picture, pixels->pixels(),
                                     static_cast<int>(pixels->stride())) != 0)) {
    WebPPictureFree(&picture);
    return false;
  }
  picture.writer = writer;
  picture.custom_ptr = custom_ptr;
  const bool ok = WebPEncode(&config, &picture) != 0;
  WebPPictureFree(&picture);
  return ok;
}

}  // namespace

bool WebpFits(int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && width <= kWebpMaxSide && height <= kWebpMaxSide;
}

Status WriteWebp(const std::string& path, const KitImage& image, int quality, bool lossless) {
  if (image.Empty() || !WebpFits(image.width(), image.height()) || quality < 1 || quality > 100)
    return WriteFailed();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return WriteFailed();
  StdioBuffer buffer(kWriteBufferBytes);
  buffer.Attach(file);
  bool ok = EncodeWebpThrough(image, quality, lossless, WriteChunk, file);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return Written(ok);
}

Status EncodeWebp(const KitImage& image, int quality, bool lossless, std::vector<uint8_t>& out,
                  std::span<const uint8_t> icc) {
  out.clear();
  return Written(EncodeWebpThrough(image, quality, lossless, AppendChunk, &out) &&
                 AddWebpProfile(out, icc));
}

Status WriteWebpFile(const std::string& path, const KitImage& image,
                     const WriteSettings& settings) {
  const bool lossless = settings.lossless == 1;
  if (settings.icc.empty()) return WriteWebp(path, image, settings.quality, lossless);
  std::vector<uint8_t> bytes;
  if (Status encoded = EncodeWebp(image, settings.quality, lossless, bytes, settings.icc);
      !encoded.ok())
    return encoded;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return WriteFailed();
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return Written(ok);
}

}  // namespace tamberlo::kit
