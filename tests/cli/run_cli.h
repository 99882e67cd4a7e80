// Runs tamberlo-cli as a separate process for the command-line tests, its
// standard output and error caught in files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "convert/own_formats_support.h"

extern char** environ;

namespace tamberlo::cli {

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs tamberlo-cli with the arguments, in the folder cwd when given;
// standard output and error go to files.
inline Outcome RunCli(const std::vector<std::string>& args, const std::string& cwd = "") {
  kit::owntest::ScratchDir dir;
  const std::string out_path = dir.Path("stdout"), err_path = dir.Path("stderr");
  std::vector<char*> argv;
  std::string program = TAMBERLO_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  Outcome outcome;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  const kit::owntest::Bytes out = kit::owntest::ReadBytes(out_path),
                            err = kit::owntest::ReadBytes(err_path);
  outcome.out.assign(out.begin(), out.end());
  outcome.err.assign(err.begin(), err.end());
  return outcome;
}

}  // namespace tamberlo::cli
