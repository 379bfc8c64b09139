// The command line of meldpanel's screenshot programs, one rule for the Qt
// and the Win32 one:
//   meldpanel_screenshot [--merged] OUTPUT.png [WIDTHxHEIGHT]
#pragma once

#include <cstdio>
#include <cstring>

struct ScreenshotArguments {
  bool merged = false;      // after a merge of the folder's first pair
  const char* output = nullptr;
  int width = 0;            // 0: the window's own size
  int height = 0;
};

// False, with the usage printed, for any other command line.
inline bool parseScreenshotArguments(int argc, char* argv[], ScreenshotArguments* arguments) {
  arguments->merged = argc > 1 && std::strcmp(argv[1], "--merged") == 0;
  const int first = arguments->merged ? 2 : 1;  // OUTPUT.png
  if (argc < first + 1 || argc > first + 2 ||
      (argc == first + 2 && std::sscanf(argv[first + 1], "%dx%d", &arguments->width, &arguments->height) != 2)) {
    std::fprintf(stderr, "usage: meldpanel_screenshot [--merged] OUTPUT.png [WIDTHxHEIGHT]\n");
    return false;
  }
  arguments->output = argv[first];
  return true;
}
