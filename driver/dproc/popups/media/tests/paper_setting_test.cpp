// Paper Setting and Paper Settings - auto tray over a document sheet of the
// sample printer, driven by scripted answers and a stand-in constraint
// engine: the initial row, tray changes (declined and refused), combo
// changes, DevStatus Copy, Default, OK and Cancel.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_texts.h"
#include "locale_defaults/locale_defaults.h"
#include "media/paper_setting.h"
#include "media_list/tray_walk.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "records/devoption.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/shell.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Keyed by the control id the dialog passes to the engine. A test fills an entry just before the
// change it wants turned down, and an entry that has run empty counts the same as no entry.
std::map<WORD, std::vector<unsigned>> g_answers;  // answered in turn, then 199
// Control ids in call order, so a test can tell which change was checked last, or how many checks
// one click caused.
std::vector<int> g_runs;

// Notes the control before looking for an answer, so runs that simply complete are recorded too.
// With g_answers[1006] = {kCstDeclined} the first run for 1006 is declined and the second
// completes, because the answer is used up.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  auto it = g_answers.find(control);
  if (it == g_answers.end() || it->second.empty()) return kCstCompleted;
  const unsigned a = it->second.front();
  it->second.erase(it->second.begin());
  return a;
}

// Gives each test the sample model, a sheet of its printer and an engine that agrees unless told
// otherwise. A test typically prepares settings() and options(), calls Open with scripted steps,
// and checks the same records both inside the steps and after the dialog has closed.
class PaperSettingDialogs : public ::testing::Test {
 protected:
  // The sample has to be selected before the sheet, which is initialised from its printer, and
  // both must be there before the slots are filled, since that loop reads the model's trays and
  // the sheet's settings.
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    PaperSettingDlgs_Install();
    g_answers.clear();
    g_runs.clear();
    Page_SetConstraintRunner(Engine);
    // Slot n belongs to tray n, as the model's defaults lay them out.
    for (int n = 0; n < kPaperTypeSlots; ++n) {
      PaperTypeInfo &slot = settings().PTInfoEach[n];
      // Slots beyond the last physical tray stay all zero, and in used slots weight and holes
      // start at 0.
      std::memset(&slot, 0, sizeof slot);
      if (const DevCapInTray *tray = media::PhysicalTray(cap(), n)) {
        // Key and value together tie the slot to its tray. Type 257 and colour 1 are the common
        // starting point that later tests move away from.
        std::memcpy(slot.szKey, tray->h.szKeyword, sizeof slot.szKey);
        slot.nValue = tray->h.nValue;
        slot.nPaperType2 = 257;
        slot.nPaperColor = 1;
      }
    }
  }
  void TearDown() override {
    // A dialog that was scripted but never opened would leave its answers queued, so the count has
    // to be back at zero.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    // The runner and the two popup slots live outside the fixture object, so they are taken out by
    // hand before the next test.
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotPaperSetting, nullptr);
    Popup_SetSlot(kSlotPaperSettingAutoTray, nullptr);
    vx::ui::ResetScript();
  }
  static const CmnDevCap *cap() { return Ctx_Current()->devCap; }
  // A reference into the sheet's own record, not a copy: the dialog edits the same bytes, which is
  // why a step can check a change while the dialog is still open.
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  DevOption &options() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  // The row must be one of an existing tray, as the result of PhysicalTray is used unchecked.
  LONG trayValue(int row) { return media::PhysicalTray(cap(), row)->h.nValue; }
  // The steps are queued first because the launcher returns only once the dialog has ended. Its
  // result is passed on: the tests expect 1 after OK and 2 after Cancel.
  int Open(int (*launcher)(HWND, LPARAM), std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return launcher(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  // The search starts at -1 so that row 0 is included. The result is -1 when no row is selected.
  static int Row(HWND d) { return int(SendDlgItemMessageW(d, 1848, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
  static int Sel(HWND d, int id) { return int(SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0)); }
  // Reads the value through the capability entry kept as item data, so tests do not depend on the
  // order of the list. -999 marks a combo without a selection and cannot be confused with the
  // media values used here.
  static LONG Value(HWND d, int id) {
    const LRESULT i = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
    if (i < 0) return -999;
    return reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, i, 0))->nValue;
  }
  // The index of the combo item of `value`, -1 without one.
  static int ItemOf(HWND d, int id, LONG value) {
    // An empty combo gives a count of 0 and so ends at -1 as well.
    const int n = int(SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, i, 0))->nValue == value)
        return i;
    return -1;
  }
  static std::u16string Cell(HWND d, int id, int row, int column) {
    WCHAR t[260] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = t;
    // One less than the buffer, whose last element stays zero, so the text is terminated even when
    // it is cut.
    item.cchTextMax = 259;
    SendDlgItemMessageW(d, id, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return t;
  }
  // Keeps a PNG of the dialog in a folder under the working directory. Nothing is compared with
  // it, but a failed paint or write fails the test.
  static void Picture(HWND dialog, const std::string &name) {
    std::filesystem::create_directories("pictures");
    HBITMAP shot = vx::ui::PaintWindow(dialog);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/" + name + ".png"));
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

// The slot of the current tray, not the sheet's media type, decides what the combo shows. A pick
// is written to the slot and to nMediaType at once. After OK the slot keeps 259, while nMediaType
// is back at the 257 it had before the dialog opened.
TEST_F(PaperSettingDialogs, OpensOnTheCurrentTrayEditsItsSlotAndOkKeepsIt) {
  settings().nDefaultSource = static_cast<SHORT>(trayValue(1));
  settings().nMediaType = 257;
  // Differs from the sheet's 257 on purpose, so the combo showing 258 proves that the value came
  // from slot 1.
  settings().PTInfoEach[1].nPaperType2 = 258;
  // What the device last reported for its trays.
  for (DevTrayMedia &t : options().TrayMedia) {
    t.nMediaSize = 9;
    t.nMediaOrient = 1;
    t.nMediaType = 257;
    t.nMediaColor = 1;
  }
  options().TrayMedia[2].nMediaOrient = 2;
  options().TrayMedia[2].nMediaType = 777;  // no such media: an empty cell
  const int r = Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                       // Counts up to the first index without a physical tray, so the expected row
                       // count follows the model and not a fixed number.
                       int trays = 0;
                       while (media::PhysicalTray(cap(), trays)) ++trays;
                       EXPECT_EQ(SendDlgItemMessageW(d, 1848, LVM_GETITEMCOUNT, 0, 0), trays);
                       EXPECT_EQ(Cell(d, 1848, 1, 0), media::PhysicalTray(cap(), 1)->szDisplay);
                       EXPECT_EQ(Row(d), 1);
                       EXPECT_EQ(Value(d, 1003), 258);
                       EXPECT_EQ(Cell(d, 1848, 1, 1), u"Thick 1 (91-150 g/m2)");
                       // The state is 2 while this dialog is open, 1 for the automatic-tray
                       // dialog, and 0 again after either has closed.
                       EXPECT_EQ(Ctx_Current()->mediaDialogState, 2);
                       // The device list shows one row per tray as well.
                       EXPECT_EQ(SendDlgItemMessageW(d, 1844, LVM_GETITEMCOUNT, 0, 0), trays);
                       // Column 3 of the device list is the media type and column 5 the colour,
                       // here the reported values 257 and 1 shown as words.
                       EXPECT_EQ(Cell(d, 1844, 0, 3), u"Plain Paper");
                       EXPECT_EQ(Cell(d, 1844, 2, 3), u"");
                       EXPECT_EQ(Cell(d, 1844, 2, 5), u"White");  // later cells keep their columns
                       EXPECT_EQ(Cell(d, 1844, 4, 0), media::PhysicalTray(cap(), 4)->szDisplay);
                       Picture(d, "paper_setting_130");
                       // Picked by value: the index of 259 depends on which media the model lists.
                       vx::ui::Pick(GetDlgItem(d, 1003), ItemOf(d, 1003, 259));
                       // The unary plus hands the macro a promoted copy instead of binding a
                       // reference to the record's field.
                       EXPECT_EQ(+settings().PTInfoEach[1].nPaperType2, 259);
                       EXPECT_EQ(settings().nMediaType, 259);
                       EXPECT_EQ(Cell(d, 1848, 1, 1), u"Thick 2 (151-209 g/m2)");
                       // The combo change went through the constraint engine under the combo's own
                       // id.
                       EXPECT_EQ(g_runs.back(), 1003);
                     }),
                     Press(IDOK)});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(+settings().PTInfoEach[1].nPaperType2, 259);
  // The job's source and media type are the page's again.
  EXPECT_EQ(settings().nDefaultSource, trayValue(1));
  EXPECT_EQ(settings().nMediaType, 257);
  EXPECT_EQ(Ctx_Current()->mediaDialogState, 0);
}

