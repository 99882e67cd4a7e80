// WebP reader: libwebp decodes lossy, lossless and alpha files straight into
// the kit image (32-bit A, R, G, B when the file has alpha, else 24-bit RGB);
// an animated file gives its first frame as it shows on the canvas, through
// libwebp's animation decoder. The open step checks the RIFF/WEBP signature
// and reads the size; the file is read whole only by the decode step.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/file_bytes.h"
#include "convert/reader.h"

namespace tamberlo::kit {

namespace {

// A RIFF file holds at most 4 GiB; the header's first 30 bytes name the
// size of every kind of WebP (VP8, VP8L, VP8X).
constexpr size_t kHeaderBytes = 30;
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 32;

bool IsWebp(const std::vector<uint8_t>& b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
         std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

class WebpReader final : public Reader {
 public:
  ~WebpReader() override { Reset(); }

  bool Open(const std::string& path, KitImage* target) override {
    Reset();
    meta_ = SourceMeta();
    if (target == nullptr) return false;
    const std::vector<uint8_t> head = FirstBytes(path, kHeaderBytes);
    if (!IsWebp(head)) return false;
    const VP8StatusCode status = WebPGetFeatures(head.data(), head.size(), &features_);
    if (status != VP8_STATUS_OK) return Failed(status, "header");
    if (features_.width < 1 || features_.height < 1) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged WebP header: " + std::to_string(features_.width) + " x " +
                        std::to_string(features_.height) + " pixels");
    }
    path_ = path;
    target_ = target;
    return true;
  }

  bool Decode() override {
    bool ok = target_ != nullptr;
    if (ok &&
        !target_->Allocate(features_.width, features_.height, features_.has_alpha ? 32 : 24, 0)) {
      ok = Refuse(PictureTooLarge(uint64_t(features_.width), uint64_t(features_.height),
                                  features_.has_alpha ? 4 : 3));
    }
    if (ok && !WholeFile(path_, kMaxFileBytes, bytes_)) {
      ok = Refuse(StatusCode::kTooLarge, "WebP file over 4 GiB or unreadable");
    }
    if (ok) ok = features_.has_animation ? DecodeFirstFrame() : DecodeStill();
    if (ok) ReadMeta();
    if (!ok && target_ != nullptr) target_->Clear();
    Reset();
    return ok;
  }

  void Reset() override {
    target_ = nullptr;
    path_.clear();
    bytes_.clear();
    bytes_.shrink_to_fit();
  }

 private:
  // The ICCP and EXIF chunks of an extended (VP8X) file, through the demuxer.
  void ReadMeta() {
    const WebPData data = {bytes_.data(), bytes_.size()};
    std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (demux == nullptr) return;
    const uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    WebPChunkIterator chunk;
    if ((flags & ICCP_FLAG) != 0 && WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
      KeepProfile(meta_, {chunk.chunk.bytes, chunk.chunk.size});
      WebPDemuxReleaseChunkIterator(&chunk);
    }
    if ((flags & EXIF_FLAG) != 0 && WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) {
      meta_.orientation = ExifOrientation({chunk.chunk.bytes, chunk.chunk.size});
      WebPDemuxReleaseChunkIterator(&chunk);
    }
  }

  bool DecodeStill() {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    const VP8StatusCode status = WebPGetFeatures(bytes_.data(), bytes_.size(), &config.input);
    if (status != VP8_STATUS_OK) return Failed(status, "header");
    if (config.input.width != target_->width() || config.input.height != target_->height() ||
        config.input.has_alpha != features_.has_alpha) {
      return Refuse(StatusCode::kCorrupt, "damaged WebP: the file changed while it was read");
    }
    config.output.colorspace = features_.has_alpha ? MODE_ARGB : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target_->pixels();
    config.output.u.RGBA.stride = static_cast<int>(target_->stride());
    config.output.u.RGBA.size = target_->size_bytes();
    const VP8StatusCode decoded = WebPDecode(bytes_.data(), bytes_.size(), &config);
    WebPFreeDecBuffer(&config.output);
    return decoded == VP8_STATUS_OK || Failed(decoded, "data");
  }

  // Refuses with libwebp's status: where (header or data) and what.
  bool Failed(VP8StatusCode status, const char* where) {
    switch (status) {
      case VP8_STATUS_NOT_ENOUGH_DATA:
        return Refuse(StatusCode::kCorrupt,
                      std::string("truncated WebP: the file ends inside its ") + where);
      case VP8_STATUS_UNSUPPORTED_FEATURE:
        return Refuse(StatusCode::kUnsupported, "WebP with a feature libwebp does not support");
      case VP8_STATUS_OUT_OF_MEMORY:
        return Refuse(PictureTooLarge(uint64_t(features_.width), uint64_t(features_.height), 4));
      case VP8_STATUS_BITSTREAM_ERROR:
        return Refuse(StatusCode::kCorrupt,
                      std::string("damaged WebP ") + where + ": libwebp finds a bitstream error");
      default:
        return Refuse(StatusCode::kCorrupt, std::string("damaged WebP ") + where +
                                                " (libwebp status " +
                                                std::to_string(static_cast<int>(status)) + ")");
    }
  }

  // The animation decoder composes frames on a canvas of R, G, B, A pixels.
  bool DecodeFirstFrame() {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return false;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData data = {bytes_.data(), bytes_.size()};
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(
        WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
    WebPAnimInfo info;
    if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged or truncated animated WebP: its frames cannot be read");
    }
    if (info.canvas_width != static_cast<uint32_t>(target_->width()) ||
        info.canvas_height != static_cast<uint32_t>(target_->height()) || info.frame_count < 1) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged animated WebP: " + std::to_string(info.frame_count) +
                        " frames on a canvas unlike its header's");
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged or truncated animated WebP: its first frame cannot be decoded");
    }
    const size_t width = static_cast<size_t>(target_->width());
    const bool alpha = target_->bpp() == 32;
    for (int32_t y = 0; y < target_->height(); ++y) {
      const uint8_t* s = canvas + static_cast<size_t>(y) * width * 4;
      uint8_t* d = target_->row(y);
      for (size_t x = 0; x < width; ++x, s += 4) {
        if (alpha) *d++ = s[3];
        *d++ = s[0];
        *d++ = s[1];
        *d++ = s[2];
      }
    }
    return true;
  }

  WebPBitstreamFeatures features_{};
  KitImage* target_ = nullptr;
  std::string path_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

bool SniffWebp(const FileHead& head) { return IsWebp(head.bytes); }

std::unique_ptr<Reader> MakeWebpReader() { return std::make_unique<WebpReader>(); }

}  // namespace tamberlo::kit
