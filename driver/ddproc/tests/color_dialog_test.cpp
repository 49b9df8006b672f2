// The Color Setting popups of the Quality page on a printer's document
// sheet: the popup is opened from the template library with a procedure that
// offers every message to the device module's dialog hook first, as the UI
// module's popup does, and a scripted user works it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "prsht.h"
#include "qmdc/qmdc.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "sample_variant.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/shell.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

using Bytes = std::vector<uint8_t>;
using List = std::vector<std::pair<int32_t, std::u16string>>;

// The sample model's colour lists, in the order the model gives them.
const List kProfiles = {{1, u"sRGB"}, {0, u"Device RGB"}};  // the short per-object lists
const List kCommon = {{0, u"Device RGB"}, {1, u"sRGB"}};    // valued by position, as the built-in list
const List kMatch = {{1, u"Photographic"}, {0, u"Vivid"}, {2, u"Proof"}, {3, u"Colorimetric"}};
const List kGray = {{0, u"Composite Black"}, {1, u"Black and Gray"}, {2, u"Black Only"}};
const List kHalftone = {{2, u"Smooth"}, {1, u"Detail"}, {0, u"Fine Detail"}};
const List kGraphHalftone = {{3, u"Same as Text Setting"}, {4, u"Same as Image Setting"},
                             {2, u"Smooth"}, {1, u"Detail"}, {0, u"Fine Detail"}};

struct Combo {
  uint16_t id;
  uint16_t offset;
  uint8_t width;
  const List* list;
};
const Combo kImgSource{1504, 4354, 2, &kProfiles}, kImgMatch{1354, 3985, 1, &kMatch}, kImgGray{1335, 3987, 1, &kGray},
    kImgHalftone{1332, 3986, 1, &kHalftone}, kTextSource{1509, 4356, 2, &kProfiles},
    kTextMatch{1353, 3989, 1, &kMatch}, kTextGray{1334, 3991, 1, &kGray}, kTextHalftone{1330, 3990, 1, &kHalftone},
    kGraphSource{1513, 4358, 2, &kProfiles}, kGraphMatch{1516, 3993, 1, &kMatch}, kGraphGray{1519, 3995, 1, &kGray},
    kGraphHalftone_{1522, 3994, 1, &kGraphHalftone}, kCommonSource{1634, 4352, 2, &kCommon};

struct Check {
  uint16_t id;
  uint16_t offset;
};

// A Graphics setting that follows the Image or Text column: the list it
// takes its value from (0: the column has none, the setting becomes 0).
struct Follow {
  uint16_t offset;
  uint8_t width;
  uint16_t fromImage;
  uint16_t fromText;
};

struct Range {
  uint16_t offset;
  uint16_t length;
};

struct Case {
  int type;
  int templateId;
  std::vector<Combo> combos;
  std::vector<Check> checks;
  std::vector<Follow> follows;  // empty: no same-as pair
  std::vector<Range> defaults;
  std::vector<uint16_t> ownerDrawn;
  bool activates;
};

const std::vector<Follow> kFollowWithSource = {
    {4358, 2, 1504, 1509}, {3993, 1, 1354, 1353}, {3995, 1, 1335, 1334}, {3994, 1, 1332, 1330}};
const std::vector<Follow> kFollow125 = {{3993, 1, 1354, 1353}, {3995, 1, 0, 1334}, {3994, 1, 1332, 1330}};
const std::vector<Follow> kFollow2508 = {{3993, 1, 1354, 1353}, {3995, 1, 1335, 1334}, {3994, 1, 1332, 1330}};

const std::vector<Range> kDefaults123 = {{4354, 2}, {4532, 172}, {3985, 4}, {4356, 2}, {4360, 172}, {3989, 4}, {3997, 1}};
const std::vector<Range> kDefaults125 = {{4352, 2}, {3985, 4}, {3989, 4}, {3997, 1}};
const std::vector<Range> kDefaults2506 = {{4354, 2}, {4532, 172}, {3985, 4}, {5398, 1}, {4356, 2},
                                          {4360, 172}, {3989, 4}, {5399, 1}, {4358, 2}, {4704, 172},
                                          {3993, 4}, {5226, 172}, {5400, 1}};