// Covers which row is selected on opening. The walk starts at the sheet's source, skips disabled
// trays going forward and does not wrap round to the rows before it.
TEST_F(PaperSettingDialogs, InitialRowWalk) {
  const LONG automatic = media::AutoTrayValue(cap());
  // The model's own tray table, changed in place below. It is kept as a pointer so the marks can
  // be cleared after each case.
  auto *trays = const_cast<CmnDevCap *>(cap())->pInTray;
  struct Case {
    const char *name;
    LONG source;
    std::vector<int> disabledRows;
    int row;
  };
  // In the third case the source is tray 1 and rows 1 and 2 are disabled, so the walk stops at 3.
  // In the last case rows 0 and 1 are still enabled, yet the result is -1, because they lie before
  // the start.
  const Case cases[] = {
      {"current tray", trayValue(2), {}, 2},
      {"automatic source: first enabled tray after it", automatic, {0}, 1},
      {"disabled current tray: the next enabled one", trayValue(1), {1, 2}, 3},
      {"every later tray disabled: no row", trayValue(2), {2, 3, 4, 5, 6, 7, 8, 9}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A nonzero dwReserved makes the tray count as disabled. Rows past the last tray give null and
    // are skipped, so the list may name more rows than the model has.
    for (const int row : c.disabledRows)
      if (auto *tray = const_cast<DevCapInTray *>(media::PhysicalTray(cap(), row))) tray->h.dwReserved = 1;
    settings().nDefaultSource = static_cast<SHORT>(c.source);
    // Neither -2 nor the 0 below is a result the no-row case accepts, so a step that never ran
    // cannot pass for one that found no row.
    int row = -2;
    LONG typeSel = 0;
    Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                                  row = Row(d);
                                  typeSel = Sel(d, 1003);
                                  if (c.row < 0) {
                                    // Combo changes without a row change nothing.
                                    const OEMDEV before = settings();
                                    vx::ui::Pick(GetDlgItem(d, 1003), 1);
                                    EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
                                  }
                                }),
                                Press(IDCANCEL)});
    EXPECT_EQ(row, c.row);
    if (c.row < 0) {
      EXPECT_EQ(typeSel, -1);
    }
    // Cancel brings the source back even where the dialog had opened on a different row.
    EXPECT_EQ(settings().nDefaultSource, c.source);
    // Clears the marks up to the table's end, an entry with no size or an empty keyword. Left in
    // place, they would disable trays in the next case.
    for (auto *t = trays; t->h.dwSize && t->h.szKeyword[0]; ++t) t->h.dwReserved = 0;
  }
}

