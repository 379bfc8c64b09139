// How fast meldpanel's list fills from a large folder and follows it:
// listMatchingFiles alone, the Qt list filled from it, and the time from a
// file created in the folder to the window's list showing it. Run on Qt's
// offscreen platform by bench/run.sh:
//   meldpanel_bench [--benchmark_...]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "file_list_box.h"
#include "main_window.h"
#include "folder_files.h"
#include "main_window_core.h"
#include "test_support.h"

namespace {

// A folder of `count` Axis files, as many Allies files and as many others.
class BigFolder {
 public:
  explicit BigFolder(int count) {
    for (int i = 0; i < count; ++i) {
      for (const char* kind : {"_axis.wpt", "_allies.wpt", "_notes.txt"}) {
        FILE* f = std::fopen(dir_.file("map" + std::to_string(100000 + i) + kind).c_str(), "wb");
        if (f) std::fclose(f);
      }
    }
  }
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
};

void BM_ListMatchingFiles(benchmark::State& state) {
  BigFolder folder(int(state.range(0)));
  std::vector<std::string> names;
  std::string error;
  for (auto _ : state) {
    listMatchingFiles(folder.path(), "*axis*.wpt", &names, &error);
    benchmark::DoNotOptimize(names.data());
  }
  if (names.size() != size_t(state.range(0))) state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FileListBoxFill(benchmark::State& state) {
  BigFolder folder(int(state.range(0)));
  const QString saved = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(folder.path()));
  FileListBox list;
  list.resize(249, 110);
  list.show();
  for (auto _ : state) {
    list.setPattern(QStringLiteral("*axis*.wpt"));
    QApplication::processEvents();  // laid out and painted
  }
  if (list.count() != state.range(0)) state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  QDir::setCurrent(saved);
}

// From a file created in the folder to the window's list holding it: the
// watcher's event, the new listing and the fill.
void BM_FolderEventToList(benchmark::State& state) {
  BigFolder folder(int(state.range(0)));
  const QString saved = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(folder.path()));
  auto window = std::make_unique<MainWindow>();
  window->show();
  QApplication::processEvents();
  auto* list = window->findChild<QListWidget*>(QStringLiteral("filFiles"));
  const std::string added = folder.file("new_axis.wpt");
  auto waitForCount = [&](int count) {
    QElapsedTimer patience;
    patience.start();
    while (list->count() != count && patience.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return list->count() == count;
  };
  const int before = list->count();
  for (auto _ : state) {
    FILE* f = std::fopen(added.c_str(), "wb");
    if (f) std::fclose(f);
    if (!waitForCount(before + 1)) state.SkipWithError("the list did not follow");
    state.PauseTiming();
    std::remove(added.c_str());
    if (!waitForCount(before)) state.SkipWithError("the list did not follow");
    state.ResumeTiming();
  }
  window.reset();
  QDir::setCurrent(saved);
}

BENCHMARK(BM_ListMatchingFiles)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
// Per entry the same at every size: the fill is linear (items_per_second).
BENCHMARK(BM_FileListBoxFill)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderEventToList)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