const std::vector<Range> kDefaults2530 = {{3985, 12}};
const std::vector<Range> kDefaults2590 = {{4352, 2}, {4532, 172}, {3985, 4}, {4360, 172}, {3989, 4}, {4704, 172},
                                          {3993, 4}};

const std::vector<Combo> k123Combos = {kImgSource, kImgMatch, kImgGray, kImgHalftone,
                                       kTextSource, kTextMatch, kTextGray, kTextHalftone};
const std::vector<Combo> k125Combos = {kCommonSource, kImgMatch, kImgHalftone, kTextMatch, kTextGray, kTextHalftone};
const std::vector<uint16_t> k123OwnerDrawn = {1330, 1332, 1334, 1335, 1353, 1354, 1504, 1509};
const std::vector<uint16_t> k125OwnerDrawn = {1330, 1332, 1334, 1353, 1354, 1634};

const Case kCases[] = {
    {1, 123, k123Combos, {}, kFollowWithSource, kDefaults123, k123OwnerDrawn, true},
    {2, 125, k125Combos, {}, kFollow125, kDefaults125, k125OwnerDrawn, true},
    {3, 123, k123Combos, {}, kFollowWithSource, kDefaults123, k123OwnerDrawn, true},
    {4, 2506,
     {kImgSource, kImgMatch, kImgGray, kImgHalftone, kTextSource, kTextMatch, kTextGray, kTextHalftone, kGraphSource,
      kGraphMatch, kGraphGray, kGraphHalftone_},
     {{2509, 5398}, {2510, 5399}, {2511, 5400}}, {}, kDefaults2506, {}, false},
    {5, 2508, {kCommonSource, kImgMatch, kImgGray, kImgHalftone, kTextMatch, kTextGray, kTextHalftone}, {},
     kFollow2508, kDefaults125, {}, true},
    {6, 2530, {kImgHalftone, kTextHalftone, kGraphHalftone_}, {}, {}, kDefaults2530, {}, true},
    {7, 2590,
     {kCommonSource, kImgMatch, kImgGray, kImgHalftone, kTextMatch, kTextGray, kTextHalftone, kGraphMatch, kGraphGray,
      kGraphHalftone_},
     {}, {}, kDefaults2590, {1634}, false},
    {8, 125, k125Combos, {}, kFollow125, kDefaults125, k125OwnerDrawn, true},
};

int32_t Read(const Bytes& b, uint16_t offset, uint8_t width) {
  return width == 2 ? static_cast<int16_t>(b[offset] | (b[offset + 1] << 8)) : b[offset];
}
void Write(uint8_t* b, uint16_t offset, uint8_t width, int32_t v) {
  b[offset] = static_cast<uint8_t>(v);
  if (width == 2) b[offset + 1] = static_cast<uint8_t>(v >> 8);
}
Bytes Snapshot(const OEMDEV* s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  return Bytes(p, p + sizeof(OEMDEV));
}

// The offsets where two sections differ.
std::vector<size_t> Diff(const Bytes& a, const Bytes& b) {
  std::vector<size_t> d;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) d.push_back(i);
  return d;
}

std::u16string Text(HWND w) {
  WCHAR buf[128] = {};
  GetWindowTextW(w, buf, 128);
  return buf;
}

std::vector<std::u16string> Items(HWND combo) {
  std::vector<std::u16string> v;
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR buf[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    v.emplace_back(buf);
  }
  return v;
}

int IndexOf(const List& list, int32_t value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == value) return static_cast<int>(i);
  return -1;
}

// The values every test starts the section from: each one in its list.
void Prepare(OEMDEV* s) {
  auto* b = reinterpret_cast<uint8_t*>(s);
  const uint8_t image[4] = {3, 1, 2, 0}, text[4] = {1, 0, 1, 0}, graphics[4] = {0, 4, 1, 0};
  memcpy(b + 3985, image, 4);
  memcpy(b + 3989, text, 4);
  memcpy(b + 3993, graphics, 4);
  b[3997] = 0;
  Write(b, 4352, 2, 1);
  Write(b, 4354, 2, 0);
  Write(b, 4356, 2, 1);
  Write(b, 4358, 2, 0);
  b[5398] = 1;
  b[5399] = 0;
  b[5400] = 1;
}

typedef INT_PTR(WINAPI* HookFn)(int, HWND, UINT, WPARAM, LPARAM, int*);
HookFn g_hook = nullptr;
int g_dialogId = 0;

