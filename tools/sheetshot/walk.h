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
//     a scroll bar, a scroll bar that shows is painted, a disabled list's
//     selected row is readable, and every caption is a text a person reads;
//   - no push button opens nothing without a word, unless it acts in place
//     (kInPlaceButtons) or hands the shell something to open (a web page); no tab strip runs past its control without scroll
//     arrows; no information icon sits on another control; no greyed value
//     keeps live arrows.
// Each finding names the window, the control and the step.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "windows.h"

namespace vx::sheetwalk {

// A window's class name in lower case, and its text.
std::u16string ClassOf(HWND h);
std::u16string TextOf(HWND h);

struct Options {
  // Writes the picture of every checked step as PREFIX-NNNNN.png when set.
  std::string picturePrefix;
  // Told every step before it runs (a crash names the step it happened in).
  std::function<void(const std::string& line)> log;
  // After both sheets: the printer's options set on its Configure page
  // (every one not installed gets its last choice, where the user may), and
  // the document sheet walked once more in landscape (its pages, without
  // their Defaults and the Easy Set list; each choice in a page's list
  // followed by leaving the page and coming back; popups opened and left
  // with Cancel), left with OK and opened again: every page shows what it
  // showed before OK.
  bool secondPass = true;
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
  // The push buttons pressed, by the key of the dialog they sit on and
  // their id: "105:1007" for a page's, "105:1295>1032" for a popup's.
  std::set<std::string> pressed;
  // What the push buttons that opened no popup handed the shell to open
  // outside the system ("open https://..."), by the same keys.
  std::map<std::string, std::vector<std::string>> shellOpened;
};

// A push button that a page or popup gives a person: some model of the
// series must let a person press it.  `where` is the key of its dialog as
// Findings::pressed names it.
struct GivenButton {
  std::string where;
  int id;
  std::string what;
};
// The buttons the sheets give a person that the walk looks for.
const std::vector<GivenButton>& GivenButtons();
// Each given button that none of the walks pressed, one line each.
std::vector<std::string> UnpressedButtons(const std::vector<Findings>& walks,
                                          const std::vector<GivenButton>& given = GivenButtons());

// What a walk of a fresh printer of the sample driver needs to reach every
// popup, stored for the current user: two overlay forms (made at 600 dpi, as
// the sample's jobs print) in the system root's C:\, registered for the
// printer as Overlay Information registers imported forms, and a first
// per-page setting list whose one entry puts a tab sheet with a caption
// before page 2 (its Caption Detail opens only for such an entry).  False
// when they cannot be stored.
bool StoreSampleUserData(const std::u16string& printer);

// Sets every option of the printer sheet's Configure page that is not
// installed to its last choice and leaves the sheet with OK, as an
// administrator equips the printer; names the options set ("" for none:
// an ordinary user cannot change them).
std::string InstallOptions(HANDLE printer);

// Gives option `option` of the printer sheet's Configure page the choice
// shown as `choice` and leaves the sheet with OK, as an administrator
// changes the printer's equipment; false when the page offers no such
// option or choice, or the user may not change it.
bool SetOption(HANDLE printer, const std::u16string& option, const std::u16string& choice);

// Walks both sheets of printer `printer` as the current user.
Findings WalkPrinter(const std::u16string& printer, const Options& options = {});

// Walks one open dialog that belongs to no printer's sheet (a dialog a
// test made) as a page is walked: its lists, push buttons, check boxes and
// the popups they open, with the same checks; findings name it `name`.
Findings WalkDialog(HWND dialog, const std::string& name, const Options& options = {});

// The layout checks of one window's visible controls (text fit, controls
// inside their parents and apart from each other, scroll bars present and
// painted, readable disabled lists, captions), each finding prefixed with
// `where`.
std::vector<std::string> CheckLayout(HWND window, const std::string& where);

// What the visible controls of `dialog` (and the dialogs it holds) show:
// a list's chosen item, a box's or radio button's check, a field's text, a
// slider's position, each marked when greyed; keyed "WHERE: control N".
void ShownValues(HWND dialog, const std::string& where, std::map<std::string, std::string>& out);

// The label of tab `i` of a tab control.
std::string TabText(HWND tab, int i);

// A picture of `window` with the dropped list of `combo` laid over it where
// it shows, on a canvas that holds both (the list is a window of its own);
// null when the list is not there.  Delete it with DeleteObject.
HBITMAP PictureWithDroppedList(HWND window, HWND combo);

}  // namespace vx::sheetwalk
