// GIF reader: giflib decodes the first frame only, however many follow.
// The picture is the logical screen (widened to hold the frame when the frame
// reaches past it; a huge screen around a small frame is refused). Without a
// transparent colour it is an 8-bit palette image of the frame's colour map,
// the part outside the frame in the screen's background colour; with one it
// is 32-bit A, R, G, B, the transparent pixels and the part outside the frame
// with alpha 0. Interlaced rows are put back in order. A first frame of no
// width or height leaves the screen alone: the picture is the screen in its
// background colour. Refusals carry giflib's own error text and number.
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

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    if (target == nullptr || !IsGif(FirstBytes(path, 6))) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return Fail();
    file_size_ = own::FileSize(file_);
    if (file_size_ <= 0) return Fail();
    ends_with_trailer_ = std::fseek(file_, -1, SEEK_END) == 0 && std::fgetc(file_) == ';';
    if (std::fseek(file_, 0, SEEK_SET) != 0) return Fail();
    int error = 0;
    gif_ = DGifOpen(file_, &ReadFile, &error);
    if (gif_ == nullptr) {
      Failed(error);
      return Fail();
    }
    target_ = target;
    return true;
  }

  bool DoDecode() override {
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
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    gif_ = nullptr;
    target_ = nullptr;
    transparent_ = -1;
    empty_frame_ = false;
  }

 private:
  bool Fail() {
    Reset();
    return false;
  }

  // giflib reads through this, so that the file's position is known.
  static int ReadFile(GifFileType* gif, GifByteType* bytes, int count) {
    auto* file = static_cast<std::FILE*>(gif->UserData);
    return count <= 0 ? 0
                      : static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(count), file));
  }

  // Refuses with giflib's error: its text and number. A failed read means
  // the file ended before giflib was done; in a file that ends with the
  // trailer that is giflib reading LZW data it cannot decode past the end.
  bool Failed(int error) {
    const char* text = GifErrorString(error);
    std::string why = text != nullptr ? text : "unknown error";
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    why += " (giflib error " + std::to_string(error) + ")";
    if (error == D_GIF_ERR_READ_FAILED && ends_with_trailer_) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged GIF: giflib cannot decode its picture data and reads past the "
                    "trailer: " +
                        why);
    }
    if (error == D_GIF_ERR_READ_FAILED) {
      return Refuse(StatusCode::kCorrupt, "truncated GIF: the file ends early: " + why);
    }
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) {
      return Refuse(StatusCode::kTooLarge, "too large: giflib ran out of memory");
    }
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
          // giflib refuses a descriptor of no width or height only later,
          // or as a short read of what follows it; its size is read here
          // first (left, top, width, height: 16 bits each, low byte first).
          if (EmptyFrameNext()) return true;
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

  // Whether the image descriptor at the file's position (after its ',')
  // declares no width or no height; the position is left as it was.
  bool EmptyFrameNext() {
    const long at = std::ftell(file_);
    uint8_t d[8];
    const bool read = at >= 0 && std::fread(d, 1, sizeof d, file_) == sizeof d;
    if (at < 0 || std::fseek(file_, at, SEEK_SET) != 0 || !read) return false;
    empty_frame_ = (d[4] | d[5] << 8) == 0 || (d[6] | d[7] << 8) == 0;
    return empty_frame_;
  }

  // The logical screen in its background colour, for an empty first frame.
  bool DecodeScreen() {
    const ColorMapObject* map = gif_->SColorMap;
    const int64_t width = gif_->SWidth, height = gif_->SHeight;
    if (map == nullptr || map->ColorCount < 1 || map->ColorCount > 256 || width < 1 || height < 1) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged GIF: the first frame is empty and the screen has no " +
                        std::string(map == nullptr ? "colour table" : "size"));
    }
    // As for any screen: no larger than a frame the file could fill.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels > kMostScreenPixels || pixels > uint64_t(file_size_) * kMostPixelsPerByte) {
      return Refuse(StatusCode::kTooLarge, "too large: a GIF screen of " + std::to_string(width) +
                                               " x " + std::to_string(height) +
                                               " pixels around an empty first frame in " +
                                               std::to_string(file_size_) + " bytes");
    }
    if (!target_->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height), 8,
                           map->ColorCount)) {
      return Refuse(PictureTooLarge(uint64_t(width), uint64_t(height), 1));
    }
    for (int i = 0; i < map->ColorCount; ++i) {
      target_->palette[i] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
    }
    const int background = gif_->SBackGroundColor < map->ColorCount ? gif_->SBackGroundColor : 0;
    std::memset(target_->pixels(), background, target_->size_bytes());
    return true;
  }

  bool DecodeFirstFrame() {
    if (!FindFirstImage()) return false;
    if (empty_frame_) return DecodeScreen();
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

  std::FILE* file_ = nullptr;  // what giflib reads
  GifFileType* gif_ = nullptr;
  KitImage* target_ = nullptr;
  bool empty_frame_ = false;        // the first frame has no width or height
  bool ends_with_trailer_ = false;  // the file's last byte is the trailer, ';'
  int64_t file_size_ = 0;
  int transparent_ = -1;
};

}  // namespace

bool SniffGif(const FileHead& head) { return IsGif(head.bytes); }

std::unique_ptr<Reader> MakeGifReader() { return std::make_unique<GifReader>(); }

}  // namespace tamberlo::kit
