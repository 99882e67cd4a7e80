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
#include "cli/option_table.h"
#include "convert/format_table.h"
#include "convert/kit.h"
#include "convert/kit_image.h"
#include "export/formats.h"
#include "export/join.h"
#include "export/manifest.h"
#include "intake/names.h"

namespace tamberlo::cli {

namespace {

namespace ex = tamberlo::exporter;

// Builds the join help from the tables: the lossy and lossless format lists come from
// kit::NamesTaking, the option lines from OptionHelp over JoinOptionDocs and the format list from
// kit::WritableFormatNames, so adding a row or a format updates the text without editing it here.
void PrintJoinUsage(std::FILE* out) {
  std::fputs(
      "Usage: tamberlo-cli join MANIFEST.json --out FILE [--to FORMAT] [--source N]\n"
      "\n"
      "Rebuilds a source image from the slices its manifest (slice --manifest)\n"
      "lists: mirrors and quarter-turn rotations are undone and every slice is put\n"
      "back at its place. The result has exactly the source's pixels (grey slices\n"
      "stay grey) when the slices are lossless, that is written as\n",
      out);
  std::fprintf(out, "  any format but %s, or %s with --lossless\n",
               kit::NamesTaking(kit::kTakesQuality).c_str(),
               kit::NamesTaking(kit::kTakesLossless).c_str());
  std::fputs("(pgm only from a grey source, pbm from a black-and-white one).\n", out);
  std::fputs(
      "\n"
      "\n",
      out);
  std::fputs(OptionHelp(JoinOptionDocs()).c_str(), out);
  std::fprintf(out, "FORMAT (any letter case): %s\n", kit::WritableFormatNames().c_str());
  std::fputs("\nExit status: 0 written, 1 failed, 2 usage error.\n", out);
}

// Exit status 2 marks a usage error and Failed's 1 a failed run, matching the exit codes that
// --help prints.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: join: %s (try 'tamberlo-cli join --help')\n",
               message.c_str());
  return 2;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: join: %s\n", message.c_str());
  return 1;
}

// Filled by the rows' apply functions during ParseOptions; source_number stays 0 when --source is
// not given, since the --source row refuses any value below 1.
struct JoinArguments {
  std::string out, to;
  long source_number = 0;
  bool help = false;
};

using Row = OptionRow<JoinArguments>;
constexpr OptionValue kValue = OptionValue::kRequired;
constexpr const char* kOptions = "Options";

// Each row's index becomes its token id (RulesOf numbers the rules in table order), so
// ParseOptions finds the row by id; the third field of each row is the message used when the value
// is missing entirely.
constexpr Row kRows[] = {
    {{"out", 0, kValue, "FILE", ValueKind::kFile, kOptions, "the rebuilt image"},
     nullptr,
     "--out needs a file name",
     [](JoinArguments& a, const char* v) {
       // Catches "--out=" or an empty next argument, which the scanner accepts as a value; a value
       // that is absent altogether gets the row's missing message instead.
       if (*v == '\0') return Status(StatusCode::kBadArguments, "--out needs a file name");
       a.out = v;
       return Status();
     }},
    {{"to", 0, kValue, "FORMAT", ValueKind::kFormat, kOptions,
      "its format (see FORMAT below);\n"
      "default: from the extension of FILE"},
     nullptr,
     "--to needs a format",
     [](JoinArguments& a, const char* v) {
       // Left unchecked here: RunJoin resolves the name with FormatIndexOf after parsing and
       // reports an unknown one together with the writable names.
       a.to = v;
       return Status();
     }},
    {{"source", 0, kValue, "N", ValueKind::kNumber, kOptions,
      "the manifest's Nth source (default 1; needed when it lists\n"
      "several)"},
     nullptr,
     "--source needs a number",
     [](JoinArguments& a, const char* v) {
       // Refuses "", "2x" (end stops at 'x'), "0" and "-1", so the value 0 only ever means that
       // --source was not given.
       char* end = nullptr;
       a.source_number = std::strtol(v, &end, 10);
       if (*v == '\0' || *end != '\0' || a.source_number < 1)
         return Status(StatusCode::kBadArguments,
                       std::string("--source needs a number of at least 1, not '") + v + "'");
       return Status();
     }},
    {{"help", 'h', OptionValue::kNone, nullptr, ValueKind::kNone, kOptions, "show this help"},
     nullptr,
     nullptr,
     [](JoinArguments& a, const char*) {
       a.help = true;
       return Status();
     }},
};

}  // namespace

std::vector<OptionDoc> JoinOptionDocs() { return DocsOf(std::span<const Row>(kRows)); }

int RunJoin(int argc, char** argv) {
  JoinArguments arguments;
  std::vector<std::string> operands;
  // Bare wording makes an option that is given a value it takes no value read as "--help takes no
  // value".
  const std::string usage =
      ParseOptions(argc, argv, std::span<const Row>(kRows), arguments, operands, Wording::kBare);
  if (!usage.empty()) return UsageError(usage);
  // Help is handled before operands are checked, so "join --help" works without a manifest or
  // --out.
  if (arguments.help) {
    PrintJoinUsage(stdout);
    return 0;
  }
  if (operands.size() > 1) return UsageError("one manifest at a time");
  const std::string manifest_path = operands.empty() ? std::string() : operands[0];
  const std::string& out = arguments.out;
  const std::string& to = arguments.to;
  const long source_number = arguments.source_number;
  if (manifest_path.empty()) return UsageError("no manifest given");
  if (out.empty()) return UsageError("--out FILE is needed");
  // Without --to, the format is the extension part of --out as intake::GetNamePart returns it.
  const std::string format_name = to.empty() ? intake::GetNamePart(out, intake::kExtension) : to;
  const auto format_index = ex::FormatIndexOf(format_name);
  if (!format_index)
    return UsageError("unknown format '" + format_name + "' (" + kit::WritableFormatNames() + ")");

  std::ifstream in(manifest_path, std::ios::binary);
  if (!in) return Failed("cannot read the manifest '" + manifest_path + "'");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Result<ex::Manifest> manifest = ex::ManifestFromJson(text);
  if (!manifest.ok()) return Failed("'" + manifest_path + "': " + manifest.status().reason());
  if (manifest->sources.empty()) return Failed("'" + manifest_path + "' lists no source");
  // With --source absent, a one-source manifest uses that source; with several it is a usage
  // error. For example, 3 sources with --source 2 gives index 1, and --source 4 gives index 3,
  // which is refused.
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
