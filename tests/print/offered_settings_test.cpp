// Every setting the document sheet offers reaches the job.  On each sample
// model, every value each page and the popups its buttons open offer (a
// list's item, a check box turned over, a radio button, a list box's row,
// and the controls a check box or radio button turns on, with it, and
// behind each tab of a popup's tab strip, clicked as a person clicks it), set
// alone from the defaults as a person sets it and left with OK, is printed
// the way vxprint prints a document; the job must differ from the job of
// the defaults (a PJL line, a page operator or its attributes, another page
// count), or the value is one of a short list of settings that do not reach
// the job, each with its reason.  A value a setting turns on is set after
// it, and its job must differ from the job of that setting alone.  The job
// must carry the value as the model's tables give it: each PJL line it adds
// is a command of the tables, an option named as a command prints that
// command, a medium chosen is the pages' medium, a text typed is in the job.
// A paper source chosen must also change the pages' source.  Each distinct setting is printed once per model; the
// rows of a page share one system root, and the pages run as tests of their
// own, in parallel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <regex>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commctrl.h"
#include "lookup_miss_log.h"
#include "mini_pdf.h"
#include "pdfprint.h"
#include "prsht.h"
#include "pxl.h"
#include "qmdc/qmdc.h"
#include "records/devmode.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "walk.h"
#include "windows.h"
#include "winspool.h"

namespace {

std::string U8(const std::u16string& s) { return vx::ToUtf8(s); }

// ---------------------------------------------------------------------------
// Controls as a person reaches them.

using vx::sheetwalk::ClassOf;
using vx::sheetwalk::TextOf;

DWORD ButtonType(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK; }
bool IsCheck(HWND h) {
  const DWORD t = ButtonType(h);
  return ClassOf(h) == u"button" && (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE);
}
bool IsRadio(HWND h) {
  const DWORD t = ButtonType(h);
  return ClassOf(h) == u"button" && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}
bool IsPush(HWND h) {
  const DWORD t = ButtonType(h);
  return ClassOf(h) == u"button" && (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON);
}
bool Reachable(HWND h) {
  for (HWND w = h; w; w = GetParent(w)) {
    if (!IsWindowVisible(w) || !IsWindowEnabled(w)) return false;
    if (ClassOf(w) == u"#32770" && !(GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return true;
}

// The controls of a dialog, those of the dialogs it holds included, in
// window order.
void Controls(HWND dialog, std::vector<HWND>& out) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == u"#32770") Controls(c, out);
    else out.push_back(c);
  }
}

constexpr int kOutputMethod = 1138;  // the Basics page's output method list

// The control `id` a person can reach in `dialog`; null when none.
HWND Find(HWND dialog, int id) {
  std::vector<HWND> all;
  Controls(dialog, all);
  for (HWND c : all)
    if (GetDlgCtrlID(c) == id && Reachable(c)) return c;
  return nullptr;
}

std::u16string ItemText(HWND c, int i, bool list) {
  const LRESULT n = SendMessageW(c, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n <= 0 || n >= 300) return {};
  WCHAR t[300] = {};
  SendMessageW(c, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
  return t;
}

// Push buttons that open no popup of settings: they close the dialog, put
// its defaults back, act in place or show help, or keep the settings as an
// Easy Set (Save) or read one from a file (Import).
bool OpensSettings(int id) {
  static const std::set<int> kNot = {IDOK,   IDCANCEL, 9 /* Help */, 1032 /* Defaults */, 1130 /* figure */,
                                     1133 /* Save */, 1911 /* Import */,
                                     1102,   1098 /* per-page list rows */, 1549, 1540, 1602, 1342, 1679, 1680,
                                     1899,   1908,     1909,         1914,                827,  828, 829, 830, 831,
                                     838,    813,      2265,         3567,                1782};
  return !kNot.count(id);
}

// ---------------------------------------------------------------------------
// One thing a person does, and where.

// A step of the way to a dialog is a push button pressed, by its id, or a
// tab of a popup's tab strip clicked, kept as a negative number.
int TabStep(int control, int index) { return -(control * 100 + index + 1); }
bool IsTabStep(int step) { return step < 0; }
int TabControlOf(int step) { return (-step - 1) / 100; }
int TabIndexOf(int step) { return (-step - 1) % 100; }
// How many popups deep a way leads.
size_t Popups(const std::vector<int>& path) {
  return static_cast<size_t>(std::count_if(path.begin(), path.end(), [](int step) { return !IsTabStep(step); }));
}

struct Act {
  std::vector<int> path;  // the push buttons pressed (and tabs clicked) from the page to reach the dialog
  int id = 0;
  enum Kind { kItem, kToggle, kRadio, kRow, kSlide, kType, kSpin } kind = kItem;
  int index = 0;         // the list's item or row, the slider's or spin button's position
  std::u16string label;  // what the person sees of it; the text typed
  bool secret = false;   // typed into a password field
  bool number = false;   // typed into a number field
  bool probe = false;    // typed to learn whether the sheet refuses it
};

// Whether two acts are the same act.
bool Same(const Act& a, const Act& b) {
  return a.path == b.path && a.id == b.id && a.kind == b.kind && a.index == b.index && a.label == b.label;
}

std::string Describe(const Act& a) {
  std::string s;
  for (int b : a.path)
    s += IsTabStep(b) ? "tab " + std::to_string(TabIndexOf(b) + 1) + " of control " + std::to_string(TabControlOf(b)) + " > "
                      : "button " + std::to_string(b) + " > ";
  s += "control " + std::to_string(a.id);
  switch (a.kind) {
    case Act::kItem: return s + " item \"" + U8(a.label) + "\"";
    case Act::kRow: return s + " row \"" + U8(a.label) + "\"";
    case Act::kToggle: return s + " check box \"" + U8(a.label) + "\" turned over";
    case Act::kRadio: return s + " radio button \"" + U8(a.label) + "\"";
    case Act::kSlide: return s + " slider at " + std::to_string(a.index);
    case Act::kType: return s + " typed \"" + U8(a.label) + "\"";
    case Act::kSpin: return s + " spun to " + std::to_string(a.index);
  }
  return s;
}

// Runs `act` on `dialog`; when it does not take because a message asked the
// person to agree, runs it again agreeing, as a person who wants it does.
bool Agreeing(const std::function<bool()>& act, const std::function<bool()>& done) {
  const size_t boxes = vx::ui::MessageBoxes().size();
  if (!act()) return false;
  if (done() || vx::ui::MessageBoxes().size() == boxes) return done();
  const UINT kind = vx::ui::MessageBoxes().back().type & MB_TYPEMASK;
  if (kind != MB_OKCANCEL && kind != MB_YESNO && kind != MB_YESNOCANCEL) return false;
  vx::ui::AnswerMessageBox(kind == MB_OKCANCEL ? IDOK : IDYES);
  return act() && done();
}

std::vector<std::u16string> Typed(HWND edit, const std::vector<HWND>& all, bool& number,
                                  std::vector<std::u16string>* probes = nullptr);

// Runs `act`; a popup it opens by itself (a choice that needs more data) is
// filled as a person fills it, a text in each empty field, and left with OK.
bool Answering(const std::function<bool()>& act) {
  bool opened = false;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
    opened = true;
    std::vector<HWND> all;
    Controls(popup, all);
    for (HWND c : all)
      if (ClassOf(c) == u"edit" && Reachable(c) && !(GetWindowLongW(c, GWL_STYLE) & ES_READONLY) && TextOf(c).empty()) {
        bool number = false;
        const std::vector<std::u16string> texts = Typed(c, all, number);
        if (!number || !texts.empty()) vx::ui::Type(c, number ? texts[texts.size() / 2] : u"1357");
      }
    vx::ui::Press(IDOK)(popup);
  })});
  const bool done = act();
  if (!opened) vx::ui::ResetScript();
  return done;
}