// The popup's procedure: the device module's hook first, its answer when it
// took the message.
INT_PTR CALLBACK ColorProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  int handled = 0;
  const INT_PTR r = g_hook ? g_hook(g_dialogId, w, m, wp, lp, &handled) : 0;
  return handled ? r : 0;
}

int DialogIdOfType(int type) {
  switch (type) {
    case 1:
    case 3: return 123;
    case 4: return 2506;
    case 5: return 2508;
    case 6: return 2530;
    case 7: return 2590;
    default: return 125;
  }
}

// The sample model with the VX-C4030's colour-setting type changed.
qmdc::Bytes ModelOfType(int type) {
  std::string source = vx::test::ReadSource(VX_SAMPLE_MODEL_SOURCE);
  if (!vx::test::ReplaceAfter(source, "group switches\n", "pair key=\"Dlg_ColorSetting\" value=\"TYPE2\"",
                              "pair key=\"Dlg_ColorSetting\" value=\"TYPE" + std::to_string(type) + "\""))
    return {};
  return qmdc::CompileText(source);
}

// The sample settings rules with `rules` placed first among the VX-C4030's
// forbid rules.
qmdc::Bytes ConstraintsWith(const std::string& rules) {
  std::string source = vx::test::ReadSource(VX_SAMPLE_CONSTRAINTS_SOURCE);
  if (!vx::test::ReplaceAfter(source, "model \"VX-C4030\"", "  rule type=1023", rules + "  rule type=1023"))
    return {};
  return qmdc::CompileText(source);
}

class ColorDialogs : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    g_hook = nullptr;
    env_.reset();
  }

  // `rules`, when given, are added to the VX-C4030's settings rules.
  void Install(int type, const std::string& rules = "") {
    const qmdc::Bytes model = ModelOfType(type);
    ASSERT_FALSE(model.empty());
    qmdc::Bytes constraints;
    if (!rules.empty()) {
      constraints = ConstraintsWith(rules);
      ASSERT_FALSE(constraints.empty());
    }
    env_.reset();  // one system root at a time
    env_ = vx::test::InstallVariant(u"VX-C4030", model, constraints);
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
    type_ = type;
  }

  // The printer's default section, as a fresh sheet starts from it.
  Bytes DefaultSection() {
    auto out = std::make_unique<DocDMode>();
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(u"Office"), &out->dmPublic, nullptr, DM_COPY),
              IDOK);
    return Snapshot(&out->oemDev);
  }

  // Opens the document sheet and runs `user` with its page context.
  void OnSheet(const std::function<void(HWND, PageContext*)>& user) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      auto* psp = reinterpret_cast<PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
      ASSERT_NE(psp, nullptr);
      HMODULE device = GetModuleHandleW(u"VORDEX_D.DLL");
      ASSERT_NE(device, nullptr);
      g_hook = reinterpret_cast<HookFn>(reinterpret_cast<void*>(GetProcAddress(device, "DDProc_DlgProc")));
      ASSERT_NE(g_hook, nullptr);
      user(sheet, psp);
      SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    })});
    auto out = std::make_unique<DocDMode>();
    DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(u"Office"), &out->dmPublic, nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
  }

  // Opens the colour popup of the model's type modally over the sheet; the
  // steps are the user's.
  INT_PTR OpenPopup(HWND sheet, PageContext* page, std::vector<vx::ui::Step> steps, int templateId = 0) {
    g_dialogId = DialogIdOfType(type_);
    vx::ui::AnswerDialog(std::move(steps));
    HMODULE templates = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    const INT_PTR r = DialogBoxParamW(templates, MAKEINTRESOURCEW(templateId ? templateId : g_dialogId), sheet,
                                      ColorProc, reinterpret_cast<LPARAM>(page));
    FreeLibrary(templates);
    return r;
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  int type_ = 0;
};

// Writes the picture of an open popup where VX_COLOR_DIALOG_PICTURES names a
// folder, so a person can look at it.
void KeepPicture(HWND dialog, int type) {
  const char* folder = std::getenv("VX_COLOR_DIALOG_PICTURES");
  if (!folder || !*folder) return;
  HBITMAP picture = vx::ui::PaintWindow(dialog);
  if (picture) vx::gdi::WritePng(picture, std::string(folder) + "/color_type" + std::to_string(type) + ".png");
}

