// The real zembra-cli holds no whole line: its peak memory on a line of
// 100 MB stays under a bound that a program holding the line could not meet.
#include <gtest/gtest.h>

#if defined(_WIN32) || defined(ZEMBRA_TEST_EMULATOR)

// The bound is read from Linux's /proc for a program started natively.
TEST(MemoryBound, ALineOf100MegabytesStreams) {
#ifdef _WIN32
  GTEST_SKIP() << "the peak memory is read from Linux's /proc";
#else
  GTEST_SKIP() << "under an emulator its own memory would be measured";
#endif
}

#else

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kLineBytes = 100u << 20;
constexpr long kBoundKiB = 16 * 1024;

// The peak resident memory of a running process, in KiB (VmHWM), or -1.
long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string field;
  while (status >> field) {
    if (field == "VmHWM:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

struct LongLineRun {
  long peak_kib = -1;
  std::uint64_t output_bytes = 0;
  std::string output_tail;  // the last bytes written
  int status = -1;
};

// Sends `head`, then `filler` repeated up to kLineBytes, then `tail` and a
// line feed to zembra-cli. The peak memory is read once the output line is
// complete, while the program still waits for more input: after the exit its
// figures are gone, and the peak the system keeps for a child counts the
// memory of the test program it was forked from.
LongLineRun run_long_line(const std::vector<std::string>& args, const std::string& head,
                          const std::string& filler, const std::string& tail) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return {};
  const std::string program = ZEMBRA_CLI_PATH;
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);

  std::thread writer([&] {
    std::string piece;
    while (piece.size() < (1u << 20)) piece += filler;
    const auto send = [&](const char* data, std::size_t size) {
      while (size > 0) {
        const ssize_t sent = write(to_child[1], data, size);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
      }
      return true;
    };
    bool ok = send(head.data(), head.size());
    for (std::size_t sent = 0; ok && sent < kLineBytes; sent += piece.size()) {
      ok = send(piece.data(), piece.size());
    }
    if (ok) send((tail + "\n").data(), tail.size() + 1);
  });

  LongLineRun run;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(from_child[0], buffer.data(), buffer.size());
    if (got <= 0) break;
    run.output_bytes += static_cast<std::uint64_t>(got);
    run.output_tail.append(buffer.data(), static_cast<std::size_t>(got));
    if (run.output_tail.size() > 256) run.output_tail.erase(0, run.output_tail.size() - 256);
    if (run.output_tail.back() == '\n') break;  // the one line is out
  }
  writer.join();
  run.peak_kib = peak_kib(pid);
  close(to_child[1]);
  while (read(from_child[0], buffer.data(), buffer.size()) > 0) {
  }
  close(from_child[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

TEST(MemoryBound, ALineOf100MegabytesStreams) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' own memory would be measured";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string head, filler, tail;
    std::uint64_t output_bytes;  // of the whole output line
    std::string line_end;        // what the output line ends with
  };
  const Case cases[] = {
      // The long-line condenser: past 5120 fraction digits the value is zero.
      {"decimal digits",
       {"decimal", "--width", "64"},
       "0.",
       "0",
       "15",
       (2 + kLineBytes + 2) + 35,
       "15\t0000000000000000\t0000000000000000\n"},
      // The escapes: three bytes out for "F" and a tab in.
      {"hexadecimal with tabs", {"hex"}, "", "F\t", "", 1 + kLineBytes / 2 * 3 + 2, "F\\t\t\n"},
      // Blanks are counted, not held.
      {"memory order blanks",
       {"memory"},
       "",
       " ",
       "00 00 80 3F",
       27,
       "1.000000\t3F800000\t0000803F\n"},
  };
  for (const Case& c : cases) {
    const LongLineRun run = run_long_line(c.args, c.head, c.filler, c.tail);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_TRUE(run.output_tail.ends_with(c.line_end)) << c.name << ": " << run.output_tail;
    EXPECT_EQ(run.output_bytes, c.output_bytes) << c.name;
    EXPECT_GT(run.peak_kib, 0) << c.name;
    EXPECT_LT(run.peak_kib, kBoundKiB) << c.name;
    std::printf("%s: peak resident memory %ld KiB\n", c.name, run.peak_kib);
  }
}

}  // namespace

#endif
