// The subcommands of tamberlo-cli. Each takes its name as argv[0] and its
// arguments after it, and returns the process exit code; each tells its
// options' docs for the command table.
#pragma once

#include <vector>

#include "cli/option_table.h"

namespace tamberlo::cli {

int RunConvert(int argc, char** argv);
int RunSlice(int argc, char** argv);
int RunJoin(int argc, char** argv);

std::vector<OptionDoc> ConvertOptionDocs();
std::vector<OptionDoc> JoinOptionDocs();

}  // namespace tamberlo::cli
