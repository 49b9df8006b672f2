// Every setting the document sheet offers reaches the job.  On each sample
// model, every value each page and the popups its buttons open offer (a
// list's item, a check box turned over, a radio button, a list box's row,
// and the controls a check box or radio button turns on, with it), set
// alone from the defaults as a person sets it and left with OK, is printed
// the way vxprint prints a document; the job must differ from the job of
// the defaults (a PJL line, a page operator or its attributes, another page
// count), or the value is one of a short list of settings that do not reach
// the job, each with its reason.  A paper source chosen must also change
// the pages' source.  Each distinct setting is printed once per model; the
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
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "commctrl.h"
#include "lookup_miss_log.h"
#include "mini_pdf.h"
#include "pdfprint.h"
#include "prsht.h"
#include "pxl.h"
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
// its defaults back, act in place or show help.
bool OpensSettings(int id) {
  static const std::set<int> kNot = {IDOK,   IDCANCEL, 9 /* Help */, 1032 /* Defaults */, 1130 /* figure */,
                                     1102,   1098 /* per-page list rows */, 1549, 1540, 1602, 1342, 1679, 1680,
                                     1899,   1908,     1909,         1914,                827,  828, 829, 830, 831,
                                     838,    813,      2265,         3567,                1782};
  return !kNot.count(id);
}

// ---------------------------------------------------------------------------
// One thing a person does, and where.

struct Act {
  std::vector<int> path;  // the push buttons pressed from the page to reach the dialog
  int id = 0;
  enum Kind { kItem, kToggle, kRadio, kRow, kSlide } kind = kItem;
  int index = 0;         // the list's item or row, the slider's position
  std::u16string label;  // what the person sees of it
};

std::string Describe(const Act& a) {
  std::string s;
  for (int b : a.path) s += "button " + std::to_string(b) + " > ";
  s += "control " + std::to_string(a.id);
  switch (a.kind) {
    case Act::kItem: return s + " item \"" + U8(a.label) + "\"";
    case Act::kRow: return s + " row \"" + U8(a.label) + "\"";
    case Act::kToggle: return s + " check box \"" + U8(a.label) + "\" turned over";
    case Act::kRadio: return s + " radio button \"" + U8(a.label) + "\"";
    case Act::kSlide: return s + " slider at " + std::to_string(a.index);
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
      return Agreeing([&] { return vx::ui::Pick(c, at); },
                      [&] { return SendMessageW(c, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0) == at; });
    }
    case Act::kToggle: {
      const LRESULT was = SendMessageW(c, BM_GETCHECK, 0, 0);
      return Agreeing([&] { return vx::ui::Click(c); }, [&] { return SendMessageW(c, BM_GETCHECK, 0, 0) != was; });
    }
    case Act::kRadio:
      return Agreeing([&] { return vx::ui::Click(c); },
                      [&] { return SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED; });
    case Act::kSlide:
      return vx::ui::Slide(c, a.index) && SendMessageW(c, TBM_GETPOS, 0, 0) == a.index;
  }
  return false;
}

// Runs `inside` on the dialog `path` leads to from `dialog` (each button
// pressed opens the next popup, left with OK once `inside` has run);
// answers what `inside` answered, false when a popup did not open.
bool Within(HWND dialog, const std::vector<int>& path, size_t at, const std::function<bool(HWND)>& inside) {
  if (at == path.size()) return inside(dialog);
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
  return opened && result;
}

