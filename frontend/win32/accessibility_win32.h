// What screen readers read of meldpanel's windows on Windows beyond what
// the controls' own texts and labels give them (MSAA, and UI Automation
// through its MSAA proxy): names and states of their own, set by dynamic
// annotation (IAccPropServices), and a live region that tells a notice.
// Where annotations are not implemented (Wine's oleacc), these set nothing
// and the controls' texts are what is read.
#pragma once

#include <windows.h>

#include <string>

// Names `control` for screen readers: a control without a visible label,
// or one whose text shows only part of what it says.
void setAccessibleName(HWND control, const std::wstring& name);
// Takes `control` out of what screen readers read (an empty status line),
// or puts it back.
void setAccessibleHidden(HWND control, bool hidden);

// A static control `id` of `parent` that shows nothing (it has no room) and
// is a polite live region: announce() sets its text and tells screen
// readers that it changed, which they read out wherever the focus is.
HWND makeNotice(HWND parent, int id);
void announce(HWND notice, const std::wstring& text);