TEST_F(ColorDialogs, EachTypeShowsStoresCancelsAndDefaults) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Install(c.type);
    const Bytes defaults = DefaultSection();
    OnSheet([&](HWND sheet, PageContext* page) {
      OEMDEV* section = Sheet_GetPrivateDevMode(page);
      ASSERT_NE(section, nullptr);
      auto* bytes = reinterpret_cast<uint8_t*>(section);

      // 1. The right template with the model's texts, lists and values; a
      // scripted choice in every list and OK.
      Prepare(section);
      Bytes shown, expected;
      std::vector<vx::ui::Step> steps;
      steps.push_back(vx::ui::Do([&](HWND d) {
        KeepPicture(d, c.type);
        shown = Snapshot(section);
        EXPECT_EQ(Text(d), u"Color Settings");
        EXPECT_EQ(Text(GetDlgItem(d, 1032)), u"&Defaults");
        EXPECT_EQ(GetDlgItem(d, 1634) != nullptr, c.combos[0].id == 1634) << "common source only where it belongs";
        EXPECT_EQ(GetDlgItem(d, 1477) != nullptr, !c.follows.empty());
        EXPECT_EQ(GetDlgItem(d, 2509) != nullptr, !c.checks.empty());
        expected = shown;
        for (const Combo& k : c.combos) {
          HWND combo = GetDlgItem(d, k.id);
          ASSERT_NE(combo, nullptr) << k.id;
          std::vector<std::u16string> texts;
          for (const auto& e : *k.list) texts.push_back(e.second);
          EXPECT_EQ(Items(combo), texts) << k.id;
          const int at = IndexOf(*k.list, Read(shown, k.offset, k.width));
          EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), at) << k.id;
          const int next = (at + 1) % static_cast<int>(k.list->size());
          vx::ui::Choose(k.id, next)(d);
          Write(expected.data(), k.offset, k.width, (*k.list)[next].first);
        }
        for (const Check& k : c.checks) {
          EXPECT_EQ(IsDlgButtonChecked(d, k.id) == BST_CHECKED, shown[k.offset] != 0) << k.id;
          vx::ui::SetCheck(k.id, shown[k.offset] == 0)(d);
          expected[k.offset] = shown[k.offset] == 0 ? 1 : 0;
        }
        if (!c.follows.empty()) {
          EXPECT_EQ(IsDlgButtonChecked(d, 1475), BST_CHECKED);
          vx::ui::SetCheck(1477, true)(d);
          expected[3997] = 1;
          for (const Follow& f : c.follows) {
            int32_t v = 0;
            for (const Combo& k : c.combos)
              if (k.id == f.fromImage) v = Read(expected, k.offset, k.width);
            Write(expected.data(), f.offset, f.width, v);
          }
        }
      }));
      steps.push_back(vx::ui::Press(IDOK));
      EXPECT_EQ(OpenPopup(sheet, page, std::move(steps)), IDOK);
      const Bytes afterOk = Snapshot(section);
      EXPECT_EQ(Diff(afterOk, expected), std::vector<size_t>{});

      // 2. Several changes, then Cancel: every byte comes back.
      Prepare(section);
      Bytes opened;
      EXPECT_EQ(OpenPopup(sheet, page,
                          {vx::ui::Do([&](HWND d) {
                             opened = Snapshot(section);
                             for (const Combo& k : c.combos) vx::ui::Choose(k.id, 0)(d);
                             for (const Check& k : c.checks) vx::ui::Press(k.id)(d);
                             if (!c.follows.empty()) vx::ui::SetCheck(1477, true)(d);
                             EXPECT_NE(Diff(Snapshot(section), opened), std::vector<size_t>{});
                           }),
                           vx::ui::Press(IDCANCEL)}),
                IDCANCEL);
      EXPECT_EQ(Diff(Snapshot(section), opened), std::vector<size_t>{});

      // 3. Default brings back its own fields and no other: every byte of
      // the colour settings starts off its default.
      for (const Range& r : {Range{3985, 13}, Range{4352, 8 + 3 * 172}, Range{5226, 172 + 3}})
        for (size_t i = r.offset; i < size_t(r.offset) + r.length; ++i) bytes[i] = defaults[i] ^ 0x5A;
      const Bytes unopened = Snapshot(section);
      Bytes before, after;
      EXPECT_EQ(OpenPopup(sheet, page,
                          {vx::ui::Do([&](HWND) { before = Snapshot(section); }), vx::ui::Press(1032),
                           vx::ui::Do([&](HWND) { after = Snapshot(section); }), vx::ui::Press(IDCANCEL)}),
                IDCANCEL);
      Bytes want = before;
      for (const Range& r : c.defaults) memcpy(want.data() + r.offset, defaults.data() + r.offset, r.length);
      EXPECT_EQ(Diff(after, want), std::vector<size_t>{});
      EXPECT_EQ(Diff(Snapshot(section), unopened), std::vector<size_t>{}) << "Cancel after Default";
    });
  }
}

