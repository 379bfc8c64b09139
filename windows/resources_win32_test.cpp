// Tests of the Windows programs' resources, read back from navmeld.exe,
// wptview.exe and meldpanel.exe beside this test program the way Windows
// reads them: the version that Explorer's Details tab shows, the manifest's
// execution level, and each program's own icon in each of its sizes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "resources_win32.h"
#include "test_support.h"

namespace {

const char* const kPrograms[] = {"navmeld", "wptview", "meldpanel"};

std::wstring besideMe(const std::string& program) {
  const std::string path = testProgramFolder() + "/" + program + ".exe";
  return std::wstring(path.begin(), path.end());
}

}  // namespace

TEST(WindowsResources, EachProgramCarriesTheProjectsVersion) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string name = program;
    expectVersionResource(besideMe(program), CMAKE_PROJECT_VERSION, NAVMELD_COPYRIGHT, name + ".exe",
                          name == "meldpanel" ? "navmeld GUI: " : name + ": ");
  }
}

TEST(WindowsResources, EachProgramAsksForTheRightsOfItsUserOnly) {
  const std::string identity = "version=\"" + FourNumbers(CMAKE_PROJECT_VERSION).text() + "\"";
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Resources resources(besideMe(program));
    ASSERT_TRUE(resources.module());
    const std::string manifest = resources.manifest();
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("name=\"navmeld." + std::string(program) + "\" " + identity), std::string::npos)
        << manifest;
  }
}

// The icon directory of a group icon resource.
#pragma pack(push, 2)
struct IconEntry {
  BYTE width, height, colours, reserved;  // a width or height of 0 is 256
  WORD planes, bitsPerPixel;
  DWORD bytes;
  WORD id;
};
struct IconDirectory {
  WORD reserved, type, count;
};
#pragma pack(pop)

// The sizes of icon 1 of a program, the one Explorer shows, each loaded as
// Explorer and a window load it; and the bytes of each size's image.
std::map<int, std::string> iconImages(const Resources& resources) {
  std::map<int, std::string> images;
  const std::string group = resources.bytes(MAKEINTRESOURCEA(14), 1);  // RT_GROUP_ICON
  EXPECT_GE(group.size(), sizeof(IconDirectory)) << "no icon 1";
  if (group.size() < sizeof(IconDirectory)) return images;
  IconDirectory directory;
  std::memcpy(&directory, group.data(), sizeof directory);
  EXPECT_EQ(group.size(), sizeof directory + directory.count * sizeof(IconEntry));
  for (WORD i = 0; i < directory.count && sizeof directory + (i + 1) * sizeof(IconEntry) <= group.size(); ++i) {
    IconEntry entry;
    std::memcpy(&entry, group.data() + sizeof directory + i * sizeof entry, sizeof entry);
    const int width = entry.width ? entry.width : 256, height = entry.height ? entry.height : 256;
    EXPECT_EQ(width, height);
    EXPECT_EQ(entry.bitsPerPixel, 32) << width;
    const std::string image = resources.bytes(MAKEINTRESOURCEA(3), entry.id);  // RT_ICON
    EXPECT_EQ(image.size(), entry.bytes) << width;
    images[width] = image;
  }
  for (const auto& sized : images) {
    const int size = sized.first;
    HICON icon = static_cast<HICON>(LoadImageW(resources.module(), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
    EXPECT_TRUE(icon) << size;
    if (!icon) continue;
    ICONINFO info;
    EXPECT_TRUE(GetIconInfo(icon, &info)) << size;
    BITMAP colour = {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  return images;
}

TEST(WindowsResources, EachProgramHasAnIconOfItsOwnInEachSizeUpTo256) {
  std::map<std::string, std::string> programOf;  // a 32-pixel image, and whose it is
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Resources resources(besideMe(program));
    ASSERT_TRUE(resources.module());
    const std::map<int, std::string> images = iconImages(resources);
    std::set<int> sizes;
    for (const auto& sized : images) sizes.insert(sized.first);
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
    if (images.count(32) == 0) continue;
    const auto mine = programOf.emplace(images.at(32), program);
    EXPECT_TRUE(mine.second) << "the same icon as " << mine.first->second;
  }
}
