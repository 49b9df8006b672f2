// The Media Type Setting dialogs of the printer sheet's Configure page.  The
// page's button is stood in for by a call of the device module's dialog hook
// with the page and its context, as the page procedure makes it; a scripted
// user works the dialog that opens.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "commctrl.h"
#include "prsht.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "sample_variant.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "records/ui_exports.h"
#include "vx/module.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

typedef INT_PTR(WINAPI* HookFn)(int, HWND, UINT, WPARAM, LPARAM, int*);

// The sample model with the VX-C4030's media type dialog type changed; with
// `plainEnvelope`, the Envelope media type loses its second-side text.
qmdc::Bytes ModelOfType(int type, bool plainEnvelope = false) {
  std::string source = vx::test::ReadSource(VX_SAMPLE_MODEL_SOURCE);
  if (!vx::test::ReplaceAfter(source, "group switches\n", "pair key=\"Dlg_MediaType\" value=\"TYPE1\"",
                              "pair key=\"Dlg_MediaType\" value=\"TYPE" + std::to_string(type) + "\""))
    return {};
  if (plainEnvelope && !vx::test::ReplaceAfter(source, "node \"MediaType2\"", " media-name=\"Envelope\"", ""))
    return {};
  return qmdc::CompileText(source);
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

// The text of a cell of the tray list and the combo's chosen item.
std::u16string Cell(HWND list, int row, int column) {
  WCHAR buf[64] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buf;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buf;
}
std::u16string Chosen(HWND combo) {
  WCHAR buf[64] = {};
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at >= 0) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buf));
  return buf;
}

bool Has(const std::vector<std::u16string>& v, const std::u16string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

std::vector<uint8_t> Trays(const DevOption* o) {
  const auto* p = reinterpret_cast<const uint8_t*>(o->TrayMedia);
  return std::vector<uint8_t>(p, p + sizeof o->TrayMedia);
}

// The sheet window's PSM_CHANGED messages are counted.
WNDPROC g_sheetProc = nullptr;
int g_changed = 0;
LRESULT CALLBACK CountingSheetProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == PSM_CHANGED) ++g_changed;
  return CallWindowProcW(g_sheetProc, w, m, wp, lp);
}

// Writes the picture of an open dialog where VX_MEDIA_DIALOG_PICTURES names a
// folder, so a person can look at it.
void KeepPicture(HWND dialog, const std::string& name) {
  const char* folder = std::getenv("VX_MEDIA_DIALOG_PICTURES");
  if (!folder || !*folder) return;
  HBITMAP picture = vx::ui::PaintWindow(dialog);
  if (picture) vx::gdi::WritePng(picture, std::string(folder) + "/" + name + ".png");
}

class MediaDialogs : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    env_.reset();
  }

  void Install(int type, bool plainEnvelope = false) {
    const qmdc::Bytes model = ModelOfType(type, plainEnvelope);
    ASSERT_FALSE(model.empty());
    env_.reset();
    env_ = vx::test::InstallVariant(u"VX-C4030", model);
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
  }

  // Opens the printer sheet and runs `user` with its Configure page, that
  // page's context and a press of the page's media type button.
  void OnConfigurePage(const std::function<void(HWND page, PageContext*, const std::function<void()>& press)>& user) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      auto* context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
      ASSERT_NE(context, nullptr);
      HMODULE device = GetModuleHandleW(u"VORDEX_D.DLL");
      ASSERT_NE(device, nullptr);
      auto hook = reinterpret_cast<HookFn>(reinterpret_cast<void*>(GetProcAddress(device, "DDProc_DlgProc")));
      ASSERT_NE(hook, nullptr);
      g_changed = 0;
      g_sheetProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingSheetProc)));
      user(page, context, [&] {
        int handled = 0;
        EXPECT_EQ(hook(156, page, WM_COMMAND, 1847, 0, &handled), 0);
        EXPECT_EQ(handled, 0);
      });
      SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_sheetProc));
      SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    })});
    PrinterProperties(nullptr, printer_);
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
};

// The sheet's tray records get known values: tray t holds size, orientation
// and so on from the first entries of each list.
void Prepare(DevOption* o) {
  for (int t = 0; t < kDevTrayMediaSlots; ++t) {
    DevTrayMedia& m = o->TrayMedia[t];
    m.nMediaType = 257;
    m.nMediaOrient = 1;
    m.nMediaWeight = 0;
    m.nMediaColor = 1;
  }
}

