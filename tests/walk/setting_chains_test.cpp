// Chains of settings made as a user makes them, on every sample model: the
// printer's options set on its Configure page (finisher, trays, disk), then
// in the document sheet choose, OK, open the sheet again with what it
// answered (every page the choice touched shows the same), print a page with
// it and read the job as a printer reads it (it carries what was shown).
// The finishing positions are also followed through leaving the page and
// coming back, the preview, and the stored settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commctrl.h"
#include "devcap/devcap.h"
#include "lookup_miss_log.h"
#include "model_switches.h"
#include "one_page_job.h"
#include "prsht.h"
#include "pxl.h"
#include "qmdc/qmdc.h"
#include "records/devmode.h"
#include "sample_printer.h"
#include "sheet_pages.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "walk.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Page templates and controls the chains use.
enum : int {
  kBasics = 100, kLayout = 101, kStamp = 104, kQuality = 105, kFinish = 110, kCover = 113, kConfigure = 156,
  // Basics
  kOriginalSize = 1000, kPortrait = 1020, kLandscape = 1023, kZoomAuto = 1227, kZoomManual = 1228, kZoom = 1033, kMediaType = 1003,
  kOutputMethod = 1138, kCopies = 1011, kCollate = 1014, kAutoPaperSetting = 1898, kPaperSource = 1006,
  // Custom Size
  kCustomWidth = 1336, kCustomLength = 1337, kCustomMM = 1240,
  // Layout
  kNupCheck = 1779, kNup = 1025, kDuplex = 1286, kBindingEdge = 1046,
  // Stamp/Composition
  kWatermark = 1208, kWatermarkList = 1280,
  // Quality
  kGray = 1061, kSelectColor = 1833, kResolution = 1013, kTonerSave = 1009, kColorMatching = 1028,
  // Finishing
  kStaple = 1026, kStapleMode = 1047, kPunch = 1029, kPunchMode = 1050, kPreview = 1235, kOutputTray = 1179,
  // Configure
  kOptionList = 1078, kChoices = 1081,
  // User Setting
  kSecureId = 1424, kSecurePassword = 2027,
};

std::string U8(const std::u16string& s) { return vx::ToUtf8(s); }

using vx::test::ComboText;
using vx::test::PageTemplate;

// The option keyword of a finishing combo's item.
std::string ItemKeyword(HWND combo, int i) {
  const auto* e = reinterpret_cast<const DevCapHeader*>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  return e && e != reinterpret_cast<const DevCapHeader*>(CB_ERR) ? std::string(e->szKeyword, strnlen(e->szKeyword, 32))
                                                                 : std::string();
}

// The user's hand on an open document or printer sheet.
class Hand {
 public:
  explicit Hand(HWND sheet)
      : sheet_(sheet), tabs_(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0))) {}

  // Shows the page made from `templateId`; false when the sheet has none.
  bool Page(int templateId) {
    const int n = static_cast<int>(SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      if (!vx::ui::ClickTab(tabs_, i)) continue;
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
      if (PageTemplate(page) == templateId && static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)) == i) {
        page_ = page;
        pages_.insert(templateId);
        return true;
      }
    }
    return Fail("no page " + std::to_string(templateId));
  }
  HWND page() const { return page_; }
  HWND Item(int id) const { return page_ ? GetDlgItem(page_, id) : nullptr; }
  // Whether a person can reach control `id` of the page.
  bool Offered(int id) const {
    HWND c = Item(id);
    return c && IsWindowVisible(c) && IsWindowEnabled(c);
  }

  bool Click(int id) { return vx::ui::Click(Item(id)) || Fail("cannot click control " + std::to_string(id)); }
  // The text of the chosen item of a list ("(none)" without a choice).
  std::u16string Chosen(int id) const {
    HWND c = Item(id);
    const int i = c ? static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0)) : -1;
    return i < 0 ? std::u16string(u"(none)") : ComboText(c, i);
  }
  // The page's preview picture (its header) as painted now.
  vx::gdi::Image Preview() const {
    vx::gdi::Image whole, part;
    HWND header = Item(kPreview);
    HWND root = header ? GetAncestor(header, GA_ROOT) : nullptr;
    if (!root || !vx::gdi::Snapshot(vx::ui::PaintWindow(root), whole)) return part;
    RECT r{}, top{};
    GetWindowRect(header, &r);
    GetWindowRect(root, &top);
    const int x0 = std::max<int>(0, r.left - top.left), y0 = std::max<int>(0, r.top - top.top);
    const int x1 = std::min<int>(whole.width, r.right - top.left), y1 = std::min<int>(whole.height, r.bottom - top.top);
    if (x1 <= x0 || y1 <= y0) return part;
    part.width = x1 - x0;
    part.height = y1 - y0;
    for (int y = y0; y < y1; ++y)
      part.pixels.insert(part.pixels.end(), whole.pixels.begin() + y * whole.width + x0,
                         whole.pixels.begin() + y * whole.width + x1);
    return part;
  }
  bool Check(int id, bool on) {
    if ((IsDlgButtonChecked(page_, id) == BST_CHECKED) == on) return true;
    auto done = [&] { return (IsDlgButtonChecked(page_, id) == BST_CHECKED) == on; };
    return Agreeing([&] { return Click(id); }, done) &&
           (done() || Fail("control " + std::to_string(id) + " does not take the check"));
  }
  // Runs `act`; when it is not `done` because a message asked the user to
  // agree to a change, runs it again agreeing, as a person who wants it.
  bool Agreeing(const std::function<bool()>& act, const std::function<bool()>& done) {
    const size_t boxes = vx::ui::MessageBoxes().size();
    if (!act()) return false;
    if (done() || vx::ui::MessageBoxes().size() == boxes) return true;
    const UINT kind = vx::ui::MessageBoxes().back().type & MB_TYPEMASK;
    if (kind != MB_OKCANCEL && kind != MB_YESNO && kind != MB_YESNOCANCEL) return true;
    vx::ui::AnswerMessageBox(kind == MB_OKCANCEL ? IDOK : IDYES);
    return act();
  }
  bool Pick(int id, std::u16string_view text) {
    HWND c = Item(id);
    const int n = c ? static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i)
      if (ComboText(c, i) == text) return PickIndex(id, i);
    return Fail("control " + std::to_string(id) + " offers no \"" + U8(std::u16string(text)) + "\"");
  }
  // Chooses the first item whose text holds `part`.
  bool PickHolding(int id, std::u16string_view part) {
    HWND c = Item(id);
    const int n = c ? static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i)
      if (ComboText(c, i).find(part) != std::u16string::npos) return PickIndex(id, i);
    return Fail("control " + std::to_string(id) + " offers nothing with \"" + U8(std::u16string(part)) + "\"");
  }
  bool PickIndex(int id, int i) {
    HWND c = Item(id);
    auto done = [&] { return static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0)) == i; };
    return Agreeing([&] { return vx::ui::Pick(c, i); }, done) ||
           Fail("cannot choose item " + std::to_string(i) + " of control " + std::to_string(id));
  }
  bool PickKeyword(int id, const std::string& keyword) {
    HWND c = Item(id);
    const int n = c ? static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i)
      if (ItemKeyword(c, i) == keyword) return PickIndex(id, i);
    return Fail("control " + std::to_string(id) + " offers no " + keyword);
  }
  // Chooses the paper type `text`: on the page, or where the model sets
  // it, in Auto Paper Setting.
  bool MediaType(std::u16string_view text) {
    if (!Page(kBasics)) return false;
    if (Offered(kMediaType)) return Pick(kMediaType, text);
    if (!Offered(kAutoPaperSetting)) return Fail("control " + std::to_string(kMediaType) + " offers no paper type");
    bool chosen = false;
    const std::u16string want(text);
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
      HWND combo = GetDlgItem(popup, kMediaType);
      const int n = combo ? static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)) : 0;
      for (int i = 0; i < n && !chosen; ++i)
        if (ComboText(combo, i) == want) {
          Agreeing([&] { return vx::ui::Pick(combo, i); },
                   [&] { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)) == i; });
          chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)) == i;
        }
      vx::ui::Press(IDOK)(popup);
    })});
    Click(kAutoPaperSetting);
    return chosen || Fail("Auto Paper Setting offers no \"" + U8(want) + "\"");
  }
  bool Type(int id, std::u16string_view text) {
    return vx::ui::Type(Item(id), text) || Fail("cannot type into control " + std::to_string(id));
  }
  bool Fail(const std::string& why) {
    if (!fault.empty()) return false;
    fault = why;
    for (const vx::ui::MessageBoxRecord& box : vx::ui::MessageBoxes()) fault += " (told \"" + U8(box.text) + "\")";
    return false;
  }
  // What the pages the chain touched show.
  std::map<std::string, std::string> Shown(const std::set<int>& pages) {
    std::map<std::string, std::string> out;
    for (int t : pages)
      if (Page(t)) vx::sheetwalk::ShownValues(page_, "page " + std::to_string(t), out);
    return out;
  }
  const std::set<int>& pages() const { return pages_; }

  std::string fault;  // the first step that did not go as a person expects

 private:
  HWND sheet_, tabs_;
  HWND page_ = nullptr;
  std::set<int> pages_;
};

// What a job carries: its PJL settings, resolution, page attributes, page
// copies and text runs.
struct Job : pxl::JobVisitor {
  std::map<std::string, std::string> pjl;  // "STAPLE" -> "LEFT1POINT"
  double units = 0;
  std::vector<std::string> mediaTypes;
  std::vector<int> mediaSources;
  std::vector<int> pageCopies;
  int texts = 0;
  bool read = false;

  void Line(size_t, std::string_view line) override {
    std::string entry, value;
    if (pxl::PjlSetLine(line, &entry, &value)) pjl[entry] = value;
  }
  bool Op(const pxl::Operator& o) override {
    if (o.code == pxl::op::BeginSession)
      if (const pxl::Value* v = o.Get(pxl::attr::UnitsPerMeasure)) units = (*v)[0];
    if (o.code == pxl::op::BeginPage)
      if (const pxl::Value* v = o.Get(pxl::attr::MediaSource)) mediaSources.push_back(static_cast<int>((*v)[0]));
    if (o.code == pxl::op::BeginPage)
      if (const pxl::Value* v = o.Get(pxl::attr::MediaType)) {
        std::string s;
        for (size_t i = 0; i < v->size(); ++i) s.push_back(static_cast<char>((*v)[i]));
        mediaTypes.push_back(s);
      }
    if (o.code == pxl::op::EndPage)
      if (const pxl::Value* v = o.Get(pxl::attr::PageCopies)) pageCopies.push_back(static_cast<int>((*v)[0]));
    if (o.code == pxl::op::Text) ++texts;
    return true;
  }
  std::string Get(const std::string& key) const {
    auto it = pjl.find(key);
    return it == pjl.end() ? std::string("(none)") : it->second;
  }
};

// A chain: what the user does on the open sheet (false with the hand's
// fault when a step cannot be done; a model that lacks the feature skips
// the chain by `lacks`), and what the job and the shown pages must then
// hold (empty when they hold, else what is wrong).
struct Chain {
  std::string name;
  std::function<bool(Hand&)> choose;
  std::function<std::string(const Job&, const std::map<std::string, std::string>& shown)> judge;
  // What the settings OK answered must hold of what the sheet shows (none:
  // nothing more than the job's judge).
  std::function<std::string(const OEMDEV& stored, const std::map<std::string, std::string>& shown)> stored = {};
  // Whether a job carries what was asked, for a chain whose judge only
  // holds the job to what the sheet shows (none: the judge holds).
  std::function<bool(const Job&)> asked = {};
};

