// tamberlo-cli run as a child process, its output caught in files.
#include "support/cli_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

// Declared so that the child process gets the test's own environment.
extern char** environ;

namespace tamberlo::test {

CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd) {
  CliResult result;
  // The scratch folder holds the files that catch the child's output. If it cannot be made, the
  // result keeps code -1.
  const ScratchDir dir("tamberlo-cli-run-");
  if (!dir.ok()) return result;
  const std::string out_path = dir.File("stdout"), err_path = dir.File("stderr");
  std::string program = TAMBERLO_CLI;
  // posix_spawn takes mutable char pointers, so the arguments are copied, and the copies stay
  // alive until the spawn is done.
  std::vector<std::string> copies = args;
  std::vector<char*> argv = {program.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File descriptors 1 and 2 in the child are opened on the scratch files; standard input is
  // inherited from the test.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Changing the folder is a glibc extension to the file actions; it runs in the child before the
  // program starts.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  // The wait is retried when a signal interrupts it; any other error returns with code -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  // Like a shell, a run ended by a signal reports 128 plus the signal's number.
  if (WIFSIGNALED(status)) result.code = 128 + WTERMSIG(status);
  result.out = ReadText(out_path);
  result.err = ReadText(err_path);
  return result;
}

}  // namespace tamberlo::test