TEST_F(MediaDialogs, EachTypeOpensItsLayoutEditsTheSelectedTrayAndCancelRestoresAll) {
  struct Case {
    int type;
    int templateId;  // 0: nothing opens
    bool weight, color;
  };
  for (const Case& c : {Case{1, 155, true, true}, Case{2, 165, false, true}, Case{3, 166, false, false},
                        Case{4, 0, false, false}}) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Install(c.type);
    OnConfigurePage([&](HWND, PageContext* page, const std::function<void()>& press) {
      DevOption* options = Sheet_GetDeviceOptions(page);
      ASSERT_NE(options, nullptr);
      Prepare(options);
      if (!c.templateId) {
        press();  // no dialog: none is answered
        EXPECT_EQ(g_changed, 0);
        return;
      }
      // OK after a choice on row 1: only that tray's media type changes, and
      // the page is marked changed.
      std::vector<uint8_t> before = Trays(options), afterChoice;
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                              KeepPicture(d, "media_" + std::to_string(c.templateId));
                              EXPECT_EQ(GetDlgItem(d, 1086) != nullptr, c.templateId == 155);
                              EXPECT_EQ(GetDlgItem(d, 1091) != nullptr, c.templateId != 166);
                              if (c.templateId == 155) {
                                for (int unit : {3255, 3256, 3257, 3258})
                                  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, unit))) << unit;
                              }
                              HWND list = GetDlgItem(d, 1844);
                              ASSERT_GE(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
                              // The tray table the paper dialogs show: the
                              // model's columns, each tray's media in its row.
                              HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
                              EXPECT_GE(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4);
                              WCHAR cell[64] = {};
                              LVITEMW get{};
                              get.iSubItem = 3;
                              get.pszText = cell;
                              get.cchTextMax = 64;
                              SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&get));
                              EXPECT_EQ(std::u16string(cell), u"Plain Paper");
                              ASSERT_TRUE(vx::ui::ClickRow(list, 1));
                              HWND types = GetDlgItem(d, 1003);
                              const std::vector<std::u16string> items = Items(types);
                              ASSERT_GE(items.size(), 2u);
                              EXPECT_EQ(items[0], u"Plain Paper");
                              EXPECT_EQ(SendMessageW(types, CB_GETCURSEL, 0, 0), 0);
                              vx::ui::Choose(1003, 1)(d);
                              afterChoice = Trays(options);
                            }),
                            vx::ui::Press(IDOK)});
      press();
      EXPECT_EQ(options->TrayMedia[1].nMediaType, 258);
      std::vector<uint8_t> expected = before;
      const auto* tray1 = reinterpret_cast<const uint8_t*>(&options->TrayMedia[1]);
      for (size_t i = 0; i < sizeof(DevTrayMedia); ++i) expected[sizeof(DevTrayMedia) + i] = tray1[i];
      // Filling the list writes the trays' keywords and values; nothing else
      // of the other trays moves.
      for (int t = 0; t < kDevTrayMediaSlots; ++t)
        for (size_t i = 36; i < sizeof(DevTrayMedia); ++i)
          EXPECT_EQ(Trays(options)[t * sizeof(DevTrayMedia) + i], expected[t * sizeof(DevTrayMedia) + i])
              << "tray " << t << " byte " << i;
      EXPECT_EQ(g_changed, 1);

      // Changes on several trays, then Cancel: every tray comes back, the
      // page stays unchanged.
      before = Trays(options);
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                              HWND list = GetDlgItem(d, 1844);
                              for (int row = 0; row < 2; ++row) {
                                vx::ui::ClickRow(list, row);
                                vx::ui::Choose(1003, 2)(d);
                                vx::ui::Choose(1862, 1)(d);
                                if (c.color) vx::ui::Choose(1091, 1)(d);
                                if (c.weight) vx::ui::Choose(1086, 1)(d);
                              }
                              EXPECT_NE(Trays(options), before);
                            }),
                            vx::ui::Press(IDCANCEL)});
      press();
      EXPECT_EQ(Trays(options), before);
      EXPECT_EQ(g_changed, 1);
    });
  }
}