// Three ways a change can fail to go through: a refused combo change, a declined tray change and a
// refused tray change. They leave the dialog in different states, and each must still accept the
// next click.
TEST_F(PaperSettingDialogs, RefusedChangesAreUndone) {
  settings().nDefaultSource = static_cast<SHORT>(trayValue(0));
  Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                                // A combo change the engine refuses.
                                g_answers[1003] = {kCstRefused};
                                vx::ui::Pick(GetDlgItem(d, 1003), ItemOf(d, 1003, 258));
                                EXPECT_EQ(+settings().PTInfoEach[0].nPaperType2, 257);
                                EXPECT_EQ(Value(d, 1003), 257);
                                // A tray change the user declines: the old row comes back ...
                                g_answers[1006] = {kCstDeclined};
                                vx::ui::ClickRow(GetDlgItem(d, 1848), 2);
                                EXPECT_EQ(Row(d), 0);
                                EXPECT_EQ(settings().nDefaultSource, trayValue(0));
                                // ... and the user's next click is handled, not undone.
                                vx::ui::ClickRow(GetDlgItem(d, 1848), 2);
                                EXPECT_EQ(Row(d), 2);
                                EXPECT_EQ(settings().nDefaultSource, trayValue(2));
                                // A refused tray change keeps the row with its combos locked.
                                g_answers[1006] = {kCstRefused};
                                vx::ui::ClickRow(GetDlgItem(d, 1848), 3);
                                EXPECT_EQ(Row(d), 3);
                                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1003)));
                                // Moving on to a tray the engine accepts unlocks the combo again.
                                vx::ui::ClickRow(GetDlgItem(d, 1848), 1);
                                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1003)));
                              }),
                              Press(IDOK)});
}

