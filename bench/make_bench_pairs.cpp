// Writes the input files of the benchmark into a folder:
//   make_bench_pairs FOLDER [NAME...]
// makes FOLDER/PAIR_axis.wpt and FOLDER/PAIR_allies.wpt for each named pair
// (typical, largest, hostile) and FOLDER/NAME.wpt for all_to_all and
// crossing, or all of them when none is named.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_pairs.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_bench_pairs FOLDER [typical|largest|hostile|all_to_all|crossing...]\n");
    return 2;
  }
  std::string folder = argv[1];
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) {
    names = benchPairNames();
    names.insert(names.end(), {"all_to_all", "crossing"});
  }

  for (const std::string& name : names) {
    if (name == "all_to_all" || name == "crossing") {
      std::string path = folder + "/" + name + ".wpt";
      if (!writeWptFile(path, name == "all_to_all" ? allToAllFile() : crossingFile())) {
        std::fprintf(stderr, "make_bench_pairs: could not write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s\n", path.c_str());
      continue;
    }
    BenchPair pair;
    if (!makeBenchPair(name, &pair)) {
      std::fprintf(stderr, "make_bench_pairs: no pair named %s\n", name.c_str());
      return 2;
    }
    std::string axis = folder + "/" + name + "_axis.wpt";
    std::string allies = folder + "/" + name + "_allies.wpt";
    if (!writeWptFile(axis, pair.axis) || !writeWptFile(allies, pair.allies)) {
      std::fprintf(stderr, "make_bench_pairs: could not write %s\n", name.c_str());
      return 1;
    }
    std::printf("%s %s\n", axis.c_str(), allies.c_str());
  }
  return 0;
}
