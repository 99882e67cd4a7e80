// tamberlo-cli: the slicing engine and the conversion kit without a window.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/option_scan.h"
#include "convert/format_table.h"

#ifndef TAMBERLO_VERSION
#define TAMBERLO_VERSION "0.1"
#endif

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: tamberlo-cli COMMAND [ARGS...]\n"
      "\n"
      "Commands:\n"
      "  slice FILE... [options]      cut images into row and column slices\n"
      "  convert SRC DST --to FORMAT  convert one image file\n"
      "  join MANIFEST --out FILE     rebuild a source from its slices\n"
      "\n"
      "Run 'tamberlo-cli COMMAND --help' for the options of a command.\n"
      "  --help          show this help\n"
      "  --version       show the version\n"
      "  --list-formats  list the output format names, one a line\n",
      out);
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

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {{"slice", tamberlo::cli::RunSlice},
                                 {"convert", tamberlo::cli::RunConvert},
                                 {"join", tamberlo::cli::RunJoin}};

}  // namespace

int main(int argc, char** argv) {
  namespace cli = tamberlo::cli;
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  // The global options and the command are one word, the first: the rest
  // belongs to the command.
  enum { kHelp, kVersion, kListFormats };
  cli::OptionScan scan(2, argv,
                       {{"help", cli::OptionValue::kNone, 'h', kHelp},
                        {"version", cli::OptionValue::kNone, 'V', kVersion},
                        {"list-formats", cli::OptionValue::kNone, 0, kListFormats}});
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
    }
  }
  if (first.kind == cli::Token::kOperand) {
    if (std::strcmp(first.value, "help") == 0) {
      PrintUsage(stdout);
      return 0;
    }
    for (const Command& command : kCommands)
      if (std::strcmp(first.value, command.name) == 0) return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "tamberlo-cli: unknown command '%s' (try --help)\n", argv[1]);
  return 2;
}
