// zembra-startup: runs a Qt Widgets program several times with the first
// paint hook preloaded and prints, for each run and as medians, the time
// from fork to the first painted window, the time to exit and the peak
// resident size (getrusage of the child, through wait4).
//
// Usage: zembra-startup RUNS PROGRAM [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
  double paint_ms = -1;
  double exit_ms = 0;
  double peak_kib = 0;
};

bool RunOnce(char** argv, Run& run) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const long long start = MonotonicNanoseconds();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int fd = dup(fds[1]);  // without close-on-exec
    setenv("ZEMBRA_FIRST_PAINT_FD", std::to_string(fd).c_str(), 1);
    setenv("LD_PRELOAD", ZEMBRA_FIRST_PAINT_HOOK, 1);
    execv(argv[0], argv);
    std::perror(argv[0]);
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buffer[64];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  const long long end = MonotonicNanoseconds();
  if (!text.empty()) run.paint_ms = static_cast<double>(std::atoll(text.c_str()) - start) / 1e6;
  run.exit_ms = static_cast<double>(end - start) / 1e6;
  run.peak_kib = static_cast<double>(usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.paint_ms >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zembra-startup RUNS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> paint, exit, peak;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!RunOnce(argv + 2, run)) {
      std::fprintf(stderr, "run %d of %s failed (no first paint or a non-zero exit)\n", i + 1, argv[2]);
      return 1;
    }
    // The first run warms the file cache; it is not counted.
    if (i == 0 && runs > 1) continue;
    paint.push_back(run.paint_ms);
    exit.push_back(run.exit_ms);
    peak.push_back(run.peak_kib);
  }
  std::printf("%s: %zu runs, median first paint %.1f ms (min %.1f, max %.1f), exit %.1f ms, "
              "peak RSS %.0f KiB\n",
              argv[2], paint.size(), Median(paint), *std::min_element(paint.begin(), paint.end()),
              *std::max_element(paint.begin(), paint.end()), Median(exit), Median(peak));
  return 0;
}
