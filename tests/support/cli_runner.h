// Runs tamberlo-cli as a separate process, as a user would, and catches its
// exit status and what it printed.
#pragma once

#include <string>
#include <vector>

namespace tamberlo::test {

struct CliResult {
  // The exit status; 128 + the signal's number when a signal ended it; -1
  // when the program could not be started.
  int code = -1;
  std::string out, err;
};

// Runs tamberlo-cli with the arguments (the command first: "slice", ...),
// in the folder cwd when given.
CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd = "");

// RunCli with the command and its arguments apart.
inline CliResult RunCli(const std::string& command, std::vector<std::string> args,
                        const std::string& cwd = "") {
  args.insert(args.begin(), command);
  return RunCli(args, cwd);
}

}  // namespace tamberlo::test