// The real constraint engine with the sample model's two colour rules: a
// change it keeps, one it refuses after a warning and one the user declines
// when asked.
TEST_F(ColorDialogs, ConstraintAnswersKeepOrUndoAChange) {
  Install(2);
  OnSheet([&](HWND sheet, PageContext* page) {
    OEMDEV* section = Sheet_GetPrivateDevMode(page);
    Prepare(section);
    OpenPopup(sheet, page,
              {vx::ui::Do([&](HWND d) {
                 vx::ui::ResetScript();
                 // Proof intent for images: allowed.
                 vx::ui::Choose(1354, IndexOf(kMatch, 2))(d);
                 EXPECT_EQ(section->ColorImage.nColorChg, 2);
                 // The smooth halftone for proofed images: refused after a warning.
                 vx::ui::AnswerMessageBox(IDOK);
                 vx::ui::Choose(1332, IndexOf(kHalftone, 2))(d);
                 EXPECT_EQ(section->ColorImage.nScreen, 1);
                 EXPECT_EQ(SendDlgItemMessageW(d, 1332, CB_GETCURSEL, 0, 0), IndexOf(kHalftone, 1));
                 // Colorimetric text announces a halftone change: declined,
                 // the intent and its list go back.
                 vx::ui::AnswerMessageBox(IDNO);
                 vx::ui::Choose(1353, IndexOf(kMatch, 3))(d);
                 EXPECT_EQ(section->ColorChar.nColorChg, 1);
                 EXPECT_EQ(SendDlgItemMessageW(d, 1353, CB_GETCURSEL, 0, 0), IndexOf(kMatch, 1));
                 EXPECT_EQ(section->ColorChar.nScreen, 0);
                 // Confirmed: kept, with the announced change.
                 vx::ui::AnswerMessageBox(IDYES);
                 vx::ui::Choose(1353, IndexOf(kMatch, 3))(d);
                 EXPECT_EQ(section->ColorChar.nColorChg, 3);
                 EXPECT_EQ(section->ColorChar.nScreen, 1);
                 // The engine selects the changed halftone in its list, whose
                 // items hold values rather than option records.
                 EXPECT_EQ(SendDlgItemMessageW(d, 1330, CB_GETCURSEL, 0, 0), IndexOf(kHalftone, 1));
                 ASSERT_EQ(vx::ui::MessageBoxes().size(), 3u);
                 EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"smooth halftone"), std::u16string::npos);
                 EXPECT_EQ(vx::ui::MessageBoxes()[0].type & MB_TYPEMASK, UINT(MB_OK));
                 EXPECT_EQ(vx::ui::MessageBoxes()[1].type & MB_TYPEMASK, UINT(MB_YESNO));
               }),
               vx::ui::Press(IDCANCEL)});
  });
}

// What the frame does beside the values: the same-as click a refusal takes
// back, activation, item heights, help, a locked sheet, a missing UI module
// and values outside their lists.
TEST_F(ColorDialogs, LockedSheetGreysPerHandlerSet) {
  struct Expect {
    int type;
    std::vector<uint16_t> disabled, enabled;
  } cases[] = {
      {1, {1501, 1502, 1504, 1354, 1473, 1477, 1475, 1032}, {IDOK, IDCANCEL, 9, 1503}},
      {3, {1504, 1354, 1335, 1332, 1509, 1477, 1475, 1032}, {1501, 1502, 1468, 1506, 1473, IDOK, IDCANCEL}},
      {6, {1501, 1471, 1332, 1522, 1032}, {IDOK, IDCANCEL, 9}},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Install(c.type);
    OnSheet([&](HWND sheet, PageContext* page) {
      auto* state = reinterpret_cast<SheetState*>(page->lParam);
      state->bPermission = 0;
      ASSERT_EQ(Sheet_CanChange(page), 0);
      OpenPopup(sheet, page, {vx::ui::Do([&](HWND d) {
                  for (uint16_t id : c.disabled) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                  for (uint16_t id : c.enabled) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                })});
      state->bPermission = 1;
    });
  }
}

