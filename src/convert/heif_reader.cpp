// HEIC and AVIF reader: libheif decodes the file's primary image with its
// rotation and mirroring (irot, imir) applied, as the library does unless told
// otherwise, into 32-bit A, R, G, B when the image has alpha, else 24-bit RGB.
// The open step checks the ftyp box's brands; the file is read whole by the
// decode step, where libheif decides whether it holds a picture it decodes.
#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/file_bytes.h"
#include "convert/reader.h"

namespace tamberlo::kit {

namespace {

using namespace std::string_view_literals;

// The brands of HEIF still images, image sequences and their AV1 forms.
constexpr std::string_view kBrands[] = {"heic"sv, "heix"sv, "heim"sv, "heis"sv, "hevc"sv, "hevx"sv,
                                        "mif1"sv, "mif2"sv, "msf1"sv, "avif"sv, "avis"sv};
// Brands of image sequences: such a file may hold no still picture at all.
constexpr std::string_view kSequenceBrands[] = {"hevc"sv, "hevx"sv, "msf1"sv, "avis"sv};

// The brands of the ftyp box that opens the file (major, then compatible),
// as far as head holds them; empty when the file does not open with one.
std::vector<std::string_view> FtypBrands(std::span<const uint8_t> head) {
  std::vector<std::string_view> brands;
  if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return brands;
  const uint32_t box = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 |
                       uint32_t{head[3]};
  // A box size of 0 (to the end) or 1 (64-bit) is not the short box a
  // ftyp is; its brands are then read as far as the head goes.
  const size_t end = box > 1 ? std::min<size_t>(box, head.size()) : head.size();
  const auto brand = [&](size_t at) {
    return std::string_view(reinterpret_cast<const char*>(head.data()) + at, 4);
  };
  brands.push_back(brand(8));
  for (size_t at = 16; at + 4 <= end; at += 4) brands.push_back(brand(at));
  return brands;
}

bool HasBrand(std::span<const std::string_view> brands, std::span<const std::string_view> wanted) {
  return std::find_first_of(brands.begin(), brands.end(), wanted.begin(), wanted.end()) !=
         brands.end();
}

constexpr uint64_t kMaxFileBytes = uint64_t{1} << 32;

template <auto Free>
struct Freed {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using Context = std::unique_ptr<heif_context, Freed<heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, Freed<heif_image_handle_release>>;
using Image = std::unique_ptr<heif_image, Freed<heif_image_release>>;

class HeifReader final : public Reader {
 public:
  ~HeifReader() override { Reset(); }

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    meta_ = SourceMeta();
    if (target == nullptr) return false;
    const std::vector<uint8_t> head = FirstBytes(path, kHeadBytes);
    const std::vector<std::string_view> brands = FtypBrands(head);
    if (!HasBrand(brands, kBrands)) return false;
    sequence_ = HasBrand(brands, kSequenceBrands);
    avif_ = HasBrand(brands, std::array{"avif"sv, "avis"sv});
    path_ = path;
    target_ = target;
    return true;
  }

  bool DoDecode() override {
    bool ok = target_ != nullptr;
    if (ok && !WholeFile(path_, kMaxFileBytes, bytes_)) {
      ok = Refuse(StatusCode::kTooLarge, "HEIF file too large or unreadable");
    }
    ok = ok && DecodeImage();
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
  // Refuses with libheif's error: what kind, and its message.
  bool Failed(const heif_error& error) {
    std::string text = error.message != nullptr ? error.message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    switch (error.code) {
      case heif_error_Unsupported_feature:
        return Refuse(StatusCode::kUnsupported, "unsupported HEIF: " + text);
      case heif_error_Memory_allocation_error:
        return Refuse(StatusCode::kTooLarge, "too large: libheif ran out of memory");
      default:
        return Refuse(StatusCode::kCorrupt, "damaged or truncated HEIF: " + text);
    }
  }

  // The primary image's ICC profile (prof or rICC), as stored. Its
  // orientation is irot/imir, applied by the decoding itself.
  void ReadProfile(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return;
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > kMaxIccBytes) return;
    std::vector<uint8_t> icc(size);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
      KeepProfile(meta_, icc);
  }

