// Device options, the administrator's fixed settings and the media lists.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model_defaults/model_defaults.h"
#include "model_defaults/tests/fixture.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "windows.h"

using md_test::Build;
using md_test::Context;

namespace {

// Exercises three groups of settings functions: the device option table, the fixed-settings record
// stored with a printer, and the media lists. Option and media tests write model data as source
// text, which Build compiles and opens in memory, and pass it to the loader with a hand-filled
// CmnDevCap. The loader also writes default positions into the current context, so a Context must
// exist before Load_DeviceOption runs, and each table is freed while that context is alive. The
// fixed-settings tests go through a real printer handle in a temporary system root instead.
std::string OptionNodes(const std::vector<std::pair<std::string, std::vector<std::string>>>& options,
                        const std::string& defaults = "") {
  std::string s = "node \"DeviceOption\"\n";
  // The first node only names the options. Each needs a node of its own, written by the next loop,
  // to supply its values.
  for (auto& [name, values] : options) s += " tabpaper keyword=\"" + name + "\" text=\"" + name + " text\"\n";
  s += "end\n";
  for (auto& [name, values] : options) {
    // One default keyword serves all options, so a caller passing it should give each option a
    // value of that name. An empty string leaves the attribute out altogether.
    s += "node \"" + name + "\"" + (defaults.empty() ? "" : " default=\"" + defaults + "\"") + "\n";
    for (auto& v : values) s += " item key=\"" + v + "\" text=\"" + v + "\"\n";
    s += "end\n";
  }
  return s;
}

// Collects the keywords in list order and checks on the way that entry i carries value i. This
// matters for filtered lists: when only the first and last of four values stay, they must be
// numbered 0 and 1, not 0 and 3.
std::vector<std::string> Keywords(const OptionRecord* list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < Option_Count(list); ++i) {
    const OptionRecord* r = Option_At(const_cast<OptionRecord*>(list), i);
    out.emplace_back(r->keyword);
    EXPECT_EQ(+r->value, static_cast<int32_t>(i)) << "positions are contiguous";
  }
  return out;
}

TEST(DeviceOptions, TableHoldsOptionsValuesAndDefaults) {
  Context ctx;
  auto m = Build(OptionNodes({{"OpHDD", {"HDD_Off", "HDD_On"}}, {"OpFinisher", {"None", "FS1", "fs2"}}}) +
                 "");
  // Defaults: the default keyword is compared without regard to case.
  auto m2 = Build(
      "node \"DeviceOption\"\n tabpaper keyword=\"OpHDD\" text=\"Hard disk\"\n tabpaper keyword=\"OpFinisher\"\nend\n"
      "node \"OpHDD\" default=\"HDD_On\"\n item key=\"HDD_Off\" text=\"Off\"\n item key=\"HDD_On\" text=\"On\"\nend\n"
      "node \"OpFinisher\"\n item key=\"None\"\n item key=\"FS2\"\n"
      " default-record item key=\"fs2\"\nend\n");
  const CmnDevCap cap{};
  // The zeroed capability record is enough here, as neither option depends on a capability.
  DeviceOptionEntry* t = Load_DeviceOption(m2->file, &cap);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(DeviceOption_Count(t), 2u);
  EXPECT_EQ(+t[0].head.size, 152u);
  EXPECT_STREQ(t[0].head.keyword, "OpHDD");
  EXPECT_EQ(std::u16string(t[0].text), u"Hard disk");
  // For an option entry the value is its position in the table, so the second option has 1.
  EXPECT_EQ(+t[1].head.value, 1);
  EXPECT_EQ(+t[2].head.size, 152u) << "the terminator keeps its size";
  EXPECT_EQ(Keywords(t[0].list), (std::vector<std::string>{"HDD_Off", "HDD_On"}));
  // The list is handed out as generic records. The cast reaches the text that follows the common
  // head in a device option value.
  const auto* v = reinterpret_cast<const DeviceOptionValue*>(t[0].list);
  EXPECT_EQ(+v[0].head.size, 144u);
  EXPECT_EQ(+v[0].head.icon, 0x7F03u);
  EXPECT_EQ(std::u16string(v[1].text), u"On");
  // Index 2 is one past the two real values: the value list ends in a terminator that keeps its
  // size, just like the option table.
  EXPECT_EQ(+v[2].head.size, 144u);
  EXPECT_EQ(+ctx->defaultDevOption.OptionCount, 2u);
  // Defaults are kept as positions, not keywords. HDD_On is the second item of its node, hence 1.
  // This one comes from the node's default attribute, the next from a default-record.
  EXPECT_EQ(+ctx->defaultDevOption.anOptionValue[0], 1);
  EXPECT_EQ(+ctx->defaultDevOption.anOptionValue[1], 1) << "FS2 matches the default fs2";
  DeviceOption_FreeTable(t);
  (void)m;
}