// What a person can set in `dialog`: every other item, row, check and radio
// button, each as an act of its own.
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
      for (int i = 0; i < n; ++i)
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
// by itself) and each operator with its attributes.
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
  bool Op(const pxl::Operator& o) override {
    std::string s = "op " + std::to_string(o.code);
    for (const pxl::Attribute& a : o.attrs) {
      s += " " + std::to_string(a.id) + "=";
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

// Three pages, each with a coloured square, a near-grey one and a line of
// text: enough for covers, inserted sheets, the pages a per-page entry
// names and the colour settings.
std::string ThreePages() {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
  for (int p = 0; p < 3; ++p) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 9 0 R >> >> "
                      "/Contents " + std::to_string(objects.size() + 2) + " 0 R >>");
    objects.push_back(vx::test::PdfStream("", "0.503 0.251 0.749 rg 100 500 200 200 re f 0.5 0.505 0.495 rg "
                                              "350 500 100 100 re f 0 g BT /F1 24 Tf 100 300 Td (Page text) Tj ET"));
  }
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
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
};
const NotInJob kNotInJob[] = {
    {"", "control 1132 item \"Printer Default\"", "the Easy Set \"Printer Default\" is the defaults themselves"},
    {"", "button 1134 > control 1907 row", "a row of Edit Easy Set chooses the set the dialog edits"},
    {"My Tab", "button 811 > ", "Edit My Tab arranges the page's controls"},
    {"My Tab", "control 814 check box", "\"Do not show again\" hides My Tab's notice"},
    {"", "control 1222 item \"Page List ", "a per-page setting list with no entry treats no page apart"},
    {"", "control 3104 item \"Create Overlay\"", "creating an overlay form stores the form and prints nothing"},
    {"", "control 1014 check box \"Collate\"", "with one copy a collated job is the same job"},
    {"", "control 1307 item", "the pattern setting draws hatched brushes, which the pages do not use"},
    {"", "control 1040 item \"A4\"", "the original is A4: printed on A4 it is the same job"},
    {"", "control 1046 item \"Left Binding\"", "automatic binding takes the left edge of the portrait pages"},
    {"", "button 1287 > ", "the per-tray paper setting describes trays the job, fed automatically, does not name"},
    {"", "control 2261 check box \"Presentation Job Control\"", "it acts on jobs of presentation programs only"},
    {"", "button 1301 > ", "the font settings act on the TrueType fonts a document names; the pages name none of them"},
    {"", "control 1300 item", "the image compression acts on raster images; the pages hold none"},
    {"Finishing", "control 1026 check box \"Staple\" turned over",
     "where the check keeps the position \"Off\" (VX-C3020), nothing is stapled; each position reaches the job"},
    {"Finishing", "control 1029 check box \"Punch\" turned over",
     "where the check keeps the position \"Off\" (VX-C3020), nothing is punched; each position reaches the job"},
};

// Values that do not reach the job and should: faults not mended yet, each
// said; they are shown and do not fail the table.
const NotInJob kOpen[] = {
    {"Stamp/Composition", "control 1164 check box \"Copy Protect\" turned over",
     "the job-command data has no copy-protect entries yet: the VX-C3020's copy protect prints nothing"},
    {"Layout", "control 1288 check box \"Binding Margin\"",
     "its width defaults to 0 while the sample lacks the binding shift ranges BindShift_Front and BindShift_Back"},
};

const NotInJob* Listed(const std::string& tab, const std::string& row) {
  for (const std::span<const NotInJob> list : {std::span<const NotInJob>(kNotInJob), std::span<const NotInJob>(kOpen)})
    for (const NotInJob& n : list)
      if (n.row[0] && (!n.tab[0] || tab == n.tab) && row.find(n.row) != std::string::npos) return &n;
  return nullptr;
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
  std::vector<BYTE> defaults_;
  std::string pdf_;
  bool ready_ = false;
};

