#include "run_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFile::TempFile(const std::string& contents) {
  char pattern[] = "/tmp/zembra-cli-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  path_ = dir_ + "/file";
  std::ofstream(path_, std::ios::binary) << contents;
}

TempFile::~TempFile() {
  unlink(path_.c_str());
  rmdir(dir_.c_str());
}

std::string TempFile::Read() const {
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input_path,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& output_path) {
  TempFile out;
  TempFile err;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in_fd = open(input_path.empty() ? "/dev/null" : input_path.c_str(), O_RDONLY);
    const int out_fd =
        open(output_path.empty() ? out.path().c_str() : output_path.c_str(), O_WRONLY | O_TRUNC);
    const int err_fd = open(err.path().c_str(), O_WRONLY | O_TRUNC);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(127);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  ProcessResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out = out.Read();
  result.err = err.Read();
  return result;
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
          close(ends[0]);
          return ends[1];
        }
        case StreamKind::closed:
          break;
      }
      return -2;
    };
    const int fds[3] = {open_stream(streams.in, in.path(), O_RDONLY),
                        open_stream(streams.out, out.path(), O_WRONLY | O_TRUNC),
                        open_stream(streams.err, err.path(), O_WRONLY | O_TRUNC)};
    int moved[3];
    for (int i = 0; i < 3; ++i) {
      if (fds[i] == -1) _exit(127);
      moved[i] = fds[i] >= 0 ? fcntl(fds[i], F_DUPFD, 10) : -1;
    }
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
    if (streams.ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  ProcessResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out = out.Read();
  result.err = err.Read();
  return result;
}
