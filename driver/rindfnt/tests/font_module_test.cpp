// The font module through its exports, its resources, and the font
// substitution rows the model loader builds from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "font_table.h"
#include "model_defaults/model_defaults.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"

namespace {

// The module loaded from a folder, with its four exports bound.
struct FontModule {
  HMODULE module = nullptr;
  InitXLFontDataFn init = nullptr;
  TermXLFontDataFn term = nullptr;
  GetXLFontCountFn count = nullptr;
  GetXLFontDataFn data = nullptr;
  explicit FontModule(const std::string& folder) {
    module = LoadLibraryW(vx::WindowsPath(folder + "/VORDEX_F.DLL").c_str());
    if (!module) return;
    init = Bind<InitXLFontDataFn>("InitXLFontData");
    term = Bind<TermXLFontDataFn>("TermXLFontData");
    count = Bind<GetXLFontCountFn>("GetXLFontCount");
    data = Bind<GetXLFontDataFn>("GetXLFontData");
  }
  ~FontModule() {
    if (module) FreeLibrary(module);
  }
  template <typename Fn>
  Fn Bind(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  struct Entry {
    WORD ordinal = 0, attribute = 0;
    std::u16string name;
  };
  std::vector<Entry> List() {
    std::vector<Entry> out;
    for (WORD i = 0; i < count(); ++i) {
      Entry e;
      char16_t name[33] = {};
      EXPECT_TRUE(data(i, &e.ordinal, name, 64, &e.attribute));
      e.name = name;
      out.push_back(e);
    }
    return out;
  }
};

TEST(FontModule, ListsTheThirtyTwoTypefacesInOrder) {
  vx::test::TempSysRoot root;
  FontModule f(vx::test::ModuleDir());
  ASSERT_NE(f.module, nullptr);
  ASSERT_TRUE(f.init && f.term && f.count && f.data);
  EXPECT_EQ(f.count(), 0) << "nothing before the first init";
  ASSERT_TRUE(f.init(0));
  const auto list = f.List();
  ASSERT_EQ(list.size(), 32u);
  for (int t = 1; t <= 32; ++t) {
    const vxfont::FontFace face = vxfont::FontOf(4 * (t - 1) + 1);
    EXPECT_EQ(list[t - 1].ordinal, t);
    EXPECT_EQ(list[t - 1].name, std::u16string(face.family.begin(), face.family.end())) << t;
    EXPECT_EQ(list[t - 1].attribute, face.charSet) << t;
  }
  EXPECT_EQ(list[19].name, u"Symbol") << "symbol names are read masked";
  EXPECT_EQ(list[28].attribute, 128);

  // Outputs: a short name field gets exactly its bytes and no terminator;
  // an index past the list writes nothing.
  char16_t name[8];
  std::fill(std::begin(name), std::end(name), u'#');
  WORD ordinal = 99, attribute = 99;
  EXPECT_TRUE(f.data(4, &ordinal, name, 6, &attribute));
  EXPECT_EQ(std::u16string(name, 4), u"Ari#");
  EXPECT_TRUE(f.data(4, nullptr, nullptr, 0, nullptr));
  ordinal = attribute = 99;
  EXPECT_FALSE(f.data(32, &ordinal, name, 64, &attribute));
  EXPECT_EQ(ordinal, 99);
  EXPECT_EQ(attribute, 99);

  // The metrics kind gives ANSI names.
  ASSERT_TRUE(f.init(1));
  ASSERT_EQ(f.count(), 32);
  char ansi[65] = {};
  EXPECT_TRUE(f.data(22, &ordinal, ansi, 64, &attribute));
  EXPECT_STREQ(ansi, "Times New Roman");
  EXPECT_EQ(ordinal, 23);

  f.term();
  EXPECT_EQ(f.count(), 0);
}

TEST(FontModule, ResourcesOfTheModule) {
  vx::test::TempSysRoot root;
  FontModule f(vx::test::ModuleDir());
  ASSERT_NE(f.module, nullptr);
  for (int type : {258, 259}) {
    for (int id : {1, 64, 128}) EXPECT_NE(FindResourceW(f.module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type)), nullptr);
    EXPECT_EQ(FindResourceW(f.module, MAKEINTRESOURCEW(129), MAKEINTRESOURCEW(type)), nullptr);
  }
  // Face and charset fields of the metrics, for a font that is not the first of its typeface.
  HRSRC r = FindResourceW(f.module, MAKEINTRESOURCEW(26), MAKEINTRESOURCEW(258));
  const auto* pfm = static_cast<const BYTE*>(LockResource(LoadResource(f.module, r)));
  DWORD face;
  std::memcpy(&face, pfm + 39, 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(pfm + face), "Clarendon Condensed");
  EXPECT_EQ(pfm[19], 0);

