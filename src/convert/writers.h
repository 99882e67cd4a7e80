// The format writers. Each creates the destination ("wb"), converts the
// image to the depth it needs, streams the rows and closes the file; ok
// when the file is complete, else WriteFailed(). One unit each. icc: an ICC profile the colour
// files of JPEG, PNG, TIFF and WebP carry (grey ones do not); empty for
// none, which writes exactly the file without it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "convert/kit_image.h"
#include "convert/status.h"

namespace tamberlo::kit {

// A question the PNG and JPEG writers ask between rows on the thread that
// writes: when it answers true the write stops and fails, and the caller
// removes what was written. A run that is stopped does not wait for the
// slices it had begun. Set for the calling thread while a WriteCancel
// lives; none by default.
class WriteCancel {
 public:
  explicit WriteCancel(std::function<bool()> cancelled);
  ~WriteCancel();
  WriteCancel(const WriteCancel&) = delete;
  WriteCancel& operator=(const WriteCancel&) = delete;

 private:
  std::function<bool()> cancelled_;
  const std::function<bool()>* outer_;
};
// True when the calling thread's write is to stop.
bool WriteCancelled();

// What a writer answers when its file or bytes are not complete: kWriteFailed
// with the kit's line for it (ResultText(kWriteFailed)); Written(ok) is
// Status::Ok() when ok, else this.
Status WriteFailed();
inline Status Written(bool ok) { return ok ? Status::Ok() : WriteFailed(); }

Status WriteBmp(const std::string& path, const KitImage& image, int depth);
Status WriteJpeg(const std::string& path, const KitImage& image, int quality, bool colour,
                 int optimise, int smoothing, std::span<const uint8_t> icc = {});
// The bytes WriteJpeg would write with the same arguments, into out.
Status EncodeJpeg(const KitImage& image, int quality, bool colour, int optimise, int smoothing,
                  std::vector<uint8_t>& out, std::span<const uint8_t> icc = {});
Status WritePng(const std::string& path, const KitImage& image, int depth, int palette_size,
                std::span<const uint8_t> icc = {});
Status WriteTiff(const std::string& path, const KitImage& image, int depth,
                 std::span<const uint8_t> icc = {});
// kind: 1 (PBM), 8 (PGM) or 24 (PPM).
Status WritePnm(const std::string& path, const KitImage& image, int kind, bool plain);
Status WritePcx(const std::string& path, const KitImage& image, int depth);
Status WritePic(const std::string& path, const KitImage& image, int depth);
Status WriteSgi(const std::string& path, const KitImage& image);

// WebP: quality 1-100 (lossy) or lossless. The format holds at most
// kWebpMaxSide pixels on a side; WebpFits says whether a picture fits.
inline constexpr int32_t kWebpMaxSide = 16383;
bool WebpFits(int32_t width, int32_t height);
Status WriteWebp(const std::string& path, const KitImage& image, int quality, bool lossless);
// The bytes WriteWebp would write with the same arguments, into out; with
// an ICC profile, followed by its ICCP chunk (the extended header then says
// so), as one file holds them.
Status EncodeWebp(const KitImage& image, int quality, bool lossless, std::vector<uint8_t>& out,
                  std::span<const uint8_t> icc = {});
// Adds an ICCP chunk with icc to the encoded WebP file in bytes, through
// libwebp's muxer; false (bytes unchanged) when the muxer refuses.
bool AddWebpProfile(std::vector<uint8_t>& bytes, std::span<const uint8_t> icc);

}  // namespace tamberlo::kit
