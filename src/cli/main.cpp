// tamberlo-cli: the slicing engine and the conversion kit without a window.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0 ||
      std::strcmp(command, "help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (std::strcmp(command, "--version") == 0 || std::strcmp(command, "-V") == 0) {
    std::printf("tamberlo-cli %s\n", TAMBERLO_VERSION);
    return 0;
  }
  if (std::strcmp(command, "--list-formats") == 0) {
    ListFormats();
    return 0;
  }
  if (std::strcmp(command, "convert") == 0) return tamberlo::cli::RunConvert(argc - 2, argv + 2);
  if (std::strcmp(command, "slice") == 0) return tamberlo::cli::RunSlice(argc - 2, argv + 2);
  if (std::strcmp(command, "join") == 0) return tamberlo::cli::RunJoin(argc - 2, argv + 2);
  std::fprintf(stderr, "tamberlo-cli: unknown command '%s' (try --help)\n", command);
  return 2;
}