using Shown = std::map<std::string, std::string>;

std::string ShownValue(const Shown& shown, int page, int id) {
  auto it = shown.find("page " + std::to_string(page) + ": control " + std::to_string(id));
  return it == shown.end() ? std::string("(not shown)") : it->second;
}

bool Starts(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// What the job carries for a staple or punch position the list shows.
std::string PositionCommand(bool punch, const std::string& shown) {
  static const std::map<std::string, std::string> staples = {
      {"\"Off\"", "OFF"},
      {"\"1 Staple (Left Top)\"", "LEFT1POINT"},
      {"\"1 Staple (Right Top)\"", "RIGHT1POINT"},
      {"\"2 Staples (Left)\"", "LEFT2POINTS"},
      {"\"2 Staples (Top)\"", "TOP2POINTS"},
      {"\"2 Staples (Right)\"", "RIGHT2POINTS"}};
  static const std::map<std::string, std::string> holes = {
      {"\"Off\"", "OFF"},           {"\"2 Holes (Left)\"", "2"}, {"\"2 Holes (Top)\"", "2"},
      {"\"3 Holes (Left)\"", "3"},  {"\"4 Holes (Left)\"", "4"}};
  const auto& m = punch ? holes : staples;
  auto it = m.find(shown.substr(0, shown.find(" (greyed)")));
  return it == m.end() ? "(no command for " + shown + ")" : it->second;
}

// The option value a staple or punch position the list shows is stored as,
// and the binding edge the job names for it (empty: any).
struct PositionFacts {
  int value;
  std::string edge, corner;  // a corner staple also sits on the top edge
};
PositionFacts FactsOf(bool punch, const std::string& shown) {
  static const std::map<std::string, PositionFacts> staples = {
      {"\"Off\"", {0, "", ""}},
      {"\"1 Staple (Left Top)\"", {3, "LEFTEDGE", "TOPEDGE"}},
      {"\"1 Staple (Right Top)\"", {4, "RIGHTEDGE", "TOPEDGE"}},
      {"\"2 Staples (Left)\"", {5, "LEFTEDGE", ""}},
      {"\"2 Staples (Right)\"", {6, "RIGHTEDGE", ""}},
      {"\"2 Staples (Top)\"", {7, "TOPEDGE", ""}}};
  static const std::map<std::string, PositionFacts> holes = {
      {"\"Off\"", {0, "", ""}},
      {"\"2 Holes (Left)\"", {4, "LEFTEDGE", ""}},
      {"\"2 Holes (Top)\"", {6, "TOPEDGE", ""}},
      {"\"3 Holes (Left)\"", {7, "LEFTEDGE", ""}},
      {"\"4 Holes (Left)\"", {10, "LEFTEDGE", ""}}};
  const auto& m = punch ? holes : staples;
  auto it = m.find(shown.substr(0, shown.find(" (greyed)")));
  return it == m.end() ? PositionFacts{-1, "", ""} : it->second;
}

// The chains.  A chain of a feature the model does not offer is skipped.
// The sheet's paper source Tray `n` as the job names it (the model's
// BeginPage records).
int TraySource(int n) { return n == 1 ? 3 : n == 2 ? 4 : n == 3 ? 5 : n == 4 ? 7 : 8; }

// Paper fed from Tray `n`, chosen on the Basics page: the job feeds from it
// exactly when the sheet shows it.
Chain PaperTrayChain(int n) {
  const std::u16string tray = u"Tray " + vx::FromUtf8(std::to_string(n));
  const int source = TraySource(n);
  return {"paper from " + U8(tray),
          [tray](Hand& h) {
            if (!(h.Page(kBasics) && h.Pick(kPaperSource, tray))) return false;
            return h.Chosen(kPaperSource) == tray || h.Fail("control 1006 does not take \"" + U8(tray) + "\"");
          },
          [tray, source](const Job& job, const Shown& shown) -> std::string {
            const bool shows = ShownValue(shown, kBasics, kPaperSource) == "\"" + U8(tray) + "\"";
            for (int s : job.mediaSources)
              if ((s == source) != shows)
                return "the sheet shows " + ShownValue(shown, kBasics, kPaperSource) + ", the job feeds from source " +
                       std::to_string(s);
            return job.mediaSources.empty() ? "the job names no paper source" : "";
          },
          {},
          [source](const Job& job) {
            return std::find(job.mediaSources.begin(), job.mediaSources.end(), source) != job.mediaSources.end();
          }};
}

std::string FeatureValue(const std::u16string& model, const std::string& key);

std::vector<Chain> Chains(const std::u16string& model) {
  std::vector<Chain> chains;
  // Every staple and punch position in both orientations.
  struct Position {
    const char* keyword;
    bool punch;
  };
  const Position positions[] = {{"OneStapleLeftTop", false}, {"OneStapleRightTop", false}, {"TwoStaplesLeft", false},
                                {"TwoStaplesTop", false},    {"TwoStaplesRight", false},   {"TwoHolesLeft", true},
                                {"TwoHolesTop", true},       {"ThreeHolesLeft", true},     {"FourHolesLeft", true}};
  const bool fourEdges = model == u"VX-C3020";
  for (bool landscape : {false, true})
    for (const Position& p : positions) {
      const std::string keyword = p.keyword;
      const bool punch = p.punch;
      const int check = punch ? kPunch : kStaple, combo = punch ? kPunchMode : kStapleMode;
      chains.push_back(Chain{
          keyword + (landscape ? " in landscape" : " in portrait"),
          [=](Hand& h) {
            if (!(h.Page(kBasics) && h.Click(landscape ? kLandscape : kPortrait) && h.Page(kFinish))) return false;
            const vx::gdi::Image bare = h.Preview();
            if (!h.Check(check, true)) return false;
            const std::u16string wanted = [&] {
              HWND c = h.Item(combo);
              const int n = c ? static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0)) : 0;
              for (int i = 0; i < n; ++i)
                if (ItemKeyword(c, i) == keyword) return ComboText(c, i);
              return std::u16string();
            }();
            const size_t boxes = vx::ui::MessageBoxes().size();
            if (!h.PickKeyword(combo, keyword)) return false;
            const bool told = vx::ui::MessageBoxes().size() > boxes;
            const std::u16string picked = h.Chosen(combo);
            // Another position than the one chosen is said.
            if (picked != wanted && !told)
              return h.Fail("choosing \"" + U8(wanted) + "\" shows \"" + U8(picked) + "\" without a word");
            // Leaving the page and coming back changes nothing.
            if (!(h.Page(kBasics) && h.Page(kFinish))) return false;
            const std::u16string back = h.Chosen(combo);
            if (back != picked)
              return h.Fail("the list showed \"" + U8(picked) + "\" after the choice and \"" + U8(back) +
                            "\" after leaving the page and coming back");
            // The preview draws a position that is on.
            const bool on = IsDlgButtonChecked(h.page(), check) == BST_CHECKED;
            if (on && back != u"Off" && vx::gdi::MaxChannelDifference(bare, h.Preview()) <= 0)
              return h.Fail("the preview draws nothing for \"" + U8(back) + "\"");
            return true;
          },
          [=](const Job& job, const Shown& shown) -> std::string {
            // Whatever position the sheet settled on is shown and printed.
            const std::string value = ShownValue(shown, kFinish, combo);
            if (value == "(none)" || value == "(not shown)") return "the position list shows " + value;
            const std::string orientation = job.Get("ORIENTATION");
            if (orientation != (landscape ? "LANDSCAPE" : "PORTRAIT")) return "the job's orientation is " + orientation;
            const bool on = Starts(ShownValue(shown, kFinish, check), "checked");
            const std::string want = on ? PositionCommand(punch, value) : "OFF";
            for (const char* said : {"STAPLE", "PUNCH"})
              if (job.Get(said) == "(none)") return std::string("the job states no ") + said;
            const std::string got = job.Get(punch ? "PUNCH" : "STAPLE");
            if (got != want) return "the sheet shows " + value + ", the job carries " + got + ", not " + want;
            // The device finishes on the edge the job binds on: holes always
            // (the job names no side for them), staples where the model binds
            // on the automatic edges (on a model that binds on any of four
            // edges the staple command names its corner or side).
            const PositionFacts facts = FactsOf(punch, value);
            const std::string binding = job.Get("BINDING");
            if (on && (punch || !fourEdges) && !facts.edge.empty() && binding != facts.edge && binding != facts.corner)
              return "the sheet shows " + value + ", the job binds on " + binding + ", not " + facts.edge;
            return {};
          },
          [=](const OEMDEV& stored, const Shown& shown) -> std::string {
            const std::string value = ShownValue(shown, kFinish, combo);
            const bool on = Starts(ShownValue(shown, kFinish, check), "checked");
            const int storedOn = punch ? stored.bPunch : stored.bStaple;
            const int storedValue = punch ? stored.nPunchNum : stored.nStapleMode;
            if ((storedOn != 0) != on) return "the sheet shows the check " + ShownValue(shown, kFinish, check) +
                                              ", the settings store " + std::to_string(storedOn);
            if (storedValue != FactsOf(punch, value).value)
              return "the sheet shows " + value + ", the settings store position " + std::to_string(storedValue);
            return {};
          },
          [=](const Job& job) { return job.Get(punch ? "PUNCH" : "STAPLE") != "OFF"; }});
    }
  auto pjl = [](std::initializer_list<std::pair<const char*, const char*>> want) {
    std::vector<std::pair<std::string, std::string>> w(want.begin(), want.end());
    return [w](const Job& job, const Shown&) -> std::string {
      for (const auto& [key, value] : w)
        if (job.Get(key) != value) return "the job carries " + key + "=" + job.Get(key) + ", not " + value;
      return {};
    };
  };
  // A booklet the driver lays out prints two-sided; one the printer makes
  // takes the pages in order and is told to make the booklet.
  chains.push_back({"booklet", [](Hand& h) { return h.Page(kLayout) && h.Pick(kDuplex, u"Booklet"); },
                    FeatureValue(model, "BookletPrint") == "Driver" ? pjl({{"DUPLEX", "ON"}})
                                                                     : pjl({{"LAYOUT", "BOOKLET"}, {"DUPLEX", "OFF"}})});
  // While pages share a sheet the zoom is automatic: a manual zoom set
  // before is put back to Auto, and the sheet shows what the job prints.
  chains.push_back({"manual zoom 150 %, then 4 pages per sheet",
                    [](Hand& h) {
                      return h.Page(kBasics) && h.Click(kZoomManual) && h.Type(kZoom, u"150") &&
                             h.Page(kLayout) && h.Check(kNupCheck, true) && h.Pick(kNup, u"4 Pages per Sheet");
                    },
                    [](const Job& job, const Shown& shown) -> std::string {
                      if (job.Get("NUP") != "4") return "the job carries NUP=" + job.Get("NUP");
                      if (!Starts(ShownValue(shown, kBasics, kZoomAuto), "checked"))
                        return "the zoom shows " + ShownValue(shown, kBasics, kZoom) + ", manual " +
                               ShownValue(shown, kBasics, kZoomManual);
                      return {};
                    }});
  chains.push_back({"watermark",
                    [](Hand& h) {
                      return h.Page(kStamp) && h.Check(kWatermark, true) && h.PickIndex(kWatermarkList, 0);
                    },
                    [](const Job& job, const Shown&) -> std::string {
                      return job.texts > 0 ? std::string() : "the page carries no watermark text";
                    }});
  chains.push_back({"secure print",
                    [](Hand& h) {
                      vx::ui::AnswerDialog({vx::ui::SetText(kSecureId, u"4711"),
                                            vx::ui::SetText(kSecurePassword, u"Sesame77"), vx::ui::Press(IDOK)});
                      // A model without job retention hides the output method.
                      if (!h.Page(kBasics)) return false;
                      if (!h.Offered(kOutputMethod)) return h.Fail("control 1138 offers no output method");
                      return h.Pick(kOutputMethod, u"Secure Print");
                    },
                    pjl({{"HOLD", "STORE"}, {"HOLDTYPE", "PRIVATE"}, {"HOLDKEYID", "\"4711\""}})});
  // Each colour matching the list offers is stated in the job.
  for (const auto& [row, said] : {std::pair<std::u16string, std::string>{u"ICM", "ICM"}, {u"Document", "DOCUMENT"}})
    chains.push_back({"colour matching " + U8(row),
                      [row = row](Hand& h) {
                        if (!h.Page(kQuality)) return false;
                        HWND list = h.Item(kColorMatching);
                        if (!h.Offered(kColorMatching)) return h.Fail("control 1028 offers no colour matching");
                        const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
                        for (int i = 0; i < n; ++i) {
                          WCHAR text[100] = {};
                          if (SendMessageW(list, LB_GETTEXTLEN, i, 0) >= 100) continue;
                          SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                          if (row == text) return vx::ui::Pick(list, i) || h.Fail("cannot choose " + U8(row));
                        }
                        return h.Fail("control 1028 offers no \"" + U8(row) + "\"");
                      },
                      pjl({{"COLORSETTING", said.c_str()}})});
  // A model that offers no colour choice prints in gray scale as it is.
  chains.push_back({"gray scale",
                    [](Hand& h) {
                      if (!h.Page(kQuality)) return false;
                      if (h.Offered(kGray)) return h.Click(kGray);
                      return !h.Offered(kSelectColor) || h.Pick(kSelectColor, u"Gray Scale");
                    },
                    pjl({{"RENDERMODE", "GRAYSCALE"}})});
  chains.push_back({"2-sided with top binding",
                    [](Hand& h) {
                      return h.Page(kLayout) && h.Pick(kDuplex, u"2-Sided") && h.PickHolding(kBindingEdge, u"Top");
                    },
                    pjl({{"DUPLEX", "ON"}, {"BINDING", "TOPEDGE"}})});
  // Toner save and 1200 dpi exclude each other, in either order; the job
  // prints at the resolution shown.
  // (The VX-C3020 has no such rule.)
  const bool tonerOff = model != u"VX-C3020";
  auto tonerRule = [tonerOff](const Job& job, const Shown& shown) -> std::string {
    const std::string dpi = ShownValue(shown, kQuality, kResolution), toner = ShownValue(shown, kQuality, kTonerSave);
    if (tonerOff && Starts(dpi, "\"1200") && Starts(toner, "checked")) return "toner save is kept at 1200 dpi";
    const int units = static_cast<int>(job.units);
    if (dpi.find(std::to_string(units)) == std::string::npos)
      return "the sheet shows " + dpi + ", the job prints at " + std::to_string(units);
    return {};
  };
  chains.push_back({"1200 dpi, then toner save",
                    [](Hand& h) {
                      if (!(h.Page(kQuality) && h.PickHolding(kResolution, u"1200 dpi"))) return false;
                      if (h.Offered(kTonerSave)) vx::ui::Click(h.Item(kTonerSave));
                      return true;
                    },
                    tonerRule});
  chains.push_back({"toner save, then 1200 dpi",
                    [](Hand& h) {
                      if (!(h.Page(kQuality) && h.Check(kTonerSave, true))) return false;
                      if (h.Offered(kResolution)) h.PickHolding(kResolution, u"1200 dpi");
                      h.fault.clear();
                      return true;
                    },
                    tonerRule});
  // Transparencies are not stapled, whichever comes first.
  auto stapleRule = [](const Job& job, const Shown& shown) -> std::string {
    bool transparency = false;
    for (const std::string& m : job.mediaTypes) transparency = transparency || m == "Transparency" || m == "OHP";
    if (transparency && job.Get("STAPLE") != "OFF" && job.Get("STAPLE") != "(none)")
      return "the job staples transparencies (STAPLE=" + job.Get("STAPLE") + ")";
    if (transparency && Starts(ShownValue(shown, kFinish, kStaple), "checked"))
      return "the sheet keeps Staple on for transparencies the job does not staple";
    return {};
  };
  auto stapled = [](const Job& job) { return job.Get("STAPLE") != "OFF" && job.Get("STAPLE") != "(none)"; };
  chains.push_back({"staple, then transparency",
                    [](Hand& h) {
                      if (!(h.Page(kFinish) && h.Check(kStaple, true))) return false;
                      h.MediaType(u"Transparency");
                      h.fault.clear();
                      return true;
                    },
                    stapleRule, {}, stapled});
  chains.push_back({"transparency, then staple",
                    [](Hand& h) {
                      if (!(h.MediaType(u"Transparency") && h.Page(kFinish))) return false;
                      if (h.Offered(kStaple)) vx::ui::Click(h.Item(kStaple));
                      return true;
                    },
                    stapleRule, {}, stapled});
  // The trays that follow an option of the Configure page: the paper
  // sources Tray 2 and Tray 5 and the finisher's output tray.
  chains.push_back(PaperTrayChain(2));
  chains.push_back(PaperTrayChain(5));
  chains.push_back({"output to the finisher tray",
                    [](Hand& h) {
                      if (!(h.Page(kFinish) && h.PickHolding(kOutputTray, u"Tray 3"))) return false;
                      return h.Chosen(kOutputTray).find(u"Tray 3") != std::u16string::npos ||
                             h.Fail("control 1179 does not take \"Tray 3\"");
                    },
                    [](const Job& job, const Shown& shown) -> std::string {
                      const bool finisher = ShownValue(shown, kFinish, kOutputTray).find("Tray 3") != std::string::npos;
                      if ((job.Get("OUTBIN").find("Finisher tray") != std::string::npos) != finisher)
                        return "the sheet shows " + ShownValue(shown, kFinish, kOutputTray) + ", the job carries OUTBIN=" +
                               job.Get("OUTBIN");
                      return {};
                    },
                    {}, [](const Job& job) { return job.Get("OUTBIN").find("Finisher tray") != std::string::npos; }});
  chains.push_back({"3 collated copies",
                    [](Hand& h) {
                      return h.Page(kBasics) && h.Type(kCopies, u"3") && h.Check(kCollate, true);
                    },
                    [](const Job& job, const Shown&) -> std::string {
                      const std::string qty = job.Get("QTY"), copies = job.Get("COPIES");
                      const int device = qty != "(none)" ? std::atoi(qty.c_str())
                                         : copies != "(none)" ? std::atoi(copies.c_str()) : 1;
                      for (int pageCopies : job.pageCopies)
                        if (device * pageCopies != 3)
                          return "the device makes " + std::to_string(device) + " of each of " +
                                 std::to_string(pageCopies) + " copies of a page";
                      return job.pageCopies.empty() ? "the job has no page" : "";
                    }});
  return chains;
}