  HRSRC g = FindResourceW(f.module, MAKEINTRESOURCEW(1), u"GLYPHSET");
  ASSERT_NE(g, nullptr);
  const auto* gs = static_cast<const BYTE*>(LockResource(LoadResource(f.module, g)));
  const DWORD size = SizeofResource(f.module, g);
  DWORD head[4];
  std::memcpy(head, gs, sizeof head);
  EXPECT_EQ(size, 63928u);
  EXPECT_EQ(head[0], 33992u);
  EXPECT_EQ(head[2], 7484u);
  EXPECT_EQ(head[3], 4247u);
  // Walk the runs: ascending characters, handles found by adding up the run
  // lengths.
  std::vector<std::pair<WORD, DWORD>> probes = {{u'A', 0x41}, {0x3042, 0x82A0}, {0xFF71, 0xB1}, {0x2460, 0x8740}};
  DWORD before = 0, total = 0;
  WORD last = 0;
  for (DWORD i = 0; i < head[3]; ++i) {
    WORD low, glyphs;
    std::memcpy(&low, gs + 16 + 8 * i, 2);
    std::memcpy(&glyphs, gs + 18 + 8 * i, 2);
    EXPECT_GT(low, last);
    last = static_cast<WORD>(low + glyphs - 1);
    for (auto& [ch, code] : probes) {
      if (ch < low || ch >= low + glyphs) continue;
      DWORD handle;
      std::memcpy(&handle, gs + head[0] + 4 * (before + (ch - low)), 4);
      EXPECT_EQ(handle, code) << std::hex << ch;
      code = 0xFFFFFFFF;  // found
    }
    before += glyphs;
    total += glyphs;
  }
  EXPECT_EQ(total, head[2]);
  for (auto& [ch, code] : probes) EXPECT_EQ(code, 0xFFFFFFFFu) << std::hex << ch << " not in the set";

  HRSRC v = FindResourceW(f.module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
  ASSERT_NE(v, nullptr);
  const auto* ver = static_cast<const char16_t*>(LockResource(LoadResource(f.module, v)));
  const std::u16string block(ver, SizeofResource(f.module, v) / 2);
  EXPECT_NE(block.find(u"Font Resource"), std::u16string::npos);
  EXPECT_NE(block.find(u"1.0.0.1"), std::u16string::npos);
}

std::string Field32(const std::string& s) {
  std::string f = s.substr(0, 32);
  f.resize(32, '\0');
  return f;
}

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out = "hex:";
  for (unsigned char c : bytes) out += d[c >> 4], out += d[c & 15];
  return out;
}

// The enable-list node of a model.
std::string EnableNode(const std::vector<std::pair<std::string, int>>& enable) {
  std::string node = "node \"XLUserDeviceFont\"\n";
  for (auto& [face, on] : enable) {
    std::string rec = Field32(face);
    for (int i = 0; i < 4; ++i) rec.push_back(static_cast<char>(i == 0 ? on : 0));
    node += " option @0=" + Hex(rec) + "\n";
  }
  return node + "end\n";
}

// A copy of the module in its own folder beside a model database: one model
// with the enable list given, or the source of a whole file.
struct ModuleCopy {
  std::string folder;
  ModuleCopy(const vx::test::TempSysRoot& root, const std::vector<std::pair<std::string, int>>& enable)
      : ModuleCopy(root, "layout nodes\nleading\n" + EnableNode(enable) + "end\n") {}
  ModuleCopy(const vx::test::TempSysRoot& root, const std::string& source) {
    folder = root.path() + "/fonts";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(vx::test::ModuleDir() + "/VORDEX_F.DLL", folder + "/VORDEX_F.DLL");
    const qmdc::Bytes bytes = qmdc::CompileText(source);
    std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST(FontModule, EnableListHidesTypefaces) {
  vx::test::TempSysRoot root;
  ModuleCopy copy(root, {{"arial", 0}, {"Courier", 1}, {"Courier", 0}, {"Wingdings", 0}});
  FontModule f(copy.folder);
  ASSERT_NE(f.module, nullptr);
  ASSERT_TRUE(f.init(0));
  const auto list = f.List();
  ASSERT_EQ(list.size(), 30u);
  EXPECT_EQ(list[4].ordinal, 6) << "ordinals keep their numbers";
  EXPECT_EQ(list[4].name, u"ITC Bookman Light");
  EXPECT_EQ(list[9].name, u"Courier") << "the first record of a name decides";
  for (const auto& e : list) EXPECT_NE(e.name, u"Wingdings");
  f.term();
}

// A list is kept while the model database stays as it was; one rewritten in
// place with its size and write time put back (as a copy that keeps times
// does) is read again.
TEST(FontModule, ListIsBuiltAgainWhenTheDatabaseIsRewritten) {
  vx::test::TempSysRoot root;
  ModuleCopy copy(root, {{"Wingdings", 0}});
  FontModule f(copy.folder);
  ASSERT_NE(f.module, nullptr);
  ASSERT_TRUE(f.init(0));
  EXPECT_EQ(f.List().size(), 31u);
  f.term();
  const std::string file = copy.folder + "/VORDEX_D.QMD";
  const auto size = std::filesystem::file_size(file);
  const auto written = std::filesystem::last_write_time(file);
  const qmdc::Bytes bytes =
      qmdc::CompileText("layout nodes\nleading\n" + EnableNode({{"Wingdings", 1}}) + "end\n");
  ASSERT_EQ(bytes.size(), size);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::filesystem::last_write_time(file, written);
  ASSERT_TRUE(f.init(0));
  const auto list = f.List();
  EXPECT_EQ(list.size(), 32u);
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const auto& e) { return e.name == u"Wingdings"; }));
  f.term();
}

