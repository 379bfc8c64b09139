/*
 * Loads waypoint files one after another into a single store and turns the result into a view that
 * no longer needs the store. Each load records where that file's waypoints and pairs begin, and
 * those starts are later used to tell which file an entry came from. The sources must therefore be
 * complete before the store is gathered. Gathering copies the records, sorts out their links and
 * marks the waypoints unfit for the picture's scale, and the notes about the inputs come last.
 */
#include "merge_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "input_file.h"
#include "link_warnings.h"
#include "messages.h"
#include "printable_text.h"
#include "waypoint_file.h"

namespace {

// The lines of each message, a message without line end being one line.
void collectLines(const char* text, void* context) {
  auto* lines = static_cast<std::vector<std::string>*>(context);
  const char* start = text;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      lines->emplace_back(start, p);
      start = p + 1;
    }
  }
  // Text after the last line end still counts: "a\nb" gives two lines, while "a\n" gives only "a".
  if (*start) lines->emplace_back(start);
}

bool isLoadingLine(const std::string& line) { return line.rfind("loading waypoint file: ", 0) == 0; }

// Reinterprets the bits instead of converting the number, so 0x3f800000 becomes 1.0.
float asFloat(uint32_t word) {
  float f;
  std::memcpy(&f, &word, sizeof f);
  return f;
}

// Works on its own copy, since nth_element reorders it. The list must not be empty; an even count
// gives the upper middle, so {1, 2, 3, 4} gives 3.
double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Waypoints of a crafted file can lie anywhere a float reaches. Those more
// than 64 times the typical distance from the middle of the rest (and at
// least 16384 units off) are left out of the picture's scale.
void placeWaypoints(std::vector<WaypointView>* waypoints) {
  std::vector<double> xs, ys;
  for (WaypointView& w : *waypoints) {
    // Only x and y decide the placement. A NaN must stay out of the lists, as it would break the
    // ordering that the median relies on.
    if (!std::isfinite(w.origin[0]) || !std::isfinite(w.origin[1])) {
      w.placement = Placement::kNotFinite;
      continue;
    }
    xs.push_back(w.origin[0]);
    ys.push_back(w.origin[1]);
  }
  if (xs.empty()) return;
  const double midX = median(xs), midY = median(ys);
  auto distance = [&](const WaypointView& w) {
    // The larger of the two offsets, taken in double so that two extreme floats cannot overflow
    // when subtracted.
    return std::max(std::fabs(double(w.origin[0]) - midX), std::fabs(double(w.origin[1]) - midY));
  };
  std::vector<double> distances;
  for (const WaypointView& w : *waypoints)
    if (w.placement == Placement::kPlaced) distances.push_back(distance(w));
  // A median distance of 100 is raised to 256 and gives 16384; one of 1000 gives 64000.
  const double limit = 64.0 * std::max(median(distances), 256.0);
  for (WaypointView& w : *waypoints)
    if (w.placement == Placement::kPlaced && distance(w) > limit) w.placement = Placement::kFarOff;
}

std::string mapNameText(const std::string& mapname) { return mapname.empty() ? "(none)" : printableText(mapname); }

void addNotes(MergeView* view) {
  const std::vector<SourceFile>& sources = view->sources;
  if (sources.size() == 1 && sources[0].count > kMaxWaypointsPerFile)
    view->notes.push_back("navmeld would refuse this file as an input: " + std::to_string(sources[0].count) +
                          " waypoints, " + std::to_string(kMaxWaypointsPerFile) + " at most");
  if (sources.size() != 2) return;
  // By identity: two names of one file (a link, "./", another case on Windows).
  if (isSameRegularFile(sources[0].path, sources[1].path)) {
    view->notes.push_back("both names are one file: " + printablePath(sources[0].path) + " and " +
                          printablePath(sources[1].path) + "; navmeld would merge it with itself");
  } else if (sources[0].mapname != sources[1].mapname) {
    view->notes.push_back("the files name different maps: " + mapNameText(sources[0].mapname) + " and " +
                          mapNameText(sources[1].mapname) + "; navmeld names the result after the first");
  }
}

}  // namespace

// The last source that starts at or before k wins, so a file without pairs is passed over: with
// starts 0, 3 and 3, pair 3 belongs to source 2.
int pairSource(const MergeView& view, size_t k) {
  int source = 0;
  for (size_t s = 1; s < view.sources.size(); ++s)
    if (k >= view.sources[s].firstPair) source = int(s);
  return source;
}

bool isExempt(const WaypointView& w) { return (w.flags & kExemptBits) != 0; }
bool hasWayBit(const WaypointView& w) { return (w.flags & kWayBit) != 0; }