bool Do(HWND dialog, const Act& a) {
  HWND c = Find(dialog, a.id);
  if (!c) return false;
  switch (a.kind) {
    case Act::kItem:
    case Act::kRow: {
      const bool list = a.kind == Act::kRow;
      // The item is found by its text: lists may be filled again.
      int at = a.index;
      const int n = static_cast<int>(SendMessageW(c, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i)
        if (ItemText(c, i, list) == a.label) at = i;
      if (!Agreeing([&] { return Answering([&] { return vx::ui::Pick(c, at); }); },
                    [&] { return SendMessageW(c, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0) == at; }))
        return false;
      // A choice that asks for a text where it stands (it turns on an empty
      // field and puts the cursor there, as "Own text" does) gets one.
      HWND focus = GetFocus();
      if (focus && focus != c && ClassOf(focus) == u"edit" && Reachable(focus) && TextOf(focus).empty() &&
          !(GetWindowLongW(focus, GWL_STYLE) & ES_READONLY)) {
        std::vector<HWND> all;
        Controls(dialog, all);
        bool number = false;
        const std::vector<std::u16string> texts = Typed(focus, all, number);
        if (!number || !texts.empty()) vx::ui::Type(focus, number ? texts[texts.size() / 2] : u"1357");
      }
      return true;
    }
    case Act::kToggle: {
      const LRESULT was = SendMessageW(c, BM_GETCHECK, 0, 0);
      return Agreeing([&] { return Answering([&] { return vx::ui::Click(c); }); },
                      [&] { return SendMessageW(c, BM_GETCHECK, 0, 0) != was; });
    }
    case Act::kRadio:
      return Agreeing([&] { return vx::ui::Click(c); },
                      [&] { return SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED; });
    case Act::kSlide:
      return vx::ui::Slide(c, a.index) && SendMessageW(c, TBM_GETPOS, 0, 0) == a.index;
    case Act::kType:
      return Agreeing([&] { return vx::ui::Type(c, a.label); }, [&] { return TextOf(c) == a.label; });
    case Act::kSpin: {
      // The arrow held down: the position runs up to the number's neighbour,
      // and the last step is the one the dialog sees.
      const int pos = static_cast<int>(SendMessageW(c, UDM_GETPOS32, 0, 0));
      const int step = a.index > pos ? 1 : -1;
      if (a.index - step != pos) SendMessageW(c, UDM_SETPOS32, 0, a.index - step);
      return vx::ui::Spin(c, step) && SendMessageW(c, UDM_GETPOS32, 0, 0) == a.index;
    }
  }
  return false;
}

// Runs `inside` on the dialog `path` leads to from `dialog` (each button
// pressed opens the next popup, left with OK once `inside` has run);
// answers what `inside` answered, false when a popup did not open or did
// not take OK (it said why and stayed open, and was cancelled).
bool Within(HWND dialog, const std::vector<int>& path, size_t at, const std::function<bool(HWND)>& inside) {
  if (at == path.size()) return inside(dialog);
  if (IsTabStep(path[at])) {
    // A tab of the popup's strip, clicked as a person clicks it.
    HWND tabs = Find(dialog, TabControlOf(path[at]));
    if (!tabs || !vx::ui::ClickTab(tabs, TabIndexOf(path[at])) ||
        SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != TabIndexOf(path[at]))
      return false;
    return Within(dialog, path, at + 1, inside);
  }
  HWND b = Find(dialog, path[at]);
  if (!b) return false;
  bool result = false, opened = false;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
    opened = true;
    result = Within(popup, path, at + 1, inside);
    vx::ui::Press(IDOK)(popup);
  })});
  vx::ui::Click(b);
  if (!opened) vx::ui::ResetScript();
  return opened && result && !vx::ui::Dialogs().empty() && vx::ui::Dialogs().back().result == IDOK;
}

// What a person types into an edit field without a spin button: a number
// field with a range beside it ("[1...999]") gets each end of the range and
// a number inside it, another number field a small number, a text field a
// short text of digits (box numbers and IDs take digits only).  The text it
// shows now is left out.  `number` says whether the field takes a number.
// `probes`, when given, gets what a person may type that the dialog may
// refuse: a number just outside the range, a malformed page list and a
// control character in a text.
std::vector<std::u16string> Typed(HWND edit, const std::vector<HWND>& all, bool& number,
                                  std::vector<std::u16string>* probes) {
  std::vector<std::u16string> out;
  int lo = 0, hi = 0;
  bool range = false;
  const auto at = std::find(all.begin(), all.end(), edit);
  for (auto it = at; it != all.end() && it - at <= 3 && !range; ++it) {
    static const std::regex kRange(R"(\[(-?[0-9]+)\.\.\.(-?[0-9]+)\])");
    std::smatch m;
    const std::string text = U8(TextOf(*it));
    if (ClassOf(*it) == u"static" && std::regex_match(text, m, kRange)) {
      lo = std::stoi(m[1]);
      hi = std::stoi(m[2]);
      range = true;
    }
  }
  if (lo > hi) std::swap(lo, hi);
  number = range || (GetWindowLongW(edit, GWL_STYLE) & ES_NUMBER);
  if (range)
    for (int v : {lo, lo + (hi - lo) / 2, hi}) out.push_back(vx::FromUtf8(std::to_string(v)));
  else
    out.push_back(number ? u"2" : u"2468");
  if (probes && range)
    for (int v : {lo - 1, hi + 1}) probes->push_back(vx::FromUtf8(std::to_string(v)));
  if (probes && !number) *probes = {u"2,,x", u"24\u000168"};
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  std::erase(out, TextOf(edit));
  return out;
}

// The edit field a spin button sets; null when none.
HWND BuddyOf(HWND spin) {
  return ClassOf(spin) == u"msctls_updown32" ? reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)) : nullptr;
}

