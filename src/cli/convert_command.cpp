// tamberlo-cli convert SRC DST --to FORMAT [options]
//
// Exit codes: 0 converted; 1 the conversion failed (missing or undecodable
// source, destination not written); 2 usage error. Option values are handed
// to the kit operation unchanged, and the operation is the one judge of their
// range: its "bad arguments" answer (for example --quality 0) is reported with
// its text and exit code 2, since it is the command line that was wrong.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/commands.h"
#include "cli/option_table.h"
#include "convert/kit.h"
#include "convert/reader_registry.h"

namespace tamberlo::cli {

namespace {

namespace kit = tamberlo::kit;
using tamberlo::Status;
using tamberlo::StatusCode;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintConvertUsage(std::FILE* out) {
  std::fputs(
      "Usage: tamberlo-cli convert SRC DST --to FORMAT [options]\n"
      "\n"
      "Decodes SRC, recognised by content, and writes it to DST in FORMAT. A\n"
      "transparent picture keeps its transparency where FORMAT holds it.\n"
      "\n",
      out);
  std::string readable;
  // Joins the reader names with ", ", the first name getting no separator.
  for (const kit::ReaderEntry& entry : kit::ReaderTable()) {
    readable += readable.empty() ? "" : ", ";
    readable += entry.name;
  }
  std::fprintf(out, "SRC formats: %s\n", readable.c_str());
  std::fprintf(out, "FORMAT (any letter case): %s\n", kit::WritableFormatNames().c_str());
  std::fprintf(out, "FORMATs that keep transparency: %s\n", kit::NamesKeepingAlpha().c_str());
  std::fputs("\n", out);
  std::fputs(OptionHelp(ConvertOptionDocs()).c_str(), out);
  std::fputs(
      "\n"
      "Prints nothing on success. Exit status: 0 converted, 1 conversion failed,\n"
      "2 usage error.\n",
      out);
}

// Prints the message with a pointer to the command's help and returns 2, so each usage check is a
// single return.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: convert: %s (try 'tamberlo-cli convert --help')\n",
               message.c_str());
  return kExitUsage;
}

// Accepts only a whole base-10 string that fits an int. Empty text, a trailing character as in
// "12x", or an out-of-range value all fail and leave value untouched. strtol still lets leading
// spaces and a "+" through.
bool ParseInt(const char* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Option values are kept as the text written, null when the option was not given. The numbers are
// only parsed after the format checks in RunConvert.
struct Request {
  const char* source = nullptr;
  const char* destination = nullptr;
  const char* format_name = nullptr;
  const char* quality = nullptr;
  const char* smoothing = nullptr;
  bool no_optimise = false;
  bool grey = false;
  bool plain = false;
  bool lossless = false;
  kit::MetaRule meta;
  bool help = false;
};

using Row = OptionRow<Request>;
constexpr OptionValue kNone = OptionValue::kNone;
constexpr OptionValue kValue = OptionValue::kRequired;
constexpr const char* kOptions = "Options";

// Set marks a flag option and ignores the value; Take stores the value text itself.
template <bool Request::*field>
Status Set(Request& r, const char*) {
  r.*field = true;
  return Status();
}

template <const char* Request::*field>
Status Take(Request& r, const char* value) {
  r.*field = value;
  return Status();
}

// no-optimize and gray have no help text of their own and set the same fields as no-optimise and
// grey.
constexpr Row kRows[] = {
    {{"to", 0, kValue, "FORMAT", ValueKind::kFormat, kOptions, "output format (required)"},
     nullptr,
     nullptr,
     Take<&Request::format_name>},
    {{"quality", 0, kValue, "N", ValueKind::kNumber, kOptions,
      "jpg, webp: quality 1-100 (default 100)"},
     nullptr,
     nullptr,
     Take<&Request::quality>},
    {{"lossless", 0, kNone, nullptr, ValueKind::kNone, kOptions,
      "webp: lossless instead of lossy at the quality"},
     nullptr,
     nullptr,
     Set<&Request::lossless>},
    {{"smoothing", 0, kValue, "N", ValueKind::kNumber, kOptions,
      "jpg: smoothing 0-100 (default 0)"},
     nullptr,
     nullptr,
     Take<&Request::smoothing>},
    {{"no-optimise", 0, kNone, nullptr, ValueKind::kNone, kOptions,
      "jpg: standard instead of optimised Huffman tables"},
     nullptr,
     nullptr,
     Set<&Request::no_optimise>},
    {{"no-optimize", 0, kNone, nullptr, ValueKind::kNone, kOptions, nullptr},
     nullptr,
     nullptr,
     Set<&Request::no_optimise>},
    {{"grey", 0, kNone, nullptr, ValueKind::kNone, kOptions, "jpg, tif: write greyscale"},
     nullptr,
     nullptr,
     Set<&Request::grey>},
    {{"gray", 0, kNone, nullptr, ValueKind::kNone, kOptions, nullptr},
     nullptr,
     nullptr,
     Set<&Request::grey>},
    {{"plain", 0, kNone, nullptr, ValueKind::kNone, kOptions,
      "ppm, pgm: write the plain (text) variant; pbm is always plain"},
     nullptr,
     nullptr,
     Set<&Request::plain>},
    {{"keep-orientation", 0, kNone, nullptr, ValueKind::kNone, kOptions,
      "keep the stored pixels of a picture with an orientation\n"
      "(EXIF, the TIFF tag or XMP's tiff:Orientation; by\n"
      "default it is turned upright)"},
     nullptr,
     nullptr,
     [](Request& r, const char*) {
       // keep_orientation and strip travel in the MetaRule handed to ConvertFile.
       r.meta.keep_orientation = true;
       return Status();
     }},
    {{"strip", 0, kNone, nullptr, ValueKind::kNone, kOptions,
      "write no colour profile (by default the source's ICC\n"
      "profile goes into jpg, png, tif and webp colour files)"},
     nullptr,
     nullptr,
     [](Request& r, const char*) {
       r.meta.strip = true;
       return Status();
     }},
    {{"help", 'h', kNone, nullptr, ValueKind::kNone, kOptions, "show this help"},
     nullptr,
     nullptr,
     Set<&Request::help>},
};

}  // namespace