  bool DecodeImage() {
    Context context(heif_context_alloc());
    if (context == nullptr) return false;
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes_.data(),
                                                                  bytes_.size(), nullptr);
    if (error.code == heif_error_Ok &&
        heif_context_get_number_of_top_level_images(context.get()) < 1) {
      error = {heif_error_Invalid_input, heif_suberror_No_item_data, "no image"};
    }
    // libheif reads still pictures only: a sequence whose file names no
    // still-image brand, or has no picture item (no meta box, no primary
    // item), holds nothing it decodes.
    if (error.code != heif_error_Ok && sequence_ &&
        (error.code == heif_error_Unsupported_filetype ||
         error.subcode == heif_suberror_No_meta_box || error.subcode == heif_suberror_No_pitm_box ||
         error.subcode == heif_suberror_No_item_data)) {
      return Refuse(StatusCode::kUnsupported, std::string("unsupported: ") +
                                                  (avif_ ? "an AVIF" : "a HEIF") +
                                                  " image sequence without a still picture");
    }
    if (error.code != heif_error_Ok) return Failed(error);
    heif_image_handle* raw_handle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &raw_handle);
    if (error.code != heif_error_Ok) return Failed(error);
    Handle handle(raw_handle);
    ReadProfile(handle.get());
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const int bpp = alpha ? 32 : 24;
    // The size as shown (after rotation), checked before libheif decodes.
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width < 1 || height < 1) {
      return Refuse(StatusCode::kCorrupt, "damaged HEIF: the primary image has " +
                                              std::to_string(width) + " x " +
                                              std::to_string(height) + " pixels");
    }
    if (uint64_t(width) * uint64_t(height) * uint64_t(bpp / 8) > kMaxPixelBytes) {
      return Refuse(PictureTooLarge(uint64_t(width), uint64_t(height), unsigned(bpp / 8)));
    }
    heif_image* raw_image = nullptr;
    error = heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              nullptr);
    if (error.code != heif_error_Ok) return Failed(error);
    Image image(raw_image);
    const int shown_width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int shown_height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (plane == nullptr || shown_width < 1 || shown_height < 1 ||
        heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) {
      return Refuse(StatusCode::kCorrupt, "damaged HEIF: libheif gave no 8-bit picture");
    }
    if (!target_->Allocate(shown_width, shown_height, bpp, 0)) {
      return Refuse(
          PictureTooLarge(uint64_t(shown_width), uint64_t(shown_height), unsigned(bpp / 8)));
    }
    if (static_cast<size_t>(stride) < target_->stride()) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged HEIF: libheif gave rows shorter than the picture");
    }
    for (int32_t y = 0; y < shown_height; ++y) {
      const uint8_t* s = plane + static_cast<size_t>(y) * static_cast<size_t>(stride);
      uint8_t* d = target_->row(y);
      if (!alpha) {
        std::memcpy(d, s, target_->stride());
        continue;
      }
      for (int32_t x = 0; x < shown_width; ++x, s += 4, d += 4) {
        d[0] = s[3];
        d[1] = s[0];
        d[2] = s[1];
        d[3] = s[2];
      }
    }
    return true;
  }

  KitImage* target_ = nullptr;
  bool sequence_ = false;  // the brands name an image sequence
  bool avif_ = false;      // the brands name AV1 coding
  std::string path_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

bool SniffHeif(const FileHead& head) { return HasBrand(FtypBrands(head.bytes), kBrands); }

std::unique_ptr<Reader> MakeHeifReader() { return std::make_unique<HeifReader>(); }

}  // namespace tamberlo::kit
