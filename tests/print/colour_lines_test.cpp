// What a job says about colour per object kind agrees with the sheet, on
// every sample model.  With Custom chosen on the Quality page, each colour
// line of the job belongs to a control that the model's Color Setting dialog
// shows and says the value it shows, and every such control prints; with a
// preset, the lines are the preset's.  A setting for all objects is never
// printed beside the same setting per object (one RGB source for all beside
// a source per object, Graphics following Image or Text beside Graphics
// settings of their own).  Ticking Copy Protect changes the image lines only
// where the driver draws the pattern from its own editor of the first kind,
// which keeps the pattern's colour through the device's image rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "doc_sheet_session.h"
#include "one_page_job.h"
#include "pxl.h"
#include "qmdc/qmdc.h"
#include "records/devmode.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

using vx::test::DocSheetSession;

constexpr auto kQualityTab = static_cast<DocSheetSession::Tab>(6);
constexpr int kColorMatch = 1028, kColorMatchDetail = 1007, kCopyProtect = 1164;

const char16_t* const kModels[] = {u"VX-C3020", u"VX-C5040", u"VX-C4030", u"VX-C6050", u"VX-C7060",
                                   u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"};

// The controls of the Color Setting dialogs and the header entry of each;
// `list` is the model's list whose keyword of the shown item names the
// entry's record (none: a check box, or the pair of radio buttons).
struct Control {
  int id;
  const char* entry;
  const char* list;
};
const Control kControls[] = {
    {1504, "Img_RGBProf", "Img_RGBProf"},     {1354, "Img_RGBColorMatch", "Img_RGBColorMatch"},
    {1335, "Img_RGBGray", "Img_RGBGray"},     {1332, "Img_Halftone", "Img_Halftone"},
    {2509, "Img_Edge", nullptr},              {1509, "Text_RGBProf", "Text_RGBProf"},
    {1353, "Text_RGBColorMatch", "Text_RGBColorMatch"}, {1334, "Text_RGBGray", "Text_RGBGray"},
    {1330, "Text_Halftone", "Text_Halftone"}, {2510, "Text_Edge", nullptr},
    {1513, "Graph_RGBProf", "Graph_RGBProf"}, {1516, "Graph_RGBColorMatch", "Graph_RGBColorMatch"},
    {1519, "Graph_RGBGray", "Graph_RGBGray"}, {1522, "Graph_Halftone", "Graph_Halftone"},
    {2511, "Graph_Edge", nullptr},            {1634, "HPProfile", "RGBProf"},
    {1477, "Graphics", nullptr},  // with 1475, "Same as settings for Text"
};
constexpr int kSameAsImage = 1477, kSameAsText = 1475;

const Control* ControlOf(const std::string& entry) {
  for (const Control& c : kControls)
    if (entry == c.entry) return &c;
  return nullptr;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A setting for all objects and the same setting per object.
bool Contradict(const std::string& a, const std::string& b) {
  auto one = [](const std::string& all, const std::string& each) {
    return (all == "HPProfile" && each.size() > 8 && each.compare(each.size() - 8, 8, "_RGBProf") == 0) ||
           (all == "Graphics" && StartsWith(each, "Graph_"));
  };
  return one(a, b) || one(b, a);
}

// --- The sample's source ---------------------------------------------------

std::string ReadSource(const char* file) {
  std::ifstream in(std::string(VX_SOURCE_DIR) + "/models/series-c/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FieldText(const qmdc::Record& r, const char* name) {
  for (const qmdc::Field& f : r.fields)
    if (f.spec.name == name) return f.value.wtext.empty() ? f.value.text : vx::ToUtf8(f.value.wtext);
  return {};
}

struct Sample {
  // A colour line "VARIABLE=VALUE" of any model's header: its entry and record.
  std::map<std::string, std::pair<std::string, std::string>> lines;
  // Per model: each list's display texts -> keywords; the preset sets'
  // pairs (set -> entry -> record); the feature switches.
  std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> keywords, presets;
  std::map<std::string, std::map<std::string, std::string>> switches;
};

const Sample& TheSample() {
  static const Sample sample = [] {
    Sample s;
    const qmdc::Source m = qmdc::Parse(ReadSource("VORDEX_M.qmds"), "VORDEX_M.qmds");
    const std::regex set("SET ([A-Z0-9_]+)=([A-Z0-9_]+)");
    for (const qmdc::Block& b : m.models)
      for (const qmdc::Node& n : b.nodes) {
        if (n.name != "PJL_StartCommand") continue;
        for (const qmdc::Record& e : n.entries) {
          const std::string entry = FieldText(e, "name");
          if (!ControlOf(entry)) continue;
          for (const qmdc::Record& item : e.children) {
            std::smatch hit;
            const std::string text = FieldText(item, "value");
            if (std::regex_search(text, hit, set))
              s.lines[hit[1].str() + "=" + hit[2].str()] = {entry, FieldText(item, "name")};
          }
        }
      }
    const qmdc::Source d = qmdc::Parse(ReadSource("VORDEX_D.qmds"), "VORDEX_D.qmds");
    for (const qmdc::Block& b : d.models)
      for (const qmdc::Node& n : b.nodes) {
        if (n.name == "FeatureSetting") {
          for (const qmdc::Record& table : n.entries)
            for (const qmdc::Record& pair : table.children)
              s.switches[b.model][FieldText(pair, "key")] = FieldText(pair, "value");
        } else if (n.name == "ColorSettingCommand") {
          for (const qmdc::Record& named : n.entries)
            for (const qmdc::Record& pair : named.children)
              s.presets[b.model][FieldText(named, "name")][FieldText(pair, "key")] = FieldText(pair, "value");
        } else {
          for (const Control& c : kControls)
            if (c.list && n.name == c.list)
              for (const qmdc::Record& item : n.entries)
                s.keywords[b.model][c.list][FieldText(item, "text")] = FieldText(item, "key");
        }
      }
    return s;
  }();
  return sample;
}

// --- The job -----------------------------------------------------------------

struct ColourLine {
  std::string text, entry, record;
};

struct HeaderLines : pxl::JobVisitor {
  std::vector<std::string> set;
  void Line(size_t, std::string_view line) override {
    std::string entry, value;
    if (pxl::PjlSetLine(line, &entry, &value)) set.push_back(entry + "=" + value);
  }
};

// The job's colour lines per object kind, by entry; a second line of one
// entry is a fault of its own.
std::vector<ColourLine> ColourLines(const std::vector<uint8_t>& job, std::string* faults) {
  HeaderLines header;
  pxl::Error err;
  EXPECT_TRUE(pxl::ScanJob(job, header, err)) << err.reason;
  std::vector<ColourLine> out;
  for (const std::string& l : header.set) {
    const auto it = TheSample().lines.find(l);
    if (it == TheSample().lines.end()) continue;
    for (const ColourLine& seen : out)
      if (seen.entry == it->second.first) *faults += "\n  " + l + " beside " + seen.text;
    out.push_back({l, it->second.first, it->second.second});
  }
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j)
      if (Contradict(out[i].entry, out[j].entry)) *faults += "\n  " + out[i].text + " beside " + out[j].text;
  return out;
}

std::string Joined(const std::vector<ColourLine>& lines) {
  std::string s;
  for (const ColourLine& l : lines) s += " " + l.text;
  return s;
}

struct Printer {
  explicit Printer(const char16_t* model) : model(vx::ToUtf8(model)) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("vx-colour-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    out = (dir / "job.prn").string();
    session = std::make_unique<DocSheetSession>(model, nullptr, vx::WindowsPath(out));
  }
  // The sheet's settings after `user` on `tab`, printed.
  std::vector<uint8_t> PrintAfter(DocSheetSession::Tab tab, const std::function<void(HWND, HWND)>& user,
                                  DocDMode* got) {
    vx::ui::ResetScript();
    session->Run(tab, got, user);
    vx::ui::ResetScript();
    return vx::test::PrintOnePageJob(session->name(), out, &got->dmPublic);
  }
  std::string model, out;
  std::unique_ptr<DocSheetSession> session;
};

// --- The dialog --------------------------------------------------------------

bool Shown(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c && IsWindowVisible(c);
}

std::u16string ComboText(HWND combo) {
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) return {};
  WCHAR text[200] = {};
  if (SendMessageW(combo, CB_GETLBTEXTLEN, at, 0) >= 200) return {};
  SendMessageW(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
  return text;
}

// What a user changes: every list to its next entry, every check box and
// the Graphics choice to the other state.
void ChangeEverything(HWND dialog) {
  for (const Control& c : kControls) {
    if (!Shown(dialog, c.id)) continue;
    HWND w = GetDlgItem(dialog, c.id);
    if (c.list) {
      const int count = static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0));
      const int at = static_cast<int>(SendMessageW(w, CB_GETCURSEL, 0, 0));
      if (count > 1) vx::ui::Pick(w, (at + 1) % count);
    } else if (c.id == kSameAsImage) {
      vx::ui::Click(GetDlgItem(dialog, IsDlgButtonChecked(dialog, kSameAsImage) ? kSameAsText : kSameAsImage));
    } else {
      vx::ui::Click(w);
    }
  }
}

