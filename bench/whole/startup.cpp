// zembra-startup: runs Qt Widgets programs several times with the first
// paint hook preloaded and prints, for each program, the medians of the time
// from fork to the first painted window, the time to exit, the processor
// time (user and system) and the peak resident size (getrusage of the child,
// through wait4). Two programs are run in turns, A B A B ..., so that both
// meet the same load on a busy machine, and the median of the ratios B/A of
// neighbouring runs is printed too.
//
// Usage: zembra-startup RUNS PROGRAM_A [PROGRAM_B]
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
  double cpu_ms = 0;
  double peak_kib = 0;
};

struct Series {
  std::vector<double> paint, exit, cpu, peak;
  void Add(const Run& run) {
    paint.push_back(run.paint_ms);
    exit.push_back(run.exit_ms);
    cpu.push_back(run.cpu_ms);
    peak.push_back(run.peak_kib);
  }
  void Print(const char* name) const {
    std::printf(
        "%s: %zu runs, median first paint %.1f ms (min %.1f, max %.1f), exit %.1f ms, "
        "processor %.1f ms, peak RSS %.0f KiB\n",
        name, paint.size(), Median(paint), *std::min_element(paint.begin(), paint.end()),
        *std::max_element(paint.begin(), paint.end()), Median(exit), Median(cpu), Median(peak));
  }
};

double Ms(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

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
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  const long long end = MonotonicNanoseconds();
  if (!text.empty()) run.paint_ms = static_cast<double>(std::atoll(text.c_str()) - start) / 1e6;
  run.exit_ms = static_cast<double>(end - start) / 1e6;
  run.cpu_ms = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  run.peak_kib = static_cast<double>(usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.paint_ms >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: zembra-startup RUNS PROGRAM_A [PROGRAM_B]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int programs = argc - 2;
  Series series[2];
  std::vector<double> paint_ratio, cpu_ratio, peak_ratio;
  for (int i = 0; i < runs; ++i) {
    Run run[2];
    for (int p = 0; p < programs; ++p) {
      char* program[] = {argv[2 + p], nullptr};
      if (!RunOnce(program, run[p])) {
        std::fprintf(stderr, "run %d of %s failed (no first paint or a non-zero exit)\n", i + 1,
                     argv[2 + p]);
        return 1;
      }
    }
    // The first round warms the file cache; it is not counted.
    if (i == 0 && runs > 1) continue;
    for (int p = 0; p < programs; ++p) series[p].Add(run[p]);
    if (programs == 2) {
      paint_ratio.push_back(run[1].paint_ms / run[0].paint_ms);
      cpu_ratio.push_back(run[1].cpu_ms / run[0].cpu_ms);
      peak_ratio.push_back(run[1].peak_kib / run[0].peak_kib);
    }
  }
  for (int p = 0; p < programs; ++p) series[p].Print(argv[2 + p]);
  if (programs == 2) {
    std::printf(
        "ratio B/A, median of neighbouring runs: first paint %.2f, processor %.2f, "
        "peak RSS %.2f\n",
        Median(paint_ratio), Median(cpu_ratio), Median(peak_ratio));
  }
  return 0;
}
