// Runs a program as a child process under limits: a wall-clock timeout after
// which it is killed, an optional cap on its address space, an optional cap
// on the size of the files it writes, and extra environment variables. Tells
// how it ended, what it printed and its peak resident memory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/file_bytes.h"

// Builds with AddressSanitizer reserve terabytes of address space for their
// shadow memory, so an address-space cap cannot apply to them.
#if defined(__SANITIZE_ADDRESS__)
#define TAMBERLO_HOSTILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMBERLO_HOSTILE_ASAN 1
#endif
#endif
#ifndef TAMBERLO_HOSTILE_ASAN
#define TAMBERLO_HOSTILE_ASAN 0
#endif

namespace hostile {

struct Limits {
  double seconds = 5.0;
  uint64_t address_space = 0;  // bytes; 0: no cap
  uint64_t file_size = 0;      // bytes; 0: no cap (SIGXFSZ is ignored, writes fail with EFBIG)
  std::vector<std::pair<std::string, std::string>> environment;
};

struct Outcome {
  bool started = false;
  bool timed_out = false;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  long peak_rss_kib = 0;
  double seconds = 0;
  std::string out, err;

  bool Exited(int code) const { return !timed_out && signal == 0 && exit_code == code; }
};

// Runs argv[0] with the arguments; stdout and stderr go to files in
// scratch_dir, which must exist.
inline Outcome Run(const std::vector<std::string>& argv, const Limits& limits,
                   const std::string& scratch_dir) {
  Outcome outcome;
  const std::string out_path = scratch_dir + "/child.out";
  const std::string err_path = scratch_dir + "/child.err";
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Everything the child needs is prepared before fork: between fork and
  // exec only async-signal-safe calls are made.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : limits.environment)
      if (entry.rfind(name + "=", 0) == 0) replaced = true;
    if (!replaced) env_strings.push_back(entry);
  }
  for (const auto& [name, value] : limits.environment) env_strings.push_back(name + "=" + value);
  std::vector<char*> env;
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return outcome;
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (limits.address_space != 0) {
      struct rlimit cap = {limits.address_space, limits.address_space};
      if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(126);
    }
    if (limits.file_size != 0) {
      signal(SIGXFSZ, SIG_IGN);  // kept across exec: writes past the cap fail with EFBIG
      struct rlimit cap = {limits.file_size, limits.file_size};
      if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(126);
    }
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  outcome.started = true;
  const auto deadline = start + std::chrono::duration<double>(limits.seconds);
  int status = 0;
  struct rusage usage {};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome.timed_out = true;
      kill(pid, SIGKILL);
      while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.peak_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.out = tamberlo::test::ReadText(out_path);
  outcome.err = tamberlo::test::ReadText(err_path);
  return outcome;
}

// The lines of a text, without their line feeds; a last line without a
// line feed counts too.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace hostile