// A printer of a sample model on a file port, with every option of its
// Configure page that is not installed set to its last choice that installs
// it, as an administrator sets up a fully equipped device.
class ChainPrinter {
 public:
  explicit ChainPrinter(const std::u16string& model) : env_(model) {
    if (!env_.installed()) return;
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vx-chains-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    out_ = (dir_ / "job.pxl").string();
    printer_ = env_.Add(name_, vx::WindowsPath(out_));
    vx::SetSysSetting("spooler.admins", "*");
    vx::SetSysSetting("user.admin", "enabled");
  }
  ~ChainPrinter() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ready() const { return printer_ != nullptr; }

  // Installs every option not installed; answers the options set.
  std::vector<std::u16string> EquipFully() {
    std::vector<std::u16string> set;
    OnConfigure(true, [&](HWND list, HWND choices, int row, const std::u16string& name, const std::u16string& choice) {
      if (choice != u"Not Installed") return true;
      vx::ui::Pick(list, row);
      // The last choice that installs it (the list may be sorted).
      int install = -1;
      const int n = static_cast<int>(SendMessageW(choices, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i)
        if (ComboText(choices, i) != u"Not Installed") install = i;
      if (install >= 0 && vx::ui::Pick(choices, install)) set.push_back(name);
      return true;
    });
    return set;
  }

  // Sets the Configure page's option `option` to the choice `choice`, as an
  // administrator does; false when the page has no such option or choice,
  // or does not take it.
  bool SetOption(const std::u16string& option, const std::u16string& choice) {
    bool set = false;
    OnConfigure(true, [&](HWND list, HWND choices, int row, const std::u16string& name, const std::u16string&) {
      if (name != option) return true;
      vx::ui::Pick(list, row);
      const int n = static_cast<int>(SendMessageW(choices, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n && !set; ++i)
        if (ComboText(choices, i) == choice) set = vx::ui::Pick(choices, i);
      set = set && RowText(list, row) == option + u"\t" + choice;
      return false;
    });
    return set;
  }

  // The Configure page's options: each one's name, its choice and whether
  // it can be "Not Installed".
  struct Option {
    std::u16string name, choice;
    bool removable;
  };
  std::vector<Option> Options() {
    std::vector<Option> out;
    OnConfigure(false, [&](HWND list, HWND choices, int row, const std::u16string& name, const std::u16string& choice) {
      Option o{name, choice, false};
      vx::ui::Pick(list, row);
      const int n = static_cast<int>(SendMessageW(choices, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) o.removable = o.removable || ComboText(choices, i) == u"Not Installed";
      out.push_back(o);
      return true;
    });
    return out;
  }

  // Opens the document sheet with `in`, runs `act` on it and presses OK;
  // the settings OK answered go to `out`.  False when the sheet did not
  // end with OK.
  bool Sheet(const DEVMODEW* in, DocDMode* out, const std::function<void(Hand&)>& act, std::u16string* told = nullptr) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      Hand h(sheet);
      act(h);
      vx::ui::Press(IDOK)(sheet);
    })});
    std::vector<BYTE> defaults;
    if (!in) {
      defaults = vx::tools::PrinterDevmode(name_);
      in = reinterpret_cast<const DEVMODEW*>(defaults.data());
    }
    const LONG ok = DocumentPropertiesW(nullptr, printer_, name_.data(), &out->dmPublic, const_cast<DEVMODEW*>(in),
                                        DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    if (told)
      for (const vx::ui::MessageBoxRecord& box : vx::ui::MessageBoxes()) *told += box.text + u"\n";
    vx::ui::ResetScript();
    return ok == IDOK;
  }

  // Prints a page with `dm` and reads the job; false when none was made.
  bool Print(const DEVMODEW* dm, Job& job) {
    const std::vector<uint8_t> bytes = vx::test::PrintOnePageJob(name_, out_, dm);
    pxl::Error err;
    return !bytes.empty() && pxl::ScanJob(bytes, job, err);
  }

  // Runs `chain`: empty when it held, "skip: ..." when the model lacks the
  // feature, else what broke.  `printed` gets the job and what the sheet
  // showed when opened again.  With `refused`, a choice the sheet refuses
  // with a word or does not offer is followed on (OK, opened again,
  // printed) and said there: the chain then holds when what was shown
  // stays and the job does not carry what was asked.
  std::string Run(const Chain& chain, std::pair<Job, Shown>* printed = nullptr, std::string* refused = nullptr) {
    std::vector<BYTE> defaults = vx::tools::PrinterDevmode(name_);
    if (defaults.empty()) return "no defaults";
    auto chosen = std::make_unique<DocDMode>();
    Shown before, after;
    std::set<int> pages;
    std::string fault;
    bool offered = true;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      Hand h(sheet);
      if (!chain.choose(h)) {
        offered = h.fault.find("offers no") == std::string::npos && h.fault.find("no page") == std::string::npos &&
                  h.fault.find("cannot click") == std::string::npos;
        const bool told = h.fault.find(" (told \"") != std::string::npos;
        if (!refused || (offered && !told)) {
          fault = h.fault;
          return;
        }
        *refused = h.fault;
        offered = true;
      }
      pages = h.pages();
      before = h.Shown(pages);
      vx::ui::Press(IDOK)(sheet);
      if (IsWindow(sheet) && IsWindowVisible(sheet)) fault = "OK does not close the sheet";
    })});
    const LONG ok = DocumentPropertiesW(nullptr, printer_, name_.data(), &chosen->dmPublic,
                                        reinterpret_cast<DEVMODEW*>(defaults.data()),
                                        DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    vx::ui::ResetScript();
    if (!offered) return "skip: " + fault;
    if (!fault.empty()) return fault;
    if (ok != IDOK) return "the sheet did not end with OK";
    // Opened again with what it answered, it shows the same.
    auto again = std::make_unique<DocDMode>();
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      Hand h(sheet);
      after = h.Shown(pages);
    })});
    DocumentPropertiesW(nullptr, printer_, name_.data(), &again->dmPublic, &chosen->dmPublic,
                        DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    vx::ui::ResetScript();
    std::string differs;
    for (const auto& [key, value] : before) {
      auto it = after.find(key);
      const std::string now = it == after.end() ? "(not shown)" : it->second;
      if (now != value) differs += "\n  " + key + " showed " + value + ", shows " + now + " when opened again";
    }
    if (!differs.empty()) return "what was stored is not what was shown:" + differs;
    if (chain.stored)
      if (std::string wrong = chain.stored(chosen->oemDev, after); !wrong.empty()) return wrong;
    // Printed, the job carries it.
    Job job;
    const std::vector<uint8_t> bytes = vx::test::PrintOnePageJob(name_, out_, &chosen->dmPublic);
    pxl::Error err;
    if (bytes.empty()) return "no job was printed";
    if (!pxl::ScanJob(bytes, job, err)) return "the job does not read: " + err.reason;
    if (printed) *printed = {job, after};
    if (!refused || refused->empty()) return chain.judge(job, after);
    if (chain.asked) {
      if (std::string wrong = chain.judge(job, after); !wrong.empty()) return wrong;
      return chain.asked(job) ? "refused, yet the job carries it" : "";
    }
    return chain.judge(job, after).empty() ? "refused, yet the job carries it" : "";
  }

  // Whether the sheet lets a person make `chain`'s choice (the sheet is
  // left with Cancel).
  bool Chooses(const Chain& chain) {
    std::vector<BYTE> defaults = vx::tools::PrinterDevmode(name_);
    bool chosen = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      Hand h(sheet);
      chosen = chain.choose(h);
      vx::ui::Press(IDCANCEL)(sheet);
    })});
    auto out = std::make_unique<DocDMode>();
    DocumentPropertiesW(nullptr, printer_, name_.data(), &out->dmPublic, reinterpret_cast<DEVMODEW*>(defaults.data()),
                        DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    vx::ui::ResetScript();
    return chosen;
  }


 private:
  static std::u16string RowText(HWND list, int row) {
    WCHAR text[200] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, row, 0) < 200)
      SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // Opens the printer sheet on its Configure page as an administrator and
  // hands `row` each option row (its list, the choice list, the row, the
  // option and its choice) until it answers false; then OK or Cancel.
  using RowAct = std::function<bool(HWND list, HWND choices, int row, const std::u16string& name,
                                    const std::u16string& choice)>;
  void OnConfigure(bool ok, const RowAct& row) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      Hand h(sheet);
      if (!h.Page(kConfigure)) return;
      HWND list = h.Item(kOptionList), choices = h.Item(kChoices);
      const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < rows; ++i) {
        const std::u16string t = RowText(list, i);
        const size_t tab = t.find(u'\t');
        if (tab != std::u16string::npos && !row(list, choices, i, t.substr(0, tab), t.substr(tab + 1))) break;
      }
      vx::ui::Press(ok ? IDOK : IDCANCEL)(sheet);
    })});
    PrinterProperties(nullptr, printer_);
    vx::ui::ResetScript();
  }

  vx::test::SamplePrinters env_;
  std::u16string name_ = u"Office";
  std::filesystem::path dir_;
  std::string out_;
  HANDLE printer_ = nullptr;
};