// Opening the dialog brings the report into the device list, and only the click on 1899 moves it
// into the paper settings. Fields without a report keep what the slot had.
TEST_F(PaperSettingDialogs, DevStatusCopyTakesOnlyReportedFields) {
  // What the device reported for tray 0: a type and a colour; weight and
  // holes not reported.
  auto &area = *Sheet_GetTraySettingsArea(&sheet_.context);
  // Marks the area as holding a report from the device.
  area.bAnswered = 1;
  for (int n = 0; n < kDevTrayMediaSlots; ++n) {
    DevTrayMedia &t = area.trays[n];
    std::memset(&t, 0, sizeof t);
    if (const DevCapInTray *tray = media::PhysicalTray(cap(), n)) {
      // Each reported entry carries its tray's key and value, the same identification the paper
      // slots use.
      std::memcpy(t.szKeyword, tray->h.szKeyword, sizeof t.szKeyword);
      t.nValue = tray->h.nValue;
    }
    // -1, or 0xFF for the holes, means that the device gave no value.
    t.nMediaType = t.nMediaWeight = t.nMediaColor = -1;
    t.byMediaHole = 0xFF;
  }
  // Type and orientation are set for tray 0, while weight, colour and holes keep their
  // not-reported marks.
  area.trays[0].nMediaType = 260;
  area.trays[0].nMediaOrient = 2;
  // Neither value is the slot's starting 0 or a not-reported mark, so an overwrite by Copy would
  // show in the checks after OK.
  settings().PTInfoEach[0].nPaperWeight = 258;
  settings().PTInfoEach[0].nPaperPrePunched = 1;
  // Tray 1 has no reported media, so its slot must come through the copy byte for byte the same.
  const PaperTypeInfo second = settings().PTInfoEach[1];
  settings().nDefaultSource = static_cast<SHORT>(trayValue(0));
  const int r = Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                       EXPECT_EQ(options().TrayMedia[0].nMediaType, 260);  // the answer reached the device list
                       EXPECT_EQ(Cell(d, 1844, 0, 3), u"Transparency");
                       vx::ui::Click(GetDlgItem(d, 1899));
                       EXPECT_EQ(Value(d, 1003), 260);
                       EXPECT_EQ(Cell(d, 1848, 0, 1), u"Transparency");
                       Picture(d, "paper_setting_130_copied");
                     }),
                     Press(IDOK)});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(+settings().PTInfoEach[0].nPaperType2, 260);
  EXPECT_EQ(settings().PTInfoEach[0].nPaperWeight, 258);
  EXPECT_EQ(settings().PTInfoEach[0].nPaperPrePunched, 1);
  EXPECT_EQ(std::memcmp(&second, &settings().PTInfoEach[1], sizeof second), 0);
}

