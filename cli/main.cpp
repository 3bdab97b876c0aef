// zembra-cli: the window's three linked fields on the command line.
#include <unistd.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <string_view>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // Input from a file or a pipe is read as it is, as on every other system:
  // in the C runtime's text mode a Ctrl-Z byte would end it early. Batch mode
  // takes CR LF line ends itself. Typed at the console, input stays in text
  // mode, where Ctrl-Z on a line of its own ends it as usual on Windows.
  // Output stays in text mode: lines are written with CR LF ends, as every
  // Windows program writes text.
  if (!_isatty(STDIN_FILENO)) _setmode(STDIN_FILENO, _O_BINARY);
#endif
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return zembra::cli::RunCli(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