TEST(DeviceOptions, NeverMoreThanTheRecordsSixtyFourChoices) {
  Context ctx;
  std::vector<std::pair<std::string, std::vector<std::string>>> options;
  // Six options more than the record can hold. The surplus must be cut off without failing the
  // load.
  for (int i = 0; i < 70; ++i) options.push_back({"Op" + std::to_string(i), {"Off", "On"}});
  auto m = Build(OptionNodes(options, "On"));
  const CmnDevCap cap{};
  DeviceOptionEntry* t = Load_DeviceOption(m->file, &cap);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(DeviceOption_Count(t), 64u);
  EXPECT_EQ(+ctx->defaultDevOption.OptionCount, 64u);
  // Index 63 is the last slot. "On" is the second of the two values, so its position is 1.
  EXPECT_EQ(+ctx->defaultDevOption.anOptionValue[63], 1);
  DeviceOption_FreeTable(t);
}

// DevUserAuthentic_InterSV stays only when the interim setting is on.
// DevUserAuthentic_EngineandISV stays when either the interim setting or the engine default is on.
// The other two values stay in all three cases.
TEST(DeviceOptions, AuthenticationValuesFollowTheCapabilities) {
  const std::vector<std::string> all = {"DevUserAuthentic_Off", "DevUserAuthentic_InterSV",
                                        "DevUserAuthentic_EngineandISV", "DevUserAuthentic_On"};
  struct Case {
    int32_t interim, engineDefault;
    std::vector<std::string> kept;
  } cases[] = {
      {1, 0, all},
      {0, 0, {"DevUserAuthentic_Off", "DevUserAuthentic_On"}},
      {0, 1, {"DevUserAuthentic_Off", "DevUserAuthentic_EngineandISV", "DevUserAuthentic_On"}},
  };
  auto m = Build(OptionNodes({{"DevUserAuthentication", all}}, "DevUserAuthentic_On"));
  for (const Case& c : cases) {
    // A fresh context for each case keeps a default position left by the previous one from
    // satisfying the check below. The model is only read, so one build serves all cases.
    Context ctx;
    CmnDevCap cap{};
    cap.bCapInterimAuthenticSetting = c.interim;
    cap.nAuthUseEngineDefault = c.engineDefault;
    DeviceOptionEntry* t = Load_DeviceOption(m->file, &cap);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Keywords(t[0].list), c.kept);
    // The default is the last value and survives each filter, so its position is the kept count
    // less one: 3, 1 and 2 for the three cases. A position taken before filtering would be 3
    // throughout.
    EXPECT_EQ(+ctx->defaultDevOption.anOptionValue[0], static_cast<int32_t>(c.kept.size() - 1));
    DeviceOption_FreeTable(t);
  }
}