// Chains that break on a fault not yet mended: by model (null for every
// model), a part of the chain's name and of what breaks.  Each is reported
// while it breaks, not failed; take an entry out once its fault is mended.
struct KnownBreak {
  const char16_t* model;
  const char* chain;
  const char* what;
  const char* fault;
};
const std::vector<KnownBreak> kKnownBreaks = {};

const KnownBreak* KnownFor(const std::u16string& model, const std::string& chain, const std::string& result) {
  for (const KnownBreak& k : kKnownBreaks)
    if ((!k.model || model == k.model) && chain.find(k.chain) != std::string::npos &&
        result.find(k.what) != std::string::npos)
      return &k;
  return nullptr;
}

class SettingChains : public testing::TestWithParam<const char16_t*> {};

TEST_P(SettingChains, HoldFromChoiceToJob) {
  const vx::test::LookupMissLog misses;
  ChainPrinter printer(GetParam());
  ASSERT_TRUE(printer.ready());
  const std::vector<std::u16string> set = printer.EquipFully();
  std::string options;
  for (const std::u16string& s : set) options += " " + U8(s) + ";";
  std::cout << "options set:" << options << "\n";
  int ran = 0, held = 0;
  // The finishing each position's job carries, by orientation and kind.
  struct Finishing {
    std::string group, shown, job;
  };
  std::vector<Finishing> finishing;
  for (const Chain& chain : Chains(GetParam())) {
    std::pair<Job, Shown> printed;
    const std::string result = printer.Run(chain, &printed);
    const bool punch = chain.name.find("Holes") != std::string::npos;
    const bool position = punch || chain.name.find("Staple") != std::string::npos;
    if (position && chain.name.find(" in ") != std::string::npos && !printed.second.empty()) {
      const int check = punch ? kPunch : kStaple, combo = punch ? kPunchMode : kStapleMode;
      if (Starts(ShownValue(printed.second, kFinish, check), "checked"))
        finishing.push_back({chain.name.substr(chain.name.find(" in ")) + (punch ? " punch" : " staple"),
                             ShownValue(printed.second, kFinish, combo),
                             "STAPLE=" + printed.first.Get("STAPLE") + " PUNCH=" + printed.first.Get("PUNCH") +
                                 " BINDING=" + printed.first.Get("BINDING")});
    }
    if (Starts(result, "skip: ")) {
      std::cout << chain.name << ": " << result << "\n";
      continue;
    }
    ++ran;
    if (result.empty()) ++held;
    if (const KnownBreak* known = result.empty() ? nullptr : KnownFor(GetParam(), chain.name, result)) {
      std::cout << "known: " << chain.name << ": " << result << " (" << known->fault << ")\n";
      continue;
    }
    EXPECT_EQ(result, "") << chain.name;
  }
  // Two different positions never give the same job.
  for (size_t i = 0; i < finishing.size(); ++i)
    for (size_t j = i + 1; j < finishing.size(); ++j)
      if (finishing[i].group == finishing[j].group && finishing[i].shown != finishing[j].shown) {
        EXPECT_NE(finishing[i].job, finishing[j].job)
            << finishing[i].shown << " and " << finishing[j].shown << finishing[i].group << " give the same job";
      }
  std::cout << vx::ToUtf8(GetParam()) << ": " << held << " of " << ran << " chains held, " << ran - held
            << " broke\n";
  EXPECT_GT(ran, 0);
  vx::test::ExpectNoLookupMisses(misses);
}