// A model whose media list mode is none of TYPE1-3 takes no media attribute
// into its paper settings: the combos stay hidden and the device's report
// is not copied.
TEST_F(PaperSettingDialogs, NoMediaAttributesOutsideTheListModes) {
  // The capability record is shared with the dialog code, so the mode changed here is what the
  // dialog sees.
  auto *c = const_cast<CmnDevCap *>(cap());
  const int32_t mode = c->nCapDlg_MediaType;
  c->nCapDlg_MediaType = 0;
  auto &area = *Sheet_GetTraySettingsArea(&sheet_.context);
  area.bAnswered = 1;
  std::memset(area.trays, 0, sizeof area.trays);
  if (const DevCapInTray *tray = media::PhysicalTray(cap(), 0)) {
    std::memcpy(area.trays[0].szKeyword, tray->h.szKeyword, sizeof area.trays[0].szKeyword);
    area.trays[0].nValue = tray->h.nValue;
  }
  area.trays[0].nMediaType = 260;
  settings().nDefaultSource = static_cast<SHORT>(trayValue(0));
  const PaperTypeInfo first = settings().PTInfoEach[0];
  // Starts true so that a step which never runs fails the test instead of looking like hidden
  // combos.
  bool anyShown = true;
  const int r = Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                       anyShown = false;
                       for (int id : {1003, 1086, 1091, 1094}) anyShown = anyShown || IsWindowVisible(GetDlgItem(d, id));
                       // The command goes straight to the dialog and not through the button, so
                       // the handler itself has to leave the settings alone, whatever state the
                       // button is in.
                       SendMessageW(d, WM_COMMAND, MAKEWPARAM(1899, BN_CLICKED), 0);
                     }),
                     Press(IDOK)});
  // Put back before the expectations, so a failing one cannot leave the mode changed.
  c->nCapDlg_MediaType = mode;
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(anyShown);
  EXPECT_EQ(std::memcmp(&first, &settings().PTInfoEach[0], sizeof first), 0);
}

// Opens the dialog with the capability on and then off. The copy button has to follow the flag,
// and the height must really shrink, not just leave an empty area.
TEST_F(PaperSettingDialogs, WithoutDeviceStatusTheDialogIsShorter) {
  auto *c = const_cast<CmnDevCap *>(cap());
  // Indexed by the flag itself: heights[1] is with device status, heights[0] without.
  int heights[2] = {};
  for (int on : {1, 0}) {
    c->bCapDlg_MediaType_DevStatus = on;
    Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                                  RECT r{};
                                  GetWindowRect(d, &r);
                                  heights[on] = r.bottom - r.top;
                                  EXPECT_EQ(IsWindowVisible(GetDlgItem(d, 1899)) != 0, on == 1);
                                }),
                                Press(IDCANCEL)});
  }
  // The loop ends with the flag off, so it is switched on again here.
  c->bCapDlg_MediaType_DevStatus = 1;
  EXPECT_LT(heights[0], heights[1]);
}

// The device's tray report and the media list's tray keys reach the
// device options when the dialog opens; Cancel takes back the settings and
// keeps what the device reported in the device options.
// Both dialogs speak the model's words, not their templates'.
TEST_F(PaperSettingDialogs, SpeakTheModelsWords) {
  // The texts both dialogs have in common, by control id. Each dialog is then checked against a
  // copy with its own entries added.
  const std::vector<std::pair<int, std::u16string>> shared = {{1845, u"Media Type Info"}, {1005, u"Media Type:"},
                                                              {1084, u"Paper Weight:"},   {1089, u"Paper Color:"},
                                                              {1097, u"Pre-punched:"}};
  auto texts = shared;
  texts.insert(texts.end(), {{0, u"Paper Setting"}, {1846, u"Media Settings"}, {1899, u"Copy Device Status"}});
  EXPECT_EQ(Open(PaperSettingDlg_Open, {Do([&](HWND d) { vx::test::ExpectDialogTexts(d, texts); }), Press(IDCANCEL)}),
            2);
  // Assigned afresh, which drops the entries that belong to the first dialog alone.
  texts = shared;
  texts.push_back({0, u"Paper Settings - auto tray"});
  EXPECT_EQ(
      Open(PaperSettingAutoTrayDlg_Open, {Do([&](HWND d) { vx::test::ExpectDialogTexts(d, texts); }), Press(IDCANCEL)}),
      2);
}