std::vector<OptionDoc> ConvertOptionDocs() { return DocsOf(std::span<const Row>(kRows)); }

int RunConvert(int argc, char** argv) {
  Request r;
  r.meta.keep_alpha = true;  // transparency kept where the format holds it, as in slices
  std::vector<std::string> operands;
  const std::string error =
      ParseOptions(argc, argv, std::span<const Row>(kRows), r, operands, Wording::kQuoted);
  if (!error.empty()) return UsageError(error);
  // Help is answered before the operand checks, so "convert --help" alone succeeds.
  if (r.help) {
    PrintConvertUsage(stdout);
    return kExitOk;
  }
  if (operands.size() > 2) return UsageError("unexpected argument '" + operands[2] + "'");
  // These pointers point into operands, which lives until the function returns, so they stay valid
  // through ConvertFile.
  const char* positional[2] = {operands.size() > 0 ? operands[0].c_str() : nullptr,
                               operands.size() > 1 ? operands[1].c_str() : nullptr};
  const size_t positional_count = operands.size();
  if (positional_count < 2) return UsageError("needs a source and a destination file");
  r.source = positional[0];
  r.destination = positional[1];
  if (r.format_name == nullptr) return UsageError("needs --to FORMAT");
  const kit::FormatRow* row = kit::FindFormat(r.format_name);
  // A known format that cannot be written gets the same message as an unknown name.
  if (row == nullptr || !row->can_write) {
    return UsageError("unknown format '" + std::string(r.format_name) + "'");
  }
  // Tests one bit of the chosen row's option mask.
  const auto takes = [&](kit::FormatOption option) { return (row->options & option) != 0; };
  // Each option is checked against the format's bits before its number is parsed. A non-numeric
  // --quality for a format without kTakesQuality therefore reports the format, not the number.
  if (r.quality && !takes(kit::kTakesQuality)) {
    return UsageError("--quality applies to " + kit::NamesTaking(kit::kTakesQuality) + " only");
  }
  // Smoothing and the Huffman option share one message, which names only the formats taking
  // smoothing.
  if ((r.smoothing && !takes(kit::kTakesSmoothing)) ||
      (r.no_optimise && !takes(kit::kTakesOptimise))) {
    return UsageError("--smoothing and --no-optimise apply to " +
                      kit::NamesTaking(kit::kTakesSmoothing) + " only");
  }
  if (r.grey && !takes(kit::kTakesGrey)) {
    return UsageError("--grey applies to " + kit::NamesTaking(kit::kTakesGrey) + " only");
  }
  if (r.lossless && !takes(kit::kTakesLossless)) {
    return UsageError("--lossless applies to " + kit::NamesTaking(kit::kTakesLossless) + " only");
  }
  if (r.plain && !takes(kit::kTakesPlain)) {
    return UsageError("--plain applies to " + kit::NamesTaking(kit::kTakesPlain) + " only");
  }
  // These values stand when the options are absent.
  int quality = 100;
  int smoothing = 0;
  if (r.quality && !ParseInt(r.quality, quality)) {
    return UsageError("--quality needs a whole number, not '" + std::string(r.quality) + "'");
  }
  if (r.smoothing && !ParseInt(r.smoothing, smoothing)) {
    return UsageError("--smoothing needs a whole number, not '" + std::string(r.smoothing) + "'");
  }

  // Starts from the format's defaults but overwrites these six fields every time. An absent option
  // therefore sets its field to this command's default, not the row's.
  kit::WriteSettings settings = row->defaults;
  settings.quality = quality;
  settings.smoothing = smoothing;
  settings.optimise = r.no_optimise ? 0 : 1;
  settings.grey = r.grey ? 1 : 0;
  // raw is 1 unless --plain is given, so ppm and pgm are written in their binary variant by
  // default.
  settings.raw = r.plain ? 0 : 1;
  settings.lossless = r.lossless ? 1 : 0;
  const Status status = kit::ConvertFile(r.source, r.destination, row->format, settings, r.meta);
  // Bad arguments are the command line's fault and name no file. A write failure names the
  // destination, and any other failure names the source.
  switch (status.code()) {
    case StatusCode::kOk:
      return kExitOk;
    case StatusCode::kBadArguments:
      std::fprintf(stderr, "tamberlo-cli: convert: %s\n", status.reason().c_str());
      return kExitUsage;
    case StatusCode::kWriteFailed:
      std::fprintf(stderr, "tamberlo-cli: %s: %s\n", r.destination, status.reason().c_str());
      return kExitFailed;
    default:
      std::fprintf(stderr, "tamberlo-cli: %s: %s\n", r.source, status.reason().c_str());
      return kExitFailed;
  }
}

}  // namespace tamberlo::cli