// What a person can set in `dialog`: every other item, row, check and radio
// button, and what they type into each edit field, each as an act of its
// own.
std::vector<Act> Offered(HWND dialog, const std::vector<int>& path) {
  std::vector<Act> out;
  std::vector<HWND> all;
  Controls(dialog, all);
  for (HWND c : all) {
    if (!Reachable(c)) continue;
    const std::u16string cls = ClassOf(c);
    const int id = GetDlgCtrlID(c);
    if (cls == u"combobox" || cls == u"listbox") {
      const bool list = cls == u"listbox";
      if (list && (GetWindowLongW(c, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_NOSEL))) continue;
      const int n = static_cast<int>(SendMessageW(c, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
      const int chosen = static_cast<int>(SendMessageW(c, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
      // Items that differ by a number only ("Form 02" to "Form 99") are a
      // range of numbers: its ends and one inside it stand for it.
      std::map<std::u16string, std::vector<int>> shapes;
      for (int i = 0; i < n; ++i) {
        std::u16string shape;
        for (char16_t ch : ItemText(c, i, list))
          if (!(ch >= u'0' && ch <= u'9')) shape += ch;
          else if (shape.empty() || shape.back() != u'#') shape += u'#';
        shapes[shape].push_back(i);
      }
      std::set<int> taken;
      for (const auto& [shape, items] : shapes)
        if (shape.find(u'#') == std::u16string::npos || items.size() <= 3) taken.insert(items.begin(), items.end());
        else taken.insert({items.front(), items[items.size() / 2], items.back()});
      for (int i : taken)
        if (i != chosen) out.push_back({path, id, list ? Act::kRow : Act::kItem, i, ItemText(c, i, list)});
    } else if (IsCheck(c)) {
      out.push_back({path, id, Act::kToggle, 0, TextOf(c)});
    } else if (IsRadio(c) && SendMessageW(c, BM_GETCHECK, 0, 0) != BST_CHECKED) {
      out.push_back({path, id, Act::kRadio, 0, TextOf(c)});
    } else if (cls == u"msctls_trackbar32") {
      // Its far end from where it stands.
      const int pos = static_cast<int>(SendMessageW(c, TBM_GETPOS, 0, 0));
      const int lo = static_cast<int>(SendMessageW(c, TBM_GETRANGEMIN, 0, 0));
      const int hi = static_cast<int>(SendMessageW(c, TBM_GETRANGEMAX, 0, 0));
      if (lo != hi) out.push_back({path, id, Act::kSlide, pos == hi ? lo : hi, {}});
    } else if (cls == u"msctls_updown32") {
      // A number set with its spin button: each end of its range and a
      // number inside it, as its field shows them.
      int lo = 0, hi = 0;
      SendMessageW(c, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
      if (lo > hi) std::swap(lo, hi);
      const int pos = static_cast<int>(SendMessageW(c, UDM_GETPOS32, 0, 0));
      for (int v : std::set<int>{lo, lo + (hi - lo) / 2, hi})
        if (v != pos) out.push_back({path, id, Act::kSpin, v, {}, false, true});
    } else if (cls == u"edit" && !(GetWindowLongW(c, GWL_STYLE) & ES_READONLY) &&
               std::none_of(all.begin(), all.end(), [&](HWND s) { return BuddyOf(s) == c && Reachable(s); })) {
      const bool secret = GetWindowLongW(c, GWL_STYLE) & ES_PASSWORD;
      bool number = false;
      std::vector<std::u16string> probes;
      for (const std::u16string& text : Typed(c, all, number, &probes))
        out.push_back({path, id, Act::kType, 0, text, secret, number});
      if (!secret)
        for (const std::u16string& text : probes) out.push_back({path, id, Act::kType, 0, text, false, number, true});
    }
  }
  return out;
}

// The push buttons of `dialog` that may open a popup of settings.
std::vector<std::pair<int, std::u16string>> Buttons(HWND dialog) {
  std::vector<std::pair<int, std::u16string>> out;
  std::vector<HWND> all;
  Controls(dialog, all);
  for (HWND c : all)
    if (IsPush(c) && Reachable(c) && OpensSettings(GetDlgCtrlID(c))) out.push_back({GetDlgCtrlID(c), TextOf(c)});
  return out;
}

// A row of the table: the acts that set one value, alone from the defaults.
struct Row {
  std::vector<Act> acts;  // the last one sets the value; those before turn its control on
  std::string name;
};

// ---------------------------------------------------------------------------
// The job as the table compares it.

// What a job carries, as lines: its PJL lines (but the date, which changes
// by itself) and each operator with its attributes (a downloaded font's
// name, which each job makes anew, by its order in the job).
struct JobLines : pxl::JobVisitor {
  std::vector<std::string> lines;
  std::vector<double> sources;  // the pages' MediaSource
  int pages = 0;
  void Line(size_t, std::string_view line) override {
    std::string s(line);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    if (s.find("JOBDATE=") != std::string::npos || s.find("DRIVERJOBID=") != std::string::npos) return;
    lines.push_back(s);
  }
  std::map<std::vector<double>, int> fonts;  // a downloaded font's name, made anew for each job -> its number here
  bool Op(const pxl::Operator& o) override {
    std::string s = "op " + std::to_string(o.code);
    for (const pxl::Attribute& a : o.attrs) {
      s += " " + std::to_string(a.id) + "=";
      if (a.id == pxl::attr::FontName) {
        s += "font " + std::to_string(fonts.emplace(a.value.v, static_cast<int>(fonts.size())).first->second);
        continue;
      }
      const size_t n = std::min<size_t>(a.value.size(), 16);
      for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(a.value[i]);
      if (a.value.size() > n) s += ",...(" + std::to_string(a.value.size()) + ")";
    }
    if (o.hasData) s += " data " + std::to_string(o.dataLength);
    if (o.code == pxl::op::BeginPage) {
      ++pages;
      const pxl::Value* v = o.Get(pxl::attr::MediaSource);
      sources.push_back(v ? (*v)[0] : -1);
    }
    lines.push_back(s);
    return true;
  }
};

// Where two jobs first differ, as a person reads it; empty when they do not.
std::string FirstDifference(const JobLines& base, const JobLines& job) {
  if (base.pages != job.pages)
    return std::to_string(job.pages) + " pages, not " + std::to_string(base.pages);
  const size_t n = std::min(base.lines.size(), job.lines.size());
  for (size_t i = 0; i < n; ++i)
    if (base.lines[i] != job.lines[i]) return job.lines[i].substr(0, 120);
  if (job.lines.size() > n) return job.lines[n].substr(0, 120);
  if (base.lines.size() > n) return "without " + base.lines[n].substr(0, 120);
  return {};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's sans-serif TrueType face.
std::string SansFace() {
  const char* dir = std::getenv("VX_FONT_DIR");
  return ReadFile(std::string(dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu") + "/DejaVuSans.ttf");
}

// Three pages, each with a coloured square, a near-grey one and a line of
// dark grey text (printing black turns it black): enough for covers,
// inserted sheets, the pages a per-page entry names and the colour settings.
// The text's face is embedded TrueType, so that it reaches the printer as
// text, as a document's body text does, and not as filled outlines.
std::string ThreePages() {
  const std::string face = SansFace();
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
  for (int p = 0; p < 3; ++p) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 9 0 R >> >> "
                      "/Contents " + std::to_string(objects.size() + 2) + " 0 R >>");
    objects.push_back(vx::test::PdfStream("", "0.503 0.251 0.749 rg 100 500 200 200 re f 0.5 0.505 0.495 rg "
                                              "350 500 100 100 re f 0.25 g BT /F1 24 Tf 100 300 Td (Page text) Tj ET"));
  }
  objects.push_back("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding "
                    "/FontDescriptor 10 0 R >>");
  objects.push_back("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                    "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 11 0 R >>");
  objects.push_back(vx::test::PdfStream("/Length1 " + std::to_string(face.size()), face));
  return vx::test::PdfOfObjects(objects);
}

// ---------------------------------------------------------------------------
// Values that do not reach the job, each with its reason: by the tab's
// label, the control and what the person sees of the value (a part of the
// row's name).
struct NotInJob {
  const char* tab;
  const char* row;  // a part of the row's name
  const char* why;
  bool whole = false;  // the row's whole name: the settings made after it are judged on their own
  const char* feature = nullptr;  // "key=value": only on models whose FeatureSetting gives the key that value
};
const NotInJob kNotInJob[] = {
    {"", "control 1132 item \"Printer Default\"", "the Easy Set \"Printer Default\" is the defaults themselves"},
    {"", "button 1134 > control 1907 row", "a row of Edit Easy Set chooses the set the dialog edits"},
    {"My Tab", "button 811 > ", "Edit My Tab arranges the page's controls"},
    {"My Tab", "control 814 check box", "\"Do not show again\" hides My Tab's notice"},
    {"", "control 1222 item \"Page List ", "a per-page setting list with no entry treats no page apart"},
    {"", "control 3104 item \"Create Overlay\"", "creating an overlay form stores the form and prints nothing"},
    {"", "control 1276 check box \"Create New Overlay\"", "creating an overlay form stores the form and prints nothing"},
    {"", "control 1205 check box \"Overlay\" turned over, then control 1326 row \"walk-form1.vfm\"",
     "ticking Overlay chooses the first form, and the list shows no choice until a row is clicked: clicking the "
     "first row chooses it again", true},
    // A model that keeps its forms in the device: the job has no command for
    // a registered form chosen by name, its pages or its placement (the job's
    // device overlay commands name a stored overlay by number, and belong to
    // the models that choose between host forms and device overlays).
    {"", "control 1205 check box \"Overlay\"", "the job carries no form registered for the device", false,
     "Overlay_DlgType=PrinterOverlay"},
    {"", "button 1279 > ", "the job carries no form registered for the device, nor its pages", false,
     "Overlay_DlgType=PrinterOverlay"},
    {"", "control 1014 check box \"Collate\"", "with one copy a collated job is the same job"},
    {"", "control 1307 item", "the pattern setting draws hatched brushes, which the pages do not use"},
    {"", "control 1040 item \"A4\"", "the original is A4: printed on A4 it is the same job"},
    {"", "control 1046 item \"Left Binding\"", "automatic binding takes the left edge of the portrait pages"},
    {"", "button 1287 > ", "the per-tray paper setting describes trays the job, fed automatically, does not name"},
    {"", "control 2261 check box \"Presentation Job Control\"", "it acts on jobs of presentation programs only"},
    {"", "button 1301 > ", "the font settings act on the TrueType fonts a document names; the pages name none of them"},
    {"", "control 1300 item", "the image compression acts on raster images; the pages hold none"},
    {"", "button 2115 > control 2237 check box", "the dialog's own box turns off again the date the page turned on"},
    {"", "button 2115 > control 2239 check box",
     "the dialog's own box turns off again the page numbers the page turned on"},
    {"", "button 1215 > control 1092 item \"Page List ", "a per-page setting list with no entry treats no page apart"},
    {"", "button 1215 > button 1109 > ",
     "the index paper's layout places the tabs of the list's entries; an empty list has none"},
    {"Layout", "button 1052 > control 1364 spun to 0", "a binding margin of 0 shifts nothing"},
    {"Other", "control 3353 spun",
     "the threshold rounds the pages' one near-grey colour alike at 10 and 20, and not at all at 1"},
    {"Other", "control 2592 check box \"2-Color Gradation\" turned over",
     "the gradation belongs to two-colour printing: the job carries it only while Color is \"2 Color\""},
    {"", "button 1215 > button 1095 > control 1626 typed", "the per-page list's name names the list for the person"},
    {"", "button 1215 > button 1100 > control 1047 item \"2 Staples",
     "the body's staple position: the Staple command carries it once Staple is ticked, and a per-page entry "
     "names only one or two staples"},
    {"", "button 1052 > control 1240 radio button", "the unit shows the margin in millimetres; 0 is 0 in any unit"},
    {"", "button 1212 > control 124",
     "the unit and the direction of a shift of 0 (the shift the dialog starts with) move nothing"},
    {"Layout", "control 1291 check box \"Image Shift\" turned over",
     "where the driver shifts the image itself, the shift the dialog starts with, 0, moves nothing", true},
    {"", "button 1007 > control 13",
     "the ICM intent tells the system's colour matching how to match; the job has no command for it"},
    {"", "button 1295 > control 1739 row", "a row of the object list chooses the object whose settings the dialog shows"},
    {"", "button 3107 > control 3138 check box", "the back side's overlay settings start as the front side's"},
    {"", "> control 3168 check box", "the later pages' form starts as the first pages' form"},
    {"", "> button 1277 > ",
     "the Browse dialog looks for a form file: its folders, and the sample form it finds, which is the form chosen"},
    {"", "control 2598 item", "the pages are far from blank: no ratio the list offers leaves one out"},
    {"", "button 1255 > control 1677 typed", "a watermark's name names it in the list; its text is what prints"},
    {"", "button 1255 > control 1346 spun to 180", "a watermark turned by 180 degrees lies as one turned by -180"},
    {"", "button 1166 > control 1350 item \"DejaVu Sans\"",
     "the copy-protect text's default font, Arial, is drawn with DejaVu Sans on this system"},
    {"", "button 1166 > control 2128 check box \"String\" turned over",
     "the string is the only printed item ticked: turned off alone, the editor asks for one and ticks it again"},
};

// Values whose job does not yet carry them, for a fault not yet mended:
// each is reported while it holds, not failed.  Take an entry out once its
// fault is mended.
const std::vector<NotInJob> kOpen = {};

const NotInJob* Open(const std::string& tab, const std::string& row) {
  for (const NotInJob& n : kOpen)
    if ((!n.tab[0] || tab == n.tab) && row.find(n.row) != std::string::npos) return &n;
  return nullptr;
}

const NotInJob* Listed(const std::map<std::string, std::string>& features, const std::string& tab,
                       const std::string& row) {
  auto holds = [&](const char* feature) {
    if (!feature) return true;
    const std::string pair = feature;
    const auto it = features.find(pair.substr(0, pair.find('=')));
    return it != features.end() && it->second == pair.substr(pair.find('=') + 1);
  };
  for (const NotInJob& n : kNotInJob)
    if (n.row[0] && (!n.tab[0] || tab == n.tab) && holds(n.feature) &&
        (n.whole ? row == n.row : row.find(n.row) != std::string::npos))
      return &n;
  return nullptr;
}

// Lines of a settings file that an import does not keep as it reads them:
// the PowerPoint job control, which every import of a whole file clears.
bool ClearedAfterRead(const std::string& line) { return line.rfind("bPPTRmvWhiteBkg=", 0) == 0; }
// A line the import fits to the printer's lists as it reads it: with forms
// registered, no form chosen (-1) becomes the first form.
bool FittedAfterRead(const std::string& before, const std::string& after) {
  auto bare = [](std::string l) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
  };
  return bare(before) == "nFormListPos=-1" && bare(after) == "nFormListPos=0";
}

// Settings a settings file does not carry, so that what the sheet made with
// them cannot come back through one: the copy-security password has no key
// in the file, and Password Copy without it prints no copy protection.
bool CarriedByNoFile(const std::string& acts) { return acts.find("item \"Password Copy\"") != std::string::npos; }

// ---------------------------------------------------------------------------
// The model's tables: the job commands the model gives (each command's PJL
// lines as patterns, a parameter standing for any text) and its option
// lists (display text and keyword), read from the sample series' source.

std::string FieldText(const qmdc::Record& r, const char* name) {
  for (const qmdc::Field& f : r.fields)
    if (f.spec.name == name) return f.value.text;
  return {};
}

std::u16string FieldWide(const qmdc::Record& r, const char* name) {
  for (const qmdc::Field& f : r.fields)
    if (f.spec.name == name) return f.value.wtext;
  return {};
}

// The PJL lines of a command's template ("\"...\"" with \" inside and
// parameters %s{...}), each as a pattern.
std::vector<std::regex> CommandLines(const std::string& value) {
  std::vector<std::regex> out;
  const size_t open = value.find('"'), close = value.rfind('"');
  if (open == std::string::npos || close <= open) return out;
  std::string body;
  for (size_t i = open + 1; i < close; ++i) {
    if (value[i] == '\\' && i + 1 < close) ++i;
    body += value[i];
  }
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t at = line.find("@PJL");
    if (at == std::string::npos) continue;
    std::string pattern;
    for (size_t i = at; i < line.size(); ++i) {
      if (line.compare(i, 3, "%s{") == 0) {
        const size_t brace = line.find('}', i);
        if (brace == std::string::npos) break;
        pattern += ".*";
        i = brace;
      } else if (std::strchr("\\^$.|?*+()[]{}", line[i])) {
        pattern += std::string("\\") + line[i];
      } else {
        pattern += line[i];
      }
    }
    out.emplace_back(pattern);
  }
  return out;
}

struct ModelTables {
  std::map<std::string, std::vector<std::regex>> commands;  // a command's name -> its PJL lines
  // The BeginPage records that carry a text (the medium's name): a
  // keyword -> the text its pages carry.
  std::map<std::string, std::string> pageTexts;
  // The option lists, each as its options' display texts and keywords.
  std::vector<std::vector<std::pair<std::u16string, std::string>>> lists;
  std::map<std::string, std::string> features;  // the FeatureSetting pairs

  // The command of the option `text` of a list whose options are each named
  // as a command; null when no such list, or several, offer the text.
  const std::pair<const std::string, std::vector<std::regex>>* CommandOf(const std::u16string& text) const {
    const std::string* keyword = KeywordOf(text);
    if (!keyword) return nullptr;
    for (const auto& list : this->lists)
      for (const auto& [shown, k] : list)
        if (shown == text &&
            std::all_of(list.begin(), list.end(), [&](const auto& o) { return commands.count(o.second) > 0; }))
          return &*commands.find(*keyword);
    return nullptr;
  }
  // The keyword of the option `text`; null when no list, or several lists
  // with other keywords, offer the text.
  const std::string* KeywordOf(const std::u16string& text) const {
    const std::string* found = nullptr;
    for (const auto& list : this->lists)
      for (const auto& [shown, keyword] : list)
        if (shown == text) {
          if (found && *found != keyword) return nullptr;
          found = &keyword;
        }
    return found;
  }
  // Whether one of the model's commands gives the PJL line.
  bool Gives(const std::string& line) const {
    for (const auto& [name, lines] : commands)
      for (const std::regex& r : lines)
        if (std::regex_match(line, r)) return true;
    return false;
  }
};

const ModelTables& TablesOf(const std::u16string& model) {
  static std::map<std::u16string, ModelTables> all;
  auto it = all.find(model);
  if (it != all.end()) return it->second;
  ModelTables& t = all[model];
  const std::string name = vx::ToUtf8(model), series = VX_SAMPLE_SERIES;
  const qmdc::Source commands = qmdc::Parse(ReadFile(series + "/VORDEX_M.qmds"), "VORDEX_M.qmds");
  for (const qmdc::Block& b : commands.models) {
    if (b.model != name) continue;
    for (const qmdc::Node& n : b.nodes)
        if (n.name == "BeginPage") {
          for (const qmdc::Record& entry : n.entries)
            if (FieldText(entry, "name") == "BP_MediaType")
              for (const qmdc::Record& item : entry.children)
                t.pageTexts[FieldText(item, "name")] = FieldText(item, "value");
        } else {
          for (const qmdc::Record& entry : n.entries)
            for (const qmdc::Record& item : entry.children) {
              std::vector<std::regex>& lines = t.commands[FieldText(item, "name")];
              for (std::regex& r : CommandLines(FieldText(item, "value"))) lines.push_back(std::move(r));
            }
        }
  }
  const qmdc::Source data = qmdc::Parse(ReadFile(series + "/VORDEX_D.qmds"), "VORDEX_D.qmds");
  for (const qmdc::Block& b : data.models)
    if (b.model == name)
      for (const qmdc::Node& n : b.nodes) {
        if (n.name == "FeatureSetting")
          for (const qmdc::Record& table : n.entries)
            for (const qmdc::Record& pair : table.children) t.features[FieldText(pair, "key")] = FieldText(pair, "value");
        std::vector<std::pair<std::u16string, std::string>> list;
        for (const qmdc::Record& r : n.entries)
          if (r.kind && r.kind->name == "option") list.emplace_back(FieldWide(r, "text"), FieldText(r, "keyword"));
        if (!list.empty()) t.lists.push_back(std::move(list));
      }
  return t;
}

// The PJL lines of `job` the default job lacks.
std::vector<std::string> NewPjlLines(const JobLines& base, const JobLines& job) {
  const std::set<std::string> had(base.lines.begin(), base.lines.end());
  std::vector<std::string> out;
  for (const std::string& line : job.lines)
    if (line.compare(0, 3, "op ") != 0 && !had.count(line) && line.find("@PJL") != std::string::npos)
      out.push_back(line.substr(line.find("@PJL")));
  return out;
}

// Whether the pages of `job` (their operators) differ from the default job's.
bool PagesDiffer(const JobLines& base, const JobLines& job) {
  std::vector<std::string> a, b;
  for (const std::string& l : base.lines)
    if (l.compare(0, 3, "op ") == 0) a.push_back(l);
  for (const std::string& l : job.lines)
    if (l.compare(0, 3, "op ") == 0) b.push_back(l);
  return a != b;
}

// What is wrong with the job of a value that changed it, judged by the
// model's tables; empty when nothing is: every PJL line it adds is a command
// of the model's tables, an option (a list's item or row, a radio button) of
// a list whose options are each named as a command prints its command, a
// medium chosen is the medium of the pages, and a text typed reaches the
// job as itself (unless it is a password, which the job carries enciphered,
// or it changed the pages).
std::string AgainstTables(const ModelTables& tables, const Act& value, const JobLines& base, const JobLines& job) {
  const std::vector<std::string> added = NewPjlLines(base, job);
  for (const std::string& line : added)
    if (!tables.Gives(line)) return "the line " + line.substr(0, 120) + " is no command of the model's tables";
  if (value.kind == Act::kItem || value.kind == Act::kRow || value.kind == Act::kRadio) {
    std::u16string shown;
    for (char16_t c : value.label)
      if (c != u'&') shown += c;
    if (const auto* command = tables.CommandOf(shown))
      for (const std::regex& r : command->second)
        if (std::none_of(job.lines.begin(), job.lines.end(), [&](const std::string& l) {
              const size_t at = l.find("@PJL");
              return at != std::string::npos && std::regex_match(l.substr(at), r);
            }))
          return "the job lacks the command " + command->first + " of the option";
    // A medium chosen is the medium of the pages.
    if (const std::string* keyword = tables.KeywordOf(shown))
      if (const auto page = tables.pageTexts.find(*keyword); page != tables.pageTexts.end()) {
        std::string bytes;
        for (unsigned char c : page->second) bytes += (bytes.empty() ? "" : ",") + std::to_string(c);
        const std::string attribute = " " + std::to_string(pxl::attr::MediaType) + "=" + bytes;
        if (std::none_of(job.lines.begin(), job.lines.end(), [&](const std::string& l) {
              return l.rfind("op " + std::to_string(pxl::op::BeginPage) + " ", 0) == 0 &&
                     (l + " ").find(attribute + " ") != std::string::npos;
            }))
          return "the pages are not of the medium " + page->second + " of the option";
      }
  }
  if (value.kind == Act::kType && !value.secret && !value.number && !PagesDiffer(base, job)) {
    const std::string typed = U8(value.label);
    if (std::none_of(added.begin(), added.end(), [&](const std::string& l) { return l.find(typed) != std::string::npos; }))
      return "the job does not carry the text typed";
  }
  return {};
}

// Controls whose value must reach the pages themselves: a paper source
// chosen feeds the pages from it.
bool FeedsPages(const Act& a) { return a.path.empty() && a.id == 1006 && a.kind == Act::kItem && a.label != u"Auto"; }

// ---------------------------------------------------------------------------

// A printer of a sample model on a file port, its document sheet opened
// on tab `tab` with the defaults each time.
class TablePrinter {
 public:
  TablePrinter(const std::u16string& model, int tab) : env_(model), model_(model), tab_(tab) {
    if (!env_.installed()) return;
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vx-offered-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    out_ = (dir_ / "job.pxl").string();
    printer_ = env_.Add(name_, vx::WindowsPath(out_));
    if (!printer_) return;
    // A fully equipped device, set up by an administrator, and the per-page
    // list, overlay forms and tab captions a person's popups need to offer
    // what they offer.
    vx::SetSysSetting("spooler.admins", "*");
    vx::SetSysSetting("user.admin", "enabled");
    EquipFully();
    if (!vx::sheetwalk::StoreSampleUserData(name_)) return;
    defaults_ = vx::tools::PrinterDevmode(name_);
    pdf_ = ThreePages();
    ready_ = !defaults_.empty();
  }
  ~TablePrinter() {
    if (module_) FreeLibrary(module_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ready() const { return ready_; }

  // Opens the sheet with the defaults on the tab, runs `act` with the page
  // and leaves with OK (`ok`) or Cancel; the settings OK answered go to
  // `out`.  False when the tab is not there or the sheet did not end with OK.
  bool Sheet(const std::function<void(HWND page)>& act, bool ok, std::vector<uint8_t>* out = nullptr,
             std::u16string* label = nullptr) {
    bool there = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      if (tab_ >= static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) || !vx::ui::ClickTab(tabs, tab_)) {
        vx::ui::Press(IDCANCEL)(sheet);
        return;
      }
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      there = page != nullptr;
      if (label) *label = vx::FromUtf8(vx::sheetwalk::TabText(tabs, tab_));
      if (page) act(page);
      if (IsWindow(sheet)) vx::ui::Press(ok ? IDOK : IDCANCEL)(sheet);
    })});
    auto dm = std::make_unique<DocDMode>();
    std::vector<BYTE> in = defaults_;
    const LONG r = DocumentPropertiesW(nullptr, printer_, name_.data(), &dm->dmPublic,
                                       reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    vx::ui::ResetScript();
    if (out) {
      const auto* p = reinterpret_cast<const uint8_t*>(dm.get());
      out->assign(p, p + dm->dmPublic.dmSize + dm->dmPublic.dmDriverExtra);
    }
    return there && (!ok || r == IDOK);
  }

  // Prints the three pages with `settings` as vxprint prints a document
  // and reads the job; false with `why` when no job was made or read.
  bool Print(const std::vector<uint8_t>& settings, JobLines& job, std::string& why) {
    std::filesystem::remove(out_);
    HDC dc = CreateDCW(nullptr, name_.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(settings.data()));
    if (!dc) return why = "the printer does not open", false;
    const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf_.data(), pdf_.size(), u"offered");
    DeleteDC(dc);
    ++printed;
    if (!r.ok) return why = "no job: " + r.error, false;
    if (!vx::tools::WaitForPrinterQueue(name_, 200, 50)) return why = "the job stays in the queue", false;
    std::ifstream in(out_, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    pxl::Error err;
    if (bytes.empty()) return why = "the port got nothing", false;
    // VX_OFFERED_JOBS=DIR keeps every job printed, for looking at them.
    if (const char* keep = std::getenv("VX_OFFERED_JOBS"))
      std::filesystem::copy_file(out_, std::string(keep) + "/" + U8(model_) + "-" + std::to_string(tab_) + "-" +
                                           std::to_string(printed) + ".pxl",
                                 std::filesystem::copy_options::overwrite_existing);
    if (!pxl::ScanJob(bytes, job, err)) return why = "a printer refuses the job: " + err.reason, false;
    return true;
  }

  // Keeps `settings` as the user's settings of the printer and exports them
  // to a settings file; the file's text, or empty with `why`.
  std::string Export(const std::vector<uint8_t>& settings, std::string& why) {
    if (!Bind()) return why = "the settings exports are not there", std::string();
    std::vector<uint8_t> kept = settings;
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(kept.data())};
    if (!SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&info), 0)) return why = "the settings are not kept", std::string();
    return ExportNow(why);
  }
  // Imports the settings file `text`: the import's answer, with its message
  // in `said` when it refuses.
  int Import(const std::string& text, std::string& said) {
    if (!Bind()) return said = "the settings exports are not there", -1;
    const std::string path = (dir_ / "import.ini").string();
    std::ofstream(path, std::ios::binary) << text;
    const std::string name = U8(name_), windows = U8(vx::WindowsPath(path));
    const int r = import_(name.c_str(), windows.c_str());
    if (r) said = message_(r);
    return r;
  }
  // The printer's settings as they stand, exported; empty with `why`.
  std::string ExportNow(std::string& why) {
    if (!Bind()) return why = "the settings exports are not there", std::string();
    const std::string path = (dir_ / "export.ini").string();
    std::filesystem::remove(path);
    const std::string name = U8(name_), windows = U8(vx::WindowsPath(path));
    if (const int r = export_(name.c_str(), windows.c_str())) return why = "export answers " + std::to_string(r), std::string();
    return ReadFile(path);
  }

  // Keeps `settings` as the user's settings of the printer, exports them to
  // a settings file, imports that file and exports again, as a person moves
  // a printer's settings.  Says what did not come back (empty when all
  // did): the import's refusal with its message, or the first line of the
  // file that the second export writes otherwise.  `after` gets the user's
  // settings as the import left them; `file` the first export.
  std::string RoundTrip(const std::vector<uint8_t>& settings, std::vector<uint8_t>& after, std::string* file = nullptr) {
    std::string why, said;
    const std::string first = Export(settings, why);
    if (first.empty()) return why;
    if (file) *file = first;
    if (const int r = Import(first, said)) return "the import refuses the export (" + std::to_string(r) + "): " + said;
    after = vx::tools::PrinterDevmode(name_);
    const std::string second = ExportNow(why);
    if (second.empty()) return "after the import, " + why;
    std::istringstream a(first), b(second);
    std::string section, x, y;
    while (true) {
      const bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
      if (!moreA && !moreB) return {};
      if (moreA && !x.empty() && x[0] == '[') section = x;
      if (x != y && !ClearedAfterRead(x) && !FittedAfterRead(x, y))
        return "the file comes back otherwise: " + section + " " + (moreA ? x : "(end)") + " -> " + (moreB ? y : "(end)");
    }
  }

  int printed = 0;

 private:
  // Gives every option of the printer sheet's Configure page that is not
  // installed its last choice that installs it.
  void EquipFully() {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      const int n = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
      for (int t = 0; t < n; ++t) {
        if (!vx::ui::ClickTab(tabs, t)) continue;
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND list = page ? GetDlgItem(page, 1078) : nullptr, choices = page ? GetDlgItem(page, 1081) : nullptr;
        if (!list || !choices) continue;
        const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
          const std::u16string text = ItemText(list, row, true);
          if (text.size() < 14 || text.substr(text.size() - 14) != u"\tNot Installed" || !vx::ui::Pick(list, row))
            continue;
          int install = -1;
          const int k = static_cast<int>(SendMessageW(choices, CB_GETCOUNT, 0, 0));
          for (int i = 0; i < k; ++i)
            if (ItemText(choices, i, false) != u"Not Installed") install = i;
          if (install >= 0) vx::ui::Pick(choices, install);
        }
        break;
      }
      vx::ui::Press(IDOK)(sheet);
    })});
    PrinterProperties(nullptr, printer_);
    vx::ui::ResetScript();
  }

  vx::test::SamplePrinters env_;
  std::u16string model_;
  int tab_;
  std::filesystem::path dir_;
  std::string out_;
  std::u16string name_ = u"Table";
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  using Transfer = int(WINAPI*)(LPCSTR, LPCSTR);
  using Message = LPCSTR(WINAPI*)(int);
  Transfer export_ = nullptr, import_ = nullptr;
  Message message_ = nullptr;
  bool Bind() {
    if (!module_) module_ = LoadLibraryW((env_.DriverDir() + u"\\VORDEX_U.DLL").c_str());
    auto bind = [&](const char* name) { return module_ ? reinterpret_cast<void*>(GetProcAddress(module_, name)) : nullptr; };
    export_ = reinterpret_cast<Transfer>(bind("ZUDEROV_SettingExport"));
    import_ = reinterpret_cast<Transfer>(bind("ZUDEROV_SettingImport"));
    message_ = reinterpret_cast<Message>(bind("ZUDEROV_GetErrorMsg"));
    return export_ && import_ && message_;
  }
  std::vector<BYTE> defaults_;
  std::string pdf_;
  bool ready_ = false;
};

