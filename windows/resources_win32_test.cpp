// Tests of the Windows programs' resources, read back from navmeld.exe,
// wptview.exe and meldpanel.exe beside this test program the way Windows
// reads them: the version that Explorer's Details tab shows, the manifest's
// execution level, and each program's own icon in each of its sizes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const char* const kPrograms[] = {"navmeld", "wptview", "meldpanel"};

std::string besideMe(const std::string& program) { return testProgramFolder() + "/" + program + ".exe"; }

// The project's version as Windows keeps it, four numbers (1.0 is 1.0.0.0).
struct FourNumbers {
  unsigned part[4] = {0, 0, 0, 0};
  DWORD high() const { return DWORD(part[0] << 16 | part[1]); }
  DWORD low() const { return DWORD(part[2] << 16 | part[3]); }
  std::string text() const {
    return std::to_string(part[0]) + "." + std::to_string(part[1]) + "." + std::to_string(part[2]) + "." +
           std::to_string(part[3]);
  }
};

FourNumbers projectVersion() {
  FourNumbers version;
  std::sscanf(CMAKE_PROJECT_VERSION, "%u.%u.%u.%u", &version.part[0], &version.part[1], &version.part[2],
              &version.part[3]);
  return version;
}

// A resource module opened for its resources only.
class Resources {
 public:
  explicit Resources(const std::string& path)
      : module_(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Resources() {
    if (module_) FreeLibrary(module_);
  }
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  HMODULE module() const { return module_; }
  // The bytes of resource `id` of `type`; empty when there is none.
  std::string bytes(LPCSTR type, WORD id) const {
    HRSRC found = module_ ? FindResourceA(module_, MAKEINTRESOURCEA(id), type) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module_, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char*>(data), SizeofResource(module_, found)) : std::string();
  }

 private:
  HMODULE module_;
};

std::string narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(*text < 128 ? char(*text) : '?');
  return out;
}

}  // namespace

TEST(WindowsResources, EachProgramCarriesTheProjectsVersion) {
  const FourNumbers version = projectVersion();
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string file = besideMe(program);
    const std::wstring path(file.begin(), file.end());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, version.high());
    EXPECT_EQ(fixed->dwFileVersionLS, version.low());
    EXPECT_EQ(fixed->dwProductVersionMS, version.high());
    EXPECT_EQ(fixed->dwProductVersionLS, version.low());
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    auto value = [&](const wchar_t* key) {
      const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
      wchar_t* text = nullptr;
      UINT chars = 0;
      if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars) || !text)
        return std::string("<none>");
      return narrow(text);
    };
    EXPECT_EQ(value(L"FileVersion"), CMAKE_PROJECT_VERSION);
    EXPECT_EQ(value(L"ProductVersion"), CMAKE_PROJECT_VERSION);
    EXPECT_EQ(value(L"ProductName"), "navmeld");
    EXPECT_EQ(value(L"OriginalFilename"), std::string(program) + ".exe");
    EXPECT_EQ(value(L"FileDescription").rfind(std::string(program) == "meldpanel" ? "navmeld GUI: " : program, 0),
              0u)
        << value(L"FileDescription");
    const std::string copyright = value(L"LegalCopyright");
    EXPECT_EQ(copyright.rfind(NAVMELD_COPYRIGHT, 0), 0u) << copyright;
    EXPECT_NE(copyright.find("MIT License"), std::string::npos) << copyright;
  }
}

TEST(WindowsResources, EachProgramAsksForTheRightsOfItsUserOnly) {
  const std::string identity = "version=\"" + projectVersion().text() + "\"";
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Resources resources(besideMe(program));
    ASSERT_TRUE(resources.module());
    const std::string manifest = resources.bytes(MAKEINTRESOURCEA(24), 1);  // RT_MANIFEST, as CreateProcess reads it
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
