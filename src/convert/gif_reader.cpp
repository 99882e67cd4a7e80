// GIF reader: giflib decodes the first frame only, however many follow.
// The picture is the logical screen (widened to hold the frame when the frame
// reaches past it; a huge screen around a small frame is refused). Without a
// transparent colour it is an 8-bit palette image of the frame's colour map,
// the part outside the frame in the screen's background colour; with one it
// is 32-bit A, R, G, B, the transparent pixels and the part outside the frame
// with alpha 0. Interlaced rows are put back in order.
#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/file_bytes.h"
#include "convert/own_formats.h"
#include "convert/reader.h"

namespace tamberlo::kit {

namespace {

// LZW codes are at least 3 bits long and stand for at most 4096 pixels, so a
// frame has at most this many pixels per byte of the file: a size beyond it
// cannot be filled by the file's data and is refused before allocating.
constexpr uint64_t kMostPixelsPerByte = 8 * 4096 / 3 + 1;

// The part of the logical screen outside the first frame costs the file no
// data: a 400 KB file can declare a 65535 x 65535 screen (4 GiB of
// background) around a 1 x 1 frame. The picture stays the whole screen, as
// viewers show it, up to kMostScreenPixels (1 GiB as A, R, G, B), and
// beyond that while the frame covers at least 1 / kMostScreenPerFrame of
// it, its pixels then paid for by the frame's data; a larger screen around
// a smaller frame is refused, naming both sizes, before allocating.
constexpr uint64_t kMostScreenPixels = uint64_t{1} << 28;
constexpr uint64_t kMostScreenPerFrame = 16;

bool IsGif(const std::vector<uint8_t>& b) {
  return b.size() >= 6 &&
         (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0);
}

class GifReader final : public Reader {
 public:
  ~GifReader() override { Reset(); }

  bool Open(const std::string& path, KitImage* target) override {
    Reset();
    if (target == nullptr || !IsGif(FirstBytes(path, 6))) return false;
    int error = 0;
    gif_ = DGifOpenFileName(path.c_str(), &error);
    if (gif_ == nullptr) return Failed(error);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return Fail();
    file_size_ = own::FileSize(file);
    std::fclose(file);
    if (file_size_ <= 0) return Fail();
    target_ = target;
    return true;
  }

  bool Decode() override {
    const bool ok = gif_ != nullptr && target_ != nullptr && DecodeFirstFrame();
    if (!ok && target_ != nullptr) target_->Clear();
    Reset();
    return ok;
  }

  void Reset() override {
    if (gif_ != nullptr) {
      int error = 0;
      DGifCloseFile(gif_, &error);
    }
    gif_ = nullptr;
    target_ = nullptr;
    transparent_ = -1;
  }

 private:
  bool Fail() {
    Reset();
    return false;
  }

  // Refuses with giflib's error code.
  bool Failed(int error) {
    if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON) {
      return Refuse(StatusCode::kCorrupt, "truncated GIF: the file ends early");
    }
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) {
      return Refuse(StatusCode::kTooLarge, "too large: giflib ran out of memory");
    }
    const char* text = GifErrorString(error);
    std::string why = text != nullptr ? text : "unknown error";
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return Refuse(StatusCode::kCorrupt, "damaged GIF: " + why);
  }
  bool Failed() { return Failed(gif_ != nullptr ? gif_->Error : 0); }