// How many popups deep the table opens popups of popups.
constexpr size_t kDepth = 3;

// What the dialog `path` leads to offers, with what the popups its buttons
// open offer, down to kDepth popups; each popup is left with Cancel.  Below
// the page, only buttons whose caption says they open a dialog ("...") are
// pressed.  `only`, when given, names the buttons of `dialog` to open.  In
// a popup with a tab strip each tab is clicked in turn (but with `only`);
// `before`, when given, names the controls reached before the tab was
// clicked, whose values are gathered already.
// The ids of the controls of `dialog` a person can reach.
std::set<int> ReachableIds(HWND dialog);

void Gather(HWND dialog, const std::vector<int>& path, std::vector<Act>& acts, const std::set<int>* only = nullptr,
            const std::set<int>* before = nullptr) {
  for (const Act& a : Offered(dialog, path))
    if (!before || !before->count(a.id)) acts.push_back(a);
  // A popup's tab strip: each other tab is clicked as a person clicks it,
  // and what it brings into reach is gathered behind that click.
  if (!path.empty() && !before && !only) {
    const std::set<int> had = ReachableIds(dialog);
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND c : all) {
      if (ClassOf(c) != u"systabcontrol32" || !Reachable(c)) continue;
      const int id = GetDlgCtrlID(c);
      const int n = static_cast<int>(SendMessageW(c, TCM_GETITEMCOUNT, 0, 0));
      const int shown = static_cast<int>(SendMessageW(c, TCM_GETCURSEL, 0, 0));
      for (int i = 0; i < n && i < 100; ++i) {
        if (i == shown || !vx::ui::ClickTab(c, i) || SendMessageW(c, TCM_GETCURSEL, 0, 0) != i) continue;
        std::vector<int> there = path;
        there.push_back(TabStep(id, i));
        Gather(dialog, there, acts, only, &had);
      }
      if (shown >= 0) vx::ui::ClickTab(c, shown);
    }
  }
  if (Popups(path) >= kDepth) return;
  for (const auto& [id, text] : Buttons(dialog)) {
    if (before && before->count(id)) continue;
    if ((only && !only->count(id)) || (!path.empty() && (text.size() < 3 || text.substr(text.size() - 3) != u"...")))
      continue;
    std::vector<int> inner = path;
    inner.push_back(id);
    Within(dialog, {id}, 0, [&](HWND popup) {
      Gather(popup, inner, acts);
      vx::ui::Press(IDCANCEL)(popup);
      return true;
    });
  }
}

