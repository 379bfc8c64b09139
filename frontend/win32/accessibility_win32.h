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

// The two calls that tell screen readers what a status label reads, its
// name and whether it is read at all, behind one interface: the window
// makes them through it, and a test records them, since Wine's oleacc
// keeps no annotation to read back.
class LabelReading {
 public:
  virtual ~LabelReading() = default;
  virtual void setName(HWND label, const std::wstring& name) = 0;
  virtual void setHidden(HWND label, bool hidden) = 0;
};
// The one that annotates: setAccessibleName and setAccessibleHidden.
LabelReading* annotatedLabelReading();

// Tells `text` through screen readers, wherever the focus is: a new static
// control of `window` that shows nothing (it has no room), a polite live
// region whose change screen readers read out. Each notice is a control of
// its own, so that one read after the next has come still reads its own
// text: `notices` holds the last two, and older ones go.
void announce(HWND window, HWND notices[2], const std::wstring& text);
