// Runs an executable with a given standard input and environment and
// collects its exit status and both output streams.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
  // Windows only: the program writes its text with CR LF line ends, which
  // come back in `out` and `err` as LF, so that expectations read the same
  // everywhere; this counts the line feeds that came without their CR.
  int lone_line_feeds = 0;
};

// `input_path`, when not empty, is a file given as standard input (else the
// input is empty); `output_path`, when not empty, receives standard output
// instead of the result. `env` adds or replaces variables.
//
// On Windows a `program` without a directory is the one beside the test
// program. Where the tests run under an emulator (a cross build), the
// program runs under the same emulator.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input_path = "",
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         const std::string& output_path = "");

// What one standard stream of the program is.
enum class StreamKind {
  file,         // standard input: the input text; output: collected into the result
  closed,       // no open file at that descriptor
  directory,    // a folder, opened for reading
  broken_pipe,  // a pipe whose reading end is closed
};

struct Streams {
  StreamKind in = StreamKind::file;
  StreamKind out = StreamKind::file;
  StreamKind err = StreamKind::file;
  bool ignore_sigpipe = false;  // the program starts with SIGPIPE ignored
};

// Runs `program` with its standard streams set up as `streams` says, in the
// C locale. The status is -1 when it did not exit normally.
ProcessResult RunWithStreams(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input, const Streams& streams);

// A file in a fresh temporary directory, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& contents = "");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }
  std::string Read() const;

 private:
  std::string dir_;
  std::string path_;
};
