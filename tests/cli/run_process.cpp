/*
 * Starts a program as a child process, waits for it to end and returns its exit status and what it
 * wrote, once for Windows and once for POSIX. Captured output goes to temporary files, not pipes,
 * so the parent can wait first and read afterwards without the child blocking on a full pipe. On
 * Windows the arguments and the environment are first packed into single buffers, and the line
 * ends are turned back afterwards; on POSIX the child sets up its descriptors and environment
 * between fork and exec.
 */
#include "run_process.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string_view>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

std::string TempFile::Read() const {
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

#ifdef _WIN32

namespace {

// One argument as the C runtime's command-line splitting gives it back:
// quoted when it holds blanks or quotes, with the backslashes before a quote
// doubled.
std::string quote_argument(const std::string& arg) {
  // An empty argument needs quotes as well, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < arg.size() && arg[i] == '\\') {
      ++backslashes;
      ++i;
    }
    if (i == arg.size()) {
      // These backslashes stand before the closing quote, so they are doubled: `a b\` becomes `"a
      // b\\"`.
      quoted.append(backslashes * 2, '\\');
      break;
    }
    if (arg[i] == '"') {
      // Twice the backslashes, plus one to escape the quote itself: `a\"b` becomes `"a\\\"b"`.
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    quoted.push_back(arg[i]);
  }
  quoted.push_back('"');
  return quoted;
}

// Orders names without regard to case, with a name before any longer one that it begins. As the
// map's comparison it makes "Path" and "PATH" one key, so an added variable replaces the inherited
// one whatever its spelling.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const int ca = std::toupper(static_cast<unsigned char>(a[i]));
      const int cb = std::toupper(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
  }
};

// This process's environment with `env` added or replaced (names are not
// case-sensitive on Windows), as the block CreateProcess takes: sorted
// NAME=VALUE strings, each ended by a NUL, and one NUL more.
std::vector<char> environment_block(const std::vector<std::pair<std::string, std::string>>& env) {
  std::map<std::string, std::string, NameLess> entries;
  char* current = GetEnvironmentStringsA();
  for (const char* p = current; *p != '\0'; p += std::strlen(p) + 1) {
    const std::string_view entry(p);
    // Names such as "=C:" (a drive's current folder) begin with '='.
    const std::size_t equals = entry.find('=', 1);
    entries[std::string(entry.substr(0, equals))] = std::string(entry);
  }
  FreeEnvironmentStringsA(current);
  // An existing key keeps its old spelling, but the block is built from the values, so the child
  // sees the name as `env` spells it.
  for (const auto& [name, value] : env) entries[name] = name + "=" + value;
  std::vector<char> block;
  for (const auto& [name, entry] : entries) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

HANDLE open_inherited(const std::string& path, bool for_writing) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE handle =
      CreateFileA(path.c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                  for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return handle;
}

// The program's text with CR LF turned back into LF.
std::string from_text_mode(const std::string& text, int& lone_line_feeds) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb\n" gives "a\nb\n" and counts one lone
    // line feed, the second.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++lone_line_feeds;
    plain.push_back(text[i]);
  }
  return plain;
}

}  // namespace

