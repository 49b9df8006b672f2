// The walk through a printer's document and printer sheets as a person
// clicks through them: every page shown, every drop-down list opened, every
// push button pressed and the popup it opens walked the same way (left once
// with Cancel, once with OK and once after its Default button), a right
// click on every page and every page switched away and back.  After each
// step the walk checks what a person would notice:
//   - no window is left open behind the walk;
//   - nothing changed that the person did not change (the sheet's working
//     settings, the Easy Set choice and its modified mark, the printer's
//     stored data) after showing pages, opening lists, right clicks and
//     popups left with Cancel;
//   - every visible text fits its control, no control sticks out of its
//     parent or covers another one, a list with more rows than it shows has
//     a scroll bar, a disabled list's selected row is readable, and every
//     caption is a text a person reads.
// Each finding names the window, the control and the step.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace vx::sheetwalk {

struct Options {
  // Writes the picture of every checked step as PREFIX-NNNNN.png when set.
  std::string picturePrefix;
  // Told every step before it runs (a crash names the step it happened in).
  std::function<void(const std::string& line)> log;
};

struct Figures {
  int pages = 0;   // sheet pages shown
  int popups = 0;  // popups opened
  int steps = 0;   // steps checked
};

struct Findings {
  Figures figures;
  std::vector<std::string> faults;  // what the walk found
  std::vector<std::string> known;   // found and listed as known (kKnownFaults)
  bool opened = false;              // both sheets opened
};

// What a walk of a fresh printer of the sample driver needs to reach every
// popup, stored for the current user: two overlay forms (made at 600 dpi, as
// the sample's jobs print) in the system root's C:\, registered for the
// printer as Overlay Information registers imported forms, and a first
// per-page setting list whose one entry puts a tab sheet with a caption
// before page 2 (its Caption Detail opens only for such an entry).  False
// when they cannot be stored.
bool StoreSampleUserData(const std::u16string& printer);

// Walks both sheets of printer `printer` as the current user.
Findings WalkPrinter(const std::u16string& printer, const Options& options = {});

// The layout checks of one window's visible controls (text fit, controls
// inside their parents and apart from each other, scroll bars, readable
// disabled lists, captions), each finding prefixed with `where`.
std::vector<std::string> CheckLayout(HWND window, const std::string& where);

// The label of tab `i` of a tab control.
std::string TabText(HWND tab, int i);

// A picture of `window` with the dropped list of `combo` laid over it where
// it shows, on a canvas that holds both (the list is a window of its own);
// null when the list is not there.  Delete it with DeleteObject.
HBITMAP PictureWithDroppedList(HWND window, HWND combo);

}  // namespace vx::sheetwalk
