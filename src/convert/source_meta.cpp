// What a source holds beside its pixels: the profiles kept, the EXIF
// orientation read with libexif, the rule of when decoding applies it, and
// the turn of a decoded picture.
#include "convert/source_meta.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace tamberlo::kit {

namespace {

constexpr uint8_t kExifStart[] = {'E', 'x', 'i', 'f', 0, 0};

struct ExifDataUnref {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

int ExifOrientation(std::span<const uint8_t> exif) {
  if (exif.size() < 8 || exif.size() > kMaxExifBytes) return 1;
  // libexif finds the TIFF structure after the APP1 start; PNG's eXIf and
  // WebP's EXIF chunk hold the structure alone.
  std::vector<uint8_t> framed;
  if (std::memcmp(exif.data(), kExifStart, sizeof kExifStart) != 0) {
    framed.reserve(sizeof kExifStart + exif.size());
    framed.insert(framed.end(), std::begin(kExifStart), std::end(kExifStart));
    framed.insert(framed.end(), exif.begin(), exif.end());
    exif = framed;
  }
  std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
  if (!data) return 1;
  // Read only: no entries added or corrected, no maker note interpreted.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  exif_data_load_data(data.get(), exif.data(), static_cast<unsigned int>(exif.size()));
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2)
    return 1;
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

void KeepProfile(SourceMeta& meta, std::span<const uint8_t> icc) {
  // An ICC header is 128 bytes; bytes 16-19 name the data's colour space.
  constexpr size_t kHeaderBytes = 128;
  if (icc.size() < kHeaderBytes || icc.size() > kMaxIccBytes) return;
  if (std::memcmp(icc.data() + 16, "RGB ", 4) != 0) return;
  meta.icc.assign(icc.begin(), icc.end());
}

int OrientationToApply(const SourceMeta& meta, bool keep_orientation) {
  if (keep_orientation || meta.orientation < 2 || meta.orientation > 8) return 1;
  return meta.orientation;
}

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

bool ApplyOrientation(KitImage& image, int orientation) {
  if (image.Empty() || orientation < 2 || orientation > 8) return true;
  const int32_t w = image.width();
  const int32_t h = image.height();
  const bool swap = SwapsSides(orientation);
  // Which stored column and row each shown pixel comes from: mirrored
  // columns and rows, and for 5-8 the shown rows run along stored columns.
  const bool flip_columns =
      orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
  const bool flip_rows =
      orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
  KitImage turned;
  if (!turned.Allocate(swap ? h : w, swap ? w : h, image.bpp(), image.palette_size())) return false;
  std::copy(std::begin(image.palette), std::end(image.palette), std::begin(turned.palette));
  const size_t bytes = static_cast<size_t>(image.bpp() / 8);
  for (int32_t y = 0; y < turned.height(); ++y) {
    uint8_t* out = turned.row(y);
    for (int32_t x = 0; x < turned.width(); ++x, out += bytes) {
      // Shown (x, y) is stored (column, row) = (x, y), or (y, x) when the
      // sides swap, each counted from the far side when flipped.
      int32_t column = swap ? y : x;
      int32_t row = swap ? x : y;
      if (flip_columns) column = w - 1 - column;
      if (flip_rows) row = h - 1 - row;
      std::memcpy(out, image.row(row) + static_cast<size_t>(column) * bytes, bytes);
    }
  }
  image = std::move(turned);
  return true;
}

bool Upright(KitImage& image, SourceMeta& meta, bool keep_orientation) {
  const int orientation = OrientationToApply(meta, keep_orientation);
  if (orientation == 1) return true;
  if (!ApplyOrientation(image, orientation)) return false;
  meta.orientation = 1;
  return true;
}

}  // namespace tamberlo::kit
