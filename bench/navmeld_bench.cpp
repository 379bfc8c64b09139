// Times the three steps of a merge on the benchmark's input pairs: loading
// the first file, appending the second and writing the result, each on its
// own and all together, with bytes and links per second; and wptview's
// report and picture of the pair, whole and the picture alone, and of the
// two files of 1024 waypoints.
//   navmeld_bench FOLDER [--benchmark_...]
// FOLDER holds the pairs that make_bench_pairs wrote; results are written
// there too. The loader's and writer's messages are sent to /dev/null.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "bench_pairs.h"
#include "merge_view.h"
#include "waypoint_file.h"
#include "waypoint_report.h"
#include "waypoint_svg.h"
#include "waypoint_store.h"
#include "waypoint_writer.h"

namespace {

// The store of every merge timed here, as navmeld has one.
WaypointStore g_store;

struct PairFiles {
  std::string axis, allies, result;  // the result without its extension
};

double fileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0.0;
}

double storeLinks() {
  size_t links = 0;
  for (int i = 0; i < g_store.waypointCount; ++i)
    links += countLinks(g_store.pathHeads[i]) + countLinks(g_store.wayHeads[i]);
  return double(links);
}

// Both files into a store that clearStore() has emptied.
bool loadBoth(const PairFiles& files) {
  return loadWaypointFile(g_store, files.axis.c_str(), false) &&
         loadWaypointFile(g_store, files.allies.c_str(), true);
}

bool writeResult(const PairFiles& files) {
  std::snprintf(g_store.description, sizeof g_store.description, "Combined waypoints for\n\n%s\n",
                g_store.mapname);
  return writeCombinedFile(g_store, files.result.c_str(), true);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void setRates(benchmark::State& state, double bytes, double links) {
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate,
                                               benchmark::Counter::kIs1024);
  state.counters["links"] = benchmark::Counter(links, benchmark::Counter::kIsIterationInvariantRate);
}

// Each benchmark times only its own step (manual time); what it needs
// beforehand is done untimed in the same iteration.
void benchLoad(benchmark::State& state, PairFiles files) {
  for (auto _ : state) {
    clearStore(g_store);
    Clock::time_point start = Clock::now();
    if (!loadWaypointFile(g_store, files.axis.c_str(), false)) state.SkipWithError("load failed");
    state.SetIterationTime(secondsSince(start));
  }
  setRates(state, fileSize(files.axis), storeLinks());
}

void benchAppend(benchmark::State& state, PairFiles files) {
  double firstLinks = 0;
  for (auto _ : state) {
    clearStore(g_store);
    if (!loadWaypointFile(g_store, files.axis.c_str(), false)) state.SkipWithError("load failed");
    firstLinks = storeLinks();
    Clock::time_point start = Clock::now();
    if (!loadWaypointFile(g_store, files.allies.c_str(), true)) state.SkipWithError("append failed");
    state.SetIterationTime(secondsSince(start));
  }
  setRates(state, fileSize(files.allies), storeLinks() - firstLinks);
}

void benchWrite(benchmark::State& state, PairFiles files) {
  clearStore(g_store);
  if (!loadBoth(files)) state.SkipWithError("load failed");
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    if (!writeResult(files)) state.SkipWithError("write failed");
    state.SetIterationTime(secondsSince(start));
  }
  setRates(state, fileSize(files.result + ".wpt"), storeLinks());
}

void benchMerge(benchmark::State& state, PairFiles files) {
  for (auto _ : state) {
    clearStore(g_store);  // giving back the last iteration's links is not part of a merge
    Clock::time_point start = Clock::now();
    if (!loadBoth(files) || !writeResult(files)) state.SkipWithError("merge failed");
    state.SetIterationTime(secondsSince(start));
  }
  setRates(state, fileSize(files.axis) + fileSize(files.allies), storeLinks());
}

