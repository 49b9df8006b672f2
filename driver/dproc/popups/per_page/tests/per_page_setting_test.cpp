// The Per Page Setting dialog over a document sheet of a sample printer,
// driven by scripted answers: opening on the job's list, adding, typing,
// choosing, moving and deleting entries, the checks and their messages,
// refusals of the constraint engine, OK handing the lists over and Cancel
// giving everything back as it was.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "constraint/rules/cst_perpage.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "edit_limits/edit_limits.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_hooks/page_hooks.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_setting.h"
#include "printer_reach.h"
#include "popup_launcher/popup_launcher.h"
#include "ranges/ranges.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "clip_test_run.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Unscoped, so the ids convert freely where Windows calls and the helpers want an int and Engine
// compares a WORD. Controls that a single test or helper needs are written there as plain numbers.
enum : int {
  kListCombo = 1092, kListView = 1539, kUp = 1612, kDown = 1105, kAdd = 1102, kDelete = 1098, kPage = 1614,
  kKinds = 1609, kValue = 1610, kInsert = 2300, kCapPos = 1676, kCaption = 1146, kIndexPaper = 1109,
};

// Scripted verdicts of the engine, keyed by the id of the control that triggered the run. An id
// without an entry counts as kCstCompleted, so a test lists just the controls where it wants
// something else. It may be changed while a dialog is open and applies from the next run.
std::map<WORD, unsigned> g_answers;
std::vector<int> g_runs;
// What the engine saw of the edited entry at each run of the value combo.
std::vector<std::u16string> g_editedPages;
// Points at the dialog's own state rather than a copy, and SetUp doesn't reset it, so read it only
// after an engine run and while that dialog is still open.
PerPageEditState *g_seen = nullptr;

unsigned WINAPI Engine(int, HWND dialog, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  // Only the window is filled in, because that is what ties an edit state to one dialog. With two
  // dialogs open, their windows give two different states.
  CstPage page{};
  page.window = dialog;
  g_seen = PerPage_EditState(&page);
  // The page text stands at the very start of an entry, so the entry's address can be read as a
  // string. The text is copied here because later typing changes the entry itself.
  if (control == kValue) g_editedPages.push_back(reinterpret_cast<const char16_t *>(g_seen->entry));
  auto it = g_answers.find(control);
  return it == g_answers.end() ? kCstCompleted : it->second;
}

// Builds an entry the way the model starts one: its default bytes first, then pages and print type
// on top. It needs a selected model, since the defaults come from the current context. The index
// is left to Append.
PerPageEntry Entry(const char16_t *pages, DWORD type) {
  PerPageEntry e{};
  std::memcpy(&e, Ctx_Current()->defaultPerPageEntry, sizeof e);
  std::u16string_view v(pages);
  // The view has no terminator, so the text ends correctly only because the default entry's page
  // field is zero behind the copied characters.
  std::copy(v.begin(), v.end(), e.szPageNumber);
  e.nPrintType = type;
  return e;
}

