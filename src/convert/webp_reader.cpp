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

  bool Open(const std::string& path, KitImage* target) override {
    Reset();
    if (target == nullptr) return false;
    const std::vector<uint8_t> head = FirstBytes(path, kHeaderBytes);
    if (!IsWebp(head) || WebPGetFeatures(head.data(), head.size(), &features_) != VP8_STATUS_OK ||
        features_.width < 1 || features_.height < 1) {
      return false;
    }
    path_ = path;
    target_ = target;
    return true;
  }

  bool Decode() override {
    bool ok =
        target_ != nullptr &&
        target_->Allocate(features_.width, features_.height, features_.has_alpha ? 32 : 24, 0) &&
        WholeFile(path_, kMaxFileBytes, bytes_);
    if (ok) ok = features_.has_animation ? DecodeFirstFrame() : DecodeStill();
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
  bool DecodeStill() {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(bytes_.data(), bytes_.size(), &config.input) != VP8_STATUS_OK ||
        config.input.width != target_->width() || config.input.height != target_->height() ||
        config.input.has_alpha != features_.has_alpha) {
      return false;
    }
    config.output.colorspace = features_.has_alpha ? MODE_ARGB : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target_->pixels();
    config.output.u.RGBA.stride = static_cast<int>(target_->stride());
    config.output.u.RGBA.size = target_->size_bytes();
    const bool ok = WebPDecode(bytes_.data(), bytes_.size(), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return ok;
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
    if (demux == nullptr ||
        WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH) != uint32_t(target_->width()) ||
        WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT) != uint32_t(target_->height())) {
      return false;
    }
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return false;
    std::unique_ptr<WebPIterator, void (*)(WebPIterator*)> release(&frame,
                                                                   WebPDemuxReleaseIterator);
    if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width < 1 || frame.height < 1 ||
        int64_t{frame.x_offset} + frame.width > target_->width() ||
        int64_t{frame.y_offset} + frame.height > target_->height()) {
      return false;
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
    const bool ok =
        WebPDecode(frame.fragment.bytes, frame.fragment.size, &config) == VP8_STATUS_OK &&
        config.output.width == frame.width && config.output.height == frame.height;
    WebPFreeDecBuffer(&config.output);
    return ok;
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
