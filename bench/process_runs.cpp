// Times whole processes: runs a command a number of times and prints the median and every run in
// milliseconds, as one JSON object. Starting a process from a script interpreter costs
// milliseconds of its own (node's spawnSync about 3 ms here), more than some of the runs being
// measured; posix_spawn and waitpid from this program cost a fraction of one.
//
//   process_runs RUNS WARMUP COMMAND [ARGUMENTS...]
//   {"ms":4.12,"runs":[4.10,4.12,4.31]}
//
// The command's standard output and error go to /dev/null. A run that does not exit 0 ends the
// program with status 1 and a message, so a broken scenario never yields a figure.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

// One run of the command; its wall time in milliseconds, or a negative value when it failed.
double RunOnce(char** command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, command[0], &actions, nullptr, command, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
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
  std::vector<double> times;
  for (int i = 0; i < warmup + runs; ++i) {
    const double ms = RunOnce(command);
    if (ms < 0) {
      std::fprintf(stderr, "process_runs: %s did not run or exited non-zero\n", command[0]);
      return 1;
    }
    if (i >= warmup) times.push_back(ms);
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const size_t middle = sorted.size() / 2;
  const double median =
      sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  std::printf("{\"ms\":%.2f,\"runs\":[", median);
  for (size_t i = 0; i < times.size(); ++i) std::printf("%s%.2f", i ? "," : "", times[i]);
  std::printf("]}\n");
  return 0;
}