// A colour dialog with the download tool's button (the template of another
// host's sheet, which the same handler set serves) offers the button only
// while the UI module finds the tool installed.
TEST_F(ColorDialogs, DownloadManagerOnlyWithTheToolInstalled) {
  Install(1);
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "installed" : "missing");
    if (installed) {
      const std::u16string folder = env_->DriverDir();
      std::ofstream(vx::LinuxPath(folder) + "/VXPROFDL.EXE") << "tool";
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VXPROFDL.EXE",
                                0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
      RegCloseKey(key);
    }
    OnSheet([&](HWND sheet, PageContext* page) {
      int enabled = -1;
      EXPECT_EQ(OpenPopup(sheet, page,
                          {vx::ui::Do([&](HWND d) {
                             ASSERT_NE(GetDlgItem(d, 1393), nullptr);
                             enabled = IsWindowEnabled(GetDlgItem(d, 1393)) ? 1 : 0;
                           }),
                           vx::ui::Press(IDCANCEL)},
                          122),
                IDCANCEL);
      EXPECT_EQ(enabled, installed ? 1 : 0);
    });
  }
}

TEST_F(ColorDialogs, ActivationShowsWhatChangedBehindThePopup) {
  for (int type : {2, 4, 5, 7}) {
    SCOPED_TRACE("type " + std::to_string(type));
    Install(type);
    const bool rechecks = type == 2 || type == 5;
    OnSheet([&](HWND sheet, PageContext* page) {
      OEMDEV* section = Sheet_GetPrivateDevMode(page);
      Prepare(section);
      OpenPopup(sheet, page, {vx::ui::Do([&](HWND d) {
                                section->ColorImage.nScreen = 2;  // changed behind the popup
                                int handled = 0;
                                g_hook(g_dialogId, d, WM_ACTIVATE, WA_INACTIVE, 0, &handled);
                                EXPECT_EQ(handled, rechecks ? 1 : 0);
                                EXPECT_EQ(SendDlgItemMessageW(d, 1332, CB_GETCURSEL, 0, 0), IndexOf(kHalftone, 1));
                                handled = 0;
                                g_hook(g_dialogId, d, WM_ACTIVATE, WA_ACTIVE, 0, &handled);
                                EXPECT_EQ(handled, rechecks ? 1 : 0);
                                EXPECT_EQ(SendDlgItemMessageW(d, 1332, CB_GETCURSEL, 0, 0),
                                          IndexOf(kHalftone, rechecks ? 2 : 1));
                              })});
    });
  }
}

TEST_F(ColorDialogs, OwnerDrawnListsAndIconButtons) {
  Install(1);
  OnSheet([&](HWND sheet, PageContext* page) {
    OpenPopup(sheet, page, {vx::ui::Do([&](HWND d) {
                // Owner-drawn lists: 18 becomes 16, 24 stays; other controls
                // are left to the popup.
                for (auto [id, height, want, handledWant] : {std::tuple{1504, 18u, 16u, 1}, std::tuple{1330, 24u, 24u, 1},
                                                             std::tuple{1477, 18u, 18u, 0}}) {
                  MEASUREITEMSTRUCT m{};
                  m.CtlType = ODT_COMBOBOX;
                  m.CtlID = static_cast<UINT>(id);
                  m.itemHeight = height;
                  int handled = 0;
                  g_hook(g_dialogId, d, WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&m), &handled);
                  EXPECT_EQ(m.itemHeight, want) << id;
                  EXPECT_EQ(handled, handledWant) << id;
                }
                // A list item paints itself; an icon button is drawn by the
                // UI module's service; a label is the popup's.
                HDC dc = GetDC(d);
                for (auto [id, handledWant] : {std::pair{1354, 1}, std::pair{1402, 1}, std::pair{1468, 0}}) {
                  DRAWITEMSTRUCT item{};
                  item.CtlType = id == 1354 ? ODT_COMBOBOX : ODT_BUTTON;
                  item.CtlID = static_cast<UINT>(id);
                  item.itemID = 0;
                  item.itemAction = ODA_DRAWENTIRE;
                  item.hwndItem = GetDlgItem(d, id);
                  item.hDC = dc;
                  item.rcItem = RECT{0, 0, 100, 16};
                  item.itemData = static_cast<ULONG_PTR>(kMatch[0].first);
                  int handled = 0;
                  g_hook(g_dialogId, d, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item), &handled);
                  EXPECT_EQ(handled, handledWant) << id;
                }
                ReleaseDC(d, dc);
              })});
  });
}