// Settings and device options are treated differently: edits to the first are undone as a whole,
// while the report taken in on opening stays in the second.
TEST_F(PaperSettingDialogs, CancelRestoresTheSettingsAndKeepsTheDeviceReport) {
  settings().nDefaultSource = static_cast<SHORT>(trayValue(0));
  auto &area = *Sheet_GetTraySettingsArea(&sheet_.context);
  area.bAnswered = 1;
  std::memset(area.trays, 0, sizeof area.trays);
  area.trays[0].nMediaType = 260;
  // Emptied beforehand, so the 260 found later can only have arrived by opening the dialog.
  std::memset(options().TrayMedia, 0, sizeof options().TrayMedia);
  const OEMDEV before = settings();
  const int r = Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                       EXPECT_EQ(options().TrayMedia[0].nMediaType, 260);
                       // Edits spread over two trays: a type for tray 0, a change of source, then
                       // a pick in 1091 for tray 1. Restoring just the last row would not be
                       // enough.
                       vx::ui::Pick(GetDlgItem(d, 1003), ItemOf(d, 1003, 261));
                       vx::ui::ClickRow(GetDlgItem(d, 1848), 1);
                       vx::ui::Pick(GetDlgItem(d, 1091), 1);
                       // Makes sure something was changed; otherwise the equality after Cancel
                       // would prove nothing.
                       EXPECT_NE(std::memcmp(&before, &settings(), sizeof before), 0);
                     }),
                     Press(IDCANCEL)});
  EXPECT_EQ(r, 2);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  EXPECT_EQ(options().TrayMedia[0].nMediaType, 260);
  // The automatic-tray dialog alike.
  area.trays[0].nMediaType = 262;
  EXPECT_EQ(Open(PaperSettingAutoTrayDlg_Open, {Press(IDCANCEL)}), 2);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  EXPECT_EQ(options().TrayMedia[0].nMediaType, 262);
}

// A custom entry is listed when its value belongs to an existing slot and that slot has a base
// media. Value 1021 stands for slot 0, 1022 for slot 1, and so on.
TEST_F(PaperSettingDialogs, CustomMediaListedOnlyForKnownSlots) {
  auto *c = const_cast<CmnDevCap *>(cap());
  ASSERT_TRUE(c->bCapCustomMediaType);
  // Slot 0 holds a media based on plain paper; the entry of 1022 is moved
  // to a slot the device record does not have.
  options().CustomMedia[0].wMediaValue = 257;
  options().CustomMedia[1].wMediaValue = 257;
  DevCapHeader *moved = nullptr;
  // The callback returns true to go on, so the walk stops as soon as 1022 is found.
  media::ForEachEntry(c->pMediaType2, [&](const DevCapHeader *h) {
    if (h->nValue == 1022) moved = const_cast<DevCapHeader *>(h);
    return !moved;
  });
  ASSERT_TRUE(moved);
  // Slots 0 to kCustomMediaSlots - 1 have the values from 1021 to 1020 + kCustomMediaSlots, so
  // this is the first one past the end.
  moved->nValue = 1021 + kCustomMediaSlots;
  Open(PaperSettingDlg_Open, {Do([&](HWND d) {
                                EXPECT_GE(ItemOf(d, 1003, 1021), 0);
                                EXPECT_EQ(ItemOf(d, 1003, 1021 + kCustomMediaSlots), -1);
                                EXPECT_GE(ItemOf(d, 1003, 257), 0);
                              }),
                              Press(IDCANCEL)});
  // The entry belongs to the model's table, so its value is given back before the dialog is opened
  // again.
  moved->nValue = 1022;
  // A base media of 0 means the slot is unused, and its entry must disappear from the combo.
  options().CustomMedia[0].wMediaValue = 0;
  Open(PaperSettingDlg_Open, {Do([&](HWND d) { EXPECT_EQ(ItemOf(d, 1003, 1021), -1); }), Press(IDCANCEL)});
}