// The record each shown control's value names (entry -> record; empty when
// the control shows no value).
std::map<std::string, std::string> ShownRecords(HWND dialog, const std::string& model) {
  std::map<std::string, std::string> out;
  for (const Control& c : kControls) {
    if (!Shown(dialog, c.id)) continue;
    std::string record;
    if (c.list) {
      const auto lists = TheSample().keywords.find(model);
      if (lists != TheSample().keywords.end() && lists->second.count(c.list)) {
        const auto& words = lists->second.at(c.list);
        const auto it = words.find(vx::ToUtf8(ComboText(GetDlgItem(dialog, c.id))));
        if (it != words.end()) record = it->second;
      }
      // The one source for all objects prints as the header's own profile.
      if (c.id == 1634 && !record.empty()) record = "HPProfile_" + (record == "DeviceRGB" ? "None" : record);
    } else if (c.id == kSameAsImage) {
      record = IsDlgButtonChecked(dialog, kSameAsImage) ? "Graph_MatchImage" : "Graph_MatchText";
    } else {
      record = std::string(c.entry) + (IsDlgButtonChecked(dialog, c.id) ? "ON" : "OFF");
    }
    out[c.entry] = record;
  }
  return out;
}

// Picks the row of a list box by its text.
bool PickRow(HWND list, const char16_t* text) {
  const LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  return at >= 0 && vx::ui::Pick(list, static_cast<int>(at));
}