TEST_F(ColorDialogs, WithoutTheUiModuleTheListsStillWork) {
  Install(2);
  const Bytes defaults = DefaultSection();
  const int32_t commonDefault = Read(defaults, 4352, 2), screenDefault = defaults[3986];
  OnSheet([&](HWND sheet, PageContext* page) {
    OEMDEV* section = Sheet_GetPrivateDevMode(page);
    Prepare(section);
    section->nCommonRGBColor = static_cast<SHORT>(commonDefault == 0 ? 1 : 0);
    vx::MarkModuleAbsent(u"VORDEX_U.DLL");
    EXPECT_EQ(OpenPopup(sheet, page,
                        {vx::ui::Do([&](HWND d) {
                           EXPECT_EQ(Text(d), u"Color Setting");  // the template's own
                           EXPECT_EQ(Text(GetDlgItem(d, 1032)), u"&Default");
                           EXPECT_EQ(SendDlgItemMessageW(d, 1354, CB_GETCOUNT, 0, 0), LRESULT(kMatch.size()));
                           DRAWITEMSTRUCT item{};
                           item.CtlType = ODT_BUTTON;
                           item.CtlID = 1402;
                           item.hwndItem = GetDlgItem(d, 1402);
                           int handled = 0;
                           EXPECT_EQ(g_hook(g_dialogId, d, WM_DRAWITEM, 1402, reinterpret_cast<LPARAM>(&item), &handled), 0);
                           EXPECT_EQ(handled, 0) << "icon buttons are not drawn";
                           // Smooth for proofed images would be refused by the engine: not run here.
                           vx::ui::Choose(1354, IndexOf(kMatch, 2))(d);
                           vx::ui::Choose(1332, IndexOf(kHalftone, 2))(d);
                           EXPECT_EQ(section->ColorImage.nScreen, 2);
                         }),
                         vx::ui::Press(1032),
                         vx::ui::Do([&](HWND d) {
                           // Default without a constraint run: the common source and the
                           // Image block come back.
                           EXPECT_EQ(section->nCommonRGBColor, commonDefault);
                           EXPECT_EQ(SendDlgItemMessageW(d, 1634, CB_GETCURSEL, 0, 0), IndexOf(kCommon, commonDefault));
                           EXPECT_EQ(section->ColorImage.nScreen, screenDefault);
                         }),
                         vx::ui::Press(IDOK)}),
              IDOK);
    vx::MarkModuleAbsent(u"VORDEX_U.DLL", false);
  });
}

TEST_F(ColorDialogs, ValuesOutsideTheirLists) {
  Install(2);
  OnSheet([&](HWND sheet, PageContext* page) {
    OEMDEV* section = Sheet_GetPrivateDevMode(page);
    Prepare(section);
    section->nCommonRGBColor = 77;
    section->ColorImage.nScreen = 99;
    EXPECT_EQ(OpenPopup(sheet, page,
                        {vx::ui::Do([&](HWND d) {
                           // The source shows and stores its first entry at once.
                           EXPECT_EQ(SendDlgItemMessageW(d, 1634, CB_GETCURSEL, 0, 0), 0);
                           EXPECT_EQ(section->nCommonRGBColor, kCommon[0].first);
                           // The halftone shows no selection.
                           EXPECT_EQ(SendDlgItemMessageW(d, 1332, CB_GETCURSEL, 0, 0), CB_ERR);
                         }),
                         vx::ui::Press(IDOK)}),
              IDOK);
    // OK leaves a setting without a selection as it was, and Graphics
    // following Text keeps its halftone from the Text list.
    EXPECT_EQ(section->ColorImage.nScreen, 99);
    EXPECT_EQ(section->nCommonRGBColor, kCommon[0].first);
  });
}