TempFile::TempFile(const std::string& contents) {
  char base[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPath failed");
  // The process ID keeps test programs running at the same time apart, and the counter does so for
  // the objects of one program. When a name is already taken, the loop tries the next number.
  static unsigned serial = 0;
  for (;;) {
    dir_ = std::string(base, length) + "zembra-cli-test-" + std::to_string(GetCurrentProcessId()) +
           "-" + std::to_string(++serial);
    if (CreateDirectoryA(dir_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("CreateDirectory failed");
  }
  path_ = dir_ + "\\file";
  // The temporary stream closes at the end of this statement, so the contents are written out
  // before the file is opened again.
  std::ofstream(path_, std::ios::binary) << contents;
}

TempFile::~TempFile() {
  DeleteFileA(path_.c_str());
  RemoveDirectoryA(dir_.c_str());
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input_path,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& output_path) {
  TempFile out;
  TempFile err;
  std::string command_line = quote_argument(program);
  for (const auto& arg : args) command_line += " " + quote_argument(arg);
  std::vector<char> environment = environment_block(env);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open_inherited(input_path.empty() ? "NUL" : input_path, false);
  startup.hStdOutput = open_inherited(output_path.empty() ? out.path() : output_path, true);
  startup.hStdError = open_inherited(err.path(), true);
  PROCESS_INFORMATION process{};
  // With no application name, the program is taken from the first word of the command line, hence
  // its quoting above. Handle inheritance has to be TRUE for the three standard handles to reach
  // the child.
  const BOOL started = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                                      environment.data(), nullptr, &startup, &process);
  DWORD code = 0;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) throw std::runtime_error("cannot start " + program);

  ProcessResult result;
  // A crash ends the process with an exception code, far above any status.
  result.status = code <= 255 ? static_cast<int>(code) : -1;
  result.out = from_text_mode(out.Read(), result.lone_line_feeds);
  result.err = from_text_mode(err.Read(), result.lone_line_feeds);
  return result;
}

ProcessResult RunWithStreams(const std::string&, const std::vector<std::string>&,
                             const std::string&, const Streams&) {
  throw std::runtime_error("RunWithStreams is POSIX only");
}

#else

TempFile::TempFile(const std::string& contents) {
  char pattern[] = "/tmp/zembra-cli-test-XXXXXX";
  // mkdtemp writes the name it chose over the X's, so the pattern is a local array and not a
  // pointer to a literal.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  path_ = dir_ + "/file";
  std::ofstream(path_, std::ios::binary) << contents;
}

TempFile::~TempFile() {
  unlink(path_.c_str());
  rmdir(dir_.c_str());
}

namespace {

// In the child: runs the program (under the emulator of a cross build), or
// ends with 127 when it cannot.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
#ifdef ZEMBRA_TEST_EMULATOR
  static const char* const emulator[] = {ZEMBRA_TEST_EMULATOR};
  for (const char* word : emulator) argv.push_back(const_cast<char*>(word));
#endif
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit leaves without flushing the stdio buffers or running the
  // exit handlers that the child copied from the test program.
  _exit(127);
}

// In the parent: waits for the child and reads what it wrote.
ProcessResult WaitFor(pid_t pid, const TempFile& out, const TempFile& err) {
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  ProcessResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out = out.Read();
  result.err = err.Read();
  return result;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input_path,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& output_path) {
  // Made before the fork so that both sides know the paths. The child leaves by exec or _exit, so
  // the destructors, which delete the files, run in the parent alone.
  TempFile out;
  TempFile err;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in_fd = open(input_path.empty() ? "/dev/null" : input_path.c_str(), O_RDONLY);
    // Without O_CREAT, an `output_path` that does not exist makes the child end with 127.
    const int out_fd =
        open(output_path.empty() ? out.path().c_str() : output_path.c_str(), O_WRONLY | O_TRUNC);
    const int err_fd = open(err.path().c_str(), O_WRONLY | O_TRUNC);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(127);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    Exec(program, args);
  }
  return WaitFor(pid, out, err);
}

ProcessResult RunWithStreams(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input, const Streams& streams) {
  TempFile in(input);
  TempFile out;
  TempFile err;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Every descriptor is opened before any is moved into place, so none of
    // them lands on a standard descriptor that is meant to stay closed.
    const auto open_stream = [](StreamKind kind, const std::string& path, int flags) {
      switch (kind) {
        case StreamKind::file:
          return open(path.c_str(), flags);
        case StreamKind::directory:
          return open("/", O_RDONLY | O_DIRECTORY);
        case StreamKind::broken_pipe: {
          int ends[2];
          if (pipe(ends) != 0) return -1;
          // With the reading end gone, a write raises SIGPIPE, or fails with EPIPE when that
          // signal is ignored.
          close(ends[0]);
          return ends[1];
        }
        case StreamKind::closed:
          break;
      }
      // -2 means closed on purpose, which the loop below must tell from -1, a failed open.
      return -2;
    };
    const int fds[3] = {open_stream(streams.in, in.path(), O_RDONLY),
                        open_stream(streams.out, out.path(), O_WRONLY | O_TRUNC),
                        open_stream(streams.err, err.path(), O_WRONLY | O_TRUNC)};
    int moved[3];
    for (int i = 0; i < 3; ++i) {
      if (fds[i] == -1) _exit(127);
      // Copies at 10 or above cannot collide with the targets 0 to 2. If the test program itself
      // began without standard input, one of the files may have been opened as descriptor 0, and a
      // dup2 onto 0 would then replace it before it was moved.
      moved[i] = fds[i] >= 0 ? fcntl(fds[i], F_DUPFD, 10) : -1;
    }
    // The first descriptors are closed before the copies are put in place: one of them may itself
    // be 0, 1 or 2, and closing it later would close a stream just set up.
    for (const int fd : fds) {
      if (fd >= 0) close(fd);
    }
    for (int i = 0; i < 3; ++i) {
      if (moved[i] >= 0) {
        dup2(moved[i], i);
        close(moved[i]);
      } else {
        close(i);
      }
    }
    // An ignored signal stays ignored across exec, unlike a handler, which is reset.
    if (streams.ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
    setenv("LC_ALL", "C", 1);
    Exec(program, args);
  }
  return WaitFor(pid, out, err);
}

#endif