std::set<int> ReachableIds(HWND dialog) {
  std::set<int> ids;
  std::vector<HWND> all;
  Controls(dialog, all);
  for (HWND c : all)
    if (Reachable(c)) ids.insert(GetDlgCtrlID(c));
  return ids;
}

// The rows of the tab: what its page and the popups of its buttons offer
// from the defaults, then what a setting made first turns on with it (the
// controls of its dialog and the popups whose buttons it enables).
std::vector<Row> RowsOf(TablePrinter& printer, std::u16string& label, std::map<int, int>& order) {
  std::vector<Act> acts;
  std::vector<std::pair<int, std::u16string>> buttons;
  printer.Sheet(
      [&](HWND page) {
        acts = Offered(page, {});
        buttons = Buttons(page);
        std::vector<HWND> all;
        Controls(page, all);
        for (HWND c : all) order.emplace(GetDlgCtrlID(c), static_cast<int>(order.size()));
      },
      false, nullptr, &label);
  // The popups, each opened from the defaults.
  for (const auto& [id, text] : buttons)
    printer.Sheet(
        [&, id = id](HWND page) {
          const std::set<int> only = {id};
          std::vector<Act> inner;
          Gather(page, {}, inner, &only);
          for (const Act& a : inner)
            if (!a.path.empty()) acts.push_back(a);
        },
        false);
  std::vector<Row> rows;
  std::set<std::string> names;
  auto add = [&](std::vector<Act> chain) {
    std::string name;
    for (const Act& a : chain) name += (name.empty() ? "" : ", then ") + Describe(a);
    if (names.insert(name).second) rows.push_back({std::move(chain), name});
  };
  for (const Act& a : acts) add({a});
  // What a setting turns on, with it: a list's item or row (the colour
  // setting "Custom" unlocks its dialog), a check box or a radio button made
  // first, then each value of the controls and popups it makes reachable.
  const std::vector<Act> offered = acts;
  for (const Act& a : offered) {
    if (a.kind != Act::kToggle && a.kind != Act::kRadio && a.kind != Act::kItem && a.kind != Act::kRow) continue;
    std::vector<Act> after;
    printer.Sheet(
        [&](HWND page) {
          Within(page, a.path, 0, [&](HWND d) {
            const std::set<int> had = ReachableIds(d);
            if (!Do(d, a)) return true;
            std::set<int> opened;
            for (int id : ReachableIds(d))
              if (!had.count(id)) opened.insert(id);
            for (const Act& b : Offered(d, a.path))
              if (opened.count(b.id)) after.push_back(b);
            if (Popups(a.path) < kDepth) {
              std::vector<Act> inner;
              Gather(d, a.path, inner, &opened);
              for (const Act& b : inner)
                if (Popups(b.path) > Popups(a.path)) after.push_back(b);
            }
            return true;
          });
        },
        false);
    for (const Act& b : after)
      if (std::none_of(offered.begin(), offered.end(), [&](const Act& o) { return Same(o, b); })) add({a, b});
  }
  return rows;
}

