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
#include <string_view>

#include "cli/commands.h"
#include "convert/kit.h"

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
      "Decodes SRC (JPEG, 24-bit BMP, TIFF, PNG, PCX or Photo CD, recognised by\n"
      "content) and writes it to DST in FORMAT.\n"
      "\n",
      out);
  std::fprintf(out, "FORMAT (any letter case): %s\n", kit::WritableFormatNames().c_str());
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
      "  --keep-orientation  keep the stored pixels of a picture with an EXIF\n"
      "                    orientation (by default it is turned upright)\n"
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
  Request r;
  const char* positional[2] = {};
  int positional_count = 0;
  bool options_done = false;

  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      if (positional_count == 2)
        return UsageError("unexpected argument '" + std::string(arg) + "'");
      positional[positional_count++] = argv[i];
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    // "--name=value" or "--name value" for the options that take a value.
    std::string name(arg);
    const char* value = nullptr;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = argv[i] + eq + 1;
      name.resize(eq);
    }
    const bool takes_value = name == "--to" || name == "--quality" || name == "--smoothing";
    if (takes_value && value == nullptr) {
      if (i + 1 >= argc) return UsageError("option '" + name + "' needs a value");
      value = argv[++i];
    } else if (!takes_value && value != nullptr) {
      return UsageError("option '" + name + "' takes no value");
    }

    if (name == "--help" || name == "-h") {
      PrintConvertUsage(stdout);
      return kExitOk;
    } else if (name == "--to") {
      r.format_name = value;
    } else if (name == "--quality") {
      r.quality = value;
    } else if (name == "--smoothing") {
      r.smoothing = value;
    } else if (name == "--no-optimise" || name == "--no-optimize") {
      r.no_optimise = true;
    } else if (name == "--grey" || name == "--gray") {
      r.grey = true;
    } else if (name == "--plain") {
      r.plain = true;
    } else if (name == "--lossless") {
      r.lossless = true;
    } else if (name == "--keep-orientation") {
      r.meta.keep_orientation = true;
    } else if (name == "--strip") {
      r.meta.strip = true;
    } else {
      return UsageError("unknown option '" + name + "'");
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
