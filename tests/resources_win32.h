// A Windows program's resources read back as Windows reads them, for the
// tests of the programs and of the installer: any resource's bytes, and the
// version that Explorer's Details tab shows, checked against the project's.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A version as Windows keeps it, four numbers (1.0 is 1.0.0.0).
struct FourNumbers {
  unsigned part[4] = {0, 0, 0, 0};
  explicit FourNumbers(const char* version) {
    std::sscanf(version, "%u.%u.%u.%u", &part[0], &part[1], &part[2], &part[3]);
  }
  DWORD high() const { return DWORD(part[0] << 16 | part[1]); }
  DWORD low() const { return DWORD(part[2] << 16 | part[3]); }
  std::string text() const {
    return std::to_string(part[0]) + "." + std::to_string(part[1]) + "." + std::to_string(part[2]) + "." +
           std::to_string(part[3]);
  }
};

// A program opened for its resources only.
class Resources {
 public:
  explicit Resources(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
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
  // The manifest, as CreateProcess reads it.
  std::string manifest() const { return bytes(MAKEINTRESOURCEA(24), 1); }  // RT_MANIFEST

 private:
  HMODULE module_;
};

// Expects the version resource of the program `path` to carry `version`
// (the project's) as numbers and as text, the product's name, the licence
// line beginning with `copyright`, `originalName`, and a description that
// begins with `description`.
inline void expectVersionResource(const std::wstring& path, const char* version, const char* copyright,
                                  const std::string& originalName, const std::string& description) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

  const FourNumbers numbers(version);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, numbers.high());
  EXPECT_EQ(fixed->dwFileVersionLS, numbers.low());
  EXPECT_EQ(fixed->dwProductVersionMS, numbers.high());
  EXPECT_EQ(fixed->dwProductVersionLS, numbers.low());
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

  // The strings of U.S. English in Unicode, as ASCII.
  auto value = [&](const wchar_t* key) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    wchar_t* text = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars) || !text)
      return std::string("<none>");
    std::string ascii;
    for (; *text; ++text) ascii.push_back(*text < 128 ? char(*text) : '?');
    return ascii;
  };
  EXPECT_EQ(value(L"FileVersion"), version);
  EXPECT_EQ(value(L"ProductVersion"), version);
  EXPECT_EQ(value(L"ProductName"), "navmeld");
  EXPECT_EQ(value(L"OriginalFilename"), originalName);
  EXPECT_EQ(value(L"FileDescription").rfind(description, 0), 0u) << value(L"FileDescription");
  const std::string licence = value(L"LegalCopyright");
  EXPECT_EQ(licence.rfind(copyright, 0), 0u) << licence;
  EXPECT_NE(licence.find("MIT License"), std::string::npos) << licence;
}