// The model the user-interface module has selected, as its CopyDriverName
// answers it.
std::u16string g_uiModel;
LPWSTR WINAPI UiCopyDriverName(LPWSTR buffer, size_t length) {
  for (size_t i = 0; i < length; ++i) buffer[i] = i < g_uiModel.size() ? g_uiModel[i] : 0;
  return buffer;
}

bool Lists(const std::vector<FontModule::Entry>& list, const char16_t* name) {
  for (const auto& e : list)
    if (e.name == name) return true;
  return false;
}

// In a process where only the user-interface module is loaded (no rendering
// module), the enable list is the one of the model that module names, not the
// leading block of the container.
TEST(FontModule, EnableListOfTheBoundModelInAContainer) {
  vx::test::TempSysRoot root;
  ModuleCopy copy(root, "layout nodes\nleading\n" + EnableNode({{"Arial", 0}}) + "end\n" +
                            "model \"VX-A\"\n" + EnableNode({{"Wingdings", 0}}) + "end\n" +
                            "model \"VX-B\"\n" + EnableNode({{"Courier", 0}}) + "end\n");
  vx::ScopedStandInModule ui(u"VORDEX_U.DLL", {{"CopyDriverName", reinterpret_cast<void*>(&UiCopyDriverName)}});
  HMODULE uiModule = LoadLibraryW(u"VORDEX_U.DLL");
  ASSERT_NE(uiModule, nullptr);
  FontModule f(copy.folder);
  ASSERT_NE(f.module, nullptr);
  struct Case {
    const char16_t* model;
    const char16_t* hidden;
  } cases[] = {{u"VX-B", u"Courier"}, {u"VX-A", u"Wingdings"}, {u"VX-B", u"Courier"}};
  for (const Case& c : cases) {
    g_uiModel = c.model;
    ASSERT_TRUE(f.init(0));
    const auto list = f.List();
    EXPECT_EQ(list.size(), 31u) << vx::ToUtf8(c.model);
    EXPECT_FALSE(Lists(list, c.hidden)) << vx::ToUtf8(c.model);
    EXPECT_TRUE(Lists(list, u"Arial")) << vx::ToUtf8(c.model) << ": not the leading block's list";
    f.term();
  }
  FreeLibrary(uiModule);
}

// ---- The model's substitution rows with the real module.

std::string SubList(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string s = "node \"XLFontSubList\"\n";
  for (auto& [tt, prn] : rows) s += " option @0=" + Hex(Field32(tt) + Field32(prn)) + "\n";
  return s + "end\n";
}

TEST(FontModule, SubstitutionRowsOfTheModel) {
  vx::test::TempSysRoot root;
  FontModule f(vx::test::ModuleDir());
  ASSERT_NE(f.module, nullptr);
  const qmdc::Bytes bytes = qmdc::CompileText(
      "layout nodes\nleading\n" +
      SubList({{"Arial", "Arial"}, {"Courier New", "COURIER"}, {"Mincho", "HGMincho-Light"}, {"X", "Gone"}}) + "end\n");
  QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), u"");
  std::vector<BYTE> block(sizeof(OEMDEV));
  auto* dev = reinterpret_cast<OEMDEV*>(block.data());
  DevMode_SetBuiltinFontRows(dev, 1);
  // The module is looked for beside the module handle given.
  Qmd_LoadFontSubstitution(f.module, file, u"VORDEX_F.DLL", dev);
  ASSERT_EQ(dev->SubFontEntryNum, 3);
  const BYTE indexes[] = {5, 11, 31};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dev->bySubPrnFontIndex[i], indexes[i]);
  EXPECT_EQ(std::string(dev->SubPrnFontName[1]), "COURIER");
  EXPECT_EQ(dev->SubTTFontNameNumber[0], 489);
  Qmd_Close(file);
}

}  // namespace