TEST(ColourLines, CustomColourPrintsWhatTheColorSettingDialogShows) {
  std::string faults;
  for (const char16_t* name : kModels) {
    Printer p(name);
    ASSERT_TRUE(p.session->ready()) << p.model;
    std::map<std::string, std::string> shown;
    std::u16string caption;
    auto got = std::make_unique<DocDMode>();
    const std::vector<uint8_t> job = p.PrintAfter(kQualityTab, [&](HWND sheet, HWND page) {
      if (!PickRow(GetDlgItem(page, kColorMatch), u"Custom")) return;
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
        ChangeEverything(dialog);
        shown = ShownRecords(dialog, p.model);
        WCHAR text[80] = {};
        GetWindowTextW(dialog, text, 80);
        caption = text;
        vx::ui::Press(IDOK)(dialog);
      })});
      vx::ui::Click(GetDlgItem(page, kColorMatchDetail));
      vx::ui::Press(IDOK)(sheet);
    }, got.get());
    ASSERT_FALSE(shown.empty()) << p.model << ": no Color Setting dialog opened from Custom";
    EXPECT_EQ(got->oemDev.nColorMatch, 8) << p.model;
    std::string here;
    const std::vector<ColourLine> lines = ColourLines(job, &here);
    for (const ColourLine& l : lines) {
      const auto it = shown.find(l.entry);
      if (it == shown.end()) here += "\n  " + l.text + ": no control of the dialog shows " + l.entry;
      else if (it->second != l.record) here += "\n  " + l.text + ": the dialog shows " + it->second;
    }
    for (const auto& shownEntry : shown) {
      const std::string& entry = shownEntry.first;
      if (std::none_of(lines.begin(), lines.end(), [&](const ColourLine& l) { return l.entry == entry; }))
        here += "\n  the dialog shows " + shownEntry.second + ", the job says nothing of " + entry;
    }
    if (!here.empty()) faults += "\n" + p.model + " (" + vx::ToUtf8(caption) + "):" + here + "\n  job:" + Joined(lines);
  }
  EXPECT_EQ(faults, "");
}

