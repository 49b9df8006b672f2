// The job header writer emits only what the model's start-command list
// holds: an entry the list lacks is a setting silently left out of every
// job.  So every entry the writer knows is in the command data of each
// sample model that has its feature, and every value that a command template
// can carry is carried by a command of the sample, unless a short list says
// why a model may do without it.  A switch that shapes a dialog or a stamp
// is set only where the model offers the one and prints the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qmdc/qmdc.h"
#include "sample_source.h"

namespace {

// Each sample model's feature switches (key -> value).
std::map<std::string, std::map<std::string, std::string>> Switches() {
  std::map<std::string, std::map<std::string, std::string>> out;
  const qmdc::Source d = qmdc::Parse(ReadFile(std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds"), "VORDEX_D.qmds");
  for (const qmdc::Block& b : d.models) {
    auto& into = out[b.model];
    for (const qmdc::Node& n : b.nodes) {
      if (n.name != "FeatureSetting") continue;
      for (const qmdc::Record& table : n.entries)
        for (const qmdc::Record& pair : table.children) into[Field(pair, "key")] = Field(pair, "value");
    }
  }
  return out;
}

// Each sample model's job-header entries and the command texts of all its
// lists.
struct Commands {
  std::set<std::string> entries;
  std::vector<std::string> texts;
};
std::map<std::string, Commands> SampleCommands() {
  std::map<std::string, Commands> out;
  const qmdc::Source m = qmdc::Parse(ReadFile(std::string(VX_SAMPLE_SERIES) + "/VORDEX_M.qmds"), "VORDEX_M.qmds");
  for (const qmdc::Block& b : m.models) {
    Commands& c = out[b.model];
    for (const qmdc::Node& n : b.nodes)
      for (const qmdc::Record& entry : n.entries) {
        if (n.name == "PJL_StartCommand") c.entries.insert(Field(entry, "name"));
        for (const qmdc::Record& item : entry.children) c.texts.push_back(Field(item, "value"));
      }
  }
  return out;
}

// The texts that follow `before` in `code`, up to `after`, in order.
std::vector<std::string> TextsIn(const std::string& code, const std::string& before, char after = '"') {
  std::vector<std::string> out;
  for (size_t at = code.find(before); at != std::string::npos; at = code.find(before, at + 1)) {
    const size_t start = at + before.size(), end = code.find(after, start);
    if (end != std::string::npos && end - start < 160) out.push_back(code.substr(start, end - start));
  }
  return out;
}
std::set<std::string> NamesIn(const std::string& code, const std::string& before, char after = '"') {
  const std::vector<std::string> all = TextsIn(code, before, after);
  return {all.begin(), all.end()};
}

// The feature switch a model names when it has the feature an entry
// serves; entries without one belong to every model.
struct Gate {
  const char* prefix;  // an entry name, or the start of a family of them ending in '*'
  const char* feature;
  const char* value;   // the value the switch must have; null: any but "Disable"
};
const Gate kGates[] = {
    {"2ColorGradation", "2ColorGradation", nullptr}, {"AutoTrapping", "AutoTrapping", nullptr},
    {"EdgeType_op", "EdgeType_op", nullptr},         {"PaperOption1", "PaperOption1", nullptr},
    {"RectOutMode", "RectOutMode", nullptr},         {"Point4Character", "Point4Character", nullptr},
    {"DiminBarcode", "DiminBarcode", nullptr},       {"ColorSeparation", "ColorSeparation", nullptr},
    {"CenterErase", "CenterErase", nullptr},         {"PileMode", "PileMode", nullptr},
    {"Tandem", "Tandem", nullptr},                   {"GlossyMode", "GlossyMode", nullptr},
    {"Smoothing", "Smoothing", nullptr},             {"TwoColors", "TwoColors", nullptr},
    {"PaperArrangement", "PaperArrangement", nullptr}, {"PrintPositionSetting", "PrintPosition", nullptr},
    {"FoldPageFinish", "FoldPageFinish", nullptr},   {"PerfectBindMode", "PerfectBinding", nullptr},
    {"SimpleAuth", "SimpleAuthentication", nullptr}, {"AccessNumber", "AccountTrackSetting", nullptr},
    {"SingleSignOn", "SingleSignOn", nullptr},       {"EmailNotify", "EmailNotify", nullptr},
    {"CopyProtect*", "CopyProtect", nullptr},        {"CP_*", "CopyProtect", nullptr},
    {"CPE_*", "CopyProtect", nullptr},               {"CSE_*", "CopyProtect", nullptr},
    {"StartNumber", "CopyProtect", nullptr},         {"Chapter", "Chapter", nullptr},
    {"CarbonCopy", "CarbonCopy", nullptr},           {"HeaderFooter", "HeaderFooter", nullptr},
    {"HFE_*", "HeaderFooter", nullptr},              {"PageStamp", "HeaderFooter", nullptr},
    {"DPE_PN_*", "PageNumberType", "TYPE2"},         {"DPE_*", "DateTimePage", nullptr},
    {"DevOvl*", "Overlay_DlgType", "SoftAndPrinter2Overlay"},
    {"ColAdj_MatchBalance", "Dlg_ColorAdjust", nullptr}, {"ColAdj_ScreenSmooth", "Dlg_ColorAdjust", nullptr},
    // The first command version's date stamp and numbering.
    {"DateStamp", "QVPJLVer", "1"},                  {"Numbering", "QVPJLVer", "1"},
};

const Gate* GateOf(const std::string& entry) {
  for (const Gate& g : kGates) {
    const std::string p = g.prefix;
    if (p.back() == '*' ? entry.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0 : entry == p) return &g;
  }
  return nullptr;
}

// Whether the model sets `key`: to `value`, or with none to anything but
// "Disable".
bool Holds(const std::map<std::string, std::string>& switches, const char* key, const char* value) {
  const auto it = switches.find(key);
  if (it == switches.end()) return false;
  return value ? it->second == value : it->second != "Disable";
}

bool HasFeature(const std::map<std::string, std::string>& switches, const Gate* g) {
  return !g || Holds(switches, g->feature, g->value);
}

// The colours per object kind go by the model's Color Setting dialog: the
// entries of the controls each type's dialog shows (type 1 when the model
// names none).
struct ColourDialog {
  const char* types;
  std::set<std::string> entries;
};
const ColourDialog kColourDialogs[] = {
    {" TYPE1 TYPE3 ",
     {"Img_RGBProf", "Img_RGBColorMatch", "Img_RGBGray", "Img_Halftone", "Text_RGBProf", "Text_RGBColorMatch",
      "Text_RGBGray", "Text_Halftone", "Graphics"}},
    {" TYPE2 ",
     {"HPProfile", "Img_RGBColorMatch", "Img_Halftone", "Text_RGBColorMatch", "Text_RGBGray", "Text_Halftone",
      "Graphics"}},
    {" TYPE4 ",
     {"Img_RGBProf", "Img_RGBColorMatch", "Img_RGBGray", "Img_Halftone", "Img_Edge", "Text_RGBProf",
      "Text_RGBColorMatch", "Text_RGBGray", "Text_Halftone", "Text_Edge", "Graph_RGBProf", "Graph_RGBColorMatch",
      "Graph_RGBGray", "Graph_Halftone", "Graph_Edge"}},
    {" TYPE5 ",
     {"HPProfile", "Img_RGBColorMatch", "Img_RGBGray", "Img_Halftone", "Text_RGBColorMatch", "Text_RGBGray",
      "Text_Halftone", "Graphics"}},
    {" TYPE6 ", {"Img_Halftone", "Text_Halftone", "Graph_Halftone"}},
    {" TYPE7 ",
     {"HPProfile", "Img_RGBColorMatch", "Img_RGBGray", "Img_Halftone", "Text_RGBColorMatch", "Text_RGBGray",
      "Text_Halftone", "Graph_RGBColorMatch", "Graph_RGBGray", "Graph_Halftone"}},
};
bool IsColourEntry(const std::string& entry) {
  for (const ColourDialog& d : kColourDialogs)
    if (d.entries.count(entry)) return true;
  return false;
}
bool ColourDialogShows(const std::map<std::string, std::string>& switches, const std::string& entry) {
  const auto it = switches.find("Dlg_ColorSetting");
  const std::string type = " " + (it == switches.end() ? std::string("TYPE1") : it->second) + " ";
  for (const ColourDialog& d : kColourDialogs)
    if (std::string(d.types).find(type) != std::string::npos) return d.entries.count(entry) != 0;
  return false;
}

// Entries a model may leave out, and why.
struct Optional {
  const char* name;
  const char* reason;
};
const Optional kOptionalEntries[] = {
    {"SelectColor", "a multifunction model's colour mode goes through \"SelectColorMFP\"; both say the render mode"},
    {"JobRetention", "the output method goes through \"OutputMethod\", which has every method of this list and more"},
    {"MediaType", "the media goes through \"MediaType_cb\", named by the model's own media keywords"},
};
const char* OptionalEntry(const std::string& name) {
  for (const Optional& o : kOptionalEntries)
    if (name == o.name) return o.reason;
  return nullptr;
}

TEST(CommandEntries, EveryEntryTheHeaderWriterKnowsIsInEachModelWithItsFeature) {
  const std::string code = ReadFile(std::string(VX_SOURCE_DIR) + "/driver/drender/jobcmd/header_writer.cpp");
  const std::set<std::string> known = NamesIn(code, "Is(n, \"");
  ASSERT_GT(known.size(), 100u) << "the writer's entry compares are no longer found";
  const auto switches = Switches();
  const auto commands = SampleCommands();
  ASSERT_EQ(commands.size(), 9u);
  std::string missing;
  int count = 0;
  for (const auto& [model, c] : commands)
    for (const std::string& entry : known) {
      if (c.entries.count(entry) || OptionalEntry(entry)) continue;
      if (IsColourEntry(entry) ? !ColourDialogShows(switches.at(model), entry)
                               : !HasFeature(switches.at(model), GateOf(entry)))
        continue;
      ++count;
      missing += "\n  " + model + ": " + entry;
    }
  EXPECT_EQ(missing, "") << count << " entries the header writer knows are missing from the sample:";
  // The optional list names only entries the writer knows.
  for (const Optional& o : kOptionalEntries) EXPECT_TRUE(known.count(o.name)) << o.name;
}

// Switches that shape a dialog or what a stamp prints, and the switch the
// model needs for them to matter: set without it, the model seems to offer
// what no sheet opens or no job prints.
struct Needs {
  const char* key;
  const char* value;  // null: any value but "Disable"
  const char* needs;
  const char* needsValue;  // null: any value but "Disable"
  const char* why;
};
const Needs kSwitchNeeds[] = {
    {"NumberDlg_Type", nullptr, "HeaderFooterNumber", "Number", "the numbering dialog opens only on a numbering model"},
    {"NumberDlg_Color", nullptr, "HeaderFooterNumber", "Number", "the numbering dialog opens only on a numbering model"},
    {"HeaderFooterNumber", "Number", "QVPJLVer", "1",
     "numbering and the date stamp are written by the first command version only"},
    {"HeaderPosition", nullptr, "HeaderFooterNumber", "HeaderFooter",
     "the header position is a row of the header/footer dialog"},
    {"FooterPosition", nullptr, "HeaderFooterNumber", "HeaderFooter",
     "the footer position is a row of the header/footer dialog"},
    {"DateTimePage_DlgType", nullptr, "DateTimePage", nullptr, "the layout of the date/time and page-number dialog"},
    {"PageNumberType", nullptr, "DateTimePage", nullptr, "the page-number format of the date/time and page-number dialog"},
    {"DateTimePageColor", nullptr, "DateTimePage", nullptr, "the colours of the date/time and page-number dialog"},
};

TEST(CommandEntries, EveryStampSwitchAModelSetsHasTheDialogAndCommandsItNeeds) {
  const auto switches = Switches();
  ASSERT_EQ(switches.size(), 9u);
  std::string stray;
  int count = 0, reached = 0;
  for (const auto& [model, s] : switches)
    for (const Needs& n : kSwitchNeeds) {
      if (!Holds(s, n.key, n.value)) continue;
      if (Holds(s, n.needs, n.needsValue)) {
        ++reached;
        continue;
      }
      ++count;
      stray += "\n  " + model + ": " + n.key + " without " + n.needs + (n.needsValue ? "=" : "") +
               (n.needsValue ? n.needsValue : "") + " (" + n.why + ")";
    }
  EXPECT_EQ(stray, "") << count << " switches shape what the model does not offer or print:";
  // The rule is met somewhere: the series has a model whose stamp layout it checks.
  EXPECT_GT(reached, 0);
}

// Values of the template parameter table that no command of the sample
// needs, and why.
const Optional kUnusedParameters[] = {
    {"JobNameCustom", "has no value: the user-setting dialog that names a custom job name is not offered"},
    {"TreeDomainName", "no sample model shows the authentication-server dialog's tree/domain row"},
    {"ExpenseCode", "no sample model shows the authentication-server dialog's expense-code row"},
    {"ExpenseCodePassword", "no sample model shows the authentication-server dialog's expense-code row"},
    {"MediaType", "the media goes through \"MediaType_cb\", named by the model's own media keywords"},
    {"CustomPaperWidthM", "the custom size goes as CustomPaperWidth and CustomPaperHeight in CustomPaperUnit"},
    {"CustomPaperHeightM", "the custom size goes as CustomPaperWidth and CustomPaperHeight in CustomPaperUnit"},
    {"CustomPaperWidthI", "the custom size goes as CustomPaperWidth and CustomPaperHeight in CustomPaperUnit"},
    {"CustomPaperHeightI", "the custom size goes as CustomPaperWidth and CustomPaperHeight in CustomPaperUnit"},
    {"HolePunch", "the punch goes through the \"HolePunch\" entry's records, one a hole count"},
    {"Binding", "the binding edge goes through the \"BindingEdge\" entry's records"},
    {"Duplex", "two-sided printing goes through the \"Duplex\" entry's records"},
    {"PPSParam", "the per-page entries go in the extended form, PPSParam2"},
    {"PPSInsertPage", "has no value: the per-page writers hold no such entry"},
    {"ImgShiftMFP_FrontI", "the image-shift dialog shows no interval or offset; it only resets them"},
    {"ImgShiftMFP_FrontO", "the image-shift dialog shows no interval or offset; it only resets them"},
    {"ImgShiftMFP_BackI", "the image-shift dialog shows no interval or offset; it only resets them"},
    {"ImgShiftMFP_BackO", "the image-shift dialog shows no interval or offset; it only resets them"},
    {"DateStampType", "only the first command version's date stamp carries it; the series speaks the second"},
    {"NumberingColor", "only the first command version's numbering carries it; the series speaks the second"},
    {"NumberingDensity", "only the first command version's numbering carries it; the series speaks the second"},
    {"NumberingStartNumber", "only the first command version's numbering carries it; the series speaks the second"},
    {"CP_Pattern", "the copy protection's commands name the extended pattern list, CP_Pattern2"},
    {"CP_Date", "reads the date field of an older copy-protect editor; this driver's editors set CP_Date2's"},
    {"CP_Time", "reads the time field of an older copy-protect editor; this driver's editors set CP_Time2's"},
};

TEST(CommandEntries, EveryParameterIsCarriedByACommandOfTheSample) {
  const std::string code = ReadFile(std::string(VX_SOURCE_DIR) + "/driver/drender/jobcmd/params/param_values.cpp");
  // The parameter table's rows, {"Name", writer, kind}.
  std::vector<std::string> params;
  for (const std::string& row : TextsIn(code, "    {\"", '}')) {
    const size_t q = row.find('"');
    if (q != std::string::npos && row.find(", kTpl") != std::string::npos) params.push_back(row.substr(0, q));
  }
  ASSERT_GT(params.size(), 150u) << "the parameter table is no longer found";
  ASSERT_EQ(params.front(), "UserName") << "the parameter table is no longer read from its start";
  const auto commands = SampleCommands();
  std::set<std::string> used;
  for (const auto& [model, c] : commands)
    for (const std::string& text : c.texts)
      for (const char* source : {"SET(", "API("})
        for (const std::string& name : NamesIn(text, source, ')')) used.insert(name);
  std::string unused;
  int count = 0;
  for (const std::string& p : params) {
    bool listed = false;
    for (const Optional& o : kUnusedParameters) listed |= p == o.name;
    if (used.count(p) || listed) continue;
    ++count;
    unused += " " + p;
  }
  EXPECT_EQ(unused, "") << count << " values no command of the sample carries:";
  for (const Optional& o : kUnusedParameters)
    EXPECT_NE(std::find(params.begin(), params.end(), o.name), params.end()) << o.name;
}

}  // namespace
