// The desktop tool: `tamberlo [FILE...]` opens the window with the files
// loaded as if dropped on it; --help and --version answer without a window.
#include <cstdio>
#include <cstring>

#include "app/start_up.h"

#ifndef TAMBERLO_VERSION
#define TAMBERLO_VERSION "0.1"
#endif

int main(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "Usage: tamberlo [FILE...]\n"
          "\n"
          "Opens the desktop tool for cutting long images into slices. Files given\n"
          "are loaded as if dropped on the window: one is shown in the preview,\n"
          "several are sliced together. Use -- before file names that start with -.\n"
          "\n"
          "  --help       show this help\n"
          "  --version    show the version\n"
          "\n"
          "Qt's own options (such as -platform NAME) are accepted too. For the\n"
          "command line without a window, see tamberlo-cli --help.\n",
          stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tamberlo %s\n", TAMBERLO_VERSION);
      return 0;
    }
  }
  return tamberlo::app::StartUp(argc, argv);
}