struct Case {
  const char16_t* model;
  int tab;
};

class OfferedSettings : public testing::TestWithParam<Case> {};

TEST_P(OfferedSettings, ReachTheJob) {
  const auto start = std::chrono::steady_clock::now();
  // Every text, command and record the sheet and the jobs ask the model for
  // is there.
  const vx::test::LookupMissLog misses;
  TablePrinter printer(GetParam().model, GetParam().tab);
  ASSERT_TRUE(printer.ready());
  std::u16string label;
  std::map<int, int> order;  // the page's controls in window order
  const std::vector<Row> rows = RowsOf(printer, label, order);
  if (label.empty()) GTEST_SKIP() << "the sheet has no such tab";
  const std::string tab = U8(label);
  const double found = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The job of the defaults, as the sheet's OK stores them.
  std::vector<uint8_t> base;
  std::u16string baseMethod;  // the output method the defaults show
  ASSERT_TRUE(printer.Sheet(
      [&](HWND page) {
        if (HWND c = Find(page, kOutputMethod))
          baseMethod = ItemText(c, static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0)), false);
      },
      true, &base));
  JobLines baseJob;
  std::string why;
  ASSERT_TRUE(printer.Print(base, baseJob, why)) << why;

  const ModelTables& tables = TablesOf(GetParam().model);
  std::map<std::vector<uint8_t>, JobLines> jobs;  // each distinct setting printed once
  jobs[base] = baseJob;
  std::map<std::string, const JobLines*> rowJobs;  // by the row's name
  std::map<std::string, std::vector<std::pair<std::u16string, const JobLines*>>> numbers;  // by field
  int reached = 0, listed = 0, refused = 0;
  std::string faults;

  // The printer keeps the output method for its user: one chosen is put
  // back as a person puts it back, so that the next value starts from the
  // defaults.
  auto putBack = [&](const std::vector<uint8_t>& settings) {
    const auto* now = reinterpret_cast<const DocDMode*>(settings.data());
    const auto* was = reinterpret_cast<const DocDMode*>(base.data());
    if (baseMethod.empty() || now->oemDev.nOutputMethod == was->oemDev.nOutputMethod) return;
    printer.Sheet(
        [&](HWND page) {
          HWND c = Find(page, kOutputMethod);
          const int n = c ? static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0)) : 0;
          for (int i = 0; i < n; ++i)
            if (ItemText(c, i, false) == baseMethod) vx::ui::Pick(c, i);
        },
        true);
  };

  // Settings the sheet made come back through a settings file: exported,
  // imported and exported again, the file is the same, and the settings
  // the import leaves print the job they printed before.  Says what did
  // not come back, for the values `acts` set.
  std::string tripped;
  int trips = 0;
  auto ComesBack = [&](const std::vector<Act>& acts, const std::vector<uint8_t>& settings, const JobLines& job) {
    ++trips;
    std::vector<uint8_t> after;
    std::string lost = printer.RoundTrip(settings, after);
    if (lost.empty() && after != settings) {
      JobLines again;
      std::string no;
      if (!printer.Print(after, again, no)) lost = "no job after the import: " + no;
      else if (const std::string d = FirstDifference(job, again); !d.empty()) lost = "the job after the import differs: " + d;
    }
    if (lost.empty()) return lost;
    std::string name = acts.empty() ? "the defaults" : Describe(acts.front());
    for (size_t i = 1; i < acts.size(); ++i) name += ", then " + Describe(acts[i]);
    if (CarriedByNoFile(name)) return std::string();
    return "\n  " + name + ": " + lost;
  };

  // Sets the acts from the defaults, leaves with OK and prints; the job, or
  // null when the sheet refused (`refusal`) or no job came (`why`).
  auto run = [&](const std::vector<Act>& acts, std::vector<uint8_t>& settings, bool& refusal) -> const JobLines* {
    bool done = true;
    const bool ok = printer.Sheet(
        [&](HWND page) {
          for (const Act& a : acts) done = done && Within(page, a.path, 0, [&](HWND d) { return Do(d, a); });
        },
        true, &settings);
    refusal = !ok || !done;
    if (refusal) return nullptr;
    auto it = jobs.find(settings);
    if (it == jobs.end()) {
      JobLines job;
      const bool printed = printer.Print(settings, job, why);
      if (printed) tripped += ComesBack(acts, settings, job);
      putBack(settings);
      if (!printed) return nullptr;
      it = jobs.emplace(settings, job).first;
    }
    putBack(settings);
    return &it->second;
  };
  // What is wrong with the job of `value` set after what gave `reference`.
  auto judge = [&](const Act& value, const JobLines& reference, const JobLines& job) -> std::string {
    const std::string difference = FirstDifference(reference, job);
    if (difference.empty()) return &reference == &baseJob ? "the job is the defaults' job" : "the job is the same";
    if (FeedsPages(value) && job.sources == reference.sources)
      return "the pages do not feed from it (" + difference + ")";
    return AgainstTables(tables, value, reference, job);
  };

  tripped += ComesBack({}, base, baseJob);

  // Values of a popup whose job is the defaults' job may need a setting of
  // the page first (a box number needs Save in User Box): the page's
  // settings nearest the popup's button are tried first, each made before.
  auto after = [&](const Row& row) -> std::string {
    const Act& value = row.acts.front();
    std::vector<std::pair<int, const Row*>> near;
    for (const Row& p : rows)
      if (p.acts.size() == 1 && p.acts[0].path.empty() && p.acts[0].kind != Act::kType && p.acts[0].kind != Act::kSpin &&
          rowJobs.count(p.name) && order.count(p.acts[0].id) && order.count(value.path[0]))
        near.push_back({std::abs(order[p.acts[0].id] - order[value.path[0]]), &p});
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < near.size() && i < 6; ++i) {
      std::vector<uint8_t> settings;
      bool refusal = false;
      const JobLines* job = run({near[i].second->acts[0], value}, settings, refusal);
      if (job && judge(value, *rowJobs[near[i].second->name], *job).empty()) return near[i].second->name;
    }
    return {};
  };

  // A value the sheet refuses meets the import of the same value: typed
  // into the field a taken value of the same control reaches in a settings
  // file (the lines that value changes from the file of the defaults), the
  // import refuses it and names it, or takes it as another.
  std::map<std::string, std::pair<std::vector<uint8_t>, std::u16string>> taken;  // by field
  std::string baseFile, refusedFaults;
  {
    std::string no;
    baseFile = printer.Export(base, no);
  }
  int probes = 0, sheetRefuses = 0, traced = 0;
  auto fieldOf = [](const Row& row) {
    std::string field;
    for (size_t i = 0; i + 1 < row.acts.size(); ++i) field += Describe(row.acts[i]) + ", then ";
    for (int b : row.acts.back().path) field += std::to_string(b) + ">";
    return field + std::to_string(row.acts.back().id);
  };
  auto importRefuses = [&](const Row& row) -> std::string {
    const auto it = taken.find(fieldOf(row));
    if (it == taken.end() || baseFile.empty()) return {};
    std::string why;
    const std::string file = printer.Export(it->second.first, why);
    if (file.empty()) return why;
    std::set<std::string> before;
    std::istringstream b(baseFile);
    for (std::string line; std::getline(b, line);) before.insert(line);
    const std::string typed = U8(it->second.second), probe = U8(row.acts.back().label);
    std::string edited;
    std::vector<std::string> keys;
    std::istringstream f(file);
    for (std::string line; std::getline(f, line);) {
      const bool cr = !line.empty() && line.back() == '\r';
      const std::string core = cr ? line.substr(0, line.size() - 1) : line;
      const size_t eq = core.find('=');
      if (eq != std::string::npos && !before.count(line)) {
        const std::string value = core.substr(eq + 1);
        if (value == typed || value == "\"" + typed + "\"") {
          line = core.substr(0, eq + 1) + (value[0] == '"' ? "\"" + probe + "\"" : probe) + (cr ? "\r" : "");
          keys.push_back(core.substr(0, eq));
        }
      }
      edited += line + "\n";
    }
    if (keys.empty()) return {};
    ++traced;
    std::string said;
    if (printer.Import(edited, said) != 0) {
      for (const std::string& key : keys)
        if (said.find(key) != std::string::npos) return {};
      return "the import refuses " + keys.front() + " without naming it: " + said;
    }
    const std::string now = printer.ExportNow(why);
    std::istringstream n(now);
    for (std::string line; std::getline(n, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      for (const std::string& key : keys)
        if (line.rfind(key + "=", 0) == 0 && line.find(probe) != std::string::npos)
          return "the import takes " + line + ", which the sheet refuses";
    }
    return {};
  };

  for (const Row& row : rows) {
    std::vector<uint8_t> settings;
    bool refusal = false;
    if (row.acts.back().probe) {
      ++probes;
      bool done = true;
      const bool ok = printer.Sheet(
          [&](HWND page) {
            for (const Act& a : row.acts) done = done && Within(page, a.path, 0, [&](HWND d) { return Do(d, a); });
          },
          true, &settings);
      if (ok && done) {
        putBack(settings);
        continue;
      }
      ++sheetRefuses;
      if (const std::string fault = importRefuses(row); !fault.empty()) refusedFaults += "\n  " + row.name + ": " + fault;
      continue;
    }
    const JobLines* job = run(row.acts, settings, refusal);
    if (!refusal && job && row.acts.back().kind == Act::kType) taken.emplace(fieldOf(row), std::pair{settings, row.acts.back().label});
    // A value the sheet does not let be set alone (it says why, or takes
    // another back) is no value offered from the defaults.
    if (refusal) {
      ++refused;
      std::cout << tab << ": not set alone: " << row.name << "\n";
      continue;
    }
    // A value set after what turns it on is judged against the job of that
    // setting alone: the job must carry the value itself.
    const JobLines* reference = &baseJob;
    if (row.acts.size() > 1)
      if (const auto first = rowJobs.find(Describe(row.acts.front())); first != rowJobs.end()) reference = first->second;
    std::string wrong = job ? judge(row.acts.back(), *reference, *job) : why;
    if (job && reference != &baseJob && wrong == "the job is the same")
      wrong = "the job is that of " + Describe(row.acts.front()) + " alone";
    if (job) {
      rowJobs[row.name] = job;
      // A command that names a tray, a bin or a medium names one, and no
      // variable is set twice (a printer takes the last).
      std::set<std::string> set;
      for (const std::string& line : job->lines) {
        if (line.size() > 3 && line.compare(line.size() - 3, 3, "=\"\"") == 0 && line.find("PASSWORD") == std::string::npos)
          faults += "\n  " + row.name + ": the job names nothing in " + line;
        if (const size_t at = line.find("@PJL SET "); at != std::string::npos &&
                                                      !set.insert(line.substr(at, line.find('=', at) - at)).second)
          faults += "\n  " + row.name + ": the job sets twice " + line.substr(at + 9, 80);
      }
      if (wrong == "the job is the defaults' job" && settings == base) wrong = "OK stores nothing of it";
    }
    // The numbers of one field, each printed as itself: no two give one job.
    if (const Act& last = row.acts.back(); job && (last.kind == Act::kType || last.kind == Act::kSpin) && last.number) {
      std::string field;
      for (size_t i = 0; i + 1 < row.acts.size(); ++i) field += Describe(row.acts[i]) + ", then ";
      for (int b : last.path) field += std::to_string(b) + ">";
      field += std::to_string(last.id);
      auto& seen = numbers[field];
      for (const auto& [other, before] : seen)
        if (wrong.empty() && FirstDifference(*before, *job).empty()) wrong = "it gives the job of " + U8(other) + " there";
      seen.emplace_back(last.kind == Act::kSpin ? vx::FromUtf8(std::to_string(last.index)) : last.label, job);
    }
    if (wrong == "the job is the defaults' job" && row.acts.size() == 1 && !row.acts[0].path.empty() &&
        !Listed(tables.features, tab, row.name))
      if (const std::string first = after(row); !first.empty()) {
        ++reached;
        std::cout << tab << ": " << row.name << ": reaches the job after " << first << "\n";
        continue;
      }
    if (wrong.empty()) {
      ++reached;
      std::cout << tab << ": " << row.name << ": " << FirstDifference(baseJob, *job) << "\n";
      continue;
    }
    if (const NotInJob* n = Listed(tables.features, tab, row.name)) {
      ++listed;
      std::cout << tab << ": not in the job: "
                << row.name << " (" << n->why << ")\n";
      continue;
    }
    if (const NotInJob* n = Open(tab, row.name)) {
      std::cout << tab << ": OPEN, not yet in the job: " << row.name << " (" << n->why << "; " << wrong << ")\n";
      continue;
    }
    faults += "\n  " + row.name + ": " + wrong;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "figures: " << U8(GetParam().model) << " " << tab << ": " << rows.size() << " values, " << reached
            << " reach the job, " << listed << " listed, " << refused << " not set alone, " << printer.printed
            << " jobs printed, " << seconds << " s (" << found << " s to find the values)\n";
  EXPECT_EQ(faults, "") << "values that do not reach the job:";
  std::cout << "figures: " << U8(GetParam().model) << " " << tab << ": " << trips << " settings through a settings file, "
            << std::count(tripped.begin(), tripped.end(), '\n') << " do not come back\n";
  EXPECT_EQ(tripped, "") << "settings that do not come back through a settings file:";
  std::cout << "figures: " << U8(GetParam().model) << " " << tab << ": " << probes << " values typed to be refused, "
            << sheetRefuses << " refused by the sheet, " << traced << " put into a settings file, "
            << std::count(refusedFaults.begin(), refusedFaults.end(), '\n') << " taken by the import\n";
  EXPECT_EQ(refusedFaults, "") << "values the sheet refuses that the import takes, or refuses without naming:";
  vx::test::ExpectNoLookupMisses(misses);
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
    for (int tab = 0; tab < 8; ++tab) out.push_back({model, tab});
  return out;
}

INSTANTIATE_TEST_SUITE_P(SampleModels, OfferedSettings, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = vx::ToUtf8(info.param.model);
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name + "_Tab" + std::to_string(info.param.tab);
                         });

}  // namespace
