// Containers of slices: a pack (CBZ, PDF or fixed-layout EPUB) made from
// slice files already on disk, and poster pages (a PDF that tiles one
// picture over sheets of paper). Each is written to a part file in the
// destination's folder and takes its name by a rename once complete, so a
// container that fails halfway leaves nothing under its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/format_table.h"
#include "convert/status.h"

namespace tamberlo::pack {

enum class PackKind { kCbz, kPdf, kEpub };

// The kind named name ("cbz", "pdf", "epub", any letter case); false when
// no kind has that name.
bool ParsePackKind(std::string_view name, PackKind* kind);
// What the container's files end in, after the dot: "cbz", "pdf", "epub".
const char* PackExtension(PackKind kind);
// Every kind, in the order above (for a front end's list of choices).
std::vector<PackKind> PackKinds();

// One slice file of a pack, with its size in pixels and its format.
struct PackPage {
  std::string path;
  int32_t width = 0;
  int32_t height = 0;
  kit::Format format = kit::Format::kJpeg;
};

struct PackInfo {
  std::string title;  // the slices' base name
  std::string producer = "Tamberlo";
  double dpi = 96;              // PDF: a page is the slice's pixel size at this resolution
  std::string language = "en";  // EPUB: dc:language
};

// Writes the pages, in their order (rows top to bottom, then columns), as
// one container of kind at path. The destination is refused as the slices
// are (a folder, a read-only file); nothing is left under path on failure.
Status WritePack(PackKind kind, const std::vector<PackPage>& pages, const PackInfo& info,
                 const std::string& path);

enum class Paper { kA4, kA3, kLetter, kLegal, kTabloid };

// The paper named name ("a4", "a3", "letter", "legal", "tabloid", any letter
// case); false when no paper has that name.
bool ParsePaper(std::string_view name, Paper* paper);
// The paper's name as ParsePaper takes it ("a4"), and every paper in the
// order above (for a front end's list of choices).
const char* PaperName(Paper paper);
std::vector<Paper> Papers();

struct PosterSettings {
  int pages_across = 1;
  Paper paper = Paper::kA4;
  bool landscape = false;
  double glue_margin_mm = 10;  // how much neighbouring pages overlap
  bool marks = false;          // cut and glue marks in the margin
  std::string title;           // the PDF's title; the picture's base name when empty
  std::string producer = "Tamberlo";
};

// Writes the picture file as poster pages: a PDF whose pages, laid side by
// side and overlapping by the glue margin, show the picture pages_across
// pages wide (see poster_layout.h for the arithmetic).
Status WritePoster(const std::string& picture, const PosterSettings& settings,
                   const std::string& path);

}  // namespace tamberlo::pack
