// The subcommands of tamberlo-cli. Each takes its name as argv[0] and its
// arguments after it, and returns the process exit code.
#pragma once

namespace tamberlo::cli {

int RunConvert(int argc, char** argv);
int RunSlice(int argc, char** argv);
int RunJoin(int argc, char** argv);

}  // namespace tamberlo::cli
