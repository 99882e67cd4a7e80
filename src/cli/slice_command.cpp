// placeholder, replaced by the real command
#include <cstdio>
#include "cli/commands.h"
namespace tamberlo::cli {
int RunSlice(int, char**) { std::fputs("tamberlo-cli: slice is not built yet\n", stderr); return 2; }
}  // namespace tamberlo::cli