// wptview's work: both files loaded and gathered (the one file when there
// is no second), the report and the picture.
bool viewPair(const PairFiles& files, MergeView* view) {
  std::string refused;
  std::vector<std::string> error;
  std::vector<std::string> paths = {files.axis};
  if (!files.allies.empty()) paths.push_back(files.allies);
  return loadMergeView(paths, view, &refused, &error);
}

bool writePicture(const std::string& path, const MergeView& view) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = writeSvg(file, view);
  return std::fclose(file) == 0 && written;
}

void benchView(benchmark::State& state, PairFiles files) {
  const std::string picture = files.result + ".svg";
  size_t reportBytes = 0;
  for (auto _ : state) {
    clearStore(g_store);
    MergeView view;
    Clock::time_point start = Clock::now();
    if (!viewPair(files, &view)) state.SkipWithError("load failed");
    reportBytes = reportText(view).size();
    if (!writePicture(picture, view)) state.SkipWithError("picture failed");
    state.SetIterationTime(secondsSince(start));
  }
  setRates(state, fileSize(files.axis) + fileSize(files.allies), storeLinks());
  state.counters["svg_MB"] = fileSize(picture) / 1e6;
  state.counters["report_MB"] = double(reportBytes) / 1e6;
}

void benchPicture(benchmark::State& state, PairFiles files) {
  const std::string picture = files.result + ".svg";
  clearStore(g_store);
  MergeView view;
  if (!viewPair(files, &view)) state.SkipWithError("load failed");
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    if (!writePicture(picture, view)) state.SkipWithError("picture failed");
    state.SetIterationTime(secondsSince(start));
  }
  setRates(state, fileSize(picture), storeLinks());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: navmeld_bench FOLDER [--benchmark_...]\n");
    return 2;
  }
  std::string folder = argv[1];

  for (const std::string& name : benchPairNames()) {
    PairFiles files{folder + "/" + name + "_axis.wpt", folder + "/" + name + "_allies.wpt",
                    folder + "/bench_" + name + "combined"};
    if (fileSize(files.axis) == 0 || fileSize(files.allies) == 0) {
      std::fprintf(stderr, "navmeld_bench: no %s pair in %s (run make_bench_pairs)\n", name.c_str(),
                   folder.c_str());
      return 1;
    }
    benchmark::RegisterBenchmark(("load/" + name).c_str(), benchLoad, files)->UseManualTime();
    benchmark::RegisterBenchmark(("append/" + name).c_str(), benchAppend, files)->UseManualTime();
    benchmark::RegisterBenchmark(("write/" + name).c_str(), benchWrite, files)->UseManualTime();
    benchmark::RegisterBenchmark(("merge/" + name).c_str(), benchMerge, files)->UseManualTime();
    benchmark::RegisterBenchmark(("view/" + name).c_str(), benchView, files)->UseManualTime();
    benchmark::RegisterBenchmark(("picture/" + name).c_str(), benchPicture, files)->UseManualTime();
  }
  for (const std::string name : {"all_to_all", "crossing"}) {
    const PairFiles file{folder + "/" + name + ".wpt", "", folder + "/bench_" + name};
    if (fileSize(file.axis) == 0) {
      std::fprintf(stderr, "navmeld_bench: no %s.wpt in %s (run make_bench_pairs)\n", name.c_str(), folder.c_str());
      return 1;
    }
    benchmark::RegisterBenchmark(("view/" + name).c_str(), benchView, file)->UseManualTime();
    benchmark::RegisterBenchmark(("picture/" + name).c_str(), benchPicture, file)->UseManualTime();
  }

  // The report keeps the real standard output; the program's own messages
  // go to /dev/null, as they would cost a terminal far more than a merge.
  std::fflush(stdout);
  std::ofstream report("/dev/stdout", std::ios::app);  // app: never empty a file
  int null = open("/dev/null", O_WRONLY);
  if (!report || null < 0 || dup2(null, 1) < 0) return 1;
  close(null);
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&report);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
