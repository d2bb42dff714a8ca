// Times whole processes: runs a command a number of times and prints the median and every run in
// milliseconds, as one JSON object, with the median CPU time (user and system) of the runs beside
// it: on a machine shared with other work the CPU time varies less than the wall time. Starting a
// process from a script interpreter costs milliseconds of its own (node's spawnSync about 3 ms
// here), more than some of the runs being measured; posix_spawn and waitpid from this program cost
// a fraction of one.
//
//   process_runs RUNS WARMUP COMMAND [ARGUMENTS...]
//   {"ms":4.12,"runs":[4.10,4.12,4.31],"cpu_ms":3.90}
//
// The command's standard output and error go to /dev/null. A run that does not exit 0 ends the
// program with status 1 and a message, so a broken scenario never yields a figure.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double wall_ms = -1;  // negative when the command did not run or failed
  double cpu_ms = 0;
};

double Milliseconds(const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Run RunOnce(char** command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, command[0], &actions, nullptr, command, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return {};
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: process_runs RUNS WARMUP COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  if (runs < 1 || warmup < 0) {
    std::fprintf(stderr, "process_runs: RUNS must be at least 1, WARMUP at least 0\n");
    return 2;
  }
  char** command = argv + 3;
  std::vector<double> times, cpu_times;
  for (int i = 0; i < warmup + runs; ++i) {
    const Run run = RunOnce(command);
    if (run.wall_ms < 0) {
      std::fprintf(stderr, "process_runs: %s did not run or exited non-zero\n", command[0]);
      return 1;
    }
    if (i < warmup) continue;
    times.push_back(run.wall_ms);
    cpu_times.push_back(run.cpu_ms);
  }
  std::printf("{\"ms\":%.2f,\"runs\":[", Median(times));
  for (size_t i = 0; i < times.size(); ++i) std::printf("%s%.2f", i ? "," : "", times[i]);
  std::printf("],\"cpu_ms\":%.2f}\n", Median(cpu_times));
  return 0;
}