TEST(DeviceOptions, MissingNodesGiveNoTableAndLeakNothing) {
  Context ctx;
  const CmnDevCap cap{};
  // Counted after the Context is made, because its own block comes from the same heap.
  const int64_t live = CtxHeap_Stats().liveBlocks;
  auto none = Build("node \"Other\"\n item key=\"x\"\nend\n");
  EXPECT_EQ(Load_DeviceOption(none->file, &cap), nullptr);
  auto orphan = Build(OptionNodes({{"OpHDD", {"Off"}}}) + "node \"DeviceOption2\"\nend\n");
  // OpHDD is complete but OpGone is listed without a node. One missing node fails the whole table,
  // so what was built for OpHDD has to be given back and no option count may remain in the
  // context.
  auto missing = Build(
      "node \"DeviceOption\"\n tabpaper keyword=\"OpHDD\"\n tabpaper keyword=\"OpGone\"\nend\n"
      "node \"OpHDD\"\n item key=\"Off\"\nend\n");
  EXPECT_EQ(Load_DeviceOption(missing->file, &cap), nullptr);
  EXPECT_EQ(+ctx->defaultDevOption.OptionCount, 0u);
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, live);
  (void)orphan;
}

// ---- Fixed settings.

class FixSettings : public ::testing::Test {
 protected:
  // Installs a driver and then a printer that uses it, since the record is stored as printer data
  // and needs an open handle. The member root_ already exists at this point, so everything lands
  // in the temporary root.
  void SetUp() override {
    std::string src = root_.path() + "/FIX.DLL";
    FILE* f = std::fopen(src.c_str(), "w");
    // The content is irrelevant. The file only has to exist to be copied, and it stands for the
    // driver, data and configuration file alike.
    std::fputs("x", f);
    std::fclose(f);
    std::u16string path = vx::WindowsPath(src);
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(u"Fix Driver");
    di.pDriverPath = path.data();
    di.pDataFile = path.data();
    di.pConfigFile = path.data();
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES));
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(u"Fixed");
    pi.pPortName = const_cast<LPWSTR>(u"NUL:");
    // Must equal the name registered above, or AddPrinterW finds no driver.
    pi.pDriverName = const_cast<LPWSTR>(u"Fix Driver");
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    ASSERT_NE(printer_, nullptr);
  }
  // Runs before the members are destroyed, so the handle is closed while the temporary root still
  // exists.
  void TearDown() override { ClosePrinter(printer_); }
  // Takes a free size so that tests can store values shorter or longer than a record.
  void Store(const void* data, DWORD size) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY,
                              static_cast<LPBYTE>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  vx::test::TempSysRoot root_;
  HANDLE printer_ = nullptr;
};

// The count is independent of the number of keys, which lets a test make records whose count does
// not match. Keys past the seventh are ignored, and the zeroed record keeps a key cut at 31
// characters terminated.
FixSettingRecord Record(DWORD count, std::vector<std::string> keys) {
  FixSettingRecord r{};
  r.count = count;
  for (size_t i = 0; i < keys.size() && i < 7; ++i) std::strncpy(r.entries[i].key, keys[i].c_str(), 31);
  return r;
}

TEST_F(FixSettings, WholeRecordsOnly) {
  FixSettingRecord out{};
  EXPECT_EQ(FixSetting_Read(printer_, &out), 0) << "no value stored";
  EXPECT_EQ(FixSetting_Read(printer_, nullptr), 0);

  const FixSettingRecord r = Record(2, {"SelectColor", "OutputMethod"});
  Store(&r, sizeof r);
  ASSERT_EQ(FixSetting_Read(printer_, &out), 1);
  // Keywords are compared without regard to case.
  EXPECT_EQ(FixSetting_IsFixed(&out, "selectcolor"), 1);
  EXPECT_EQ(FixSetting_IsFixed(&out, "OutputMethod"), 1);
  EXPECT_EQ(FixSetting_IsFixed(&out, "Select"), 0) << "whole keywords only";

  for (DWORD size : {451u, 100u}) {
    Store(&r, size);
    EXPECT_EQ(FixSetting_Read(printer_, &out), 0) << size;
    // The earlier successful read left SelectColor in out. A refused read must clear it, or stale
    // settings would still count as fixed.
    EXPECT_EQ(FixSetting_IsFixed(&out, "SelectColor"), 0) << size;
  }
  // Begins with a complete valid record followed by zeros, so only the size can be the reason for
  // refusing it.
  std::vector<BYTE> longer(460, 0);
  std::memcpy(longer.data(), &r, sizeof r);
  Store(longer.data(), 460);
  EXPECT_EQ(FixSetting_Read(printer_, &out), 0);
  EXPECT_EQ(FixSetting_IsFixed(&out, "SelectColor"), 0);
}

