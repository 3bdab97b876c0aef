// zembra-cli: the window's three linked fields on the command line.
#include <unistd.h>

#include <string_view>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return zembra::cli::RunCli(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