// Fixture with one sheet and its per-page lists. List numbers in the settings count from 1 while
// the array counts from 0, so nPerPageList 3 means apPerPageList[2], and the helpers below take
// the array index.
class PerPageDialog : public ::testing::Test {
 protected:
  // The order matters: the model must be selected before the sheet is built on its printer, and
  // both must stand before the capabilities, settings and lists are filled in through them.
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    PerPagePopups_Install();
    PageHooks_Install();
    g_answers.clear();
    g_runs.clear();
    g_editedPages.clear();
    Page_SetConstraintRunner(Engine);
    CmnDevCap *cap = Ctx_Current()->devCap;
    // Switches on the per-page features the tests work with, whatever the sample model itself
    // offers, so that the dialog shows their controls and setting lines.
    cap->bCapPPS_Staple = 1;
    cap->bCapPPS_TabPaper = 1;
    cap->bCapPPS_TabPosition = 1;
    cap->nCapPPS_TabPaperSetting = 1;
    cap->bCapPPS_InsertPage = 1;
    settings().CoverMFP.bUsePerPageSet = 1;
    settings().CoverMFP.nPerPageList = 3;
    // List 3: pages 1 (one-sided) and 3-5 (two-sided); list 1 one entry.
    PageWorkArea *w = work();
    // Each slot gets a list of its own, cloned from an empty one. Append writes through these
    // pointers, so the loop has to come before any entry is added.
    for (int k = 0; k < kPerPageListCount; ++k) {
      PerPageList empty{};
      w->apPerPageList[k] = PerPageList_Clone(&empty);
    }
    for (auto e : {Entry(u"1", kPpsTypeOneSided), Entry(u"3-5", kPpsTypeTwoSided)}) Append(2, e);
    // A different entry count from list 3 makes a switch of lists visible: one entry plus start
    // and end row gives 3 rows instead of 4.
    Append(0, Entry(u"9", kPpsTypeOneSided));
  }
  void TearDown() override {
    // An answer left over means that a dialog or message box the test was waiting for never came
    // up, so the test fails even when its other checks passed.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotPerPageSetting, nullptr);
    // The bound is taken from the array itself, not from kPerPageListCount, so every slot is
    // released however long the array is. The slots are cleared so that nothing reaches a freed
    // list through the work area.
    for (size_t i = 0; i < sizeof work()->apPerPageList / sizeof(void *); ++i) {
      PerPageList_Free(static_cast<PerPageList *>(work()->apPerPageList[i]));
      work()->apPerPageList[i] = nullptr;
    }
    vx::ui::ResetScript();
    // Runs only when this test loaded the module. The driver's reference is withdrawn before the
    // library is freed, otherwise it would keep a handle to an unloaded module.
    if (images_) {
      Module_SetImageResModule(nullptr);
      FreeLibrary(images_);
    }
  }
  // Takes the entry by value, so the caller's copy keeps its index. The index is the position
  // counted from 1: appending to a list with two entries gives 3. Works on the fixture's own sheet
  // only.
  void Append(int k, PerPageEntry e) {
    auto *l = static_cast<PerPageList *>(work()->apPerPageList[k]);
    e.nIndex = l->count + 1;
    ASSERT_TRUE(PerPageList_Append(l, reinterpret_cast<const BYTE *>(&e)));
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  PageWorkArea *work() { return Sheet_GetWorkArea(&sheet_.context); }
  // Reads the pointer from the work area at each call, so a list that was exchanged meanwhile is
  // seen. Don't hold the returned reference across steps that may replace the list.
  const PerPageList &List(int k) { return *static_cast<const PerPageList *>(work()->apPerPageList[k]); }
  // Entries are stored as raw bytes and read here as an array, with i counted from 0. The index
  // isn't checked, so assert the count first.
  const PerPageEntry &At(int k, int i) { return reinterpret_cast<const PerPageEntry *>(List(k).entries)[i]; }
  // The answers must be queued before the call, because the dialog is modal and returns only once
  // a step has ended it. The last step therefore has to be a press that closes it; the result is
  // the dialog's own, IDOK or IDCANCEL.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  // Counts the start and end rows too, so a list with two entries has 4 rows and entry i, counted
  // from 0, stands in row i + 1.
  static int Rows(HWND d) { return int(SendDlgItemMessageW(d, kListView, LVM_GETITEMCOUNT, 0, 0)); }
  // Starting from -1 makes the search include row 0. The result is -1 when no row is selected.
  static int Selected(HWND d) {
    return int(SendDlgItemMessageW(d, kListView, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  }
  // The buffer starts zeroed, so a cell without text comes back as an empty string.
  static std::u16string Cell(HWND d, int row, int column) {
    WCHAR text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    SendDlgItemMessageW(d, kListView, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
  }
  static std::u16string Field(HWND d, int id) {
    WCHAR text[260] = {};
    GetDlgItemTextW(d, id, text, 260);
    return text;
  }
  // A control that doesn't exist also reads as disabled, since IsWindowEnabled gives 0 for a null
  // window. A test for "disabled" alone therefore doesn't prove that the control is there.
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
  static void Type(HWND d, int id, std::u16string_view text) { vx::ui::Type(GetDlgItem(d, id), text); }
  // Chooses the value `value` of setting kind line `line`.
  static void Choose(HWND d, int line, int value) {
    // The line has to be picked first: the value combo holds the choices of the chosen line, so
    // its items are counted only afterwards.
    vx::ui::Pick(GetDlgItem(d, kKinds), line);
    HWND combo = GetDlgItem(d, kValue);
    // Each item carries a pointer to its option record, and the match is on the record's value. A
    // position wouldn't do, because the choices offered depend on the capabilities.
    for (int i = 0, n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
      if (reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, i, 0))->value == value)
        return void(vx::ui::Pick(combo, i));
    // Reached when the line doesn't offer the value. The failure is recorded without stopping the
    // script, so the dialog still gets its closing step.
    ADD_FAILURE() << "no value " << value << " on line " << line;
  }
  // The image module the summary draws from, loaded for the test when the
  // process has none yet.
  void UseImages() {
    // With a module already set, images_ stays null and TearDown leaves that module alone.
    if (Module_GetImageResModule()) return;
    images_ = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_R.DLL").c_str());
    ASSERT_NE(images_, nullptr);
    Module_SetImageResModule(images_);
  }
  // The drawing calls of the Summary picture drawn whole.
  static std::vector<vx::gdi::Call> SummaryCalls(HWND d) {
    // Asks the dialog to paint its owner-drawn picture by sending WM_DRAWITEM by hand, on a device
    // context whose calls are recorded. That shows which pictures and texts were used without
    // comparing pixels.
    HWND summary = GetDlgItem(d, 1235);
    HDC dc = GetDC(summary);
    auto recorder = vx::gdi::StartRecording(dc);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = 1235;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = summary;
    item.hDC = dc;
    GetClientRect(summary, &item.rcItem);
    SendMessageW(d, WM_DRAWITEM, 1235, reinterpret_cast<LPARAM>(&item));
    // The calls are copied out while the recorder is attached. It is then detached before the
    // context is released, so later drawing isn't recorded.
    std::vector<vx::gdi::Call> calls = recorder->calls;
    vx::gdi::SetRecorder(dc, nullptr);
    ReleaseDC(summary, dc);
    return calls;
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  // Non-null only when UseImages loaded the module for this test; TearDown uses it as the sign
  // that it has to free it.
  HMODULE images_ = nullptr;
};

// The Summary picture lies on the tiled background; the selected entry's
// tab sheet shows as the printed or blank tab-sheet picture, any other
// entry as the page picture.
TEST_F(PerPageDialog, SummaryShowsTheTiledBackgroundAndTheEntrysSheet) {
  UseImages();
  // Reduces a whole drawing to the set of picture ids it used. Calls with id 0 name no picture and
  // are skipped.
  auto sources = [](HWND d) {
    std::set<UINT> seen;
    for (const vx::gdi::Call &c : SummaryCalls(d))
      if (c.sourceId) seen.insert(c.sourceId);
    return seen;
  };
  std::set<UINT> job;
  EXPECT_EQ(Open({vx::ui::Do([&](HWND d) {
                    // Taken before the selection is changed, so this is the summary as the dialog
                    // shows it on opening.
                    job = sources(d);
                    LVITEMW state{};
                    // State and mask are the same bits: the mask tells the list view which bits to
                    // change, the state sets them. This selects row 1, the first entry.
                    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
                    SendDlgItemMessageW(d, kListView, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
                    std::filesystem::create_directories("pictures");
                    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/per_page_137.png"));
                  }),
                  vx::ui::Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_TRUE(job.count(1012)) << "the tiled background";
  EXPECT_FALSE(job.count(1120) || job.count(1121)) << "no tab sheet without a tab-paper entry";
}

// An entry on tab paper shows its sheet with the caption written on the
// tab, and under the page number the tab paper's size and the tab position.
TEST_F(PerPageDialog, TabSheetSummaryWritesTheCaptionAndTheTabPapersSize) {
  UseImages();
  // Uses the model's own first tab paper, so the expected size text comes from the capability and
  // not from a string fixed here.
  const DevCapTabPaper *paper = Ctx_Current()->devCap->pTabPaperPaperSize;
  ASSERT_TRUE(paper && paper->h.dwSize && paper->szDisplay[0]);
  auto *list = static_cast<PerPageList *>(work()->apPerPageList[2]);
  // Paper size and number of tabs belong to the list and hold for all its tab sheets. The entry
  // itself carries just the tab-paper flag and its caption.
  list->tab.nPaperSize = DWORD(paper->h.nValue);
  list->tab.nNumberOfTab = 5;
  PerPageEntry tabbed = Entry(u"7", kPpsTypeOneSided);
  tabbed.fgUseTabPaper = 1;
  std::u16string_view caption(u"Part B");
  std::copy(caption.begin(), caption.end(), tabbed.tabText.szText);
  Append(2, tabbed);
  std::vector<std::u16string> texts;
  std::set<UINT> sources;
  EXPECT_EQ(Open({Do([&](HWND d) {
                    // The appended entry is the third one, so it stands in row 3, behind the start
                    // row and the two entries from SetUp.
                    vx::ui::ClickRow(GetDlgItem(d, kListView), 3);
                    for (const vx::gdi::Call &c : SummaryCalls(d)) {
                      if (!c.text.empty()) texts.push_back(c.text);
                      if (c.sourceId) sources.insert(c.sourceId);
                    }
                    std::filesystem::create_directories("pictures");
                    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/per_page_137_tab.png"));
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_TRUE(sources.count(1121)) << "the printed tab sheet";
  // Looks for a whole recorded text, so a caption cut short or joined with other words wouldn't
  // count.
  auto has = [&](const std::u16string &t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has(u"Part B")) << "the caption on the tab";
  EXPECT_TRUE(has(std::u16string(paper->szDisplay))) << "the tab paper's size";
}

// The start and end rows carry the job's own print type and paper source,
// by the model's names.
TEST_F(PerPageDialog, StartAndEndRowsNameTheJobsPrintTypeAndPaperSource) {
  // Without this capability there would be no paper source to show in the rows.
  Ctx_Current()->devCap->bCapPPS_PaperSrc = 1;
  settings().nDuplex = 2;
  // On the sample model this source is named "Tray 2" and nDuplex 2 reads "2-Sided", which are the
  // words looked for below.
  settings().nDefaultSource = 258;
  std::vector<std::u16string> first, last;
  EXPECT_EQ(Open({Do([&](HWND d) {
                    for (int c = 0; c < 9; ++c) first.push_back(Cell(d, 0, c)), last.push_back(Cell(d, Rows(d) - 1, c));
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  // The words are searched in the whole row, so the test holds whatever the order of the columns.
  for (const auto *row : {&first, &last}) {
    EXPECT_NE(std::find(row->begin(), row->end(), u"2-Sided"), row->end());
    EXPECT_NE(std::find(row->begin(), row->end(), u"Tray 2"), row->end()) << ::testing::PrintToString(*row);
  }
}

// A printer connection under the 32-bit print host takes no caption text:
// on the interface core's own sheet only before Vista.
TEST_F(PerPageDialog, CaptionIsLockedOnAConnectionUnderThe32BitHost) {
  vx::test::PrinterReach reach;
  const std::u16string ownProgram = sample_.env->DriverDir() + u"\\VORDEX_U.EXE";
  PerPageEntry tabbed = Entry(u"7", kPpsTypeOneSided);
  tabbed.fgUseTabPaper = 1;
  Append(2, tabbed);
  // The first case meets all three conditions and is the only one that locks; each of the others
  // drops exactly one, which proves that every condition is needed.
  struct Case {
    const char *what;
    bool oldSystem, keyMissing, bridgeProcess;
    bool locked;
  } cases[] = {
      {"every condition", true, true, true, true},
      {"newer system", false, true, true, false},
      {"printer key present", true, false, true, false},
      {"the application's own process", true, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(reach.Set(u"Office", c.oldSystem, c.keyMissing));
    vx::SetExecutableWindowsPath(c.bridgeProcess ? u"C:\\Windows\\SysWOW64\\SPLWOW64.EXE" : ownProgram);
    // Both start as false, so if the step never ran, the check of the position below would fail
    // and not pass by accident.
    bool caption = false, position = false;
    EXPECT_EQ(Open({Do([&](HWND d) {
                      vx::ui::ClickRow(GetDlgItem(d, kListView), 3);
                      caption = Enabled(d, kCaption);
                      position = Enabled(d, kCapPos);
                    }),
                    Press(IDCANCEL)}),
              IDCANCEL);
    // Put back before the checks, so that neither the next case nor a later test runs under the
    // print host's path.
    vx::SetExecutableWindowsPath(ownProgram);
    EXPECT_EQ(caption, !c.locked);
    EXPECT_TRUE(position) << "only the caption text is locked";
  }
}

// Follows one entry from Add to the list handed over by OK. It is appended as third and moved up
// twice, so the order 1, 3-5, 7 becomes 7, 1, 3-5.
TEST_F(PerPageDialog, EditsTheJobsListAndOkHandsItOver) {
  const int r = Open({Do([&](HWND d) {
                        // The job's list 3 with its start and end rows; the
                        // start row is selected and nothing of an entry can
                        // be edited.
                        ASSERT_EQ(Rows(d), 4);
                        EXPECT_EQ(Selected(d), 0);
                        EXPECT_EQ(Cell(d, 1, 0), u"1");
                        EXPECT_EQ(Cell(d, 2, 0), u"3-5");
                        for (int id : {kUp, kDown, kDelete, kPage, kValue, kInsert}) EXPECT_FALSE(Enabled(d, id)) << id;
                        EXPECT_TRUE(Enabled(d, kAdd));
                        // A new entry: typed, set two-sided, given tab paper
                        // and a caption, moved to the top.
                        vx::ui::Click(GetDlgItem(d, kAdd));
                        // Four rows plus the new one. The entry goes in before the end row, which
                        // moves from row 3 to row 4, so the new entry is selected in row 3.
                        ASSERT_EQ(Rows(d), 5);
                        EXPECT_EQ(Selected(d), 3);
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kPage));
                        Type(d, kPage, u"7");
                        EXPECT_EQ(Cell(d, 3, 0), u"7");
                        Choose(d, 0, kPpsTypeTwoSided);
                        Choose(d, 1, 1);  // tab paper on
                        EXPECT_TRUE(Enabled(d, kCaption));
                        Type(d, kCaption, u"Part B");
                        // Two steps take the entry from row 3 to row 1. That is as high as it can
                        // go, because row 0 is the start row, and so Up is disabled afterwards.
                        vx::ui::Click(GetDlgItem(d, kUp));
                        vx::ui::Click(GetDlgItem(d, kUp));
                        EXPECT_EQ(Selected(d), 1);
                        EXPECT_EQ(Cell(d, 1, 0), u"7");
                        EXPECT_FALSE(Enabled(d, kUp));
                        EXPECT_TRUE(Enabled(d, kDown));
                        // The engine checked the edited entry of this
                        // dialog, never the model context's.
                        EXPECT_EQ(g_editedPages, (std::vector<std::u16string>{u"7", u"7"}));
                        // The state counts lists from 0, so the job's list 3 is index 2 here.
                        EXPECT_EQ(g_seen->listIndex, 2);
                        EXPECT_NE(g_seen, &Ctx_Current()->perPageEdit);
                        std::filesystem::create_directories("pictures");
                        EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/per_page_137.png"));
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  // The unary plus here and below passes the macro a plain value instead of a reference to the
  // structure's member.
  ASSERT_EQ(+List(2).count, 3u);
  EXPECT_EQ(std::u16string(At(2, 0).szPageNumber), u"7");
  EXPECT_EQ(+At(2, 0).nPrintType, DWORD(kPpsTypeTwoSided));
  EXPECT_EQ(+At(2, 0).fgUseTabPaper, 1u);
  EXPECT_EQ(std::u16string(At(2, 0).tabText.szText), u"Part B");
  EXPECT_EQ(std::u16string(At(2, 1).szPageNumber), u"1");
  EXPECT_EQ(std::u16string(At(2, 2).szPageNumber), u"3-5");
  // The stored indexes have to follow the new order: after the move they run 1, 2, 3 again, not 3,
  // 1, 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+At(2, i).nIndex, DWORD(i + 1));
  EXPECT_EQ(+List(0).count, 1u);
}

// The model's input check of the page-number and caption fields runs while
// the user types: a model that refuses the letter "x" in them has it taken
// out of the field and of the entry.
TEST_F(PerPageDialog, TypingFollowsTheModelsInputCheck) {
  BYTE x[] = {'x'};
  TBLimitInfo noX{};
  const DWORD lengths[] = {kTBLenNone, 0, 0};  // type, minimum, maximum
  // The three numbers are written as raw bytes 24 bytes into the range structure. The offset
  // depends on its layout and must be changed together with it.
  std::memcpy(reinterpret_cast<BYTE *>(&noX.range) + 24, lengths, sizeof lengths);
  noX.range.minimum = noX.range.maximum = kTBNoLimit;
  // Deny mode with a table of one byte: every letter passes except "x".
  noX.tables[kTBLetters] = {kTBModeDeny, 1, x};
  noX.check.kind = kTBCheckFilter;
  std::vector<TBLimitEntry *> rows;
  for (const char *name : {"PerPageNumber", "PerPageCaption"}) {
    TBLimitEntry *row = TBLimit_FindByName(Ctx_Current(), name);
    ASSERT_NE(row, nullptr) << name;
    // The row belongs to the model context while noX lives on this test's stack, so the pointer
    // has to be taken out again before the test returns.
    row->limit = &noX;
    rows.push_back(row);
  }
  std::u16string page, caption;
  const int r = Open({Do([&](HWND d) {
                        vx::ui::Click(GetDlgItem(d, kAdd));
                        Type(d, kPage, u"1x2");
                        Choose(d, 1, 1);  // tab paper on
                        Type(d, kCaption, u"Pxrt B");
                        page = Field(d, kPage);
                        caption = Field(d, kCaption);
                      }),
                      Press(IDOK)});
  // Comes before the checks, since the ASSERT further down can leave the test and would otherwise
  // leave the context pointing at a dead local.
  for (TBLimitEntry *row : rows) row->limit = nullptr;
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(page, u"12");
  EXPECT_EQ(caption, u"Prt B");
  ASSERT_EQ(+List(2).count, 3u);
  EXPECT_EQ(std::u16string(At(2, 2).szPageNumber), u"12");
  EXPECT_EQ(std::u16string(At(2, 2).tabText.szText), u"Prt B");
}

// Shows the two stages of checking. Some input is taken back while it is typed; other input stays
// in the field and is refused only when the user tries to leave the entry, which then stays
// selected with the focus on the faulty field.
TEST_F(PerPageDialog, ChecksShowTheirMessagesAndKeepTheEntry) {
  const int r = Open({Do([&](HWND d) {
                        HWND rows = GetDlgItem(d, kListView);
                        vx::ui::ClickRow(rows, 2);
                        EXPECT_EQ(Field(d, kPage), u"3-5");
                        // "0" is taken back as it is typed.
                        Type(d, kPage, u"0");
                        EXPECT_EQ(Field(d, kPage), u"3-5");
                        // Pages 1-2 printed overlap page 1 of the first
                        // entry: 230 with the shared page, the entry stays.
                        Type(d, kPage, u"1-2");
                        // Queued before the click, because the message box comes up inside it and
                        // blocks until it is answered. The same order is kept for each refusal
                        // below.
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::ClickRow(rows, 1);
                        EXPECT_EQ(Selected(d), 2);
                        ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text, u"These pages are given more than once: 1");
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kPage));
                        // "2-" may be typed but not left: 232.
                        Type(d, kPage, u"2-");
                        EXPECT_EQ(Field(d, kPage), u"2-");
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::ClickRow(rows, 0);
                        EXPECT_EQ(Selected(d), 2);
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The page list is not valid. Use numbers from 1, commas and hyphens.");
                        // Makes the pages valid again, so that the next refusal can come only from
                        // the insert count.
                        Type(d, kPage, u"6");
                        // An insert count outside its range: 2 and 65.
                        Type(d, kInsert, u"99");
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::ClickRow(rows, 0);
                        EXPECT_EQ(Selected(d), 2);
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kInsert));
                        // The third message of the test: the overlap, the invalid page list and
                        // now the count.
                        ASSERT_EQ(vx::ui::MessageBoxes().size(), 3u);
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The value entered is not valid. Enter a number of inserted sheets from 1 to 20.");
                        Type(d, kInsert, u"3");
                        // A 40-digit count is refused, never wrapped.
                        Type(d, kInsert, u"4294967299429496729942949672994294967299");
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::ClickRow(rows, 0);
                        EXPECT_EQ(Selected(d), 2);
                        Type(d, kInsert, u"3");
                        // With pages and count both valid, the entry can be left at last and the
                        // selection really moves.
                        vx::ui::ClickRow(rows, 1);
                        EXPECT_EQ(Selected(d), 1);
                        // An entry without pages can't be left, nor can the
                        // dialog: 3 and 131 each time.
                        vx::ui::Click(GetDlgItem(d, kAdd));
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::ClickRow(rows, 2);
                        EXPECT_EQ(Selected(d), 3);
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text, u"Nothing was entered. Enter the page numbers.");
                        vx::ui::AnswerMessageBox(IDOK);
                        // OK runs the same check as leaving the row. It is refused, so the dialog
                        // stays open and the steps below can go on.
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        EXPECT_EQ(Selected(d), 3);
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text, u"Nothing was entered. Enter the page numbers.");
                        // Deleting the last entry leaves the end row and the
                        // default entry.
                        vx::ui::Click(GetDlgItem(d, kDelete));
                        // The end row has moved up from 4 to 3 and takes the selection. It isn't
                        // an entry, so the page field is empty and locked.
                        EXPECT_EQ(Selected(d), 3);
                        EXPECT_EQ(Rows(d), 4);
                        EXPECT_FALSE(Enabled(d, kPage));
                        EXPECT_EQ(Field(d, kPage), u"");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  ASSERT_EQ(+List(2).count, 2u);
  // Only the accepted values arrive: "6" and 3 inserted sheets, nothing of the refused texts or
  // the deleted entry.
  EXPECT_EQ(std::u16string(At(2, 1).szPageNumber), u"6");
  EXPECT_EQ(+At(2, 1).nListInsertPage, 3);
}

TEST_F(PerPageDialog, TabSheetsTakeSinglePagesOnly) {
  const int r = Open({Do([&](HWND d) {
                        // Row 2 is the entry "3-5". A range is what makes the choice of tab paper
                        // below fail.
                        vx::ui::ClickRow(GetDlgItem(d, kListView), 2);
                        vx::ui::AnswerMessageBox(IDOK);
                        Choose(d, 1, 1);
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"Tab paper is printed one page at a time. Enter a single page number to use tab "
                                  u"paper.");
                        EXPECT_EQ(vx::ui::MessageBoxes().back().caption, u"Settings");
                        EXPECT_EQ(+At(2, 1).fgUseTabPaper, 0u);
                        EXPECT_FALSE(Enabled(d, kCaption));
                        // A refused value is taken back too.
                        g_answers[kValue] = kCstRefused;
                        // The entry is two-sided, so this is a real change and the check below
                        // shows that it was undone.
                        Choose(d, 0, kPpsTypeOneSided);
                        EXPECT_EQ(+At(2, 1).nPrintType, DWORD(kPpsTypeTwoSided));
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
}

TEST_F(PerPageDialog, CancelGivesBackListsSettingsAndConflicts) {
  std::vector<std::vector<BYTE>> before;
  for (int k = 0; k < kPerPageListCount; ++k) {
    const PerPageList &l = List(k);
    // The snapshot takes the first 38 bytes of the list structure and then its entries. These lie
    // behind a pointer, so comparing the structure alone wouldn't notice an edited entry.
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE *>(&l), reinterpret_cast<const BYTE *>(&l) + 38);
    bytes.insert(bytes.end(), l.entries, l.entries + size_t(l.count) * kPerPageEntrySize);
    before.push_back(bytes);
  }
  const OEMDEV settingsBefore = settings();
  ModelContext *ctx = Ctx_Current();
  // A mark set before opening, so that it belongs to what Cancel must restore. The step below
  // clears it the way an engine run could.
  ctx->perPageCstStates[2][0].marked = 1;
  const int r = Open({Do([&](HWND d) {
                        vx::ui::ClickRow(GetDlgItem(d, kListView), 1);
                        Type(d, kPage, u"2");
                        vx::ui::Click(GetDlgItem(d, kDown));
                        ctx->perPageCstStates[2][0].marked = 0;
                        // The list of the first entry of the combo (list 1).
                        vx::ui::Pick(GetDlgItem(d, kListCombo), 0);
                        // The choice reaches the sheet's settings at once, not just on OK, which
                        // is why Cancel has to write the old number back.
                        EXPECT_EQ(+settings().CoverMFP.nPerPageList, 1);
                        EXPECT_EQ(Rows(d), 3);
                        // Changes a second list as well. Cancel has to restore every list that was
                        // touched, not just the one shown when it is pressed.
                        vx::ui::Click(GetDlgItem(d, kAdd));
                        Type(d, kPage, u"4");
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  for (int k = 0; k < kPerPageListCount; ++k) {
    const PerPageList &l = List(k);
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE *>(&l), reinterpret_cast<const BYTE *>(&l) + 38);
    bytes.insert(bytes.end(), l.entries, l.entries + size_t(l.count) * kPerPageEntrySize);
    EXPECT_EQ(bytes, before[size_t(k)]) << "list " << k + 1;
  }
  // Compares the whole settings structure byte by byte, so any setting changed on the way makes
  // the test fail.
  EXPECT_EQ(std::memcmp(&settingsBefore, &settings(), sizeof settingsBefore), 0);
  EXPECT_EQ(ctx->perPageCstStates[2][0].marked, 1);
  // The mark lives in the model context and not in the sheet, so the test clears it itself.
  ctx->perPageCstStates[2][0].marked = 0;
}

// Punch and Staple Setting opened from the dialog keep their own backup for
// their Cancel: after either ends with OK, Cancel of Per Page Setting still
// gives back the list chosen before and every other setting.
TEST_F(PerPageDialog, CancelAfterPunchOrStapleGivesBackTheSettings) {
  // These capabilities provide the two buttons that the loop presses.
  CmnDevCap *cap = Ctx_Current()->devCap;
  cap->bCapPPS_PunchSetting = 1;
  cap->bCapPPS_StapleSetting = 1;
  for (int button : {1107, 1100}) {
    SCOPED_TRACE(button);
    // Taken anew for each button, before the dialog opens and so before list 6 is chosen.
    const OEMDEV before = settings();
    int nested = 0;
    const int r = Open({Do([&](HWND d) {
                          HWND lists = GetDlgItem(d, kListCombo);
                          // Finds list 6 by its option value. Any list other than 3 would do; the
                          // point is a change made before the nested dialog opens.
                          for (int i = 0, n = int(SendMessageW(lists, CB_GETCOUNT, 0, 0)); i < n; ++i)
                            if (reinterpret_cast<const OptionRecord *>(SendMessageW(lists, CB_GETITEMDATA, i, 0))
                                    ->value == 6)
                              vx::ui::Pick(lists, i);
                          ASSERT_EQ(+settings().CoverMFP.nPerPageList, 6);
                          // Queued inside a step of the outer dialog, so it is used by the dialog
                          // that the next click opens. The counter proves that this dialog really
                          // ran.
                          vx::ui::AnswerDialog({Do([&](HWND) { ++nested; }), Press(IDOK)});
                          ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, button)));
                          // The nested OK must keep the outer dialog's choice. Restoring it is
                          // left to the outer Cancel.
                          EXPECT_EQ(+settings().CoverMFP.nPerPageList, 6);
                        }),
                        Press(IDCANCEL)});
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(nested, 1);
    // Checked apart from the byte comparison below, so that a failure names the likeliest culprit.
    EXPECT_EQ(+settings().CoverMFP.nPerPageList, 3);
    EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  }
}

TEST_F(PerPageDialog, ReadOnlySheetsLockTheEditors) {
  // Without permission the sheet is for viewing: the editors lock, but the list stays enabled so
  // that the entries can still be looked through.
  sheet_.state->bPermission = 0;
  const int r = Open({Do([&](HWND d) {
                        for (int id : {kListCombo, kAdd, kDelete, kPage, kIndexPaper}) EXPECT_FALSE(Enabled(d, id)) << id;
                        EXPECT_TRUE(Enabled(d, kListView));
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
}

// Two sheets of one model, each with a Per Page Setting dialog open: each
// dialog edits and hands the engine its own entry.
TEST_F(PerPageDialog, DialogsOfTwoSheetsKeepTheirOwnEdits) {
  // The fixture's lists and helpers belong to the first sheet, so this one gets its list number,
  // its empty lists and its entry by hand.
  vx::test::SampleSheet other;
  ASSERT_TRUE(other.Init(sample_.printer, false));
  Sheet_GetPrivateDevMode(&other.context)->CoverMFP.nPerPageList = 3;
  PageWorkArea *w = Sheet_GetWorkArea(&other.context);
  for (int k = 0; k < kPerPageListCount; ++k) {
    PerPageList empty{};
    w->apPerPageList[k] = PerPageList_Clone(&empty);
  }
  PerPageEntry eight = Entry(u"8", kPpsTypeOneSided);
  eight.nIndex = 1;
  ASSERT_TRUE(PerPageList_Append(static_cast<PerPageList *>(w->apPerPageList[2]), reinterpret_cast<BYTE *>(&eight)));
  // A copy of the edit state kept in the model context, which both sheets share. Neither dialog
  // may write to it, as the comparison at the end checks.
  const PerPageEditState untouched = Ctx_Current()->perPageEdit;
  const int r = Open({Do([&](HWND d) {
                        vx::ui::ClickRow(GetDlgItem(d, kListView), 1);
                        // The second dialog opens and closes entirely inside this step, while the
                        // first is open with entry "1" selected. That is the moment at which a
                        // shared edit state would be overwritten.
                        vx::ui::AnswerDialog({Do([&](HWND second) {
                                                vx::ui::ClickRow(GetDlgItem(second, kListView), 1);
                                                Choose(second, 0, kPpsTypeTwoSided);
                                              }),
                                              Press(IDOK)});
                        EXPECT_EQ(PerPageSettingDlg_Open(d, reinterpret_cast<LPARAM>(&other.context)), IDOK);
                        EXPECT_EQ(g_editedPages, std::vector<std::u16string>{u"8"});
                        CstPage page{};
                        // Asks for the first dialog's state after the second has ended: it must
                        // still hold "1" and not the "8" edited meanwhile.
                        page.window = d;
                        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(PerPage_EditState(&page)->entry)),
                                  u"1");
                        Choose(d, 0, kPpsTypeTwoSided);
                        EXPECT_EQ(g_editedPages, (std::vector<std::u16string>{u"8", u"1"}));
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+At(2, 0).nPrintType, DWORD(kPpsTypeTwoSided));
  const auto *theirs = static_cast<const PerPageList *>(w->apPerPageList[2]);
  EXPECT_EQ(+reinterpret_cast<const PerPageEntry *>(theirs->entries)->nPrintType, DWORD(kPpsTypeTwoSided));
  EXPECT_EQ(std::memcmp(&untouched, &Ctx_Current()->perPageEdit, sizeof untouched), 0);
  // TearDown frees the lists of the fixture's sheet only.
  for (size_t i = 0; i < sizeof w->apPerPageList / sizeof(void *); ++i)
    PerPageList_Free(static_cast<PerPageList *>(w->apPerPageList[i])), w->apPerPageList[i] = nullptr;
}

// An entry that conflicts with the job: the engine's corrected copy takes
// its place when the user accepts it (103); declined (104), the editors
// show the defaults.
TEST_F(PerPageDialog, CorrectionsOfConflictingEntries) {
  ModelContext *ctx = Ctx_Current();
  // The record of list 3, second entry, both counted from 0. It has to be the same entry as the
  // one corrected below.
  PerPageCstState &record = *Ctx_PerPageCstState(ctx, 2, 1);
  ASSERT_NE(record.rowCopy, nullptr);
  // A full copy of the entry with only the print type changed, because the dialog puts the whole
  // copy in the entry's place.
  PerPageEntry corrected = At(2, 1);
  corrected.nPrintType = kPpsTypeOneSided;
  // The record holds a global memory handle, so it must be locked to get an address and unlocked
  // before the dialog uses it.
  std::memcpy(GlobalLock(record.rowCopy), &corrected, sizeof corrected);
  GlobalUnlock(record.rowCopy);
  // At gives read-only access, hence the cast. The flags mark both entries as conflicting, so that
  // selecting either one brings up the correction.
  const_cast<PerPageEntry &>(At(2, 1)).fgConflict = 1;
  const_cast<PerPageEntry &>(At(2, 0)).fgConflict = 1;
  g_answers[kListView] = 103;
  const int r = Open({Do([&](HWND d) {
                        vx::ui::ClickRow(GetDlgItem(d, kListView), 2);
                        // Both cells show the print type. Row 1 is one-sided, so equal words mean
                        // that the corrected copy was taken over.
                        EXPECT_EQ(Cell(d, 2, 1), Cell(d, 1, 1));  // now one-sided as well
                        EXPECT_EQ(Field(d, kPage), u"3-5");
                        g_answers[kListView] = 104;
                        vx::ui::ClickRow(GetDlgItem(d, kListView), 1);
                        EXPECT_EQ(Field(d, kPage), u"");
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(+At(2, 1).nPrintType, DWORD(kPpsTypeTwoSided));  // Cancel
}

// Sub-dialogs not built yet open nothing and change nothing.
TEST_F(PerPageDialog, SubDialogButtonsWithoutTheirDialogs) {
  const int r = Open({Do([&](HWND d) {
                        // The cast gives the braced list a single element type, as a plain number
                        // and an enum value don't mix there.
                        for (int id : {1095, int(kIndexPaper)}) vx::ui::Click(GetDlgItem(d, id));
                        EXPECT_EQ(Rows(d), 4);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+List(2).count, 2u);
}

// Help opens the dialog's topic; with the developer's keys held and the
// printer's "ClipTest" set it reports instead whether the texts, the combo
// items and the lines of the setting list fit, and opens no help.
TEST_F(PerPageDialog, HelpOrTheTextFitReport) {
  vx::test::ClipTestRun clip(sample_.printer, sample_.env->DriverDir());
  ASSERT_TRUE(clip.ok());
  const int r = Open({Do([&](HWND d) { clip.PressHelpTwice(d); }), Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  // Help is pressed twice, yet a single topic was opened: the other press produced the report
  // instead.
  EXPECT_EQ(clip.topics, std::vector<ULONG_PTR>{3200});
  const std::string &report = clip.report;
  for (const char *line : {"********** Per Page Settings - Edit List Dialog Start", "PerPageListName Combo -- \"",
                           "PerPageSettingChange Combo -- \"", "PerPageTabPosition Combo -- \"",
                           "PerPageAddEdit List -- \"", "********** Per Page Settings - Edit List Dialog Finish"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

// Tab positions: entries with their own position keep it, the others follow
// the previous tab sheet by first page.
// On every sample model, everything the dialog offers has its words: the
// column titles and every cell of an entry row, every line of Setting
// Change and every value its combo offers for that line.
TEST(PerPageTexts, NoCellOrChoiceIsBlankOnAnySampleModel) {
  // Each model gets its own sheet, lists and cleanup within the loop, since no fixture is used
  // here.
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    const std::string name(model, model + std::char_traits<char16_t>::length(model));
    SCOPED_TRACE(name);
    vx::ui::ResetScript();
    vx::test::SampleModel sample;
    ASSERT_TRUE(sample.Select(model));
    vx::test::SampleSheet sheet;
    ASSERT_TRUE(sheet.Init(sample.printer, false));
    PerPagePopups_Install();
    PageHooks_Install();
    Page_SetConstraintRunner(Engine);
    g_answers.clear();
    OEMDEV *oem = Sheet_GetPrivateDevMode(&sheet.context);
    oem->CoverMFP.bUsePerPageSet = 1;
    oem->CoverMFP.nPerPageList = 1;
    PageWorkArea *work = Sheet_GetWorkArea(&sheet.context);
    for (int k = 0; k < kPerPageListCount; ++k) {
      PerPageList empty{};
      work->apPerPageList[k] = PerPageList_Clone(&empty);
    }
    // A new entry as the dialog makes it from the model's defaults, on tab
    // paper with a caption, so that every column has something to say.
    auto *list = static_cast<PerPageList *>(work->apPerPageList[0]);
    list->tab.nNumberOfTab = 5;
    const ModelContext *ctx = Ctx_Current();
    PerPageEntry e{};
    // Starts from the model's default entry and lays the default print type and staple over it.
    // The paper source is replaced only when the model names one; with 0 the entry keeps its own.
    std::memcpy(&e, ctx->defaultPerPageEntry, sizeof e);
    e.nPrintType = DWORD(ctx->perPageDefaultPrintType);
    e.nStaple = ctx->perPageDefaultStaple;
    if (ctx->perPageDefaultPaperSource) e.nPaperSource = DWORD(ctx->perPageDefaultPaperSource);
    e.szPageNumber[0] = u'2';
    e.fgUseTabPaper = 1;
    e.tabText.szText[0] = u'A';
    e.nIndex = 1;
    ASSERT_TRUE(PerPageList_Append(list, reinterpret_cast<const BYTE *>(&e)));

    // Collects the places without words while the dialog is open and reports them after it has
    // closed, so one run lists all gaps of all models.
    std::vector<std::string> blank;
    auto text = [](HWND combo, int i) {
      WCHAR t[260] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t));
      return std::u16string(t);
    };
    vx::ui::AnswerDialog({Do([&](HWND d) {
                            HWND view = GetDlgItem(d, kListView);
                            // The number of columns is asked of the header control, so the check
                            // covers whatever columns this model shows.
                            HWND header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
                            const int columns = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
                            EXPECT_GT(columns, 1);
                            for (int c = 0; c < columns; ++c) {
                              WCHAR title[128] = {};
                              LVCOLUMNW col{};
                              col.mask = LVCF_TEXT;
                              col.pszText = title;
                              col.cchTextMax = 128;
                              SendMessageW(view, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
                              if (!title[0]) blank.push_back("title of column " + std::to_string(c));
                              WCHAR cell[128] = {};
                              LVITEMW item{};
                              item.iSubItem = c;
                              item.pszText = cell;
                              item.cchTextMax = 128;
                              SendMessageW(view, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
                              if (!cell[0]) blank.push_back("cell of column " + vx::ToUtf8(title));
                            }
                            // The entry has to be selected first: the setting lines and their
                            // values are those of the selected entry.
                            vx::ui::ClickRow(view, 1);
                            HWND kinds = GetDlgItem(d, kKinds), values = GetDlgItem(d, kValue);
                            const int lines = int(SendMessageW(kinds, LB_GETCOUNT, 0, 0));
                            EXPECT_GT(lines, 0);
                            for (int line = 0; line < lines; ++line) {
                              WCHAR row[300] = {};
                              SendMessageW(kinds, LB_GETTEXT, line, reinterpret_cast<LPARAM>(row));
                              const std::u16string r(row);
                              const size_t tab = r.find(u'\t');
                              const std::string what = vx::ToUtf8(r.substr(0, tab));
                              // A line reads as name, tab, value. It counts as blank when the name
                              // is empty (tab at 0), when there is no tab at all, or when nothing
                              // follows the tab.
                              if (tab == 0 || tab == std::u16string::npos || tab + 1 == r.size())
                                blank.push_back("Setting Change line \"" + vx::ToUtf8(r) + "\"");
                              vx::ui::Pick(kinds, line);
                              // Counted after the pick, because the combo is filled anew for each
                              // line.
                              for (int i = 0, n = int(SendMessageW(values, CB_GETCOUNT, 0, 0)); i < n; ++i)
                                if (text(values, i).empty())
                                  blank.push_back("choice " + std::to_string(i) + " of " + what);
                            }
                            std::filesystem::create_directories("pictures");
                            EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/per_page_137_" + name + ".png"));
                          }),
                          Press(IDCANCEL)});
    EXPECT_EQ(PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet.context)), IDCANCEL);
    for (const std::string &b : blank) ADD_FAILURE() << name << ": " << b << " is blank";
    // Undone for each model, before its sheet goes out of scope at the end of the loop body.
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotPerPageSetting, nullptr);
    for (int k = 0; k < kPerPageListCount; ++k) {
      PerPageList_Free(static_cast<PerPageList *>(work->apPerPageList[k]));
      work->apPerPageList[k] = nullptr;
    }
  }
}

// Checks the numbering on bare lists, without a dialog. Expected positions are in list order, even
// though they are worked out in the order of the first pages.
TEST(PerPageTabs, PositionsFollowFirstPages) {
  struct Case {
    std::vector<std::pair<const char16_t *, DWORD>> entries;  // pages, own position
    std::vector<int> positions;
  };
  // With 5 tabs the sixth sheet wraps to 1. In the second case page 5 has its own position 1, so
  // page 6 goes on with 2. In the third, "2" gets 1, "2,5" keeps its 4, "9" follows with 5 and the
  // entry without pages gets 0.
  const Case cases[] = {
      {{{u"1", 0}, {u"2", 0}, {u"3", 0}, {u"4", 0}, {u"5", 0}, {u"6", 0}}, {1, 2, 3, 4, 5, 1}},
      {{{u"1", 0}, {u"2", 0}, {u"3", 0}, {u"4", 0}, {u"5", 1}, {u"6", 0}}, {1, 2, 3, 4, 1, 2}},
      // Order by first page, not by list order; no number, no position.
      {{{u"9", 0}, {u"", 0}, {u"2", 0}, {u"2,5", 4}}, {5, 0, 1, 4}},
  };
  for (const Case &c : cases) {
    // The entries start zeroed, which ends the page texts copied without a terminator. Position 0
    // means that the entry has none of its own.
    std::vector<PerPageEntry> entries(c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      std::u16string_view pages(c.entries[i].first);
      std::copy(pages.begin(), pages.end(), entries[i].szPageNumber);
      entries[i].fgUseTabPaper = 1;
      entries[i].tabText.nTabPos = c.entries[i].second;
    }
    PerPageList list{};
    list.count = DWORD(entries.size());
    // The list only borrows the vector's storage, so it must not go to PerPageList_Free.
    list.entries = reinterpret_cast<BYTE *>(entries.data());
    list.tab.nNumberOfTab = 5;
    // Room for 8 entries, passed on as the limit below. A case with more entries needs larger
    // arrays.
    int first[8], positions[8];
    PerPage_TabSequence(&list, first, positions, 8);
    EXPECT_EQ(std::vector<int>(positions, positions + entries.size()), c.positions);
  }
}

TEST(PerPageRows, IconsByPrintTypeTabPaperAndDuplex) {
  struct Case {
    DWORD type, tab;
    int duplex, icon;
  };
  // Without tab paper, types 0 and 4 give icon 0, 1 gives 1 and 2 gives 2, while 3 follows the
  // job's duplex. On tab paper, 0 and 4 give 3, and 1 and 3 give 4. The result is -1 where no icon
  // fits: type 3 with duplex 5, or type 2 on tab paper.
  const Case cases[] = {{0, 0, 1, 0}, {4, 0, 2, 0}, {1, 0, 2, 1}, {2, 0, 1, 2}, {3, 0, 1, 1}, {3, 0, 2, 2},
                        {3, 0, 5, -1}, {0, 1, 1, 3}, {4, 1, 1, 3}, {1, 1, 1, 4}, {3, 1, 2, 4}, {2, 1, 1, -1}};
  for (const Case &c : cases) {
    PerPageEntry e{};
    e.nPrintType = c.type;
    e.fgUseTabPaper = c.tab;
    EXPECT_EQ(PerPage_RowIcon(&e, c.duplex), c.icon) << c.type << " " << c.tab << " " << c.duplex;
  }
  // A null entry is answered from the job's duplex alone, with the same results as type 3 without
  // tab paper: 1 gives icon 1 and 2 gives icon 2.
  EXPECT_EQ(PerPage_RowIcon(nullptr, 1), 1);
  EXPECT_EQ(PerPage_RowIcon(nullptr, 2), 2);
}

}  // namespace
