// What a source file holds beside its pixels that its slices keep: the ICC
// colour profile, and the EXIF orientation with the one rule that decides
// whether decoding turns the picture upright (LoadImage and RowSource apply
// it, so the command line and the desktop tool both do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "convert/kit_image.h"

namespace tamberlo::kit {

struct SourceMeta {
  std::vector<uint8_t> icc;  // the ICC profile as stored; empty when there is none
  int orientation = 1;       // EXIF (TIFF) orientation 1-8; 1: the stored pixels are upright
};

// EXIF data larger than this is not read (its orientation counts as 1); an
// ICC profile larger than this is dropped.
inline constexpr size_t kMaxExifBytes = size_t{4} << 20;
inline constexpr size_t kMaxIccBytes = size_t{16} << 20;

// Keeps a profile read from a file as meta's: one that describes RGB data
// (its header's colour space) and is no larger than kMaxIccBytes. Any
// other (grey, CMYK, damaged) would misdescribe the decoded RGB pixels.
void KeepProfile(SourceMeta& meta, std::span<const uint8_t> icc);

// The orientation tag of EXIF data, read with libexif: the TIFF structure,
// with or without the "Exif\0\0" start of JPEG's APP1 segment. 1 when the
// data hold none or a value outside 1-8.
int ExifOrientation(std::span<const uint8_t> exif);

// The tiff:Orientation of an XMP packet, read with exiv2's XMP parser
// (xmp_orientation.cpp); 1 when it holds none, a value outside 1-8 or is
// not XMP. Readers use it where the file's EXIF holds no orientation.
int XmpOrientation(std::string_view packet);

// The rule: the orientation decoding turns the picture by. The file's own,
// unless keep_orientation asks for the stored pixels; 1 turns nothing.
int OrientationToApply(const SourceMeta& meta, bool keep_orientation);

// Whether an orientation swaps width and height (5-8).
bool SwapsSides(int orientation);

// Turns (and mirrors) image as a viewer shows a file of that orientation:
// 2 mirrors left-right, 3 turns half round, 4 mirrors top-bottom, 5
// transposes, 6 turns a quarter clockwise, 7 transverses, 8 turns a quarter
// anticlockwise. Any depth; the palette is kept. False, with the image
// unchanged, when memory runs out.
bool ApplyOrientation(KitImage& image, int orientation);

// Decoding's rule at work: the orientation of meta applied to image unless
// keep_orientation, after which meta says 1. False when memory runs out.
bool Upright(KitImage& image, SourceMeta& meta, bool keep_orientation);

}  // namespace tamberlo::kit