  // Records up to the first image descriptor; the graphic control extension
  // before it names the transparent colour.
  bool FindFirstImage() {
    for (;;) {
      GifRecordType type;
      if (DGifGetRecordType(gif_, &type) != GIF_OK) return Failed();
      switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
          return DGifGetImageDesc(gif_) == GIF_OK || Failed();
        case EXTENSION_RECORD_TYPE: {
          int code = 0;
          GifByteType* block = nullptr;
          if (DGifGetExtension(gif_, &code, &block) != GIF_OK) return Failed();
          if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            transparent_ = (block[1] & 1) != 0 ? block[4] : -1;
          }
          while (block != nullptr) {
            if (DGifGetExtensionNext(gif_, &block) != GIF_OK) return Failed();
          }
          break;
        }
        default:  // the trailer before any image, or an unknown record
          return Refuse(StatusCode::kCorrupt, "damaged GIF: no picture before its end");
      }
    }
  }

  bool DecodeFirstFrame() {
    if (!FindFirstImage()) return false;
    const GifImageDesc& frame = gif_->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif_->SColorMap;
    if (map == nullptr || map->ColorCount < 1 || map->ColorCount > 256) {
      return Refuse(StatusCode::kCorrupt, "damaged GIF: the first frame has no colour table");
    }
    if (frame.Width < 1 || frame.Height < 1 || frame.Left < 0 || frame.Top < 0) {
      return Refuse(StatusCode::kCorrupt, "damaged GIF: a frame of " + std::to_string(frame.Width) +
                                              " x " + std::to_string(frame.Height) + " pixels at " +
                                              std::to_string(frame.Left) + ", " +
                                              std::to_string(frame.Top));
    }
    const int64_t width = std::max<int64_t>(gif_->SWidth, int64_t{frame.Left} + frame.Width);
    const int64_t height = std::max<int64_t>(gif_->SHeight, int64_t{frame.Top} + frame.Height);
    const uint64_t screen_pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t frame_pixels =
        static_cast<uint64_t>(frame.Width) * static_cast<uint64_t>(frame.Height);
    if (screen_pixels > kMostScreenPixels && screen_pixels / kMostScreenPerFrame > frame_pixels) {
      return Refuse(StatusCode::kTooLarge,
                    "too large: a GIF screen of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels around a first frame of " +
                        std::to_string(frame.Width) + " x " + std::to_string(frame.Height));
    }
    const uint64_t most = static_cast<uint64_t>(file_size_) * kMostPixelsPerByte;
    if (static_cast<uint64_t>(frame.Width) * static_cast<uint64_t>(frame.Height) > most ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > most) {
      return Refuse(StatusCode::kCorrupt, "damaged GIF: " + std::to_string(file_size_) +
                                              " bytes cannot hold " + std::to_string(width) +
                                              " x " + std::to_string(height) + " pixels");
    }
    const bool alpha = transparent_ >= 0;
    if (!target_->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height),
                           alpha ? 32 : 8, alpha ? 0 : map->ColorCount)) {
      return Refuse(PictureTooLarge(uint64_t(width), uint64_t(height), alpha ? 4 : 1));
    }
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    if (!alpha) {
      for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        target_->palette[i] = {c.Red, c.Green, c.Blue};
      }
      if (gif_->SBackGroundColor != 0 &&
          (frame.Left != 0 || frame.Top != 0 || frame.Width != width || frame.Height != height)) {
        std::memset(target_->pixels(), gif_->SBackGroundColor, target_->size_bytes());
      }
    }
    // Interlaced frames store every 8th row from 0, every 8th from 4, every
    // 4th from 2, then every 2nd from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = frame.Interlace ? kStart[pass] : 0;
      const int step = frame.Interlace ? kStep[pass] : 1;
      for (int y = start; y < frame.Height; y += step) {
        if (DGifGetLine(gif_, line.data(), frame.Width) != GIF_OK) return Failed();
        PutLine(line, *map, frame.Top + y, frame.Left, alpha);
      }
    }
    return true;
  }

  void PutLine(const std::vector<GifPixelType>& line, const ColorMapObject& map, int y, int left,
               bool alpha) {
    if (!alpha) {
      std::memcpy(target_->row(y) + left, line.data(), line.size());
      return;
    }
    uint8_t* d = target_->row(y) + static_cast<size_t>(left) * 4;
    for (GifPixelType index : line) {
      const bool shown = index != transparent_;
      const GifColorType c = index < map.ColorCount ? map.Colors[index] : GifColorType{0, 0, 0};
      *d++ = shown ? 255 : 0;
      *d++ = c.Red;
      *d++ = c.Green;
      *d++ = c.Blue;
    }
  }

  GifFileType* gif_ = nullptr;
  KitImage* target_ = nullptr;
  int64_t file_size_ = 0;
  int transparent_ = -1;
};

}  // namespace

bool SniffGif(const FileHead& head) { return IsGif(head.bytes); }

std::unique_ptr<Reader> MakeGifReader() { return std::make_unique<GifReader>(); }

}  // namespace tamberlo::kit
