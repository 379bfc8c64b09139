// Where the controls of meldpanel's window stand, for a client area of the
// size the window opens at or any larger one. Both windows (Qt and Win32)
// place their controls by it when they open and whenever they are resized:
// the list and the status panel take the room gained, half of the height
// each, the options and the buttons beside the list stay where they are,
// and the controls keep their order. Places are in twips (1/1440 inch; 15
// make a pixel at 96 dots per inch), a control's relative to its frame.
#pragma once

struct TwipRect {
  int left, top, width, height;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};

// The client area the window opens at, which is also the least it can be
// made.
constexpr int kClientWidth = 5550, kClientHeight = 4860;

struct WindowLayout {
  TwipRect setupFrame, statusFrame;  // in the client area
  // In setupFrame. Combine stands in the row of push buttons below the
  // options, Picture beside it below the list, which it follows down as
  // the list grows; Folder above them.
  TwipRect files, folder, axis, allies, combine, picture;
  // In statusFrame: status label k (lblLabel1(k)). Taller labels have room
  // for a line that wraps.
  TwipRect label(int k) const { return {labelLeft, labelTop + labelPitch * k, labelWidth, labelPitch + 15}; }
  int labelLeft, labelTop, labelWidth, labelPitch;
};

// The places for a client area of `width` x `height` twips, holding
// `labels` status labels; a smaller area gets the places of the least one.
WindowLayout layoutWindow(int width, int height, int labels);