// The record an entry prints by the Auto preset, or by the copy-protect
// colour where the driver's own editor of the first kind draws the pattern.
std::string PresetRecord(const std::string& model, const std::string& entry, const OEMDEV& o) {
  const auto& sw = TheSample().switches.at(model);
  auto is = [&](const char* key, const char* value) { return sw.count(key) && sw.at(key) == value; };
  if (o.bCopyProtect && is("CopyProtect", "Driver") && is("CopyProtect_DlgType", "DriverTYPE1")) {
    const bool black = o.nCPE_CP_Color == 1;
    if (entry == "Img_RGBColorMatch" && !black) return "Img_Vivid";
    if (entry == "Img_RGBGray" && black) return "Img_BandG";
  }
  const auto& presets = TheSample().presets.at(model);
  const auto named = presets.find("Color_Auto");
  if (named == presets.end() || !named->second.count(entry)) return {};
  return named->second.at(entry);
}

TEST(ColourLines, PresetsPrintTheirOwnLinesAndCopyProtectOnlyWhereTheDriverDrawsIt) {
  std::string faults;
  int overridden = 0;
  for (const char16_t* name : kModels) {
    Printer p(name);
    ASSERT_TRUE(p.session->ready()) << p.model;
    for (const bool copyProtect : {false, true}) {
      bool ticked = false;
      auto got = std::make_unique<DocDMode>();
      const std::vector<uint8_t> job = p.PrintAfter(DocSheetSession::kStamp, [&](HWND sheet, HWND page) {
        if (copyProtect) ticked = vx::ui::Click(GetDlgItem(page, kCopyProtect));
        vx::ui::Press(IDOK)(sheet);
      }, got.get());
      if (copyProtect && !ticked) continue;  // the model offers no copy protect
      EXPECT_EQ(got->oemDev.bCopyProtect, copyProtect ? 1 : 0) << p.model;
      EXPECT_EQ(got->oemDev.nColorMatch, 0) << p.model << ": the model's colour setting is Auto";
      std::string here;
      const std::vector<ColourLine> lines = ColourLines(job, &here);
      OEMDEV plain = got->oemDev;
      plain.bCopyProtect = 0;
      for (const ColourLine& l : lines) {
        const std::string want = PresetRecord(p.model, l.entry, got->oemDev);
        if (want != l.record) here += "\n  " + l.text + ": the sheet says " + (want.empty() ? "nothing" : want);
        if (want != PresetRecord(p.model, l.entry, plain)) ++overridden;
      }
      if (!here.empty())
        faults += "\n" + p.model + (copyProtect ? " with Copy Protect:" : ":") + here + "\n  job:" + Joined(lines);
    }
  }
  EXPECT_EQ(faults, "");
  EXPECT_GT(overridden, 0) << "no model draws the pattern from the driver's own editor of the first kind";
}

}  // namespace
