// The commands of tamberlo-cli: one row each, naming the command, its usage
// line, what it does, its options and the function that runs it. main's
// dispatch, the global --help and the shells' completion read the rows.
#pragma once

#include <span>
#include <vector>

#include "cli/option_table.h"

namespace tamberlo::cli {

struct CommandRow {
  const char* name;
  const char* usage;    // after the command's name: "FILE... [options]"
  const char* summary;  // one line for the global --help
  std::vector<OptionDoc> (*options)();
  // Runs with the command's name as argv[0]; the process exit code.
  int (*run)(int argc, char** argv);
};

std::span<const CommandRow> CommandTable();

// The options that stand alone before any command (--help, --version, ...).
std::span<const OptionDoc> GlobalOptions();

}  // namespace tamberlo::cli
