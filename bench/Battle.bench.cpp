// @file Benchmark: whole battles through the real binary — speed against real time without drawing and
// with the headless renderer, start-up time, and the peak memory of a battle.
//
// The binary is found beside the build tree (../brassguard from this executable) or in BG_BINARY.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A non-empty BG_BINARY wins and is returned without checking that it exists. Otherwise the
// running executable's own path decides: for build/bench/x the candidates are build/brassguard,
// then build/bench/brassguard.
std::string binary()
{
  if (const char* path = std::getenv("BG_BINARY"); path && *path)
    return path;
  // The error_code overloads report failure without throwing. If the link can't be read, self is
  // empty and both candidates shrink to a plain relative "brassguard".
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  for (const fs::path& candidate :
       {self.parent_path().parent_path() / "brassguard", self.parent_path() / "brassguard"})
    if (fs::exists(candidate, ec))
      return candidate.string();
  // posix_spawn does not search PATH, so this bare name is looked up in the current directory.
  return "brassguard";
}

struct Outcome {
  bool ok = false;
  double wallSeconds = 0;
  double gameSeconds = 0;
  long peakKiB = 0;
};

// A plain text search, not a JSON parser: it needs exactly one space after the colon and takes the
// first match. For `"gameSeconds": 93.5,` the key is 15 characters long and atof stops at the
// comma, giving 93.5. A missing name gives 0.
double reportNumber(const std::string& json, const std::string& name)
{
  const std::string key = "\"" + name + "\": ";
  const auto at = json.find(key);
  return at == std::string::npos ? 0 : std::atof(json.c_str() + at + key.size());
}

/// Runs one battle and measures it from outside: wall time, the report's game time, the peak resident size.
Outcome runBattle(std::vector<std::string> args)
{
  // One directory per process, the pid keeping simultaneous runs apart. It is emptied before each
  // battle, so user data starts fresh and a report left by the previous battle can't be read as
  // this one's.
  static const fs::path dir = fs::temp_directory_path() / ("bg_bench_battle_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path report = dir / "report.json";
  std::vector<std::string> all = {binary(), "--userdata", (dir / "userdata").string(), "--report",
                                  report.string()};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must not grow or change from here until
  // the spawn. The list must end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // Set in this process, and handed to the child through environ, so this has to precede the
  // spawn.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return out;
  }
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and fills in the usage of that child alone, so an earlier, larger battle
  // can't raise this one's peak. Linux gives ru_maxrss in KiB.
  wait4(pid, &status, 0, &usage);
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  // A child ended by a signal counts as failed, as does a non-zero exit code.
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.peakKiB = usage.ru_maxrss;
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  out.gameSeconds = reportNumber(text.str(), "gameSeconds");
  return out;
}

// Ratios come from sums over all iterations: 300 game seconds in 10 wall seconds give xRealTime
// 30. The peak is the largest of any single battle. One failed battle ends the benchmark before
// any counter is set.
void measure(benchmark::State& state, const std::vector<std::string>& args)
{
  double wall = 0, game = 0;
  long peak = 0;
  for (auto _ : state) {
    const Outcome o = runBattle(args);
    if (!o.ok) {
      state.SkipWithError("the battle did not run");
      return;
    }
    state.SetIterationTime(o.wallSeconds);
    wall += o.wallSeconds;
    game += o.gameSeconds;
    peak = std::max(peak, o.peakKiB);
  }
  state.counters["xRealTime"] = wall > 0 ? game / wall : 0;
  state.counters["gameSeconds"] = game / static_cast<double>(state.iterations());
  state.counters["peakMiB"] = static_cast<double>(peak) / 1024.0;
}

// Shared by all three benchmarks, so they play the same battle with the same seed and a step of
// about 1/60 s.
const std::vector<std::string> kBattle = {"--battle",  "0",      "--autoplay", "--fixed-dt",
                                          "0.0166667", "--seed", "7"};

void BM_BattleNoDrawing(benchmark::State& state)
{
  std::vector<std::string> args = kBattle;
  args.insert(args.begin(), {"--headless", "--null-video"});
  measure(state, args);
}
// Manual time makes the reported figure the one measure() sets, leaving out directory clean-up and
// report reading. Each iteration is a whole process, hence the small fixed count.
BENCHMARK(BM_BattleNoDrawing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BattleHeadlessRenderer(benchmark::State& state)
{
  std::vector<std::string> args = kBattle;
  args.insert(args.begin(), "--headless");
  args.insert(args.end(), {"--max-seconds", "60"});
  measure(state, args);
}
BENCHMARK(BM_BattleHeadlessRenderer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

/// Start-up to the first battle frame and out again.
void BM_StartUp(benchmark::State& state)
{
  std::vector<std::string> args = kBattle;
  args.insert(args.begin(), {"--headless", "--null-video"});
  args.insert(args.end(), {"--frames", "1"});
  measure(state, args);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
