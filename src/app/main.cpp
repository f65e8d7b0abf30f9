// piggyback: the game's executable. See --help.
#include <cstdio>
#include <string>
#include <vector>

#include "app_runner.h"
#include "command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl;
  cl.program = argc > 0 ? argv[0] : "";
  if (std::string err = ParseCommandLine(args, cl); !err.empty()) {
    std::fprintf(stderr, "piggyback: %s\n", err.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLineHelp(), stdout);
    return 0;
  }
  return RunApp(cl);
}
