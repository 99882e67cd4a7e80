// tamberlo-cli join MANIFEST.json --out FILE [--to FORMAT] [--source N]
//
// Rebuilds a source from the slices a manifest lists, undoing mirrors and
// quarter turns; for lossless slices the result has the source's pixels.
// Exit codes: 0 written; 1 the manifest, a slice or the output failed;
// 2 usage error.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/commands.h"
#include "cli/option_scan.h"
#include "convert/kit.h"
#include "convert/kit_image.h"
#include "export/formats.h"
#include "export/join.h"
#include "export/manifest.h"
#include "intake/names.h"

namespace tamberlo::cli {

namespace {

namespace ex = tamberlo::exporter;

void PrintJoinUsage(std::FILE* out) {
  std::fputs(
      "Usage: tamberlo-cli join MANIFEST.json --out FILE [--to FORMAT] [--source N]\n"
      "\n"
      "Rebuilds a source image from the slices its manifest (slice --manifest)\n"
      "lists: mirrors and quarter-turn rotations are undone and every slice is put\n"
      "back at its place. For slices in a lossless format the result has exactly\n"
      "the source's pixels (grey slices stay grey): png bmp tif ppm pcx pic sgi,\n"
      "pgm for a grey source and pbm for a black-and-white one.\n"
      "\n"
      "  --out FILE     the rebuilt image\n"
      "  --to FORMAT    its format (jpg png bmp tif ppm pgm pbm pcx pic sgi);\n"
      "                 default: from the extension of FILE\n"
      "  --source N     the manifest's Nth source (default 1; needed when it lists\n"
      "                 several)\n"
      "  --help         show this help\n"
      "\n"
      "Exit status: 0 written, 1 failed, 2 usage error.\n",
      out);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: join: %s (try 'tamberlo-cli join --help')\n",
               message.c_str());
  return 2;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: join: %s\n", message.c_str());
  return 1;
}

}  // namespace

int RunJoin(int argc, char** argv) {
  enum { kHelp, kOut, kTo, kSource };
  std::string manifest_path, out, to;
  long source_number = 0;
  OptionScan scan(argc, argv,
                  {{"help", OptionValue::kNone, 'h', kHelp},
                   {"out", OptionValue::kRequired, 0, kOut},
                   {"to", OptionValue::kRequired, 0, kTo},
                   {"source", OptionValue::kRequired, 0, kSource}});
  const auto needs = [](int id) {
    return UsageError(id == kOut  ? "--out needs a file name"
                      : id == kTo ? "--to needs a format"
                                  : "--source needs a number");
  };
  for (Token t = scan.Next(); t.kind != Token::kEnd; t = scan.Next()) {
    if (t.kind == Token::kUnknown) return UsageError("unknown option '" + t.name + "'");
    if (t.kind == Token::kUnwantedValue) return UsageError(t.name + " takes no value");
    if (t.kind == Token::kMissingValue) return needs(t.id);
    if (t.kind == Token::kOperand) {
      if (!manifest_path.empty()) return UsageError("one manifest at a time");
      manifest_path = t.value;
      continue;
    }
    const std::string text = t.value != nullptr ? t.value : "";
    if (t.id == kHelp) {
      PrintJoinUsage(stdout);
      return 0;
    } else if (t.id == kOut) {
      if (text.empty()) return needs(kOut);
      out = text;
    } else if (t.id == kTo) {
      to = text;
    } else {
      char* end = nullptr;
      source_number = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || source_number < 1)
        return UsageError("--source needs a number of at least 1, not '" + text + "'");
    }
  }
  if (manifest_path.empty()) return UsageError("no manifest given");
  if (out.empty()) return UsageError("--out FILE is needed");
  const std::string format_name = to.empty() ? intake::GetNamePart(out, intake::kExtension) : to;
  const auto format_index = ex::FormatIndexOf(format_name);
  if (!format_index)
    return UsageError("unknown format '" + format_name +
                      "' (jpg png bmp tif ppm pgm pbm pcx pic sgi)");

  std::ifstream in(manifest_path, std::ios::binary);
  if (!in) return Failed("cannot read the manifest '" + manifest_path + "'");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Result<ex::Manifest> manifest = ex::ManifestFromJson(text);
  if (!manifest.ok()) return Failed("'" + manifest_path + "': " + manifest.status().reason());
  if (manifest->sources.empty()) return Failed("'" + manifest_path + "' lists no source");
  if (source_number == 0 && manifest->sources.size() > 1)
    return UsageError("the manifest lists " + std::to_string(manifest->sources.size()) +
                      " sources; choose one with --source N");
  const size_t index = source_number == 0 ? 0 : static_cast<size_t>(source_number - 1);
  if (index >= manifest->sources.size())
    return UsageError("the manifest lists " + std::to_string(manifest->sources.size()) +
                      " sources, not " + std::to_string(source_number));

  kit::KitImage image;
  if (Status joined = ex::JoinSource(*manifest, index, manifest_path, image); !joined.ok())
    return Failed(joined.reason());
  const Status written = kit::WriteImage(ex::KitFormatOf(*format_index), image, out.c_str(),
                                         ex::WriteSettingsOf(*format_index, 100));
  if (!written.ok()) return Failed("'" + out + "': " + written.reason());
  return 0;
}

}  // namespace tamberlo::cli
