// The option table of `tamberlo-cli slice`: one row per option, in the
// order its help shows them.
#include "cli/slice_options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/format_table.h"
#include "export/presets.h"
#include "export/size_budget.h"
#include "pack/pack.h"

namespace tamberlo::cli {

namespace {

using Target = SliceInvocation;
using Row = OptionRow<Target>;
// The value kinds of the table: kNone takes no value, kValue must have one, and kMaybe is used
// only by --smart, whose handler receives a null pointer when the option is given bare.
constexpr OptionValue kNone = OptionValue::kNone;
constexpr OptionValue kValue = OptionValue::kRequired;
constexpr OptionValue kMaybe = OptionValue::kOptional;

// Every handler's failure goes through here, so each rejected value comes back as a kBadArguments
// status carrying the sentence shown to the user.
Status Usage(std::string reason) { return Status(StatusCode::kBadArguments, std::move(reason)); }

// A whole decimal number from `least` to 2147483647, or none.
std::optional<int32_t> WholeNumber(std::string_view text, int32_t least) {
  // Both signs are refused before from_chars is called: it would read "-0" as 0, which would slip
  // past a `least` of 0.
  int32_t value = 0;
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond int32_t makes from_chars report out of range, and trailing text such as "12px"
  // leaves ptr short of the end; both give none. Leading zeros pass: "007" is 7.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < least)
    return std::nullopt;
  return value;
}

// A count: a whole number of at least 1.
Status Count(const char* option, const char* text, int32_t& field) {
  // The least is 1, so "0" fails here. The field is written only when the number is accepted.
  const auto n = WholeNumber(text, 1);
  if (!n)
    return Usage(std::string("option --") + option + " needs a whole number of at least 1, not '" +
                 text + "'");
  field = *n;
  return Status();
}

// A number of pixels, 0 or more (`least` 1 where 0 means nothing).
Status Pixels(const char* option, const char* text, int32_t least, int32_t& field) {
  // Callers pass a `least` of 0 for --overlap, --smart-range and --smart-margin, and 1 for
  // --max-width and --fit-width.
  const auto n = WholeNumber(text, least);
  if (!n)
    return Usage(std::string("option --") + option + " needs a whole number of pixels, not '" +
                 text + "'");
  field = *n;
  return Status();
}

// A finite decimal number, optionally signed.
bool IsAngle(std::string_view text) {
  // from_chars refuses a leading '+', so one is dropped here first; a leading '-' is left for
  // from_chars, which reads it as negative.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars also reads "inf" and "nan" in any letter case; any text holding those letters is
  // refused before parsing.
  if (text.empty() || text.find_first_of("iInN") != std::string_view::npos) return false;
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // A float too large to hold, such as "1e40", fails through ec; isfinite is the last guard.
  // "-45.5" and "+90" pass.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

// A finite decimal number of at least 0, or none.
std::optional<double> Decimal(std::string_view text) {
  double value = 0;
  // As in WholeNumber, a sign of either kind fails at once, so no negative value reaches the
  // result.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Here isfinite refuses "inf" and "nan", which from_chars accepts for double. Out-of-range text
  // such as "1e400" fails through ec.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value) || value < 0)
    return std::nullopt;
  return value;
}

// Rows to cut at, "Y1,Y2,...": whole numbers from 1, strictly increasing;
// the first value that is not is named.
Status Cuts(std::string_view text, std::vector<int32_t>& cuts) {
  // Clearing first makes a repeated --cuts replace the earlier list rather than extend it.
  cuts.clear();
  while (true) {
    const size_t comma = text.find(',');
    // Without a comma, substr takes the rest of the text; that is the last value, and the loop
    // ends after it.
    const std::string_view value = text.substr(0, comma);
    const auto row = WholeNumber(value, 1);
    // An empty piece fails too, so "" and a trailing comma as in "100," are refused, naming ''. No
    // upper bound is checked here.
    if (!row)
      return Usage("--cuts needs rows as whole numbers from 1, not '" + std::string(value) + "'");
    // Equal values fail as well: "100,250,250" stops with "not 250 after 250".
    if (!cuts.empty() && *row <= cuts.back())
      return Usage("--cuts needs rows in increasing order, not " + std::to_string(*row) +
                   " after " + std::to_string(cuts.back()));
    cuts.push_back(*row);
    if (comma == std::string_view::npos) return Status();
    text.remove_prefix(comma + 1);
  }
}

// The help headings. Each row names the one it is listed under, and the rows stand in the order
// the help shows them.
constexpr const char* kDivision = "Division (default: 1 row, 1 column)";
constexpr const char* kProcessing = "Processing, in this order";
constexpr const char* kOutput = "Output";
constexpr const char* kContainers = "Containers (none by default)";
constexpr const char* kPresets = "Presets and shaping (none by default)";
constexpr const char* kBeyond = "Beyond the grid (none of them by default)";

// Each row holds the option's help entry (long name, short letter, value kind, value name, kind of
// value, heading, text), then a text that is "rows" for --rows, --row-height and --cuts, "cols"
// for --cols and --col-width and "canvas" for --pad and --crop, then a message given only for
// --name, --manifest, --max-size and --max-total, then the handler that stores the value.
constexpr Row kRows[] = {
    {{"rows", 0, kValue, "N", ValueKind::kNumber, kDivision, "N rows of even height"},
     "rows",
     nullptr,
     [](Target& t, const char* v) {
       // The mode is set before the count is checked. "--rows 4" gives kCount with a count of 4.
       t.request.rows.mode = exporter::CutMode::kCount;
       return Count("rows", v, t.request.rows.count);
     }},
    {{"row-height", 0, kValue, "PX", ValueKind::kNumber, kDivision,
      "rows PX pixels high, the last takes the rest"},
     "rows",
     nullptr,
     [](Target& t, const char* v) {
       // A pixel height uses Count as well, so a row height of 0 is refused.
       t.request.rows.mode = exporter::CutMode::kPixels;
       return Count("row-height", v, t.request.rows.pixels);
     }},
    {{"cuts", 0, kValue, "Y1,Y2,...", ValueKind::kText, kDivision,
      "cut rows exactly at these rows of the picture (strictly\n"
      "increasing, each inside the picture)"},
     "rows",
     nullptr,
     [](Target& t, const char* v) { return Cuts(v, t.request.cuts); }},
    {{"cols", 0, kValue, "N", ValueKind::kNumber, kDivision, "N columns of even width"},
     "cols",
     nullptr,
     [](Target& t, const char* v) {
       // Columns mirror rows: kCount with the count from --cols.
       t.request.columns.mode = exporter::CutMode::kCount;
       return Count("cols", v, t.request.columns.count);
     }},
    {{"col-width", 0, kValue, "PX", ValueKind::kNumber, kDivision,
      "columns PX pixels wide, the last takes the rest"},
     "cols",
     nullptr,
     [](Target& t, const char* v) {
       // As with --row-height, a width of 0 fails through Count.
       t.request.columns.mode = exporter::CutMode::kPixels;
       return Count("col-width", v, t.request.columns.pixels);
     }},
    {{"flip-h", 0, kNone, nullptr, ValueKind::kNone, kProcessing,
      "mirror each slice left to right"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // The flips and --grey only set flags on the request.
       t.request.flip_h = true;
       return Status();
     }},
    {{"flip-v", 0, kNone, nullptr, ValueKind::kNone, kProcessing,
      "mirror each slice top to bottom"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       t.request.flip_v = true;
       return Status();
     }},
    {{"rotate", 0, kValue, "DEG", ValueKind::kNumber, kProcessing,
      "rotate each slice by DEG degrees (clockwise), black corners\n"
      "(transparent where the slices keep alpha)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // The check only decides that the text reads as a finite number; the text itself is what
       // gets stored, in angle_text.
       if (!IsAngle(v))
         return Usage(std::string("--rotate needs a number of degrees, not '") + v + "'");
       t.request.rotate = true;
       t.request.angle_text = v;
       return Status();
     }},
    {{"grey", 0, kNone, nullptr, ValueKind::kNone, kProcessing,
      "turn each slice grey (plain mean of red, green and blue)"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       t.request.grey = true;
       return Status();
     }},
    {{"format", 0, kValue, "F", ValueKind::kFormat, kOutput,
      "the output format (default jpg), any letter case:\n"
      "{formats}\n"
      "png, tif, sgi and webp keep the transparency of a source\n"
      "with alpha; the others drop it and keep the colours"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // A format that is known but cannot be written is refused just like an unknown one, and the
       // message lists the writable names.
       const kit::FormatRow* row = kit::FindFormat(v);
       if (row == nullptr || !row->can_write)
         return Usage(std::string("unknown format '") + v + "' (" + kit::WritableFormatNames() +
                      ")");
       t.request.format = row->format;
       return Status();
     }},
    {{"quality", 0, kValue, "Q", ValueKind::kNumber, kOutput,
      "jpg and webp quality 1-100 (default 100; the desktop tool\n"
      "offers 100 95 90 85 80 75 70 65 60 50 40 30 20 10 1)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // Count enforces the lower bound of 1 and stores the value; the upper bound of 100 is
       // checked only after that.
       if (Status s = Count("quality", v, t.request.quality); !s.ok()) return s;
       if (t.request.quality > 100)
         return Usage(std::string("--quality must be from 1 to 100, not ") + v);
       return Status();
     }},
    {{"lossless", 0, kNone, nullptr, ValueKind::kNone, kOutput,
      "webp: lossless instead of lossy at the quality\n"
      "webp holds at most 16383 pixels on a side: a larger\n"
      "slice is not cropped, it fails with that reason"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // This also counts in the slice command: --lossless there drops a preset's size budgets
       // that were not given on the command line.
       t.request.lossless = true;
       return Status();
     }},
    {{"out", 0, kValue, "DIR", ValueKind::kFolder, kOutput,
      "write every slice into DIR (made when missing)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // "--out=" with nothing after it is refused here. The folder itself is made by the slice
       // command before the run, not here.
       if (*v == '\0') return Usage("--out needs a folder");
       t.request.out = v;
       return Status();
     }},
    {{"keep-orientation", 0, kNone, nullptr, ValueKind::kNone, kOutput,
      "cut the stored pixels of a picture with an EXIF\n"
      "orientation (by default it is cut upright, as shown)"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // Only a flag; the handling of the EXIF orientation lies in the request's consumers.
       t.request.meta.keep_orientation = true;
       return Status();
     }},
    {{"strip", 0, kNone, nullptr, ValueKind::kNone, kOutput,
      "write no colour profile (by default the source's ICC\n"
      "profile goes into every jpg, png, tif and webp slice\n"
      "but grey ones)"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // With this flag no colour profile is written to any slice.
       t.request.meta.strip = true;
       return Status();
     }},
    {{"jobs", 0, kValue, "N", ValueKind::kNumber, kOutput,
      "threads (default: the number of cores)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) { return Count("jobs", v, t.request.jobs); }},
    {{"quiet", 'q', kNone, nullptr, ValueKind::kNone, kOutput,
      "no progress bar and no summary; errors are still shown"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // The slice command reads this to leave out the bar and the summary. Errors still go to
       // stderr.
       t.quiet = true;
       return Status();
     }},
    {{"pack", 0, kValue, "KIND", ValueKind::kText, kContainers,
      "also put each source's slices (all of them with --stitch)\n"
      "into one BASE.KIND beside them, a page per slice in slice\n"
      "order (rows top to bottom, then columns): cbz, pdf (jpg\n"
      "slices embedded unchanged) or epub (fixed layout)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // The kind is parsed here; the slice command builds its container step from the request.
       pack::PackKind kind;
       if (!pack::ParsePackKind(v, &kind))
         return Usage(std::string("unknown pack '") + v + "' (cbz, pdf, epub)");
       t.request.publish.pack = kind;
       return Status();
     }},
    {{"dpi", 0, kValue, "N", ValueKind::kNumber, kContainers,
      "with --pack pdf: each page is its slice's pixels at N dots\n"
      "an inch (default 96)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // Decimal accepts 0, so the "<= 0" test refuses it: "0" fails, "72.5" passes.
       const auto dpi = Decimal(v);
       if (!dpi || *dpi <= 0)
         return Usage(std::string("--dpi needs a resolution above 0, not '") + v + "'");
       t.request.publish.dpi = *dpi;
       return Status();
     }},
    {{"pack-only", 0, kNone, nullptr, ValueKind::kNone, kContainers,
      "leave only the container: no slice files beside it"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // This flag also changes the slice command's summary to say "slices packed" instead of
       // "slices written".
       t.request.publish.pack_only = true;
       return Status();
     }},
    {{"poster", 0, kValue, "N", ValueKind::kNumber, kContainers,
      "print the picture N pages across as BASE.pdf, tiled onto\n"
      "sheets of paper that overlap by the glue margin, each\n"
      "labelled in its margin (B3: row 2, column 3)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) { return Count("poster", v, t.request.publish.poster); }},
    {{"paper", 0, kValue, "SIZE", ValueKind::kText, kContainers,
      "with --poster: a4 (default), a3, letter, legal or tabloid"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // An unknown name fails, and the message lists the five papers.
       pack::Paper paper;
       if (!pack::ParsePaper(v, &paper))
         return Usage(std::string("unknown paper '") + v + "' (a4, a3, letter, legal, tabloid)");
       t.request.publish.paper = paper;
       return Status();
     }},
    {{"landscape", 0, kNone, nullptr, ValueKind::kNone, kContainers,
      "with --poster: the paper turned sideways"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // Only a flag for the poster layout.
       t.request.publish.landscape = true;
       return Status();
     }},
    {{"glue-margin", 0, kValue, "MM", ValueKind::kNumber, kContainers,
      "with --poster: how far neighbouring sheets overlap, in\n"
      "millimetres (default 10)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // Unlike --dpi, a margin of 0 is accepted.
       const auto mm = Decimal(v);
       if (!mm)
         return Usage(std::string("--glue-margin needs millimetres, 0 or more, not '") + v + "'");
       t.request.publish.glue_margin_mm = *mm;
       return Status();
     }},
    {{"marks", 0, kNone, nullptr, ValueKind::kNone, kContainers,
      "with --poster: thin cut and glue marks in the margins"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // Only a flag for the poster layout.
       t.request.publish.marks = true;
       return Status();
     }},
    {{"preset", 0, kValue, "NAME", ValueKind::kPreset, kPresets,
      "fill the options for a platform's limits ('tamberlo-cli\n"
      "--list-presets' lists them); options given as well win\n"
      "over the preset's, and the summary names its values"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // Only the name is stored. The slice command later looks it up again and reads the options
       // a second time over the preset's values, so the options given win.
       if (exporter::FindPreset(v) == nullptr)
         return Usage(std::string("unknown preset '") + v + "' (" + exporter::PresetNames() + ")");
       t.request.preset = v;
       return Status();
     }},
    {{"max-width", 0, kValue, "PX", ValueKind::kNumber, kPresets,
      "resize a picture wider than PX to PX wide before cutting\n"
      "(aspect kept, Lanczos-3); narrower ones are cut as they\n"
      "are. Slices are then colour only"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) { return Pixels("max-width", v, 1, t.request.shape.max_width); }},
    {{"pad", 0, kValue, "COLOUR", ValueKind::kText, kPresets,
      "with a panel or grid preset: fill the canvas with COLOUR\n"
      "(white, black or #RRGGBB; white by default) so that every\n"
      "panel or cell has the same size"},
     "canvas",
     nullptr,
     [](Target& t, const char* v) {
       // Both forms are kept: the parsed colour for the run and the text as the user wrote it.
       const auto colour = exporter::ParsePadColour(v);
       if (!colour)
         return Usage(std::string("--pad needs white, black or #RRGGBB, not '") + v + "'");
       t.request.shape.pad = *colour;
       t.request.pad_text = v;
       return Status();
     }},
    {{"crop", 0, kNone, nullptr, ValueKind::kNone, kPresets,
      "with a panel or grid preset: centre-crop the picture to\n"
      "whole panels or a square instead of padding it"},
     "canvas",
     nullptr,
     [](Target& t, const char*) {
       // Only a flag; it sits in the same "canvas" row group as --pad.
       t.request.shape.crop = true;
       return Status();
     }},
    {{"smart", 0, kMaybe, "S", ValueKind::kNumber, kBeyond,
      "move each horizontal cut up to the nearest quiet row (no\n"
      "two neighbouring pixels differ in grey by more than\n"
      "(100 - S) % of 255), so cuts avoid text; S 0-100, default\n"
      "90, 0 gives plain cuts. On busy art with no quiet row in\n"
      "reach, the cut goes to the row of least activity there\n"
      "(the smallest sum of grey differences between\n"
      "neighbouring pixels; of equals, the one nearest the\n"
      "plain cut), which lies between text lines rather than\n"
      "through them. No slice gets taller than set; in pixel\n"
      "mode there may be one slice more"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // Set before the value is checked, so a bare --smart switches the feature on and keeps the
       // request's own sensitivity.
       t.request.smart.on = true;
       if (v == nullptr) return Status();
       const auto n = WholeNumber(v, 0);
       // The least is 0, and 100 is the upper bound: "--smart=0" is accepted, "--smart=101" fails.
       if (!n || *n > 100)
         return Usage(std::string("--smart=S needs a sensitivity from 0 to 100, not '") + v + "'");
       t.request.smart.sensitivity = *n;
       return Status();
     }},
    {{"smart-range", 0, kValue, "PX", ValueKind::kNumber, kBeyond,
      "search at most PX rows above each cut (default: a\n"
      "quarter of the row height)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // Parsed into a local, so the request's range is written only once the value is accepted.
       int32_t n = 0;
       if (Status s = Pixels("smart-range", v, 0, n); !s.ok()) return s;
       t.request.smart.range = n;
       return Status();
     }},
    {{"smart-margin", 0, kValue, "PX", ValueKind::kNumber, kBeyond,
      "ignore PX pixels at each side of a row (default 0)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) {
       // Same pattern as --smart-range; 0 means no side of the row is ignored.
       int32_t n = 0;
       if (Status s = Pixels("smart-margin", v, 0, n); !s.ok()) return s;
       t.request.smart.margin = n;
       return Status();
     }},
    {{"overlap", 0, kValue, "PX", ValueKind::kNumber, kBeyond,
      "every row slice but the last reaches PX rows into the next"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) { return Pixels("overlap", v, 0, t.request.overlap); }},
    {{"stitch", 0, kNone, nullptr, ValueKind::kNone, kBeyond,
      "treat all FILEs as one picture, top to bottom, named\n"
      "after the first; they must have one width"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // The FILEs are joined top to bottom into one picture.
       t.request.stitch = true;
       return Status();
     }},
    {{"dedupe", 0, kNone, nullptr, ValueKind::kNone, kBeyond,
      "with --stitch: join consecutive frames of one width\n"
      "(scrolling screenshots) with the rows they repeat kept\n"
      "once: the header both begin with stays at the top, the\n"
      "footer both end with at the bottom, and the rows where\n"
      "one frame's content ends as the next one's begins are\n"
      "left out. Rows must be equal; JPEG frames' may differ by\n"
      "64 in a channel and 6 on average. Frames that share no\n"
      "rows are joined as they are, and the summary names them"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // Only a flag for use with --stitch.
       t.request.dedupe = true;
       return Status();
     }},
    {{"natural-order", 0, kNone, nullptr, ValueKind::kNone, kBeyond,
      "take the FILEs sorted so that 2.png comes before 10.png"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // Only a flag; the sorting happens later.
       t.request.natural_order = true;
       return Status();
     }},
    {{"fit-width", 0, kValue, "PX", ValueKind::kNumber, kBeyond,
      "with --stitch: resize every picture to PX wide first\n"
      "(aspect kept, Lanczos-3)"},
     nullptr,
     nullptr,
     [](Target& t, const char* v) { return Pixels("fit-width", v, 1, t.request.fit_width); }},
    {{"name", 0, kValue, "TEMPLATE", ValueKind::kText, kBeyond,
      "slice names from {base} {stem} {row} {col} {n} (running\n"
      "number) and literal text; {row:03} pads with zeros; the\n"
      "extension is appended. Default {base}_{row}_{col}"},
     nullptr,
     "option --name needs a template",
     [](Target& t, const char* v) {
       // The text is stored before parsing, so the template is parsed from the request's own
       // string and the error can quote it.
       t.request.name_text = v;
       Result<exporter::NameTemplate> names = exporter::NameTemplate::Parse(t.request.name_text);
       if (!names.ok())
         return Usage("--name '" + t.request.name_text + "': " + names.status().reason());
       // On success the parsed template replaces the request's names.
       t.request.names = std::move(*names);
       return Status();
     }},
    {{"manifest", 0, kValue, "FILE", ValueKind::kFile, kBeyond,
      "write FILE (JSON): every slice with its rectangle in the\n"
      "source and its processing, for 'tamberlo-cli join'"},
     nullptr,
     "option --manifest needs a file name",
     [](Target& t, const char* v) {
       // An empty name, as in "--manifest=", is refused here. The file is written by the slice
       // command after the run, whether or not the run succeeded.
       if (*v == '\0') return Usage("option --manifest needs a file name");
       t.request.manifest_path = v;
       return Status();
     }},
    {{"max-size", 0, kValue, "SIZE", ValueKind::kText, kBeyond,
      "jpg, webp: write each slice at the highest quality up to\n"
      "--quality whose file fits SIZE (bytes, or with K, M, G:\n"
      "500K, 2M); a slice that does not fit at quality 1 fails"},
     nullptr,
     "option --max-size needs a size",
     [](Target& t, const char* v) {
       // The text is kept beside the byte count. The summary prints it ("to fit 500K"), and the
       // slice command clears both when the format takes no size budget.
       t.request.max_size_text = v;
       const auto bytes = exporter::ParseByteSize(t.request.max_size_text);
       if (!bytes)
         return Usage("--max-size needs a size like 500K or 2M, not '" + t.request.max_size_text +
                      "'");
       t.request.max_bytes = *bytes;
       return Status();
     }},
    {{"max-total", 0, kValue, "SIZE", ValueKind::kText, kBeyond,
      "jpg, webp: keep the run's slices within SIZE in all (500K,\n"
      "20M): when they are larger, the run is made again with\n"
      "every slice's quality lowered alike, to the highest that\n"
      "fits; when quality 1 does not fit, the run fails naming\n"
      "the size reached"},
     nullptr,
     "option --max-total needs a size",
     [](Target& t, const char* v) {
       // The text appears in the summary and in the over-budget message. A byte count above 0
       // makes the slice command run the export within the episode budget instead of once.
       t.request.episode_text = v;
       const auto bytes = exporter::ParseByteSize(t.request.episode_text);
       if (!bytes)
         return Usage("--max-total needs a size like 500K or 20M, not '" + t.request.episode_text +
                      "'");
       t.request.episode_bytes = *bytes;
       return Status();
     }},
    {{"help", 'h', kNone, nullptr, ValueKind::kNone, kBeyond, "show this help"},
     nullptr,
     nullptr,
     [](Target& t, const char*) {
       // With help set, the slice command skips validation and prints the usage instead.
       t.help = true;
       return Status();
     }},
};

}  // namespace

// The slice command reads this table once, or twice when a preset is given, and also builds its
// help text from it.
std::span<const OptionRow<SliceInvocation>> SliceOptionTable() { return kRows; }

}  // namespace tamberlo::cli
