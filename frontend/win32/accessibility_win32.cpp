#include "accessibility_win32.h"

#include <oleacc.h>

namespace {

// UI Automation's LiveSetting property, which an annotation gives to a
// window's MSAA object; its value Polite waits for the screen reader to
// finish what it says.
const GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
const LONG kPolite = 1;

// The annotation service of this thread's apartment, made once; null where
// there is none.
IAccPropServices* annotations() {
  static IAccPropServices* services = [] {
    IAccPropServices* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&made))))
      made = nullptr;
    return made;
  }();
  return services;
}

void annotate(HWND control, const GUID& property, VARIANT value) {
  if (IAccPropServices* services = annotations())
    services->SetHwndProp(control, DWORD(OBJID_CLIENT), CHILDID_SELF, property, value);
}

}  // namespace

void setAccessibleName(HWND control, const std::wstring& name) {
  if (IAccPropServices* services = annotations())
    services->SetHwndPropStr(control, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
}

void setAccessibleHidden(HWND control, bool hidden) {
  if (!hidden) {
    if (IAccPropServices* services = annotations())
      services->ClearHwndProps(control, DWORD(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_STATE, 1);
    return;
  }
  VARIANT state;
  state.vt = VT_I4;
  state.lVal = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_READONLY;
  annotate(control, PROPID_ACC_STATE, state);
}

LabelReading* annotatedLabelReading() {
  struct Annotated : LabelReading {
    void setName(HWND label, const std::wstring& name) override { setAccessibleName(label, name); }
    void setHidden(HWND label, bool hidden) override { setAccessibleHidden(label, hidden); }
  };
  static Annotated annotated;
  return &annotated;
}

void announce(HWND window, HWND notices[2], const std::wstring& text) {
  if (notices[0]) DestroyWindow(notices[0]);
  notices[0] = notices[1];
  notices[1] = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0, window,
                               nullptr, nullptr, nullptr);
  if (!notices[1]) return;
  VARIANT polite;
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  annotate(notices[1], kLiveSettingProperty, polite);
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, notices[1], OBJID_CLIENT, CHILDID_SELF);
}
