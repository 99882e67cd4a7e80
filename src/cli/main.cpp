// tamberlo-cli: the slicing engine and the conversion kit without a window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_table.h"
#include "cli/option_scan.h"
#include "convert/format_table.h"
#include "export/presets.h"

#ifndef TAMBERLO_VERSION
#define TAMBERLO_VERSION "0.1"
#endif

namespace {

void PrintUsage(std::FILE* out) {
  namespace cli = tamberlo::cli;
  std::string text = "Usage: tamberlo-cli COMMAND [ARGS...]\n\nCommands:\n";
  for (const cli::CommandRow& command : cli::CommandTable()) {
    std::string left = "  " + std::string(command.name) + " " + command.usage;
    left.resize(std::max<size_t>(left.size() + 2, 31), ' ');
    text += left + command.summary + "\n";
  }
  text += "\nRun 'tamberlo-cli COMMAND --help' for the options of a command.\n";
  text += cli::OptionHelp(cli::GlobalOptions());
  std::fputs(text.c_str(), out);
}

// The names --format and --to take, from the format table (for shell
// completion and scripts).
void ListFormats() {
  for (const tamberlo::kit::FormatRow& row : tamberlo::kit::kFormatTable) {
    if (!row.can_write) continue;
    std::string_view names = row.names;
    while (!names.empty()) {
      const size_t end = std::min(names.find(' '), names.size());
      if (end > 0) std::printf("%.*s\n", static_cast<int>(end), names.data());
      names.remove_prefix(std::min(end + 1, names.size()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace cli = tamberlo::cli;
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  // The global options and the command are one word, the first: the rest
  // belongs to the command.
  // The ids are the rows of the global options: help, version, list-formats,
  // list-presets.
  enum { kHelp, kVersion, kListFormats, kListPresets };
  cli::OptionScan scan(2, argv, cli::detail::RulesOf(cli::GlobalOptions()));
  const cli::Token first = scan.Next();
  if (first.kind == cli::Token::kOption) {
    switch (first.id) {
      case kHelp:
        PrintUsage(stdout);
        return 0;
      case kVersion:
        std::printf("tamberlo-cli %s\n", TAMBERLO_VERSION);
        return 0;
      case kListFormats:
        ListFormats();
        return 0;
      case kListPresets:
        for (const tamberlo::exporter::Preset& preset : tamberlo::exporter::Presets())
          std::printf("%-20s%s\n", preset.name, preset.description);
        return 0;
    }
  }
  if (first.kind == cli::Token::kOperand) {
    if (std::strcmp(first.value, "help") == 0) {
      PrintUsage(stdout);
      return 0;
    }
    for (const cli::CommandRow& command : cli::CommandTable())
      if (std::strcmp(first.value, command.name) == 0) return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "tamberlo-cli: unknown command '%s' (try --help)\n", argv[1]);
  return 2;
}