// Help: the map's context for a control, and the Help button's own.
TEST_F(ColorDialogs, HelpGivesTheMapsContext) {
  Install(4);
  ASSERT_TRUE(vx::SetSysSetting("os.major", "5"));  // the WinHelp file serves every request
  std::ofstream(vx::LinuxPath(env_->DriverDir() + u"\\VORDEX__.HLP")) << "help";
  std::vector<std::pair<UINT, DWORD>> asked;
  uint16_t control = 0;
  vx::SetWinHelpHandler([&](const vx::HelpRequest& r) {
    DWORD context = static_cast<DWORD>(r.data);
    if (r.command == HELP_WM_HELP)
      for (const DWORD* p = reinterpret_cast<const DWORD*>(r.data); p && p[0]; p += 2)
        if (p[0] == control) context = p[1];
    asked.emplace_back(r.command, context);
    return TRUE;
  });
  OnSheet([&](HWND sheet, PageContext* page) {
    OpenPopup(sheet, page, {vx::ui::Do([&](HWND d) {
                              for (uint16_t id : {uint16_t(2509), uint16_t(1513), uint16_t(1032)}) {
                                control = id;
                                EXPECT_TRUE(vx::ui::AskHelp(GetDlgItem(d, id))) << id;
                              }
                              vx::ui::Press(IDHELP)(d);
                            })});
  });
  vx::SetWinHelpHandler(nullptr);
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, DWORD>>{
                       {HELP_WM_HELP, 6677}, {HELP_WM_HELP, 6740}, {HELP_WM_HELP, 9510}, {HELP_CONTEXT, 6632}}));
}

// A same-as click the engine refuses takes back only the choice: the
// Graphics settings keep what the click copied.
TEST_F(ColorDialogs, RefusedSameAsClickRestoresOnlyTheChoice) {
  Install(1,
          "  rule type=1023 keyword=\"Graphics\" option=\"Graph_MatchText\" compare=1005 keyword2=\"Graphics\" "
          "option2=\"Graph_MatchText\"\n"
          "    if keyword=\"Text_RGBGray\" option=\"Text_BlackOnly\" compare=1005\n"
          "    tokens 0 1017\n"
          "    action code=1030 argument=37\n"
          "  end\n");
  OnSheet([&](HWND sheet, PageContext* page) {
    OEMDEV* section = Sheet_GetPrivateDevMode(page);
    Prepare(section);
    OpenPopup(sheet, page,
              {vx::ui::Do([&](HWND d) {
                 // Same as Image: the four Image selections become the Graphics settings.
                 vx::ui::SetCheck(1477, true)(d);
                 EXPECT_EQ(section->nColorGraphics, 1);
                 EXPECT_EQ(section->nGraphicsRGBColor, section->nImageRGBColor);
                 EXPECT_EQ(section->ColorGraphics.nColorChg, 3);
                 EXPECT_EQ(section->ColorGraphics.nMkBlack, 2);
                 EXPECT_EQ(section->ColorGraphics.nScreen, 1);
                 // Same as Text while Text prints black only: refused.
                 vx::ui::Choose(1334, IndexOf(kGray, 2))(d);
                 vx::ui::AnswerMessageBox(IDOK);
                 vx::ui::SetCheck(1475, true)(d);
                 EXPECT_EQ(section->nColorGraphics, 1);
                 EXPECT_EQ(IsDlgButtonChecked(d, 1477), BST_CHECKED);
                 EXPECT_EQ(IsDlgButtonChecked(d, 1475), BST_UNCHECKED);
                 // The Text column's values, copied by the click, stay.
                 EXPECT_EQ(section->nGraphicsRGBColor, section->nCharRGBColor);
                 EXPECT_EQ(section->ColorGraphics.nColorChg, section->ColorChar.nColorChg);
                 EXPECT_EQ(section->ColorGraphics.nMkBlack, 2);
                 EXPECT_EQ(section->ColorGraphics.nScreen, section->ColorChar.nScreen);
               }),
               vx::ui::Press(IDCANCEL)});
  });
}

}  // namespace