// What a sample model's source says: its Configure options, the settings
// its lists offer and the rules that tie them.  The installed model files
// are compiled from these sources.
const qmdc::Source& ModelSource(const std::string& file) {
  static std::map<std::string, qmdc::Source> sources;
  auto it = sources.find(file);
  if (it != sources.end()) return it->second;
  std::ifstream in(std::string(VX_SOURCE_DIR) + "/models/series-c/" + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  qmdc::Source source;
  try {
    source = qmdc::Parse(text.str(), file);
  } catch (const std::exception&) {
  }
  return sources.emplace(file, std::move(source)).first->second;
}

const qmdc::Block& ModelBlock(const std::string& file, const std::u16string& model) {
  const qmdc::Source& source = ModelSource(file);
  for (const qmdc::Block& b : source.models)
    if (b.model == U8(model)) return b;
  return source.leading;
}

std::string EntryKeyword(const qmdc::Record& r) {
  for (const qmdc::Field& f : r.fields)
    if (f.spec.name == "key" || f.spec.name == "keyword") return f.value.text;
  return {};
}

std::u16string EntryText(const qmdc::Record& r) {
  for (const qmdc::Field& f : r.fields)
    if (f.spec.name == "text") return f.value.wtext;
  return {};
}

// The node `name` of the model's database as the driver finds it (the first
// of that name in the model's chain), or null.
const qmdc::Node* ModelNode(const std::u16string& model, const std::string& name) {
  for (const qmdc::Node& n : ModelBlock("VORDEX_D.qmds", model).nodes)
    if (n.name == name) return &n;
  return nullptr;
}

// The model's list of a setting's values ("Folding" for "Folding_op").
std::string ListOf(const std::string& setting) {
  const size_t n = setting.size();
  return n > 3 && setting.compare(n - 3, 3, "_op") == 0 ? setting.substr(0, n - 3) : setting;
}

// The text the model's list `node` gives the value `keyword` (empty: none).
std::u16string ValueText(const std::u16string& model, const std::string& node, const std::string& keyword) {
  if (const qmdc::Node* n = ModelNode(model, node))
    for (const qmdc::Record& r : n->entries)
      if (EntryKeyword(r) == keyword) return EntryText(r);
  return {};
}

// A Configure option that can be "Not Installed": its keyword, its name on
// the page and the keyword of that choice.  The page lists options of two
// choices or more.
struct RemovableOption {
  std::string keyword;
  std::u16string name;
  std::string missing;
};

std::vector<RemovableOption> RemovableOptions(const std::u16string& model) {
  std::vector<RemovableOption> out;
  const qmdc::Node* list = ModelNode(model, "DeviceOption");
  for (const qmdc::Record& option : list ? list->entries : std::vector<qmdc::Record>{}) {
    const qmdc::Node* choices = ModelNode(model, EntryKeyword(option));
    if (!choices || choices->entries.size() < 2) continue;
    for (const qmdc::Record& c : choices->entries)
      if (EntryText(c) == u"Not Installed") out.push_back({EntryKeyword(option), EntryText(option), EntryKeyword(c)});
  }
  return out;
}

// The options of each model's Configure page that can be "Not Installed".
const std::vector<std::u16string>& Removable(const std::u16string& model) {
  static std::map<std::u16string, std::vector<std::u16string>> names;
  auto it = names.find(model);
  if (it != names.end()) return it->second;
  std::vector<std::u16string> n;
  for (const RemovableOption& o : RemovableOptions(model)) n.push_back(o.name);
  return names.emplace(model, std::move(n)).first->second;
}

// A setting value that needs a Configure option: the setting's keyword and
// value, and the model's notice when a rule ties them (empty: no rule does).
struct Need {
  std::string option;  // the Configure option's keyword
  std::string keyword, value;
  std::u16string told;
};

// What each part of a printer brings, besides the paper trays a source list
// names by the option's own name: (option, setting, value).
const std::vector<std::array<const char*, 3>> kBrings = {
    {"DevFinisher", "Staple", "StapleON"},           {"DevFinisher", "CenterStaple", "CenterStapleON"},
    {"DevFinisher", "OutputTray", "Tray3"},          {"OpSaddleKit", "CenterStaple", "CenterStapleON"},
    {"OpCoverSheetUnit", "PIFrontCover", "PIFrontCoverON"}, {"OpCoverSheetUnit", "PIBackCover", "PIBackCoverON"},
    {"OpZFoldUnit", "Folding_op", "Z_Fold1"},          {"OpInTrayUnit", "InTray", "InTrayLCT"},
    {"OpCoverSheetUnit", "PerPageListPaperSrc", "PPSPITray1"}, {"OpCoverSheetUnit", "PerPageListPaperSrc", "PPSPITray2"},
    {"OpInTrayUnit", "CC_CopyTrayLCT", "CC_CopyTrayLCTON"},
    {"DevFinisher", "PerPageListStaple", "PPS_StapleLeftTop"},  {"DevFinisher", "PerPageListStaple", "PPS_StapleRightTop"},
    {"OpCoverSheetUnit", "PBCoverTray", "Cover_Tray_PI1"}, {"OpCoverSheetUnit", "PBCoverTray", "Cover_Tray_PI2"}};
// The lists of the sheet and its popups that feed paper from a tray.
const char* const kSourceLists[] = {"InTray", "FCoverTray", "BCoverTray", "OHPIntTray", "PerPageListPaperSrc",
                                    "PBCoverTray"};

// The value of the model's feature switch `key`, empty when it has none.
std::string FeatureValue(const std::u16string& model, const std::string& key) {
  return vx::test::FeatureValue(ModelBlock("VORDEX_D.qmds", model), key);
}

// Whether the model's feature switch `key` is "Enable".
bool Switched(const std::u16string& model, const std::string& key) { return FeatureValue(model, key) == "Enable"; }

// Whether the model offers the setting `keyword` at all: the perfect-binding
// cover tray only where the model binds books.
bool Offers(const std::u16string& model, const std::string& keyword) {
  return keyword != "PBCoverTray" || Switched(model, "PerfectBinding");
}

// The trays the model's Carbon Copy dialog offers: each one's setting and
// the text it shows.
std::vector<std::pair<std::string, std::u16string>> CarbonCopyTrays(const std::u16string& model) {
  std::vector<std::pair<std::string, std::u16string>> out;
  if (const qmdc::Node* n = ModelNode(model, "Dlg_CarbonCopy"))
    for (const qmdc::Record& r : n->entries) {
      const std::string key = EntryKeyword(r);
      if (key.rfind("CC_CopyTray", 0) == 0 && key != "CC_CopyTray" && Switched(model, key))
        out.emplace_back(key, EntryText(r));
    }
  return out;
}

// The forbid rules of the model that refuse a setting value while a
// Configure option is "Not Installed", with their notices.
std::vector<Need> RuleNeeds(const std::u16string& model) {
  std::vector<Need> out;
  const std::vector<RemovableOption> removable = RemovableOptions(model);
  for (const qmdc::ConstraintRule& rule : ModelBlock("VORDEX_C.qmds", model).constraints.rules) {
    if (rule.type != 1023) continue;
    std::u16string told;
    for (const auto& [code, argument] : rule.actions)
      if (code == 1030) {
        char key[16];
        snprintf(key, sizeof key, "CST_%03u", argument);
        told = ValueText(model, "CstMessageStr", key);
      }
    for (const qmdc::ConstraintCond& c : rule.conditions)
      for (const RemovableOption& o : removable)
        if (c.compare == 1005 && U8(c.keyword) == o.keyword && U8(c.option) == o.missing)
          out.push_back({o.keyword, U8(rule.alternative.keyword), U8(rule.alternative.option), told});
  }
  return out;
}

// Every (removable option, setting value that needs it) pair of the model:
// those its rules tie, those a source list names by the option's name and
// those the option brings, where the model offers the value.
std::vector<Need> Needs(const std::u16string& model) {
  std::vector<Need> out = RuleNeeds(model);
  auto add = [&](const Need& n) {
    for (const Need& o : out)
      if (o.option == n.option && o.keyword == n.keyword && o.value == n.value) return;
    out.push_back(n);
  };
  for (const RemovableOption& o : RemovableOptions(model)) {
    for (const char* list : kSourceLists)
      if (const qmdc::Node* n = Offers(model, list) ? ModelNode(model, list) : nullptr)
        for (const qmdc::Record& r : n->entries)
          if (EntryText(r) == o.name) add({o.keyword, list, EntryKeyword(r), {}});
    const auto trays = CarbonCopyTrays(model);
    auto carbonCopies = [&](const std::string& keyword) {
      for (const auto& [key, text] : trays)
        if (key == keyword) return true;
      return false;
    };
    for (const auto& [key, text] : trays)
      if (text == o.name) add({o.keyword, key, key + "ON", {}});
    for (const auto& [option, keyword, value] : kBrings) {
      if (o.keyword != option || !Offers(model, keyword)) continue;
      // An on/off setting (a carbon-copy tray where the dialog offers it), or
      // a value of a list the model has.
      const std::string k = keyword;
      if (k.rfind("CC_", 0) == 0 ? carbonCopies(k)
                                 : std::string(value) == k + "ON" || !ValueText(model, ListOf(k), value).empty())
        add({o.keyword, keyword, value, {}});
    }
  }
  return out;
}

// How a person chooses a setting value on the document sheet: the page and
// control, whether it is a check box, what is chosen first to reach it and
// what completes it.
struct Way {
  int page, control;
  bool check;
  std::function<bool(Hand&)> before;
  std::function<bool(Hand&)> after = nullptr;
  // A value chosen in a popup of the page: chooses the value shown as
  // `text` (or checks the box `control`) and presses OK.  True when the
  // popup took it; a value it does not offer is the hand's fault.
  std::function<bool(Hand&, const std::u16string& text)> popup = nullptr;
};

// Popups of the Cover page: Per Page Setting and Carbon Copy.
enum : int {
  kPerPageUse = 1159, kPerPageList = 1222, kPerPageEdit = 1215, kPerPageRows = 1539, kPerPageAdd = 1102,
  kPerPagePages = 1614, kPerPageKinds = 1609, kPerPageValue = 1610, kCarbonCopy = 3325, kCarbonCopyDetail = 3326,
};

// Runs `act` in the popup that `open` opens and presses OK; a popup that
// stays open then is left with Cancel.  True when it opened and OK closed it.
bool InPopup(const std::function<bool()>& open, const std::function<void(HWND)>& act) {
  bool closed = false;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
    act(d);
    vx::ui::Press(IDOK)(d);
    closed = !IsWindow(d) || !IsWindowVisible(d);
    if (!closed) vx::ui::Press(IDCANCEL)(d);
  })});
  const size_t pending = vx::ui::PendingDialogAnswers();
  return open() && vx::ui::PendingDialogAnswers() < pending && closed;
}

std::u16string ListBoxLine(HWND list, int i) {
  WCHAR text[200] = {};
  if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 200) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
  return text;
}

// Per-page lists: each sheet that makes one takes a list of its own, so
// that the lists stored before stay as they were.
int g_perPageList = 0;

// Per Page Setting on: a list of its own with one entry, for page 1, made
// in the popup as a person makes it.
bool PerPageEntry(Hand& h) {
  if (!(h.Page(kCover) && h.Check(kPerPageUse, true) && h.PickIndex(kPerPageList, g_perPageList++ % 10))) return false;
  return InPopup([&] { return h.Click(kPerPageEdit); },
                 [](HWND d) {
                   vx::ui::Click(GetDlgItem(d, kPerPageAdd));
                   vx::ui::Type(GetDlgItem(d, kPerPagePages), u"1");
                 }) ||
         h.Fail("Per Page Setting does not take an entry for page 1");
}

// The entry's value of the setting kind whose line in the popup begins with
// `kind` becomes `text`.
std::function<bool(Hand&, const std::u16string&)> PerPageValue(std::u16string kind) {
  return [kind](Hand& h, const std::u16string& text) {
    bool offered = false, kept = false;
    const bool ok = InPopup([&] { return h.Click(kPerPageEdit); }, [&](HWND d) {
      vx::ui::ClickRow(GetDlgItem(d, kPerPageRows), 1);
      HWND kinds = GetDlgItem(d, kPerPageKinds), values = GetDlgItem(d, kPerPageValue);
      for (int i = 0, n = static_cast<int>(SendMessageW(kinds, LB_GETCOUNT, 0, 0)); i < n; ++i)
        if (ListBoxLine(kinds, i).rfind(kind, 0) == 0) vx::ui::Pick(kinds, i);
      for (int i = 0, n = static_cast<int>(SendMessageW(values, CB_GETCOUNT, 0, 0)); i < n && !offered; ++i)
        if (ComboText(values, i) == text) {
          offered = true;
          vx::ui::Pick(values, i);
          kept = static_cast<int>(SendMessageW(values, CB_GETCURSEL, 0, 0)) == i;
        }
    });
    if (!offered) return h.Fail("control " + std::to_string(kPerPageValue) + " offers nothing with \"" + U8(text) + "\"");
    return ok && kept;
  };
}

// The carbon-copy tray of check box `box` chosen in the Carbon Copy popup,
// opened by switching carbon copy on (or from its button, when it is on).
std::function<bool(Hand&, const std::u16string&)> CarbonCopyTray(int box) {
  return [box](Hand& h, const std::u16string&) {
    bool offered = false;
    const bool ok = InPopup(
        [&] {
          return IsDlgButtonChecked(h.page(), kCarbonCopy) == BST_CHECKED ? h.Click(kCarbonCopyDetail)
                                                                          : h.Click(kCarbonCopy);
        },
        [&](HWND d) {
          HWND b = GetDlgItem(d, box);
          offered = b && IsWindowVisible(b) && IsWindowEnabled(b);
          if (offered && IsDlgButtonChecked(d, box) != BST_CHECKED) vx::ui::Click(b);
        });
    if (!offered) return h.Fail("control " + std::to_string(box) + " offers nothing with this tray");
    return ok && IsDlgButtonChecked(h.page(), kCarbonCopy) == BST_CHECKED;
  };
}

// Perfect binding on the Finish page, and its Perfect Binding Setting popup.
enum : int { kPerfectBinding = 2304, kPerfectBindingSetting = 2305, kCoverTray = 2313 };