// Custom media names show in the media type list of the full layout, with
// the second-side suffix; they stay in the dialog: the next dialog shows the
// model's own names again once the name is gone.
TEST_F(MediaDialogs, CustomMediaNamesStayInTheDialog) {
  Install(1);
  OnConfigurePage([&](HWND, PageContext* page, const std::function<void()>& press) {
    DevOption* options = Sheet_GetDeviceOptions(page);
    ASSERT_NE(options, nullptr);
    Prepare(options);
    const std::u16string name = u"Letterhead";
    memset(options->CustomMedia[0].szName, 0, sizeof options->CustomMedia[0].szName);
    memcpy(options->CustomMedia[0].szName, name.c_str(), name.size() * 2);
    options->CustomMedia[0].wMediaValue = 257;
    options->TrayMedia[0].nMediaType = 1001;  // the first tray holds custom media 1
    std::vector<std::u16string> named, plain;
    std::u16string row, chosen;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                            named = Items(GetDlgItem(d, 1003));
                            row = Cell(GetDlgItem(d, 1844), 0, 3);
                            chosen = Chosen(GetDlgItem(d, 1003));
                            KeepPicture(d, "media_155_custom");
                          }),
                          vx::ui::Press(IDCANCEL)});
    press();
    EXPECT_TRUE(Has(named, u"Letterhead")) << "custom slot 1";
    EXPECT_TRUE(Has(named, u"Letterhead(Side2)")) << "its second side";
    EXPECT_TRUE(Has(named, u"Custom Media 2"));
    // The tray's row and the combo below it read the same name.
    EXPECT_EQ(row, u"Letterhead");
    EXPECT_EQ(chosen, u"Letterhead");

    options->CustomMedia[0].szName[0] = 0;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) { plain = Items(GetDlgItem(d, 1003)); }), vx::ui::Press(IDCANCEL)});
    press();
    EXPECT_FALSE(Has(plain, u"Letterhead"));
    EXPECT_TRUE(Has(plain, u"Custom Media 1"));
  });
}

// A second-side custom media whose base type has no second-side text is not
// offered and a tray holding it falls back to the model's default media
// type; values past the last custom slot are left alone and read nothing
// beyond the slots.
TEST_F(MediaDialogs, SecondSideCustomMediaNeedsABaseWithASecondSide) {
  Install(1, true);
  OnConfigurePage([&](HWND, PageContext* page, const std::function<void()>& press) {
    DevOption* options = Sheet_GetDeviceOptions(page);
    ASSERT_NE(options, nullptr);
    Prepare(options);
    options->CustomMedia[0].wMediaValue = 261;  // Envelope: no second-side text here
    options->CustomMedia[1].wMediaValue = 257;
    options->TrayMedia[0].nMediaType = 1021;
    options->TrayMedia[1].nMediaType = 1022;
    options->TrayMedia[2].nMediaType = 1041;
    options->TrayMedia[3].nMediaType = 32000;
    std::vector<std::u16string> items;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) { items = Items(GetDlgItem(d, 1003)); }), vx::ui::Press(IDOK)});
    press();
    EXPECT_FALSE(Has(items, u"Custom Media 1(Side2)"));
    EXPECT_TRUE(Has(items, u"Custom Media 1")) << "the first side stays";
    EXPECT_TRUE(Has(items, u"Custom Media 2(Side2)")) << "the slot name with the suffix";
    EXPECT_EQ(options->TrayMedia[0].nMediaType, 257) << "the default media type";
    EXPECT_EQ(options->TrayMedia[1].nMediaType, 1022);
    EXPECT_EQ(options->TrayMedia[2].nMediaType, 1041);
    EXPECT_EQ(options->TrayMedia[3].nMediaType, 32000);
  });
}

// A sheet that forbids changes greys the list and the combos of each layout,
// which still show the selected tray's values; the buttons stay usable.
TEST_F(MediaDialogs, LockedSheetGreysTheListAndCombos) {
  struct Case {
    int type;
    std::vector<uint16_t> disabled;
  };
  for (const Case& c : {Case{1, {1844, 1860, 1862, 1003, 1086, 1091, 1094, 3257}},
                        Case{2, {1844, 1860, 1862, 1003, 1091, 1094}}, Case{3, {1844, 1860, 1862, 1003}}}) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Install(c.type);
    OnConfigurePage([&](HWND, PageContext* page, const std::function<void()>& press) {
      DevOption* options = Sheet_GetDeviceOptions(page);
      ASSERT_NE(options, nullptr);
      Prepare(options);
      auto* state = reinterpret_cast<SheetState*>(page->lParam);
      state->bPermission = 0;
      ASSERT_EQ(Sheet_CanChange(page), 0);
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                              for (uint16_t id : c.disabled) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                              for (int id : {IDOK, IDCANCEL, 9}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                              EXPECT_EQ(SendDlgItemMessageW(d, 1003, CB_GETCURSEL, 0, 0), 0) << "Plain Paper shown";
                              EXPECT_EQ(SendDlgItemMessageW(d, 1862, CB_GETCURSEL, 0, 0), 0) << "Portrait shown";
                            }),
                            vx::ui::Press(IDCANCEL)});
      press();
      state->bPermission = 1;
    });
  }
}

}  // namespace

