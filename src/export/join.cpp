/*
 * Rebuilds one manifest source from its slice files: JoinSource checks the format and each slice's
 * rectangle, loads the slice, makes it 24-bit, undoes its quarter turns with RotateQuarterTurns
 * and its mirrors with MirrorInPlace, and copies its rows into out at the slice's position. Slices
 * are written in manifest order, so a later overlapping slice overwrites earlier rows.
 */
#include "export/join.h"

#include <algorithm>
#include <cmath>

#include "convert/format_table.h"
#include "convert/kit.h"

namespace tamberlo::exporter {

namespace {

// Works on 3-byte pixels: horizontally it swaps pixels from both ends of each row toward the
// middle (w = 5 swaps columns 0 and 4, then 1 and 3, leaving 2), vertically it swaps whole rows,
// stride included.
void MirrorInPlace(kit::KitImage& image, bool horizontal, bool vertical) {
  const int32_t w = image.width(), h = image.height();
  if (horizontal) {
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = image.row(y);
      for (int32_t a = 0, b = w - 1; a < b; ++a, --b)
        std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
    }
  }
  if (vertical) {
    for (int32_t a = 0, b = h - 1; a < b; ++a, --b)
      std::swap_ranges(image.row(a), image.row(a) + image.stride(), image.row(b));
  }
}

std::string Dimensions(int32_t w, int32_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

}  // namespace

bool RotateQuarterTurns(const kit::KitImage& image, int turns, kit::KitImage& out) {
  if (image.Empty() || image.bpp() != 24) return false;
  // Any integer goes to 0..3: -1 gives ((-1 % 4) + 4) % 4 = 3.
  turns = ((turns % 4) + 4) % 4;
  const int32_t w = image.width(), h = image.height();
  const bool sideways = turns % 2 == 1;
  if (!out.Allocate(sideways ? h : w, sideways ? w : h, 24, 0)) return false;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p = image.row(y);
    for (int32_t x = 0; x < w; ++x, p += 3) {
      int32_t tx = x, ty = y;
      // With w = 4, h = 2 and one turn, out is 2 x 4 and pixel (3, 0) lands at (1, 3).
      if (turns == 1) tx = h - 1 - y, ty = x;
      if (turns == 2) tx = w - 1 - x, ty = h - 1 - y;
      if (turns == 3) tx = y, ty = w - 1 - x;
      std::copy(p, p + 3, out.row(ty) + 3 * static_cast<size_t>(tx));
    }
  }
  return true;
}

std::optional<int> QuarterTurnsOf(double angle) {
  if (!std::isfinite(angle)) return std::nullopt;
  const double turns = angle / 90.0;
  // Fractions fail (45 degrees gives 0.5 turns), and the 1e9 bound keeps the int64 cast in range;
  // -90 gives -1 turns, mapped to 3.
  if (turns != std::floor(turns) || std::fabs(turns) > 1e9) return std::nullopt;
  return static_cast<int>(((static_cast<int64_t>(turns) % 4) + 4) % 4);
}

Status JoinSource(const Manifest& manifest, size_t index, const std::string& manifest_path,
                  kit::KitImage& out) {
  if (index >= manifest.sources.size())
    return Status(StatusCode::kBadArguments, "the manifest has no such source");
  const ManifestSource& source = manifest.sources[index];
  // A format the table lists but cannot read fails here, naming the readable ones; a format it
  // does not list passes on to each slice's load.
  if (const kit::FormatRow* row = kit::FindFormat(manifest.format);
      row != nullptr && !row->can_read) {
    std::string readable;
    for (const kit::FormatRow& r : kit::kFormatTable)
      if (r.can_read) readable += std::string(readable.empty() ? "" : " ") + r.text;
    return Status(StatusCode::kUnsupported,
                  "the slices are " + std::string(row->text) +
                      " files, which no reader here decodes (join reads " + readable + ")");
  }
  if (source.width < 1 || source.height < 1)
    return Status(StatusCode::kCorrupt,
                  "the source has no pixels (" + Dimensions(source.width, source.height) + ")");
  if (!out.Allocate(source.width, source.height, 24, 0))
    return Status(StatusCode::kTooLarge, "the source is too large to rebuild (" +
                                             Dimensions(source.width, source.height) + ")");
  kit::KitImage decoded, rgb, turned;
  for (const ManifestSlice& slice : source.slices) {
    const std::string path = ResolveManifestPath(slice.file, manifest_path);
    const ManifestProcessing& p = slice.processing;
    std::optional<int> turns = 0;
    if (p.rotate) turns = QuarterTurnsOf(p.angle);
    if (!turns)
      return Status(StatusCode::kUnsupported,
                    "'" + slice.file + "' was rotated by " + std::to_string(p.angle) +
                        " degrees, which join cannot undo (only multiples of 90)");
    // The sums are taken in 64 bits so x + width cannot overflow int32.
    if (slice.x < 0 || slice.y < 0 || slice.width < 1 || slice.height < 1 ||
        int64_t{slice.x} + slice.width > source.width ||
        int64_t{slice.y} + slice.height > source.height)
      return Status(StatusCode::kCorrupt,
                    "'" + slice.file + "' has a rectangle outside the source");
    if (Status loaded = kit::LoadImage(path, decoded); !loaded.ok())
      return Status(loaded.code(), "'" + path + "': " + kit::ResultText(kit::CodeOf(loaded)));
    const kit::KitImage* image = &decoded;
    if (decoded.bpp() != 24) {
      if (!kit::ConvertDepth(decoded, rgb, 24)) return Status(StatusCode::kFailed, "out of memory");
      image = &rgb;
    }
    // A slice stored after t clockwise turns is turned back by 4 - t more: one turn is undone by
    // three.
    if (*turns != 0) {
      if (!RotateQuarterTurns(*image, 4 - *turns, turned))
        return Status(StatusCode::kFailed, "out of memory");
      image = &turned;
    }
    // Compared after turning back, so the stored width and height are the source rectangle's, not
    // the file's.
    if (image->width() != slice.width || image->height() != slice.height)
      return Status(StatusCode::kCorrupt, "'" + slice.file + "' is " +
                                              Dimensions(image->width(), image->height()) +
                                              " once turned back, the manifest says " +
                                              Dimensions(slice.width, slice.height));
    // Undo the mirrors on a copy we own.
    kit::KitImage& owned = image == &turned ? turned : image == &rgb ? rgb : decoded;
    // Whichever scratch image holds the pixels is mirrored in place; the next slice's load,
    // conversion or turn replaces it.
    MirrorInPlace(owned, p.mirror_horizontal, p.mirror_vertical);
    for (int32_t r = 0; r < slice.height; ++r)
      std::copy(owned.row(r), owned.row(r) + owned.stride(),
                out.row(slice.y + r) + 3 * static_cast<size_t>(slice.x));
  }
  return Status::Ok();
}

}  // namespace tamberlo::exporter
