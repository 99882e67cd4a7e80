// placeholder, replaced by the real command
#include <cstdio>
#include "cli/commands.h"
namespace tamberlo::cli {
int RunConvert(int, char**) { std::fputs("tamberlo-cli: convert is not built yet\n", stderr); return 2; }
}  // namespace tamberlo::cli