// The book's cover tray `text` chosen in Perfect Binding Setting: true when
// the popup keeps it.
bool PerfectBindingCover(Hand& h, const std::u16string& text) {
  bool offered = false, kept = false;
  const bool ok = InPopup([&] { return h.Click(kPerfectBindingSetting); }, [&](HWND d) {
    HWND trays = GetDlgItem(d, kCoverTray);
    for (int i = 0, n = static_cast<int>(SendMessageW(trays, CB_GETCOUNT, 0, 0)); i < n && !offered; ++i)
      if (ComboText(trays, i) == text) {
        offered = true;
        vx::ui::Pick(trays, i);
        kept = static_cast<int>(SendMessageW(trays, CB_GETCURSEL, 0, 0)) == i;
      }
  });
  if (!offered) return h.Fail("control " + std::to_string(kCoverTray) + " offers nothing with \"" + U8(text) + "\"");
  return ok && kept;
}

// An output method that keeps the job on the printer, chosen on the Basics
// page: the User Setting popup the choice opens (it opens while the user has
// no box stored) is given a file name and a box number and left with OK.
bool KeptOnPrinter(Hand& h, const std::u16string& text) {
  enum : int { kFileName = 1421, kBoxNumber = 1419 };
  vx::ui::AnswerDialog({vx::ui::Do([](HWND d) {
    vx::ui::Type(GetDlgItem(d, kFileName), u"report");
    vx::ui::Type(GetDlgItem(d, kBoxNumber), u"42");
    vx::ui::Press(IDOK)(d);
    if (IsWindow(d) && IsWindowVisible(d)) vx::ui::Press(IDCANCEL)(d);
  })});
  return h.Page(kBasics) && h.Pick(kOutputMethod, text) && h.Chosen(kOutputMethod) == text;
}

const std::map<std::string, Way>& Ways() {
  auto check = [](int page, int id) { return [=](Hand& h) { return h.Page(page) && h.Check(id, true); }; };
  static const std::map<std::string, Way> ways = {
      {"Staple", {kFinish, kStaple, true, nullptr, [](Hand& h) { return h.PickKeyword(kStapleMode, "TwoStaplesLeft"); }}},
      {"CenterStaple", {kFinish, 1780, true, [](Hand& h) { return h.Page(kLayout) && h.Pick(kDuplex, u"Booklet"); }}},
      {"OutputTray", {kFinish, kOutputTray, false, nullptr}},
      {"Folding_op", {kFinish, 1053, false, [](Hand& h) {
         // The Z-fold is made on A3 paper; folded sheets go to the finisher
         // tray where there is one.
         if (!(h.Page(kBasics) && h.PickHolding(1000, u"A3") && h.Page(kFinish) && h.Check(1037, true))) return false;
         if (h.PickHolding(kOutputTray, u"Tray 3")) return true;
         h.fault.clear();
         return true;
       }}},
      {"InTray", {kBasics, kPaperSource, false, nullptr}},
      {"OutputMethod", {kBasics, kOutputMethod, false, nullptr, nullptr, KeptOnPrinter}},
      {"FCoverTray", {kCover, 1311, false, check(kCover, 1148)}},
      {"BCoverTray", {kCover, 1316, false, check(kCover, 1150)}},
      {"OHPIntTray", {kCover, 1322, false, check(kCover, 1214)}},
      {"PIFrontCover", {kCover, 1216, true, nullptr}},
      {"PIBackCover", {kCover, 1157, true, nullptr}},
      {"PerPageListPaperSrc", {kCover, kPerPageValue, false, PerPageEntry, nullptr, PerPageValue(u"Paper Source")}},
      {"PerPageListStaple", {kCover, kPerPageValue, false, PerPageEntry, nullptr, PerPageValue(u"Staple")}},
      {"CC_CopyTray1", {kCover, 3332, true, nullptr, nullptr, CarbonCopyTray(3332)}},
      {"CC_CopyTray2", {kCover, 3334, true, nullptr, nullptr, CarbonCopyTray(3334)}},
      {"CC_CopyTray3", {kCover, 3336, true, nullptr, nullptr, CarbonCopyTray(3336)}},
      {"CC_CopyTray4", {kCover, 3338, true, nullptr, nullptr, CarbonCopyTray(3338)}},
      {"CC_CopyTray5", {kCover, 3340, true, nullptr, nullptr, CarbonCopyTray(3340)}},
      {"CC_CopyTrayLCT", {kCover, 3342, true, nullptr, nullptr, CarbonCopyTray(3342)}},
      {"PBCoverTray", {kFinish, kPerfectBinding, false, check(kFinish, kPerfectBinding), nullptr, PerfectBindingCover}}};
  return ways;
}

// What a job says, as one text: its settings (not the id each job gets),
// paper sources and types, copies and resolution.
std::string JobText(const Job& job) {
  std::string t;
  for (const auto& [key, value] : job.pjl)
    if (key != "DRIVERJOBID") t += key + "=" + value + "\n";
  for (int s : job.mediaSources) t += "source " + std::to_string(s) + "\n";
  for (const std::string& m : job.mediaTypes) t += "type " + m + "\n";
  for (int c : job.pageCopies) t += "copies " + std::to_string(c) + "\n";
  return t + "units " + std::to_string(static_cast<int>(job.units)) + "\n";
}

// The lines in which two job texts differ.
std::string JobDifference(const std::string& a, const std::string& b) {
  std::set<std::string> la, lb;
  std::istringstream sa(a), sb(b);
  for (std::string l; std::getline(sa, l);) la.insert(l);
  for (std::string l; std::getline(sb, l);) lb.insert(l);
  std::string d;
  for (const std::string& l : la)
    if (!lb.count(l)) d += " -" + l;
  for (const std::string& l : lb)
    if (!la.count(l)) d += " +" + l;
  return d;
}

// A (model, removable option) run of the table: the option's pairs.
struct OptionRun {
  const char16_t* model;
  RemovableOption option;
};

std::vector<OptionRun> OptionRuns() {
  std::vector<OptionRun> out;
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
    for (const RemovableOption& o : RemovableOptions(model)) out.push_back({model, o});
  return out;
}

void PrintTo(const OptionRun& r, std::ostream* os) { *os << U8(r.model) << " without " << U8(r.option.name); }

std::string RunName(const std::u16string& model, const std::u16string& option) {
  std::string name = U8(model) + "_" + U8(option);
  name.erase(std::remove_if(name.begin(), name.end(),
                            [](char c) { return c != '_' && !std::isalnum(static_cast<unsigned char>(c)); }),
             name.end());
  return name;
}

// The table "setting needs option": for each setting value that needs the
// option, on a printer fully equipped, then with the option taken away on
// its Configure page:
// - stored while the option was there (the job then carries it), the job
//   made from the stored settings leaves it out, and the sheet opened with
//   them says the model's notice and its OK leaves it out;
// - chosen while the option is missing, the sheet refuses it with the
//   model's notice (or does not offer it) and the job leaves it out.
// "Leaves it out" means the job is the one of the same settings without the
// value.  Each of these runs with its own system root, in parallel.
class SettingNeedsOption : public testing::TestWithParam<OptionRun> {};

TEST_P(SettingNeedsOption, RefusedOrDroppedWithTheNotice) {
  const std::u16string model = GetParam().model;
  const RemovableOption& option = GetParam().option;
  std::vector<Need> needs;
  for (const Need& n : Needs(model))
    if (n.option == option.keyword) needs.push_back(n);
  if (needs.empty()) {
    std::cout << "figures: " << U8(model) << " without " << U8(option.name) << ": no setting needs it\n";
    return;
  }
  ChainPrinter printer(model);
  ASSERT_TRUE(printer.ready());
  int pairs = 0, held = 0, refused = 0, unoffered = 0, none = 0, unseen = 0;
  for (const Need& need : needs) {
    const std::string row = need.keyword + "=" + need.value;
    SCOPED_TRACE(row);
    auto way = Ways().find(need.keyword);
    if (way == Ways().end()) {
      ADD_FAILURE() << "no way to choose " << need.keyword << " is known";
      continue;
    }
    const Way& w = way->second;
    const std::u16string text = w.check ? u"" : ValueText(model, ListOf(need.keyword), need.value);
    auto before = [&](Hand& h) { return !w.before || w.before(h); };
    bool kept = false;  // what the popup took
    auto choose = [&](Hand& h) {
      if (w.popup) return kept = before(h) && h.Page(w.page) && w.popup(h, text);
      return before(h) && h.Page(w.page) && (w.check ? h.Check(w.control, true) : h.PickHolding(w.control, text)) &&
             (!w.after || w.after(h));
    };
    auto shows = [&](Hand& h) {
      if (w.popup) return kept;
      if (!h.Page(w.page)) return false;
      return w.check ? IsDlgButtonChecked(h.page(), w.control) == BST_CHECKED
                     : h.Chosen(w.control).find(text) != std::u16string::npos;
    };
    auto said = [&](const std::u16string& told) {
      return need.told.empty() ? !told.empty() : told.find(need.told) != std::u16string::npos;
    };
    // A value the model starts from is in the sheet "without" it too, so
    // the job is also judged by what it says of the value: the lines a
    // job with another value of the list does not have.
    const qmdc::Node* list = ModelNode(model, ListOf(need.keyword));
    const bool modelDefault = list && list->defaultKeyword == need.value;
    if (modelDefault) std::cout << "the model's default: " << row << "\n";
    std::u16string other;
    for (const qmdc::Record& r : modelDefault && !w.check ? list->entries : std::vector<qmdc::Record>{})
      if (other.empty() && EntryKeyword(r) != need.value) other = EntryText(r);
    printer.EquipFully();
    // Stored with the option there: the sheet without the value, and with it.
    auto base = std::make_unique<DocDMode>(), with = std::make_unique<DocDMode>();
    std::string fault;
    bool offered = true;
    ASSERT_TRUE(printer.Sheet(nullptr, base.get(), [&](Hand& h) {
      offered = before(h);
      fault = h.fault;
    }));
    if (offered) {
      ASSERT_TRUE(printer.Sheet(nullptr, with.get(), [&](Hand& h) {
        offered = choose(h) && shows(h);
        fault = h.fault;
      }));
    }
    if (!offered) {
      // The fully equipped printer does not offer it: the pair does not apply.
      std::cout << "not applicable: " << row << ": " << fault << "\n";
      ++none;
      continue;
    }
    ++pairs;
    Job baseJob, withJob;
    ASSERT_TRUE(printer.Print(&base->dmPublic, baseJob));
    ASSERT_TRUE(printer.Print(&with->dmPublic, withJob));
    std::string result;
    std::set<std::string> says;  // the lines that say the value
    if (!other.empty()) {
      auto elsewise = std::make_unique<DocDMode>();
      bool picked = false;
      ASSERT_TRUE(printer.Sheet(nullptr, elsewise.get(), [&](Hand& h) {
        picked = before(h) && h.Page(w.page) && h.PickHolding(w.control, other);
      }));
      Job otherJob;
      ASSERT_TRUE(picked && printer.Print(&elsewise->dmPublic, otherJob)) << U8(other);
      const std::string o = JobText(otherJob);
      std::istringstream lines(JobText(withJob));
      for (std::string l; std::getline(lines, l);)
        if (o.find(l + "\n") == std::string::npos) says.insert(l);
    }
    // Whether a job still says the value (only judged for the model's
    // default; others are judged against the job without the value).
    auto carries = [&](const Job& job) {
      const std::string t = JobText(job);
      for (const std::string& l : says)
        if (t.find(l + "\n") == std::string::npos) return false;
      return !says.empty();
    };
    // A value the job does not show cannot be followed into it (a fault of
    // its own, of the job's commands); the sheet's part is still judged.
    if (JobText(baseJob) == JobText(withJob) && says.empty()) {
      std::cout << "the job does not show: " << row << "\n";
      ++unseen;
    }
    // The option taken away.
    ASSERT_TRUE(printer.SetOption(option.name, u"Not Installed"));
    Job left, stored;
    ASSERT_TRUE(printer.Print(&base->dmPublic, left));
    const std::string without = JobText(left);
    ASSERT_TRUE(printer.Print(&with->dmPublic, stored));
    if (const std::string d = JobDifference(without, JobText(stored)); !d.empty())
      result += " the stored settings print it:" + d + ";";
    if (carries(left) || carries(stored)) result += " the stored settings print the model's default;";
    // The sheet opened with the stored settings, and its OK.
    std::u16string told;
    auto again = std::make_unique<DocDMode>();
    ASSERT_TRUE(printer.Sheet(&with->dmPublic, again.get(), [](Hand&) {}, &told));
    if (!said(told)) result += " opened again the sheet says \"" + U8(told) + "\";";
    Job afterOk;
    ASSERT_TRUE(printer.Print(&again->dmPublic, afterOk));
    if (const std::string d = JobDifference(without, JobText(afterOk)); !d.empty())
      result += " after its OK the job carries it:" + d + ";";
    if (carries(afterOk)) result += " after its OK the job carries the model's default;";
    // Chosen while the option is missing.
    std::u16string refusal;
    bool taken = false, listed = true;
    auto picked = std::make_unique<DocDMode>();
    ASSERT_TRUE(printer.Sheet(nullptr, picked.get(), [&](Hand& h) {
      choose(h);
      taken = shows(h);
      listed = h.fault.find("offers nothing") == std::string::npos;
    }, &refusal));
    if (taken) result += " chosen, it is taken (told \"" + U8(refusal) + "\");";
    else if (listed && !said(refusal)) result += " chosen, it is refused with \"" + U8(refusal) + "\";";
    Job pickedJob;
    ASSERT_TRUE(printer.Print(&picked->dmPublic, pickedJob));
    if (const std::string d = JobDifference(without, JobText(pickedJob)); !d.empty())
      result += " chosen, the job carries it:" + d + ";";
    if (carries(pickedJob)) result += " chosen, the job carries the model's default;";
    if (result.empty()) {
      ++held;
      listed ? ++refused : ++unoffered;
    }
    EXPECT_EQ(result, "");
  }
  std::cout << "figures: " << U8(model) << " without " << U8(option.name) << ": " << pairs << " pairs, " << held
            << " held, " << refused << " refused with a notice, " << unoffered << " not offered, " << none
            << " not applicable, " << unseen << " not shown by the job\n";
}

