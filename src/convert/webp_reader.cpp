// WebP reader: libwebp decodes lossy, lossless and alpha files straight into
// the kit image (32-bit A, R, G, B when the file has alpha, else 24-bit RGB);
// an animated file gives its first frame as it shows on the canvas. The open
// step checks the RIFF/WEBP signature and reads the size; the file is read
// whole only by the decode step.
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

  bool DoOpen(const std::string& path, KitImage* target) override {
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

  bool DoDecode() override {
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
  // The ICCP and EXIF chunks of an extended (VP8X) file, through the demuxer,
  // and the XMP chunk's orientation when EXIF holds none.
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
    if (meta_.orientation == 1 && (flags & XMP_FLAG) != 0 &&
        WebPDemuxGetChunk(demux.get(), "XMP ", 1, &chunk)) {
      meta_.orientation =
          XmpOrientation({reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size});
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

  // The first frame of an animation shows on a transparent canvas (a key
  // frame is not blended), so it is decoded straight into the picture at its
  // offset, the rest left transparent black: no canvases of the animation
  // decoder, which would hold the picture twice more however small the
  // frame. The demuxer checks the whole file first, every frame inside the
  // canvas.
  bool DecodeFirstFrame() {
    const WebPData data = {bytes_.data(), bytes_.size()};
    std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (demux == nullptr) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged or truncated animated WebP: its frames cannot be read");
    }
    const uint32_t frames = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    if (WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH) != uint32_t(target_->width()) ||
        WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT) != uint32_t(target_->height()) ||
        frames < 1) {
      return Refuse(StatusCode::kCorrupt, "damaged animated WebP: " + std::to_string(frames) +
                                              " frames on a canvas unlike its header's");
    }
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged or truncated animated WebP: its first frame cannot be decoded");
    }
    std::unique_ptr<WebPIterator, void (*)(WebPIterator*)> release(&frame,
                                                                   WebPDemuxReleaseIterator);
    if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width < 1 || frame.height < 1 ||
        int64_t{frame.x_offset} + frame.width > target_->width() ||
        int64_t{frame.y_offset} + frame.height > target_->height()) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged animated WebP: its first frame leaves the canvas");
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    const size_t pixel = size_t(target_->bpp() / 8);
    config.output.colorspace = target_->bpp() == 32 ? MODE_ARGB : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target_->row(frame.y_offset) + size_t(frame.x_offset) * pixel;
    config.output.u.RGBA.stride = static_cast<int>(target_->stride());
    config.output.u.RGBA.size =
        target_->stride() * size_t(frame.height - 1) + size_t(frame.width) * pixel;
    const VP8StatusCode decoded = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    const bool fits = config.output.width == frame.width && config.output.height == frame.height;
    WebPFreeDecBuffer(&config.output);
    if (decoded != VP8_STATUS_OK) return Failed(decoded, "first frame");
    return fits || Refuse(StatusCode::kCorrupt,
                          "damaged animated WebP: its first frame is not the size it declares");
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