void gatherStore(const WaypointStore& store, MergeView* view) {
  const int32_t count = store.waypointCount;
  view->mapname = store.mapname;
  view->waypoints.assign(size_t(count), WaypointView());
  view->pathEntries = view->wayEntries = view->warningCount = 0;

  PathCensus census;
  takePathCensus(store, &census);
  // seen[t] == i once waypoint i's list being read has named t.
  std::vector<int32_t> seen(size_t(count), -1), seenWay(size_t(count), -1);
  for (int32_t i = 0; i < count; ++i) {
    WaypointView& w = view->waypoints[size_t(i)];
    const WaypointRecord& record = store.records[i];
    for (const SourceFile& source : view->sources)
      if (i >= source.first) w.source = int(&source - view->sources.data());
    w.flags = record.flags;
    for (int k = 0; k < 3; ++k) w.origin[k] = asFloat(record.origin[k]);
    w.warnings = linkWarnings(store, census, i);
    // Counts warnings, not waypoints: one with both bits adds two.
    for (unsigned bit : {kNoPathsWarning, kNotReachedWarning}) view->warningCount += (w.warnings & bit) ? 1 : 0;

    forEachLink(store.pathHeads[i], [&](int16_t t) {
      // Entries are counted before duplicates are dropped: with 10 waypoints, the list 5, 5, 900
      // gives three entries, one path and one stray.
      ++w.pathEntries;
      if (t >= 0 && t < count) {
        if (seen[size_t(t)] != i) {
          seen[size_t(t)] = i;
          w.paths.push_back(t);
        }
        return;
      }
      ++w.strayEntries;
      if (w.strays.size() < kStrayExamples && std::find(w.strays.begin(), w.strays.end(), t) == w.strays.end())
        w.strays.push_back(t);
    });
    forEachLink(store.wayHeads[i], [&](int16_t t) {
      ++w.wayEntries;
      // The store keeps only way links between waypoints in use.
      if (seenWay[size_t(t)] != i) {
        seenWay[size_t(t)] = i;
        w.ways.push_back(t);
      }
    });
    std::sort(w.paths.begin(), w.paths.end());
    std::sort(w.ways.begin(), w.ways.end());
    std::sort(w.strays.begin(), w.strays.end());
    view->pathEntries += w.pathEntries;
    view->wayEntries += w.wayEntries;
  }
  // The paths are distinct and in range by now, so no check is needed, and rising i leaves each
  // reachedFrom list sorted.
  for (int32_t i = 0; i < count; ++i)
    for (int16_t t : view->waypoints[size_t(i)].paths) view->waypoints[size_t(t)].reachedFrom.push_back(int16_t(i));

  view->pairs.clear();
  // Copying from the start keeps each pair's index as it was in the store, which pairSource
  // depends on.
  for (const PairEntry& pair : store.pairs) {
    if (pair.first == -1) break;
    view->pairs.push_back(pair);
  }
  placeWaypoints(&view->waypoints);
}

bool loadMergeView(const std::vector<std::string>& paths, MergeView* view, std::string* refused,
                   std::vector<std::string>* error) {
  const auto store = std::make_unique<WaypointStore>();
  view->sources.clear();
  view->loaderMessages.clear();
  view->notes.clear();
  // A file viewed alone may exceed the merge limit; addNotes then reports it.
  const int32_t maxWaypoints = paths.size() == 1 ? kMaxSlots : kMaxWaypointsPerFile;
  for (size_t k = 0; k < paths.size(); ++k) {
    const bool second = k > 0;
    std::vector<std::string> lines;
    LoadedFileInfo info{};
    setMessageSink(collectLines, &lines);
    // The counts before the load are the indexes at which this file's entries will start.
    const int32_t first = store->waypointCount;
    const size_t firstPair = size_t(store->pairCount);
    // Cleared so that an earlier file's description is not taken for this one's.
    store->description[0] = '\0';
    bool loaded = loadWaypointFile(*store, paths[k].c_str(), second, &info, maxWaypoints);
    // The sink points at this iteration's lines, so it is removed before they go, on failure too.
    setMessageSink(nullptr, nullptr);
    lines.erase(std::remove_if(lines.begin(), lines.end(), isLoadingLine), lines.end());
    if (!loaded) {
      *refused = paths[k];
      *error = lines;
      return false;
    }
    view->loaderMessages.insert(view->loaderMessages.end(), lines.begin(), lines.end());
    SourceFile source;
    source.path = paths[k];
    source.version = info.version;
    source.first = first;
    source.count = info.count;
    source.mapname = info.mapname;
    source.firstPair = firstPair;
    if (info.version >= kFirstVersionWithDescription) source.description = store->description;
    view->sources.push_back(source);
  }
  if (view->sources.size() == 1) {
    view->description = view->sources[0].description;
  } else {
    // What navmeld writes into the combined file.
    view->description = std::string("Combined waypoints for\n\n") + store->mapname + "\n";
  }
  gatherStore(*store, view);
  addNotes(view);
  return true;
}