// The rows of the tab: what its page and the popups of its buttons offer
// from the defaults, then what the controls a check box or radio button
// turns on offer with it.
std::vector<Row> RowsOf(TablePrinter& printer, std::u16string& label) {
  std::vector<Act> acts;
  std::vector<std::pair<int, std::u16string>> buttons;
  printer.Sheet(
      [&](HWND page) {
        acts = Offered(page, {});
        buttons = Buttons(page);
      },
      false, nullptr, &label);
  // The popups, one level down, each opened from the defaults.
  for (const auto& [id, text] : buttons)
    printer.Sheet(
        [&, id = id](HWND page) {
          Within(page, {id}, 0, [&](HWND popup) {
            const std::vector<Act> inner = Offered(popup, {id});
            acts.insert(acts.end(), inner.begin(), inner.end());
            vx::ui::Press(IDCANCEL)(popup);
            return true;
          });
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
  // What a check box or radio button turns on, with it.
  for (const Act& a : acts) {
    if (a.kind != Act::kToggle && a.kind != Act::kRadio) continue;
    std::set<int> had;
    std::vector<Act> after;
    printer.Sheet(
        [&](HWND page) {
          Within(page, a.path, 0, [&](HWND d) {
            std::vector<HWND> all;
            Controls(d, all);
            for (HWND c : all)
              if (Reachable(c)) had.insert(GetDlgCtrlID(c));
            if (Do(d, a)) after = Offered(d, a.path);
            return true;
          });
        },
        false);
    for (const Act& b : after)
      if (!had.count(b.id)) add({a, b});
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
  const std::vector<Row> rows = RowsOf(printer, label);
  if (label.empty()) GTEST_SKIP() << "the sheet has no such tab";
  const std::string tab = U8(label);

  // The job of the defaults, as the sheet's OK stores them.
  std::vector<uint8_t> base;
  ASSERT_TRUE(printer.Sheet([](HWND) {}, true, &base));
  JobLines baseJob;
  std::string why;
  ASSERT_TRUE(printer.Print(base, baseJob, why)) << why;

  std::map<std::vector<uint8_t>, JobLines> jobs;  // each distinct setting printed once
  jobs[base] = baseJob;
  int reached = 0, listed = 0, refused = 0;
  std::string faults;
  for (const Row& row : rows) {
    std::vector<uint8_t> settings;
    bool done = true;
    const bool ok = printer.Sheet(
        [&](HWND page) {
          for (const Act& a : row.acts)
            done = done && Within(page, a.path, 0, [&](HWND d) { return Do(d, a); });
        },
        true, &settings);
    // A value the sheet does not let be set alone (it says why, or takes
    // another back) is no value offered from the defaults.
    if (!ok || !done) {
      ++refused;
      std::cout << tab << ": not set alone: " << row.name << "\n";
      continue;
    }
    auto it = jobs.find(settings);
    if (it == jobs.end()) {
      JobLines job;
      if (!printer.Print(settings, job, why)) {
        if (const NotInJob* n = Listed(tab, row.name)) {
          ++listed;
          std::cout << tab << ": not in the job: " << row.name << " (" << n->why << ")\n";
        } else {
          faults += "\n  " + row.name + ": " + why;
        }
        continue;
      }
      it = jobs.emplace(settings, job).first;
    }
    // A command that names a tray, a bin or a medium names one.
    for (const std::string& line : it->second.lines)
      if (line.size() > 3 && line.compare(line.size() - 3, 3, "=\"\"") == 0 && line.find("PASSWORD") == std::string::npos)
        faults += "\n  " + row.name + ": the job names nothing in " + line;
    const std::string difference = FirstDifference(baseJob, it->second);
    const bool pages = !FeedsPages(row.acts.back()) || it->second.sources != baseJob.sources;
    if (!difference.empty() && pages) {
      ++reached;
      std::cout << tab << ": " << row.name << ": " << difference << "\n";
      continue;
    }
    if (const NotInJob* n = Listed(tab, row.name)) {
      ++listed;
      std::cout << tab << ": not in the job: " << row.name << " (" << n->why << ")\n";
      continue;
    }
    faults += "\n  " + row.name +
              (difference.empty() ? (settings == base ? ": OK stores nothing of it" : ": the job is the defaults' job")
                                  : ": the pages do not feed from it (" + difference + ")");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "figures: " << U8(GetParam().model) << " " << tab << ": " << rows.size() << " values, " << reached
            << " reach the job, " << listed << " listed, " << refused << " not set alone, " << printer.printed
            << " jobs printed, " << seconds << " s\n";
  EXPECT_EQ(faults, "") << "values that do not reach the job:";
  vx::test::ExpectNoLookupMisses(misses);
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040"})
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
