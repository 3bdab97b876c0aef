// zembra-cli: the window's three linked fields on the command line.
#include <fcntl.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#else
#include <csignal>
#endif

#include <string_view>
#include <vector>

#include "app.h"

namespace {

#ifndef _WIN32
// A standard stream the program was started without is opened on /dev/null,
// so that no file the program opens later (a scratch file) takes its number
// and receives what was meant for the stream. It is opened for the other
// direction only, so reading or writing it still fails as on a closed
// stream: a closed standard output stays a write error.
void open_missing_standard_streams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Input from a file or a pipe is read as it is, as on every other system:
  // in the C runtime's text mode a Ctrl-Z byte would end it early. Batch mode
  // takes CR LF line ends itself. Typed at the console, input stays in text
  // mode, where Ctrl-Z on a line of its own ends it as usual on Windows.
  // Output stays in text mode: lines are written with CR LF ends, as every
  // Windows program writes text.
  if (!_isatty(STDIN_FILENO)) _setmode(STDIN_FILENO, _O_BINARY);
#else
  open_missing_standard_streams();
  // Past a file-size limit a write fails with EFBIG, reported like any other
  // write error, instead of the signal ending the program mid-line.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return zembra::cli::RunCli(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
