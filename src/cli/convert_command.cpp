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
#include "cli/option_scan.h"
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
  for (const kit::ReaderEntry& entry : kit::ReaderTable()) {
    readable += readable.empty() ? "" : ", ";
    readable += entry.name;
  }
  std::fprintf(out, "SRC formats: %s\n", readable.c_str());
  std::fprintf(out, "FORMAT (any letter case): %s\n", kit::WritableFormatNames().c_str());
  std::fprintf(out, "FORMATs that keep transparency: %s\n", kit::NamesKeepingAlpha().c_str());
  std::fputs(
      "\n"
      "Options:\n"
      "  --to FORMAT       output format (required)\n"
      "  --quality N       jpg, webp: quality 1-100 (default 100)\n"
      "  --lossless        webp: lossless instead of lossy at the quality\n"
      "  --smoothing N     jpg: smoothing 0-100 (default 0)\n"
      "  --no-optimise     jpg: standard instead of optimised Huffman tables\n"
      "  --grey            jpg, tif: write greyscale\n"
      "  --plain           ppm, pgm: write the plain (text) variant; pbm is always plain\n"
      "  --keep-orientation  keep the stored pixels of a picture with an\n"
      "                    orientation (EXIF, the TIFF tag or XMP's tiff:Orientation;\n"
      "                    by default it is turned upright)\n"
      "  --strip           write no colour profile (by default the source's ICC\n"
      "                    profile goes into jpg, png, tif and webp colour files)\n"
      "  --help            show this help\n"
      "\n"
      "Prints nothing on success. Exit status: 0 converted, 1 conversion failed,\n"
      "2 usage error.\n",
      out);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: convert: %s (try 'tamberlo-cli convert --help')\n",
               message.c_str());
  return kExitUsage;
}

bool ParseInt(const char* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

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
};

}  // namespace

int RunConvert(int argc, char** argv) {
  enum {
    kHelp,
    kTo,
    kQuality,
    kSmoothing,
    kNoOptimise,
    kGrey,
    kPlain,
    kLossless,
    kKeepOrientation,
    kStrip
  };
  constexpr OptionValue kNone = OptionValue::kNone, kValue = OptionValue::kRequired;
  OptionScan scan(argc, argv,
                  {{"help", kNone, 'h', kHelp},
                   {"to", kValue, 0, kTo},
                   {"quality", kValue, 0, kQuality},
                   {"smoothing", kValue, 0, kSmoothing},
                   {"no-optimise", kNone, 0, kNoOptimise},
                   {"no-optimize", kNone, 0, kNoOptimise},
                   {"grey", kNone, 0, kGrey},
                   {"gray", kNone, 0, kGrey},
                   {"plain", kNone, 0, kPlain},
                   {"lossless", kNone, 0, kLossless},
                   {"keep-orientation", kNone, 0, kKeepOrientation},
                   {"strip", kNone, 0, kStrip}});
  Request r;
  r.meta.keep_alpha = true;  // transparency kept where the format holds it, as in slices
  const char* positional[2] = {};
  int positional_count = 0;
  for (Token t = scan.Next(); t.kind != Token::kEnd; t = scan.Next()) {
    switch (t.kind) {
      case Token::kUnknown:
        return UsageError("unknown option '" + t.name + "'");
      case Token::kMissingValue:
        return UsageError("option '" + t.name + "' needs a value");
      case Token::kUnwantedValue:
        return UsageError("option '" + t.name + "' takes no value");
      case Token::kOperand:
        if (positional_count == 2)
          return UsageError("unexpected argument '" + std::string(t.value) + "'");
        positional[positional_count++] = t.value;
        continue;
      default:
        break;
    }
    switch (t.id) {
      case kHelp:
        PrintConvertUsage(stdout);
        return kExitOk;
      case kTo:
        r.format_name = t.value;
        break;
      case kQuality:
        r.quality = t.value;
        break;
      case kSmoothing:
        r.smoothing = t.value;
        break;
      case kNoOptimise:
        r.no_optimise = true;
        break;
      case kGrey:
        r.grey = true;
        break;
      case kPlain:
        r.plain = true;
        break;
      case kLossless:
        r.lossless = true;
        break;
      case kKeepOrientation:
        r.meta.keep_orientation = true;
        break;
      case kStrip:
        r.meta.strip = true;
        break;
    }
  }

  if (positional_count < 2) return UsageError("needs a source and a destination file");
  r.source = positional[0];
  r.destination = positional[1];
  if (r.format_name == nullptr) return UsageError("needs --to FORMAT");
  const kit::FormatRow* row = kit::FindFormat(r.format_name);
  if (row == nullptr || !row->can_write) {
    return UsageError("unknown format '" + std::string(r.format_name) + "'");
  }
  const auto takes = [&](kit::FormatOption option) { return (row->options & option) != 0; };
  if (r.quality && !takes(kit::kTakesQuality)) {
    return UsageError("--quality applies to " + kit::NamesTaking(kit::kTakesQuality) + " only");
  }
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
  int quality = 100;
  int smoothing = 0;
  if (r.quality && !ParseInt(r.quality, quality)) {
    return UsageError("--quality needs a whole number, not '" + std::string(r.quality) + "'");
  }
  if (r.smoothing && !ParseInt(r.smoothing, smoothing)) {
    return UsageError("--smoothing needs a whole number, not '" + std::string(r.smoothing) + "'");
  }

  kit::WriteSettings settings = row->defaults;
  settings.quality = quality;
  settings.smoothing = smoothing;
  settings.optimise = r.no_optimise ? 0 : 1;
  settings.grey = r.grey ? 1 : 0;
  settings.raw = r.plain ? 0 : 1;
  settings.lossless = r.lossless ? 1 : 0;
  const Status status = kit::ConvertFile(r.source, r.destination, row->format, settings, r.meta);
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
