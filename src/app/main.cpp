// The desktop tool. It takes no command-line arguments.
#include "app/start_up.h"

int main(int argc, char** argv) { return tamberlo::app::StartUp(argc, argv); }