TEST_F(FixSettings, CountIsClampedToTheSevenEntries) {
  FixSettingRecord r = Record(7, {"A", "B", "C", "D", "E", "F", "FixSecurePrint"});
  Store(&r, sizeof r);
  FixSettingRecord out{};
  ASSERT_EQ(FixSetting_Read(printer_, &out), 1);
  EXPECT_EQ(FixSetting_IsFixed(&out, "FixSecurePrint"), 1);
  // The keys are still in place. With a count of zero none of them may be looked at.
  r.count = 0;
  EXPECT_EQ(FixSetting_IsFixed(&r, "A"), 0);
  r.count = 0xFFFFFFFF;  // a damaged count reads no further than entry 6
  Store(&r, sizeof r);
  ASSERT_EQ(FixSetting_Read(printer_, &out), 1);
  EXPECT_EQ(+out.count, 7u);
  // Here r itself still holds the damaged count, unlike out, which the read clamped.
  // FixSetting_IsFixed therefore has to apply the limit on its own.
  EXPECT_EQ(FixSetting_IsFixed(&r, "FixSecurePrint"), 1);
  EXPECT_EQ(FixSetting_IsFixed(&r, "Nothing"), 0);
  EXPECT_EQ(FixSetting_IsFixed(nullptr, "A"), 0);
}

// ---- Media lists.

template <typename Entry>
std::vector<Entry> Entries(std::vector<std::pair<std::string, int32_t>> rows) {
  // One entry more than the rows, all zeroed. The last becomes the terminator: its size is set
  // before the break, but its keyword stays empty.
  std::vector<Entry> out(rows.size() + 1);
  for (size_t i = 0; i <= rows.size(); ++i) {
    out[i].h.dwSize = sizeof(Entry);
    if (i == rows.size()) break;
    std::strncpy(out[i].h.szKeyword, rows[i].first.c_str(), 31);
    out[i].h.nValue = rows[i].second;
    // Widens plain ASCII one character at a time and stops after 20. The zeroed entry supplies the
    // end of the string.
    for (size_t k = 0; k < rows[i].first.size() && k < 20; ++k) out[i].szDisplay[k] = rows[i].first[k];
  }
  return out;
}

// Reduces a list to keyword and value pairs so that content, order and length are checked in a
// single comparison.
std::vector<std::pair<std::string, int32_t>> Items(const MediaTypeListItem* list) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (size_t i = 0; i < MediaTypeList_Count(list); ++i) out.push_back({list[i].keyword, list[i].value});
  return out;
}