// The automatic-tray dialog edits the single record PTInfoAuto. The first run checks that Cancel
// undoes a pick, the second a declined weight and the Default button.
TEST_F(PaperSettingDialogs, AutoTrayEditsItsRecordAndDefaultIsChecked) {
  settings().PTInfoAuto.nPaperType2 = 257;
  const OEMDEV before = settings();
  const int cancelled = Open(PaperSettingAutoTrayDlg_Open, {Do([&](HWND d) {
                               EXPECT_EQ(Ctx_Current()->mediaDialogState, 1);
                               vx::ui::Pick(GetDlgItem(d, 1003), ItemOf(d, 1003, 259));
                               EXPECT_EQ(+settings().PTInfoAuto.nPaperType2, 259);
                             }),
                             Press(IDCANCEL)});
  EXPECT_EQ(cancelled, 2);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  EXPECT_EQ(Ctx_Current()->mediaDialogState, 0);

  const int ok = Open(PaperSettingAutoTrayDlg_Open, {Do([&](HWND d) {
                        Picture(d, "paper_auto_tray_164");
                        // The declined pick must leave the weight as it was before either run.
                        g_answers[1086] = {kCstDeclined};
                        vx::ui::Pick(GetDlgItem(d, 1086), 1);
                        EXPECT_EQ(+settings().PTInfoAuto.nPaperWeight, +before.PTInfoAuto.nPaperWeight);
                        // Moves the type away from its starting value, so Default has something to
                        // undo. The last line of the test checks that 260 did not survive.
                        vx::ui::Pick(GetDlgItem(d, 1003), ItemOf(d, 1003, 260));
                        // Forgets the earlier combo runs, so that what follows is due to the
                        // Default click alone.
                        g_runs.clear();
                        vx::ui::Click(GetDlgItem(d, 1032));
                        // The defaults are checked like any other change.
                        EXPECT_EQ(g_runs, std::vector<int>{0});
                        const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
                        // Inside a step this leaves just the lambda, and the script still goes on
                        // to press OK.
                        ASSERT_TRUE(defaults);
                        EXPECT_EQ(+settings().PTInfoAuto.nPaperType2, +defaults->PTInfoAuto.nPaperType2);
                        EXPECT_EQ(Value(d, 1003), +defaults->PTInfoAuto.nPaperType2);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(ok, 1);
  EXPECT_NE(+settings().PTInfoAuto.nPaperType2, 260);
}

// Help: each control's context from the dialog's table, and the Help
// button's own, in both dialogs.
TEST_F(PaperSettingDialogs, HelpGivesEachControlsContext) {
  ASSERT_TRUE(vx::SetSysSetting("os.major", "5"));  // the help file serves every request
  // Puts a small file where the driver expects its help, as its contents play no part here.
  std::ofstream(vx::LinuxPath(sample_.env->DriverDir() + u"\\VORDEX__.HLP")) << "help";
  std::vector<std::pair<UINT, DWORD>> asked;
  // The control being asked about. The handler needs it because a context help request carries the
  // whole table and not the chosen entry.
  uint16_t control = 0;
  // For HELP_WM_HELP the data points to pairs of control id and context, ended by a zero id. For
  // HELP_CONTEXT the data is the context itself. Asked about 1003 in the first dialog, the loop
  // finds the pair with that id and records 1530.
  vx::SetWinHelpHandler([&](const vx::HelpRequest &r) {
    DWORD context = static_cast<DWORD>(r.data);
    if (r.command == HELP_WM_HELP)
      for (const DWORD *p = reinterpret_cast<const DWORD *>(r.data); p && p[0]; p += 2)
        if (p[0] == control) context = p[1];
    asked.emplace_back(r.command, context);
    return TRUE;
  });
  auto ask = [&](std::vector<uint16_t> ids) {
    // The ids are captured by value because the step runs after ask has returned, while the
    // handler's variables outlive it and are shared by reference.
    return Do([&, ids](HWND d) {
      SetWindowPos(d, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      for (uint16_t id : ids) {
        control = id;
        vx::ui::AskHelp(GetDlgItem(d, id));
      }
      // 9 is IDHELP, the Help button. Press makes a step, which is run here at once on this
      // dialog.
      Press(9)(d);
    });
  };
  Open(PaperSettingDlg_Open, {ask({1848, 1003, 1086, 1091, 1094, 1899}), Press(IDCANCEL)});
  Open(PaperSettingAutoTrayDlg_Open, {ask({1003, 1086, 1091, 1094, 1032}), Press(IDCANCEL)});
  // The handler refers to locals of this test, so it has to go before they do.
  vx::SetWinHelpHandler(nullptr);
  // Seven requests from the first dialog, six controls and its Help button, then six from the
  // second.
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, DWORD>>{
                       {HELP_WM_HELP, 1520}, {HELP_WM_HELP, 1530}, {HELP_WM_HELP, 1570}, {HELP_WM_HELP, 1535},
                       {HELP_WM_HELP, 1540}, {HELP_WM_HELP, 1550}, {HELP_CONTEXT, 1500}, {HELP_WM_HELP, 1610},
                       {HELP_WM_HELP, 1620}, {HELP_WM_HELP, 1630}, {HELP_WM_HELP, 1640}, {HELP_WM_HELP, 9510},
                       {HELP_CONTEXT, 1560}}));
}

}  // namespace
