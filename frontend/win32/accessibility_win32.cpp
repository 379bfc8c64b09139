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

HWND makeNotice(HWND parent, int id) {
  HWND notice = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  VARIANT polite;
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  annotate(notice, kLiveSettingProperty, polite);
  return notice;
}

void announce(HWND notice, const std::wstring& text) {
  SetWindowTextW(notice, text.c_str());
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, notice, OBJID_CLIENT, CHILDID_SELF);
}