TEST(MediaLists, ListsOfTheCapabilitiesWithTheModelsUnknownItems) {
  Context ctx;
  auto sizes = Entries<DevCapOutPaperSize>({{"UsePaperSize", 357}, {"A4", 9}, {"OutPaperAuto", 0}});
  auto types = Entries<DevCapMediaType>({{"Plain", 257}});
  std::strcpy(types[0].szMediaName, "PlainName");
  auto weights = Entries<DevCapOption1648>({{"Normal", 0}});
  auto colors = Entries<DevCapOption240>({{"White", 1}});
  auto holes = Entries<DevCapOption240>({{"NoHole", 0}, {"Hole", 1}});
  CmnDevCap cap{};
  cap.pOutPaperSize = sizes.data();
  cap.pMediaType2 = types.data();
  cap.pMediaWeight = weights.data();
  cap.pMediaColor = colors.data();
  cap.pMediaPrePunched = holes.data();
  auto m = Build(
      "node \"MediaTypeList_Size\"\n item key=\"MediaTypeList_Size_Unknown\" text=\"?\"\nend\n"
      "node \"MediaTypeList_Orient\"\n item key=\"mediatypelist_landscape\" text=\"Landscape\"\nend\n"
      "node \"MediaTypeList_Hole\"\n item key=\"MediaTypeList_Hole_Unknown\" text=\"Unknown\"\nend\n");
  MediaTypeLists* l = Prc_BuildMediaTypeLists(m->file, &cap);
  ASSERT_NE(l, nullptr);
  using V = std::vector<std::pair<std::string, int32_t>>;
  // Only A4 remains of the three capability sizes: UsePaperSize and OutPaperAuto are not offered
  // as media sizes. The model's unknown item follows with value -1.
  EXPECT_EQ(Items(l->sizes), (V{{"A4", 9}, {"MediaTypeList_Size_Unknown", -1}}));
  // The model spells this keyword in lower case, yet the list has mixed case, so the keyword comes
  // from the builder and the model is matched without regard to case.
  EXPECT_EQ(Items(l->orientations), (V{{"MediaTypeList_Landscape", 2}}));
  EXPECT_EQ(Items(l->types), (V{{"Plain", 257}}));
  EXPECT_STREQ(l->types[0].mediaName, "PlainName");
  EXPECT_EQ(+l->types[0].size, 176u);
  EXPECT_EQ(+l->types[0].flags, 0x7F03);
  // The unknown item goes after the capability's own entries and has 255 here, not the -1 of the
  // size list.
  EXPECT_EQ(Items(l->prePunched), (V{{"NoHole", 0}, {"Hole", 1}, {"MediaTypeList_Hole_Unknown", 255}}));
  EXPECT_EQ(std::u16string(l->prePunched[2].text), u"Unknown");
  Prc_FreeMediaTypeLists(l);

  // One absent capability list makes the whole build fail, so callers never get a partly filled
  // set.
  cap.pMediaColor = nullptr;
  EXPECT_EQ(Prc_BuildMediaTypeLists(m->file, &cap), nullptr);
}

TEST(MediaLists, ColumnSwitches) {
  struct Case {
    int dlg, weight, color, hole;
  } cases[] = {{1, 1, 1, 1}, {2, 0, 1, 1}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    CmnDevCap cap{};
    // With all three capabilities on, the differences below come from nCapDlg_MediaType alone: 2
    // hides the weight column and 3 hides all three.
    cap.bCapMediaWeight = cap.bCapMediaColor = cap.bCapMediaPrePunched = 1;
    cap.nCapDlg_MediaType = c.dlg;
    EXPECT_EQ(CmnDevCap_UseMediaWeightColumn(&cap), c.weight) << c.dlg;
    EXPECT_EQ(CmnDevCap_UseMediaColorColumn(&cap), c.color) << c.dlg;
    EXPECT_EQ(CmnDevCap_UseMediaHoleColumn(&cap), c.hole) << c.dlg;
  }
}

}  // namespace

namespace {

// The sample series' unknown texts and orientations.
TEST(MediaLists, SampleModelTexts) {
  std::ifstream in(vx::test::ModuleDir() + "/VORDEX_D.QMD", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), u"VX-C3020");
  ASSERT_NE(file, nullptr);
  WCHAR text[48];
  EXPECT_TRUE(Qmd_GetItemTextW(file, "MediaTypeList_Orient", "mediatypelist_landscape", text, 48));
  EXPECT_EQ(std::u16string(text), u"Landscape");
  // A size of 4 counts the terminating zero, leaving room for three characters.
  EXPECT_TRUE(Qmd_GetItemTextW(file, "MediaTypeList_Hole", "MediaTypeList_Hole_Unknown", text, 4));
  EXPECT_EQ(std::u16string(text), u"Unk") << "cut to the buffer";
  // The keyword is only the beginning of MediaTypeList_Hole_Unknown, and a partial match must not
  // count.
  EXPECT_FALSE(Qmd_GetItemTextW(file, "MediaTypeList_Hole", "MediaTypeList_Hole", text, 48));
  Qmd_Close(file);
}

}  // namespace