INSTANTIATE_TEST_SUITE_P(SampleModels, SettingNeedsOption, testing::ValuesIn(OptionRuns()),
                         [](const testing::TestParamInfo<OptionRun>& info) {
                           return RunName(info.param.model, info.param.option.name);
                         });

// The VX-C9080's accelerator unit halftones its 1200 dpi.  Without the unit
// a 1200 dpi halftone the user picks becomes the raster resolution: the
// sheet shows it, OK stores it and the job prints it.  With the unit each
// prints as itself, and 600 dpi stays either way.
TEST(AcceleratorUnit, WithoutItA1200DpiHalftoneBecomesTheRaster) {
  struct Case {
    const char16_t* unit;
    const char16_t* picked;
    const char16_t* shown;
    const char* depth;
    double units;
  } cases[] = {
      {u"Installed", u"1200 dpi (8 bit)", u"1200 dpi (8 bit)", "8", 1200},
      {u"Installed", u"1200 dpi (1 bit)", u"1200 dpi (1 bit)", "1", 1200},
      {u"Not Installed", u"1200 dpi (8 bit)", u"1200 dpi (Raster)", "RASTER", 1200},
      {u"Not Installed", u"1200 dpi (1 bit)", u"1200 dpi (Raster)", "RASTER", 1200},
      {u"Not Installed", u"600 dpi", u"600 dpi", "8", 600},
  };
  ChainPrinter printer(u"VX-C9080");
  ASSERT_TRUE(printer.ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(std::u16string(u"accelerator ") + c.unit + u", " + c.picked));
    ASSERT_TRUE(printer.SetOption(u"Accelerator Unit", c.unit));
    auto stored = std::make_unique<DocDMode>();
    std::string fault;
    std::u16string shown, back;
    ASSERT_TRUE(printer.Sheet(nullptr, stored.get(), [&](Hand& h) {
      // From the other end of the list, so that every case is a change.
      const std::u16string first = std::u16string(c.picked) == u"600 dpi" ? u"1200 dpi (Raster)" : u"600 dpi";
      if (!(h.Page(kQuality) && h.Pick(kResolution, first) && h.Pick(kResolution, c.picked))) fault = h.fault;
      shown = h.Chosen(kResolution);
      if (h.Page(kBasics) && h.Page(kQuality)) back = h.Chosen(kResolution);
    }));
    EXPECT_EQ(fault, "");
    EXPECT_EQ(U8(shown), U8(c.shown));
    EXPECT_EQ(U8(back), U8(c.shown)) << "after leaving the page and coming back";
    Job job;
    ASSERT_TRUE(printer.Print(&stored->dmPublic, job));
    EXPECT_EQ(job.Get("BITSPERPIXEL"), c.depth);
    EXPECT_EQ(job.units, c.units);
  }
}

// A page too long for 1200 dpi halftones (past 32,767 dots, 694 mm) is not
// printed so, whichever is chosen first: a long custom paper chosen at
// 1200 dpi (8 bit) changes the resolution to the raster with a notice the
// user agrees to, and 1200 dpi (8 bit) picked on a long paper is refused
// with its reason.  Such a page has no 16-bit coordinates at 1200 dpi, so
// the job prints it at 600 dpi.  A custom paper short enough keeps 1200 dpi
// (8 bit).
TEST(LongPaper, TooLongFor1200DpiHalftonesIsNotPrintedSo) {
  struct Case {
    const char* name;
    bool paperFirst;
    int lengthMm;
    const char16_t* shown;
    const char16_t* told;
    const char* dpi;
  } cases[] = {
      {"1200 dpi (8 bit), then 1000 mm", false, 1000, u"1200 dpi (Raster)",
       u"The resolution is changed: the paper is too large for 1200 dpi.", "600"},
      {"1000 mm, then 1200 dpi (8 bit)", true, 1000, u"600 dpi", u"The page is too long for 1200 dpi halftones.", "600"},
      {"1200 dpi (8 bit), then 400 mm", false, 400, u"1200 dpi (8 bit)", u"", "1200"},
      {"400 mm, then 1200 dpi (8 bit)", true, 400, u"1200 dpi (8 bit)", u"", "1200"},
  };
  ChainPrinter printer(u"VX-C9080");
  ASSERT_TRUE(printer.ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stored = std::make_unique<DocDMode>();
    std::string fault;
    std::u16string shown, told;
    ASSERT_TRUE(printer.Sheet(
        nullptr, stored.get(),
        [&](Hand& h) {
          auto paper = [&] {
            if (!h.Page(kBasics)) return false;
            vx::ui::AnswerDialog({vx::ui::Press(kCustomMM), vx::ui::SetText(kCustomWidth, u"210"),
                                  vx::ui::SetText(kCustomLength, vx::FromUtf8(std::to_string(c.lengthMm))),
                                  vx::ui::Press(IDOK)});
            if (!c.paperFirst) vx::ui::AnswerMessageBox(IDYES);
            return h.Pick(kOriginalSize, u"Custom Size");
          };
          auto resolution = [&] { return h.Page(kQuality) && h.Pick(kResolution, u"1200 dpi (8 bit)"); };
          const bool done = c.paperFirst ? paper() && (resolution(), true) : resolution() && paper();
          if (!done) fault = h.fault;
          if (h.Page(kQuality)) shown = h.Chosen(kResolution);
        },
        &told));
    EXPECT_EQ(fault, "");
    EXPECT_EQ(U8(shown), U8(c.shown));
    if (*c.told)
      EXPECT_NE(told.find(c.told), std::u16string::npos) << U8(told);
    else
      EXPECT_EQ(U8(told), "");
    Job job;
    ASSERT_TRUE(printer.Print(&stored->dmPublic, job));
    EXPECT_EQ(job.Get("RESOLUTION"), c.dpi);
    EXPECT_EQ(job.Get("BITSPERPIXEL"), "8");
  }
}

// Every option the Configure page lets be removed is one the model's data
// gives (each has its runs below), and every setting value that needs one
// is tied to it by a rule of the model, with its notice.
TEST_P(SettingChains, EveryRemovableOptionHasItsRun) {
  ChainPrinter printer(GetParam());
  ASSERT_TRUE(printer.ready());
  std::vector<std::u16string> removable;
  for (const ChainPrinter::Option& o : printer.Options())
    if (o.removable) removable.push_back(o.name);
  EXPECT_EQ(removable, Removable(GetParam()));
  for (const Need& n : Needs(GetParam())) {
    EXPECT_FALSE(n.told.empty()) << n.keyword << "=" << n.value << " needs " << n.option << " and no rule says so";
    EXPECT_TRUE(Ways().count(n.keyword)) << "no way to choose " << n.keyword << " is known";
  }
}

// The whole chain table with one option taken away: the printer fully
// equipped, then the one option set to "Not Installed" on its Configure
// page.  Each chain holds, or the sheet refuses its choice (says so or does
// not offer it) and the job does not carry it; a chain the fully equipped
// printer does not offer does not apply.  A chain whose job needs an option
// the printer now lacks (the option taken away, or one the tray rule took
// with it) holds only when its job does not carry what it asked.
// What chains need of the printer: a part of their name and the option.
const std::vector<std::pair<std::string, std::u16string>> kNeeds = {
    {"Staple", u"Finisher"}, {"staple", u"Finisher"}, {"finisher tray", u"Finisher"}, {"Tray 2", u"Tray 2"},
    {"Tray 5", u"Tray 5"}};

struct Removal {
  const char16_t* model;
  std::u16string option;
};

std::vector<Removal> Removals() {
  std::vector<Removal> out;
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
    for (const std::u16string& option : Removable(model)) out.push_back({model, option});
  return out;
}

void PrintTo(const Removal& r, std::ostream* os) { *os << U8(r.model) << " without " << U8(r.option); }

class ChainsWithoutOption : public testing::TestWithParam<Removal> {};

