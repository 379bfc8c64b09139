// Tests of what the Win32 window tells screen readers of its status labels,
// in process, through a recording LabelReading: each label is read by its
// whole text however it is shortened, and only a label with text is read.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "accessibility_win32.h"
#include "main_window_win32.h"
#include "test_support.h"
#include "wide_text_win32.h"

namespace {

class RecordedReading : public LabelReading {
 public:
  void setName(HWND label, const std::wstring& name) override { names[label] = name; }
  void setHidden(HWND label, bool isHidden) override { hidden[label] = isHidden; }
  std::map<HWND, std::wstring> names;
  std::map<HWND, bool> hidden;
};

std::wstring textOf(HWND window) {
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, &text[0], int(text.size()))));
  return text;
}

TEST(StatusLabelsWin32, ReadWholeAndOnlyWithText) {
  ASSERT_TRUE(registerMeldpanelClasses(GetModuleHandleW(nullptr)));
  // A folder whose name the banner line has no room for.
  TempDir dir;
  const std::string folder = dir.file(std::string(90, 'f'));
  ASSERT_TRUE(CreateDirectoryW(toWide(folder).c_str(), nullptr));
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  RecordedReading reading;
  HWND window = createMainWindow(GetModuleHandleW(nullptr), SW_HIDE, folder, &reading);
  ASSERT_NE(window, nullptr) << GetLastError();
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    HWND label = GetDlgItem(window, kLblLabel1 + k);
    ASSERT_NE(label, nullptr);
    const std::wstring shown = textOf(label);
    ASSERT_TRUE(reading.hidden.count(label));
    // Read exactly when it shows text.
    EXPECT_EQ(reading.hidden[label], shown.empty());
    if (shown.empty()) continue;
    ASSERT_TRUE(reading.names.count(label));
    const std::wstring& name = reading.names[label];
    if (k == 1) {
      // The banner shows shortened, and is read whole.
      EXPECT_NE(shown, name);
      EXPECT_NE(shown.find(L"\x2026"), std::wstring::npos) << fromWide(shown.data(), shown.size());
      EXPECT_NE(name.find(toWide(std::string(90, 'f'))), std::wstring::npos) << fromWide(name.data(), name.size());
    } else {
      EXPECT_EQ(name, shown);
    }
  }
  DestroyWindow(window);
  SetCurrentDirectoryW(saved);
  // The window's end posted a quit to this thread; it is taken off.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace
