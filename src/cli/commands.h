// The subcommands of tamberlo-cli. Each takes the arguments after its name
// and returns the process exit code.
#pragma once

namespace tamberlo::cli {

int RunConvert(int argc, char** argv);
int RunSlice(int argc, char** argv);
int RunJoin(int argc, char** argv);

}  // namespace tamberlo::cli