TEST_P(ChainsWithoutOption, HoldOrAreRefused) {
  const vx::test::LookupMissLog misses;
  const Removal& r = GetParam();
  ChainPrinter printer(r.model);
  ASSERT_TRUE(printer.ready());
  printer.EquipFully();
  const std::vector<Chain> chains = Chains(r.model);
  std::vector<bool> offered;
  for (const Chain& chain : chains) offered.push_back(printer.Chooses(chain));
  ASSERT_TRUE(printer.SetOption(r.option, u"Not Installed"));
  std::set<std::u16string> gone;
  for (const ChainPrinter::Option& o : printer.Options())
    if (o.choice == u"Not Installed") gone.insert(o.name);
  int held = 0, refused = 0, broke = 0, none = 0;
  for (size_t i = 0; i < chains.size(); ++i) {
    if (!offered[i]) {
      ++none;
      continue;
    }
    std::string refusal;
    std::pair<Job, Shown> printed;
    std::string result = printer.Run(chains[i], &printed, &refusal);
    for (const auto& [part, option] : kNeeds)
      if (result.empty() && refusal.empty() && chains[i].name.find(part) != std::string::npos && gone.count(option) &&
          (chains[i].asked ? chains[i].asked(printed.first) : chains[i].judge(printed.first, printed.second).empty()))
        result = "the job carries it to a printer without " + U8(option);
    if (result.empty()) {
      ++(refusal.empty() ? held : refused);
      std::replace(refusal.begin(), refusal.end(), '\n', ' ');
      if (!refusal.empty()) std::cout << "refused: " << chains[i].name << ": " << refusal << "\n";
      continue;
    }
    ++broke;
    if (const KnownBreak* known = KnownFor(r.model, chains[i].name, result)) {
      std::cout << "known: " << chains[i].name << ": " << result << " (" << known->fault << ")\n";
      continue;
    }
    EXPECT_EQ(result, "") << chains[i].name << (refusal.empty() ? "" : " (refused: " + refusal + ")");
  }
  std::cout << "figures: " << U8(r.model) << " without " << U8(r.option) << ": " << held << " held, " << refused
            << " refused correctly, " << broke << " broke, " << none << " not applicable\n";
  vx::test::ExpectNoLookupMisses(misses);
}

INSTANTIATE_TEST_SUITE_P(SampleModels, ChainsWithoutOption, testing::ValuesIn(Removals()),
                         [](const testing::TestParamInfo<Removal>& info) {
                           return RunName(info.param.model, info.param.option);
                         });

// A setting stored before an administrator took an option away on the
// Configure page meets the printer as it is now, as a new choice would: the
// job made from the stored settings gives it up; the sheet opened with them
// says so and shows it given up, and its OK stores that.  One row per option
// the model's rules tie to a setting.
struct OptionRow {
  std::string name;
  std::u16string option, installed, removed;  // the Configure page's option and its choices
  std::function<bool(Hand&)> store;
  std::string told;  // what the reopened sheet says (each line of it)
  // What the job, the reopened sheet and its OK must hold once the option
  // is gone (empty when they hold), given the job printed before.
  std::function<std::string(const Job& job, const Job& before, const Shown& shown, const OEMDEV& stored)> judge;
};

std::vector<OptionRow> OptionRows(const std::u16string& model) {
  std::vector<OptionRow> rows;
  // The VX-C3020 has no finisher tray and no Tray 5 to feed from: only its
  // staple follows the finisher, and its Tray 5 option feeds nothing.
  const bool fiveTrays = model != u"VX-C3020";
  rows.push_back(
      {"finisher taken away after a staple and a punch were stored", u"Finisher", u"Staple Finisher", u"Not Installed",
       [](Hand& h) {
         return h.Page(kFinish) && h.Check(kStaple, true) && h.PickKeyword(kStapleMode, "TwoStaplesLeft") &&
                h.Check(kPunch, true) && h.PickKeyword(kPunchMode, "TwoHolesLeft");
       },
       fiveTrays ? "Stapling needs the staple finisher.\nThe finisher tray needs the staple finisher."
                 : "Stapling needs the staple finisher.",
       [](const Job& job, const Job& before, const Shown& shown, const OEMDEV& stored) -> std::string {
         if (before.Get("STAPLE") != "ANY2POINT" && before.Get("STAPLE") != "LEFT2POINTS")
           return "the staple was not stored (the job carried STAPLE=" + before.Get("STAPLE") + ")";
         if (job.Get("STAPLE") != "OFF") return "the job carries STAPLE=" + job.Get("STAPLE");
         if (job.Get("OUTBIN").find("Finisher") != std::string::npos) return "the job carries OUTBIN=" + job.Get("OUTBIN");
         // The punch is no part of the finisher: it stays, said.
         if (job.Get("PUNCH") != "2") return "the job carries PUNCH=" + job.Get("PUNCH") + ", not 2";
         if (Starts(ShownValue(shown, kFinish, kStaple), "checked")) return "the sheet still shows Staple checked";
         if (ShownValue(shown, kFinish, 1179).find("Tray 3") != std::string::npos)
           return "the sheet still shows the output tray " + ShownValue(shown, kFinish, 1179);
         if (stored.bStaple) return "OK stores the staple";
         if (stored.nOutBin == 3) return "OK stores the finisher tray";
         return {};
       }});
  // The user box is kept on the hard disk, on a model whose rules say so.
  bool userBox = false;
  for (const Need& n : RuleNeeds(model)) userBox = userBox || (n.keyword == "OutputMethod" && n.value == "SaveInUserBox");
  if (userBox)
    rows.push_back(
        {"hard disk taken away after Save in User Box was stored", u"Hard Disk", u"Installed", u"Not Installed",
         [](Hand& h) { return KeptOnPrinter(h, u"Save in User Box"); }, "Saving in a user box needs the hard disk.",
         [](const Job& job, const Job& before, const Shown& shown, const OEMDEV& stored) -> std::string {
           if (before.Get("HOLD") != "BOX") return "the user box was not stored (the job carried HOLD=" + before.Get("HOLD") + ")";
           if (job.Get("HOLD") == "BOX") return "the job carries HOLD=BOX";
           if (ShownValue(shown, kBasics, kOutputMethod).find("User Box") != std::string::npos)
             return "the sheet still shows " + ShownValue(shown, kBasics, kOutputMethod);
           if (stored.nOutputMethod == 7) return "OK stores Save in User Box";
           return {};
         }});
  // Each paper tray whose Configure option can be taken away, and each one
  // the model's rules tie to a unit that can (Tray 3 and Tray 4 of a paper
  // feed unit): the unit taken away takes the tray with it.
  const std::vector<std::u16string>& removable = Removable(model);
  std::vector<std::pair<int, std::u16string>> trays;  // the tray's number, the option taken away
  for (int n = 1; n <= (fiveTrays ? 5 : 4); ++n) {
    const std::u16string tray = u"Tray " + vx::FromUtf8(std::to_string(n));
    if (std::find(removable.begin(), removable.end(), tray) != removable.end()) trays.push_back({n, tray});
  }
  for (const Need& need : RuleNeeds(model))
    for (const RemovableOption& unit : RemovableOptions(model)) {
      const int n = need.keyword == "InTray" && need.value.rfind("InTray", 0) == 0 ? std::atoi(need.value.c_str() + 6) : 0;
      if (unit.keyword == need.option && n >= 1 && n <= (fiveTrays ? 5 : 4) &&
          unit.name != u"Tray " + vx::FromUtf8(std::to_string(n)))
        trays.push_back({n, unit.name});
    }
  for (const auto& entry : trays) {
    const int n = entry.first;
    const std::u16string& option = entry.second;
    const std::u16string tray = u"Tray " + vx::FromUtf8(std::to_string(n));
    const std::string taken = option == tray ? U8(tray) : U8(tray) + " (with the " + U8(option) + ")";
    rows.push_back(
        {taken + " taken away after it was stored as the paper tray", option, u"Installed", u"Not Installed",
         [tray](Hand& h) { return h.Page(kBasics) && h.Pick(kPaperSource, tray); }, U8(tray) + " is not installed.",
         [n, tray](const Job& job, const Job& before, const Shown& shown, const OEMDEV& stored) -> std::string {
           if (job.mediaSources.empty() || before.mediaSources.empty()) return "a job names no paper source";
           if (before.mediaSources[0] != TraySource(n)) return U8(tray) + " was not stored";
           if (job.mediaSources == before.mediaSources)
             return "the job still feeds from source " + std::to_string(job.mediaSources[0]) + ", " + U8(tray) + "'s";
           if (ShownValue(shown, kBasics, kPaperSource) != "\"Auto\"")
             return "the sheet shows the tray " + ShownValue(shown, kBasics, kPaperSource);
           if (stored.nDefaultSource == 256 + n) return "OK stores " + U8(tray);
           return {};
         }});
  }
  return rows;
}

class OptionRemoved : public testing::TestWithParam<const char16_t*> {};

TEST_P(OptionRemoved, StoredSettingsMeetThePrinterAsItIsNow) {
  int ran = 0, held = 0;
  for (const OptionRow& row : OptionRows(GetParam())) {
    SCOPED_TRACE(row.name);
    ChainPrinter printer(GetParam());
    ASSERT_TRUE(printer.ready());
    const std::vector<std::u16string> set = printer.EquipFully();
    // The option the row takes away is there when the setting is stored.
    if (std::find(set.begin(), set.end(), row.option) != set.end()) {
      ASSERT_TRUE(printer.SetOption(row.option, row.installed));
    }
    ++ran;
    // Stored with the option there.
    auto stored = std::make_unique<DocDMode>();
    std::string fault;
    ASSERT_TRUE(printer.Sheet(nullptr, stored.get(), [&](Hand& h) {
      if (!row.store(h)) fault = h.fault;
    }));
    ASSERT_EQ(fault, "");
    Job before;
    ASSERT_TRUE(printer.Print(&stored->dmPublic, before));
    // The option taken away.
    ASSERT_TRUE(printer.SetOption(row.option, row.removed));
    // The job made from what was stored, the sheet not opened again.
    Job job;
    ASSERT_TRUE(printer.Print(&stored->dmPublic, job));
    // The sheet opened with it again, and its OK.
    Shown shown;
    std::u16string told;
    auto again = std::make_unique<DocDMode>();
    ASSERT_TRUE(printer.Sheet(
        &stored->dmPublic, again.get(),
        [&](Hand& h) {
          std::set<int> pages = {kBasics, kFinish};
          shown = h.Shown(pages);
        },
        &told));
    Job afterOk;
    ASSERT_TRUE(printer.Print(&again->dmPublic, afterOk));
    std::string result;
    std::string lines = row.told;
    for (size_t at = 0; result.empty() && at != std::string::npos;) {
      const size_t end = lines.find('\n', at);
      const std::string line = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (U8(told).find(line) == std::string::npos) result = "the sheet does not say \"" + line + "\" (told \"" + U8(told) + "\")";
      at = end == std::string::npos ? end : end + 1;
    }
    // The job made without the sheet opened again, then the one after its OK.
    if (const std::string j = row.judge(job, before, shown, again->oemDev); !j.empty())
      result += (result.empty() ? "" : "; ") + std::string("the stored settings printed: ") + j;
    else if (const std::string k = row.judge(afterOk, before, shown, again->oemDev); !k.empty())
      result += (result.empty() ? "" : "; ") + std::string("after the sheet's OK: ") + k;
    if (result.empty()) ++held;
    EXPECT_EQ(result, "");
  }
  std::cout << vx::ToUtf8(GetParam()) << ": option removed after the setting was stored: " << held << " of " << ran
            << " rows held, " << ran - held << " broke\n";
}

INSTANTIATE_TEST_SUITE_P(SampleModels, OptionRemoved, testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"),
                         [](const testing::TestParamInfo<const char16_t*>& info) {
                           std::string name = vx::ToUtf8(info.param);
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(SampleModels, SettingChains, testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"),
                         [](const testing::TestParamInfo<const char16_t*>& info) {
                           std::string name = vx::ToUtf8(info.param);
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