namespace {

// A stand-in constraint pass for the refused-change test: for the media type
// combo it does what a pass may do before it answers (moves the orientation
// combo and writes the tray's orientation and colour), then answers
// `g_answer`; every other call answers "done".  The other user-interface
// exports are the real module's.
int g_answer = 199;
std::vector<int> g_hints;
void* g_realHint = nullptr;

int WINAPI ScriptedConstraints(int, HWND dialog, HWND, WORD control, int, void*) {
  if (control != 1003) return 199;
  SendDlgItemMessageW(dialog, 1862, CB_SETCURSEL, 1, 0);
  auto* page = reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  DevOption* options = page ? Sheet_GetDeviceOptions(page) : nullptr;
  if (options) {
    options->TrayMedia[1].nMediaOrient = 2;
    options->TrayMedia[1].nMediaColor = 2;
  }
  return g_answer;
}

int WINAPI RecordingHints(HWND dialog, PageContext* page, int id) {
  g_hints.push_back(id);
  return reinterpret_cast<decltype(&DispHintControl)>(g_realHint)(dialog, page, id);
}
static_assert(std::is_same_v<decltype(&RecordingHints), decltype(&DispHintControl)>);

// A change the constraint pass refuses or the user declines leaves every
// field of the tray and every combo as they were; one it keeps stays.
TEST_F(MediaDialogs, RefusedChangeRestoresEveryFieldItTouched) {
  struct Case {
    int answer;
    bool kept;
  };
  Install(1);
  OnConfigurePage([&](HWND, PageContext* page, const std::function<void()>& press) {
    DevOption* options = Sheet_GetDeviceOptions(page);
    ASSERT_NE(options, nullptr);
    HMODULE real = GetModuleHandleW(u"VORDEX_U.DLL");
    ASSERT_NE(real, nullptr);
    vx::ModuleExports exports = {{"DoConstraints", reinterpret_cast<void*>(&ScriptedConstraints)},
                                 {"DispHintControl", reinterpret_cast<void*>(&RecordingHints)}};
    for (const char* name : {"MyDialogBox", "CreateToolWnd2", "StoreStopIconRectExp"}) {
      void* entry = reinterpret_cast<void*>(GetProcAddress(real, name));
      ASSERT_NE(entry, nullptr) << name;
      exports.emplace_back(name, entry);
    }
    g_realHint = reinterpret_cast<void*>(GetProcAddress(real, "DispHintControl"));
    ASSERT_NE(g_realHint, nullptr);
    vx::ScopedStandInModule standIn(u"VORDEX_U.DLL", exports);
    for (const Case& c : {Case{101, false}, Case{100, false}, Case{199, true}}) {
      SCOPED_TRACE("answer " + std::to_string(c.answer));
      Prepare(options);
      g_answer = c.answer;
      g_hints.clear();
      const std::vector<uint8_t> before = Trays(options);
      LRESULT shownType = -1, shownOrient = -1;
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                              ASSERT_TRUE(vx::ui::ClickRow(GetDlgItem(d, 1844), 1));
                              vx::ui::Choose(1003, 1)(d);
                              shownType = SendDlgItemMessageW(d, 1003, CB_GETCURSEL, 0, 0);
                              shownOrient = SendDlgItemMessageW(d, 1862, CB_GETCURSEL, 0, 0);
                            }),
                            vx::ui::Press(IDOK)});
      press();
      EXPECT_EQ(shownType, c.kept ? 1 : 0);
      if (c.kept) {
        EXPECT_EQ(options->TrayMedia[1].nMediaType, 258);
      } else {
        EXPECT_EQ(shownOrient, 0) << "the combo shows the record's orientation";
        for (int t = 0; t < kDevTrayMediaSlots; ++t)
          for (size_t i = 36; i < sizeof(DevTrayMedia); ++i)
            EXPECT_EQ(Trays(options)[t * sizeof(DevTrayMedia) + i], before[t * sizeof(DevTrayMedia) + i])
                << "tray " << t << " byte " << i;
      }
      EXPECT_EQ(g_hints, (std::vector<int>{155, 155, 156})) << "opening, activation, the change";
    }
  });
}

}  // namespace
