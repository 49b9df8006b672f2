// The overlay dialogs over a document sheet of a sample printer, with form
// files in the system root and the user's form list in the registry: the
// stored-form check, the form information, Import, Delete in place and
// through the delete dialog, Cancel after a list change, the download
// tool's failure, and the shared folder's checks on network folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>
#include <drawtextex.h>
#include <shlobj.h>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "overlay/overlay_popups.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "user_helpers/user_helpers.h"
#include "vx/gdi_surface.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

namespace fs = std::filesystem;
namespace ui = vx::ui;
using ui::Do;
using ui::Press;

// Reports every constraint run as completed and changes nothing, so the settings the tests read
// back come from the dialogs alone.
unsigned WINAPI Engine(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

std::u16string Text(HWND dialog, int id) {
  WCHAR buffer[1000] = {};
  GetDlgItemTextW(dialog, id, buffer, 1000);
  return buffer;
}
// Cuts each character to one byte, which is right for the ASCII texts compared here and would
// garble others.
std::string Narrow(const std::u16string &s) { return std::string(s.begin(), s.end()); }
std::u16string Wide(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// LB_GETTEXT is given no buffer size, so a row has to fit the 700 characters.
std::vector<std::u16string> Rows(HWND dialog, int id) {
  std::vector<std::u16string> rows;
  const LRESULT n = SendDlgItemMessageW(dialog, id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR row[700] = {};
    SendDlgItemMessageW(dialog, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
    rows.push_back(row);
  }
  return rows;
}

// A cell of the form information table (3170).
std::u16string TableCell(HWND dialog, int row, int column) {
  WCHAR text[100] = {};
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = text;
  it.cchTextMax = 100;
  SendDlgItemMessageW(dialog, 3170, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&it));
  return std::u16string(text);
}

// Saves what the dialog looks like under "pictures" in the working directory; a test fails if the
// file cannot be written, but the picture is compared with nothing.
void Picture(HWND dialog, const char *name) {
  fs::create_directories("pictures");
  EXPECT_TRUE(vx::gdi::WritePng(ui::PaintWindow(dialog), std::string("pictures/") + name));
}

// A form file: "VFM1" version 2, its ANSI name, A4 portrait colour at `dpi`.
void WriteForm(const std::u16string &path, const std::string &name, int dpi, size_t bytes = 224) {
  std::vector<uint8_t> data(224, 0);
  std::memcpy(data.data(), "VFM1", 4);
  data[4] = 2, data[6] = 224;
  std::memcpy(data.data() + 16, name.data(), std::min<size_t>(name.size(), 64));
  // Page size in tenths of a millimetre: 210 by 297 mm is A4.
  const int32_t w = 2100, h = 2970;
  std::memcpy(data.data() + 80, &w, 4);
  std::memcpy(data.data() + 84, &h, 4);
  data[88] = 2;
  data[90] = 1;
  // Low byte first: 600 is 0x0258 and is stored as 58 02, 1200 is 0x04B0 and is stored as B0 04.
  data[92] = static_cast<uint8_t>(dpi & 0xFF), data[93] = static_cast<uint8_t>(dpi >> 8);
  // A smaller `bytes` cuts the file short. At 100 the fields filled above are still in it, as they
  // end before byte 94, so its length alone sets it apart from a readable form.
  data.resize(bytes);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed ASSERT leaves just this helper; the calling test goes on.
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &wrote, nullptr);
  CloseHandle(f);
}

// Counts the sheet notifications of the dialogs opened over it.
int g_changed = 0;
// The owner window takes the place of the property sheet: a dialog reports a change to it with
// PSM_CHANGED. SetUp sets the count back to 0.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) ++g_changed;
  return DefWindowProcW(window, message, wParam, lParam);
}

// The file the next Import picks; empty plays a user who cancels. Steps of a running script change
// it between two presses of Import.
std::u16string g_choice;
int Choose(HWND, const WCHAR *, WCHAR *chosen, size_t capacity) {
  if (g_choice.empty()) return 0;
  // The copy takes the closing null along when `capacity` allows it.
  std::memcpy(chosen, g_choice.c_str(), std::min(g_choice.size() + 1, capacity) * sizeof(WCHAR));
  return 1;
}

// Gives each test a sample printer, an open sheet, an owner window and three form files, two of
// them on the user's list. Tests adjust the capability record and the settings, queue the answers
// to the dialogs, open one, and then compare the settings, the registry list and the number of
// change notices.
class OverlayDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    // The model has to be selected first: cap() reads the current model context, and the sheet is
    // opened on the sample's printer.
    ASSERT_TRUE(sample_.Select(Model()));
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    OverlayPopups_Install();
    OverlayInfo_SetFileChooser(Choose);
    Page_SetConstraintRunner(Engine);
    // The record belongs to the model context, so the tests change it in place. The copy is taken
    // before the first change; TearDown puts it back, and the test of each model uses it to return
    // to the model's own values.
    saved_ = cap();
    // These two choose the template. With both at 1 the tests get dialog 119; the first at 0 gives
    // 195 with the device's registrations, and the second at 2 gives 212 with the second form.
    cap().nCapOverlay_DlgType = 1;
    cap().nCapSoftOverlay_DlgType = 1;
    cap().bCapOverlay_Shared = 0;
    cap().bCapOverlayInfoColor = 1;
    cap().bCapOverlayInfoDelButton = 0;
    cap().bCapPrinterOverlay_DLMgr = 1;
    g_changed = 0;
    g_choice.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = u"VxOverlayOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, u"VxOverlayOwner", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    CreateDirectoryW(u"C:\\forms", nullptr);
    WriteForm(u"C:\\forms\\alpha.vfm", "Alpha", 600);
    WriteForm(u"C:\\forms\\beta.vfm", "Beta", 1200);
    // Exists on disk but stays off the list, so that Import has something new to add.
    WriteForm(u"C:\\forms\\gamma.vfm", "Gamma", 600);
    SetList({u"C:\\forms\\alpha.vfm", u"C:\\forms\\beta.vfm"});
    oem().bOverlay = 1;
    // Positions count from 0 while the registry names count from Form1: position 0 is alpha.vfm. A
    // position of -1 means no form is chosen.
    oem().nFormListPos = 0;
    oem().nFormListPos2p = -1;
    oem().bEnable2p = 0;
  }
  void TearDown() override {
    cap() = saved_;
    // Every queued answer must have been used; one left over means that a dialog or question the
    // test expected never came up.
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(ui::PendingMessageBoxAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    OverlayInfo_SetFileChooser(nullptr);
    for (PopupSlot s : {kSlotOverlayInfo, kSlotOverlayDelete, kSlotOverlaySharedFolder}) Popup_SetSlot(s, nullptr);
    PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
    // The dialogs leave their lists open in the sheet's work area. They are closed here, and the
    // pointers cleared so that nothing later uses or closes them again.
    if (work && work->pFormList) Form_CloseList(work->pFormList), work->pFormList = nullptr;
    if (work && work->pDevOvlList) DevOvl_CloseList(work->pDevOvlList), work->pDevOvlList = nullptr;
    DestroyWindow(owner_);
    ui::ResetScript();
  }
  // Called from SetUp and not from a constructor, so that the override of a derived fixture takes
  // effect.
  virtual const char16_t *Model() const { return u"VX-C4030"; }
  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  OEMDEV &oem() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  // Opens the key that holds the form list of this printer and driver; the caller closes it.
  HKEY Key() {
    WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
    Cmn_GetPrinterName(sample_.printer, printer, MAX_PATH);
    Cmn_GetDriverName(sample_.printer, driver, MAX_PATH);
    HKEY key = nullptr;
    EXPECT_EQ(Form_OpenKey(Ctx_Current()->vendorKeyName, printer, driver, true, &key), ERROR_SUCCESS);
    return key;
  }
  // Writes FormCount and Form1 onwards. Values with higher numbers from a longer earlier list stay
  // in the key, so a test that must not meet them deletes them itself.
  void SetList(const std::vector<std::u16string> &paths) {
    HKEY key = Key();
    DWORD count = static_cast<DWORD>(paths.size());
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
    for (size_t i = 0; i < paths.size(); ++i) {
      const std::u16string name = u"Form" + Wide(std::to_string(i + 1));
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(paths[i].c_str()),
                     static_cast<DWORD>((paths[i].size() + 1) * sizeof(WCHAR)));
    }
    RegCloseKey(key);
  }
  // Goes by FormCount, so a value that is counted but missing shows up as an empty entry and fails
  // the comparison.
  std::vector<std::u16string> StoredList() {
    HKEY key = Key();
    DWORD count = 0, size = sizeof count;
    RegQueryValueExW(key, u"FormCount", nullptr, nullptr, reinterpret_cast<BYTE *>(&count), &size);
    std::vector<std::u16string> out;
    for (DWORD i = 1; i <= count; ++i) {
      WCHAR value[300] = {};
      // Two bytes are held back so that the zeroed last character ends the text even if the stored
      // value has no null.
      DWORD bytes = sizeof value - 2;
      const std::u16string name = u"Form" + Wide(std::to_string(i));
      RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE *>(value), &bytes);
      out.push_back(value);
    }
    RegCloseKey(key);
    return out;
  }
  int Open(std::vector<ui::Step> steps) {
    // The steps are queued first because the dialog is modal: the call below returns when the
    // script has closed it. It answers 1 for OK or for a Cancel after a list change, and 2 for a
    // plain Cancel.
    ui::AnswerDialog(std::move(steps));
    return OverlayInfoDlg_Open(owner_, reinterpret_cast<LPARAM>(&sheet_.context));
  }

  vx::test::SampleModel sample_;
  // Declared after the sample so that it is destroyed before the printer it was opened on.
  vx::test::SampleSheet sheet_;
  CmnDevCap saved_{};
  HWND owner_ = nullptr;
};

TEST_F(OverlayDialogs, FormInformationAndImport) {
  oem().nOverlay = 3;
  EXPECT_EQ(Open({Do([](HWND d) {
                    // The rows show file names without their folder and follow the order of the
                    // registry list.
                    EXPECT_EQ(Rows(d, 1326), (std::vector<std::u16string>{u"alpha.vfm", u"beta.vfm"}));
                    EXPECT_EQ(SendDlgItemMessageW(d, 1326, LB_GETCURSEL, 0, 0), 0);
                    const std::string info = Narrow(Text(d, 1436));
                    EXPECT_NE(info.find("Form Name:\tAlpha\r\nFile Name:\talpha.vfm\r\nFolder:\tC:\\forms\r\n\r\n"),
                              std::string::npos)
                        << info;
                    EXPECT_NE(info.find("Orientation:\tPortrait\r\nColor:\tColor\r\nResolution:\t600 dpi\r\n"),
                              std::string::npos)
                        << info;
                    Picture(d, "overlay_info_119.png");
                  }),
                  // A cancelled choice and a file already listed change nothing.
                  Press(1277), Do([](HWND) { g_choice = u"C:\\FORMS\\ALPHA.VFM"; }), Press(1277),
                  Do([](HWND d) {
                    // Two presses of Import have passed by now: one with an empty choice, one with
                    // alpha.vfm spelled in capitals. Paths are thus compared without regard to
                    // case.
                    EXPECT_EQ(g_changed, 0);
                    EXPECT_EQ(Rows(d, 1326).size(), 2u);
                    g_choice = u"C:\\forms\\gamma.vfm";
                  }),
                  Press(1277),
                  Do([](HWND d) {
                    EXPECT_EQ(Rows(d, 1326).back(), u"gamma.vfm");
                    // One notice for the one import that added a form.
                    EXPECT_EQ(g_changed, 1);
                  }),
                  ui::Choose(1272, 0), Press(IDCANCEL)}),
            1);  // the list changed: Cancel keeps it and the choice
  EXPECT_EQ(StoredList(), (std::vector<std::u16string>{u"C:\\forms\\alpha.vfm", u"C:\\forms\\beta.vfm",
                                                      u"C:\\forms\\gamma.vfm"}));
  EXPECT_EQ(+oem().nOverlay, 3);  // the pages went back
  // Without a list change Cancel puts everything back and answers 2.
  EXPECT_EQ(Open({ui::Choose(1272, 0), Press(IDCANCEL)}), 2);
  EXPECT_EQ(+oem().nOverlay, 3);
  // The first row of the pages combo stores 2 in nOverlay, and the second row of the placement
  // combo stores 1 in nFormLaying. OK keeps both, where the Cancel before left nOverlay at 3.
  EXPECT_EQ(Open({ui::Choose(1272, 0), ui::Choose(1275, 1), Press(IDOK)}), 1);
  EXPECT_EQ(+oem().nOverlay, 2);
  EXPECT_EQ(+oem().nFormLaying, 1);
}

// Without a chooser of its own, Import asks with the form files' open
// dialog for the sheet's printer, started at the selected form's folder.
TEST_F(OverlayDialogs, ImportAsksWithTheFormFileOpenDialog) {
  OverlayInfo_SetFileChooser(nullptr);
  std::u16string folder;
  EXPECT_EQ(Open({Do([&](HWND) {
                    // Queued from inside the outer dialog's script, just before the press of
                    // Import that opens the file dialog, so that the answer goes to that dialog.
                    ui::AnswerDialog({Do([&](HWND open) {
                                        WCHAR text[MAX_PATH] = {};
                                        SendMessageW(open, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
                                        folder = text;
                                      }),
                                      ui::SetText(edt1, u"C:\\forms\\gamma.vfm"), Press(IDOK)});
                  }),
                  Press(1277),
                  Do([](HWND d) {
                    EXPECT_EQ(Rows(d, 1326).back(), u"gamma.vfm");
                    EXPECT_EQ(g_changed, 1);
                  }),
                  Press(IDOK)}),
            1);
  EXPECT_EQ(StoredList(), (std::vector<std::u16string>{u"C:\\forms\\alpha.vfm", u"C:\\forms\\beta.vfm",
                                                      u"C:\\forms\\gamma.vfm"}));
  // The folder of alpha.vfm, the form selected at position 0.
  EXPECT_EQ(Narrow(folder), "C:\\forms\\");
}

TEST_F(OverlayDialogs, StoredChoicesThatCannotBeRead) {
  // `position` is written to the settings before the dialog opens; `storedPosition` and `overlay`
  // are what must be there while it is open. For example, position 7 in a list of one form becomes
  // 0, and a list without a readable form gives -1 and switches the overlay off.
  struct Case {
    const char *what;
    std::vector<std::u16string> list;
    SHORT position;
    SHORT storedPosition;
    BYTE overlay;
  } cases[] = {
      {"readable", {u"C:\\forms\\alpha.vfm"}, 0, 0, 1},
      {"truncated, with own forms", {u"C:\\forms\\short.vfm", u"C:\\forms\\alpha.vfm"}, 0, 0, 1},
      {"foreign file", {u"C:\\forms\\foreign.vfm", u"C:\\forms\\alpha.vfm"}, 0, 0, 1},
      {"beyond the list", {u"C:\\forms\\alpha.vfm"}, 7, 0, 1},
      {"no readable form at all", {u"C:\\forms\\short.vfm"}, 0, -1, 0},
      {"600-character value", {u"C:\\" + std::u16string(600, u'x')}, 0, -1, 0},
  };
  WriteForm(u"C:\\forms\\short.vfm", "Short", 600, 100);
  {
    HANDLE f = CreateFileW(u"C:\\forms\\foreign.vfm", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    // Starts like a PostScript file and lacks the "VFM1" mark of a form file.
    WriteFile(f, "%!PS-Adobe", 10, &wrote, nullptr);
    CloseHandle(f);
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
    // Closes the list left by the case before, so that its entries do not carry over into this
    // one.
    if (work->pFormList) Form_CloseList(work->pFormList), work->pFormList = nullptr;
    HKEY key = Key();
    // A case with a single path writes Form1 alone, and Form2 of an earlier case would still be in
    // the key.
    RegDeleteValueW(key, u"Form2");
    RegCloseKey(key);
    SetList(c.list);
    oem().bOverlay = 1;
    oem().nFormListPos = c.position;
    // Opened twice: first with Cancel, which must bring back even a position that cannot be used,
    // then with OK.
    EXPECT_EQ(Open({Press(IDCANCEL)}), 2);
    EXPECT_EQ(+oem().nFormListPos, c.position);  // Cancel put it back
    EXPECT_EQ(Open({Do([&](HWND) {
                      // Read while the dialog is still open, which shows that the correction is
                      // made at opening and does not wait for OK.
                      EXPECT_EQ(+oem().nFormListPos, c.storedPosition);
                      EXPECT_EQ(+oem().bOverlay, c.overlay);
                    }),
                    Press(IDOK)}),
              1);
  }
}

TEST_F(OverlayDialogs, TwoFormsTable) {
  cap().nCapSoftOverlay_DlgType = 2;
  // The second form is chosen but not switched on, as bEnable2p is still 0 from SetUp; the check
  // box 3168 does that halfway through the script.
  oem().nFormListPos2p = 1;
  oem().nOverlay = 2;
  auto width = [](HWND d, int column) {
    return static_cast<int>(SendDlgItemMessageW(d, 3170, LVM_GETCOLUMNWIDTH, column, 0));
  };
  EXPECT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Rows(d, 3169), Rows(d, 1326));
                    // The 600 dpi form fits the sample's job, the 1,200 dpi one does not.
                    auto usable = [&](int row) {
                      // A row's item data is the pointer to its form entry.
                      return Form_IsUsable(reinterpret_cast<FormEntry *>(
                          SendDlgItemMessageW(d, 1326, LB_GETITEMDATA, row, 0)));
                    };
                    EXPECT_EQ(usable(0), 1u);
                    EXPECT_EQ(usable(1), 0u);
                    // The second form's column is there from the start but has no width until the
                    // second form is switched on.
                    EXPECT_EQ(width(d, 2), 0);
                    // Every label fits its column with the cell's margins.
                    HWND table = GetDlgItem(d, 3170);
                    HDC dc = GetDC(table);
                    HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(table, WM_GETFONT, 0, 0)));
                    for (int row = 0, rows = int(SendMessageW(table, LVM_GETITEMCOUNT, 0, 0)); row < rows; ++row) {
                      const std::u16string label = TableCell(d, row, 0);
                      SIZE size{};
                      GetTextExtentPoint32W(dc, label.c_str(), int(label.size()), &size);
                      EXPECT_GE(width(d, 0), size.cx + 8) << Narrow(label);
                    }
                    SelectObject(dc, font);
                    ReleaseDC(table, dc);
                    EXPECT_EQ(TableCell(d, 0, 1), u"Alpha");
                    EXPECT_EQ(TableCell(d, 0, 2), u"");
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 3169)));
                  }),
                  ui::SetCheck(3168, true),
                  Do([&](HWND d) {
                    // Both value columns get the same share once the second form is on.
                    EXPECT_EQ(width(d, 1), width(d, 2));
                    EXPECT_GT(width(d, 2), 0);
                    // The label column on the dialog's face colour, the values
                    // on the list's own.
                    HWND table = GetDlgItem(d, 3170);
                    HBITMAP shot = ui::PaintWindow(table);
                    ASSERT_NE(shot, nullptr);
                    RECT row{};
                    // LVM_GETITEMRECT reads from `left` which rectangle is wanted and then
                    // overwrites it with the result.
                    row.left = LVIR_BOUNDS;
                    SendMessageW(table, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
                    // The picture is the dialog's: table points move by the
                    // table's place.
                    POINT origin{0, 0};
                    ClientToScreen(table, &origin);
                    RECT frame{};
                    GetWindowRect(d, &frame);
                    HDC mem = CreateCompatibleDC(nullptr);
                    HGDIOBJ old = SelectObject(mem, shot);
                    auto pixel = [&](int x, int y) {
                      return GetPixel(mem, origin.x - frame.left + x, origin.y - frame.top + y);
                    };
                    // Sampled one pixel inside the corner of each cell, away from the text, so the
                    // colour is that of the background.
                    EXPECT_EQ(pixel(row.left + 1, row.top + 1), GetSysColor(COLOR_3DFACE));
                    EXPECT_EQ(pixel(row.left + width(d, 0) + 1, row.top + 1), GetSysColor(COLOR_WINDOW));
                    // The picture is taken out of the memory DC before the DC is deleted.
                    SelectObject(mem, old);
                    DeleteDC(mem);
                    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 3169)));
                    // The last row names each form's resolution as the model does.
                    const int last = int(SendDlgItemMessageW(d, 3170, LVM_GETITEMCOUNT, 0, 0)) - 1;
                    // alpha.vfm was written with 600 dpi and beta.vfm with 1200, so the two
                    // columns must differ.
                    EXPECT_EQ(TableCell(d, last, 1), u"600 dpi");
                    EXPECT_EQ(TableCell(d, last, 2), u"1200 dpi");
                    Picture(d, "overlay_info_212.png");
                  }),
                  Press(IDOK)}),
            1);
  // OK stores the switch that was ticked in the dialog and leaves the second form's position as it
  // was.
  EXPECT_EQ(+oem().bEnable2p, 1);
  EXPECT_EQ(+oem().nFormListPos2p, 1);
}

// Each sample model's own Overlay Information, with a 600 and a 1,200 dpi
// form: the resolution row reads each form's resolution as the model names it.
class OverlayInformationOfEachModel : public OverlayDialogs, public ::testing::WithParamInterface<const char16_t *> {
 protected:
  const char16_t *Model() const override { return GetParam(); }
};

TEST_P(OverlayInformationOfEachModel, ResolutionRowNamesBothForms) {
  // Takes back the dialog types and switches that the base SetUp forced, since here the model's
  // own values are under test.
  cap() = saved_;  // the model's own kind of dialog
  if (saved_.nCapOverlay_DlgType == 0)
    GTEST_SKIP() << "the model keeps its forms in the device: its dialog lists their registrations, not form files";
  // Position 1 is beta.vfm, the 1200 dpi form, which fills the third column of the table.
  oem().nFormListPos2p = 1;
  oem().nOverlay = 2;
  const std::string model = Narrow(GetParam());
  EXPECT_EQ(Open({ui::SetCheck(3168, true), Do([&](HWND d) {
                    const int rows = int(SendDlgItemMessageW(d, 3170, LVM_GETITEMCOUNT, 0, 0));
                    ASSERT_GT(rows, 0);
                    EXPECT_EQ(TableCell(d, rows - 1, 1), u"600 dpi");
                    // A class the model offers in two forms names both, as
                    // the 8 and 1 bit 1,200 dpi of the VX-C9080.
                    EXPECT_EQ(TableCell(d, rows - 1, 2),
                              model == "VX-C9080" ? u"1200 dpi (8 bit/1 bit)" : u"1200 dpi");
                    Picture(d, ("overlay_info_212_" + model + ".png").c_str());
                  }),
                  Press(IDCANCEL)}),
            2);
}

// Runs the test once for each model; the fixture's Model() hands the name to SetUp.
INSTANTIATE_TEST_SUITE_P(SampleModels, OverlayInformationOfEachModel,
                         ::testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"));

TEST_F(OverlayDialogs, DeleteInPlaceAndThroughTheDeleteDialog) {
  // In place: No keeps the form, Yes takes it off the list and the choice.
  ui::AnswerMessageBox(IDNO);
  // The questions take these answers in the order they were queued: the first press of Delete
  // meets No, the second meets Yes.
  ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(Open({Press(1278), Do([](HWND d) { EXPECT_EQ(Rows(d, 1326).size(), 2u); }), Press(1278),
                  Do([](HWND d) {
                    EXPECT_EQ(Rows(d, 1326), (std::vector<std::u16string>{u"beta.vfm"}));
                    // With the chosen form gone nothing is selected, so the information text is
                    // empty although beta.vfm is still listed.
                    EXPECT_EQ(Text(d, 1436), u"");
                    // The refused deletion sent no notice; the one counted belongs to the Yes.
                    EXPECT_EQ(g_changed, 1);
                  }),
                  Press(IDCANCEL)}),
            1);
  EXPECT_EQ(StoredList(), (std::vector<std::u16string>{u"C:\\forms\\beta.vfm"}));
  ASSERT_EQ(ui::MessageBoxes().size(), 2u);
  // The question names the file it is about to take off the list.
  EXPECT_NE(Narrow(ui::MessageBoxes()[1].text).find("alpha.vfm"), std::string::npos);
  EXPECT_EQ(ui::MessageBoxes()[1].type & MB_YESNO, static_cast<UINT>(MB_YESNO));

  // Through the delete dialog: the last form goes, Close stores no choice.
  cap().bCapOverlayInfoDelButton = 1;
  ui::AnswerMessageBox(IDYES);
  // Two scripts are queued, taken in the order the dialogs open: this one for the information
  // dialog, the next for the delete dialog that its Delete button opens.
  ui::AnswerDialog({Press(1278),  // opens 223
                    Do([](HWND d) {
                      EXPECT_TRUE(Rows(d, 1326).empty());
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1326)));
                    }),
                    Press(IDCANCEL)});
  // 3563 deletes the selected form, beta.vfm, the last on the list; 3567 closes the dialog.
  ui::AnswerDialog({Press(3563), Press(3567)});
  EXPECT_EQ(OverlayInfoDlg_Open(owner_, reinterpret_cast<LPARAM>(&sheet_.context)), 1);
  EXPECT_TRUE(StoredList().empty());
  // No form is left to choose, so the position falls to -1 and the Cancel of the information
  // dialog does not bring the old one back.
  EXPECT_EQ(+oem().nFormListPos, -1);
}

TEST_F(OverlayDialogs, DeleteDialogOnItsOwn) {
  SetList({u"C:\\forms\\alpha.vfm", u"C:\\forms\\beta.vfm"});
  oem().nOverlay = 3;
  ui::AnswerMessageBox(IDYES);
  ui::AnswerDialog({Do([](HWND d) {
                      // This dialog adds the name stored in the form file after the file name,
                      // which the information dialog's list does not.
                      EXPECT_EQ(Rows(d, 3561), (std::vector<std::u16string>{u"alpha.vfm (Alpha)", u"beta.vfm (Beta)"}));
                      WCHAR text[100] = {};
                      LVITEMW it{};
                      it.iSubItem = 1;
                      it.pszText = text;
                      it.cchTextMax = 100;
                      // Row 6 of the table, second column: the resolution of the selected
                      // alpha.vfm.
                      SendDlgItemMessageW(d, 3565, LVM_GETITEMTEXTW, 6, reinterpret_cast<LPARAM>(&it));
                      EXPECT_EQ(std::u16string(text), u"600 dpi");
                      Picture(d, "overlay_delete_223.png");
                    }),
                    Press(3563), Do([this](HWND d) {
                      EXPECT_EQ(Rows(d, 3561), (std::vector<std::u16string>{u"beta.vfm (Beta)"}));
                      // Changed behind the dialog's back while it is open, so that the value 3
                      // found afterwards can only come from the dialog restoring it.
                      oem().nOverlay = 5;
                    }),
                    Press(IDCANCEL)});
  EXPECT_EQ(OverlayDeleteDlg_Open(owner_, reinterpret_cast<LPARAM>(&sheet_.context)), 1);
  EXPECT_EQ(+oem().nOverlay, 3);  // Escape after a deletion: the pages go back, the deletion stays
  EXPECT_EQ(StoredList(), (std::vector<std::u16string>{u"C:\\forms\\beta.vfm"}));
  // Opened again without deleting anything, the same key press answers 2.
  ui::AnswerDialog({Press(IDCANCEL)});
  EXPECT_EQ(OverlayDeleteDlg_Open(owner_, reinterpret_cast<LPARAM>(&sheet_.context)), 2);
}

TEST_F(OverlayDialogs, DeviceOverlaysAndTheDownloadTool) {
  cap().nCapOverlay_DlgType = 0;
  HKEY key = Key();
  // In this mode the same FormCount and Form1 values hold registrations, not paths. The text
  // before the first comma is the form's file name and the next its description, shown as
  // "LETTERHEAD (Company)".
  const std::u16string reg = u"LETTERHEAD,Company,1";
  DWORD count = 1;
  RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
  RegSetValueExW(key, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE *>(reg.c_str()),
                 static_cast<DWORD>((reg.size() + 1) * 2));
  RegCloseKey(key);
  oem().nFormListPos = 0;
  EXPECT_EQ(Open({Do([](HWND d) {
                    ASSERT_EQ(Rows(d, 1326).size(), 1u);
                    // rfind with position 0 finds the text at the very start or not at all, so
                    // whatever follows the bracket is left open.
                    EXPECT_EQ(Narrow(Rows(d, 1326)[0]).rfind("LETTERHEAD (Company)", 0), 0u);
                    Picture(d, "overlay_info_195.png");
                  }),
                  Press(1143),  // the form management dialog is not in the driver yet: nothing changes
                  Do([](HWND) { EXPECT_EQ(g_changed, 0); }),
                  // The download tool is not installed here: its button is off.
                  Do([](HWND d) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1210))); }), Press(IDOK)}),
            1);
  EXPECT_EQ(+oem().nFormListPos, 0);
  // Without the model's download tool the button is not shown at all.
  cap().bCapPrinterOverlay_DLMgr = 0;
  EXPECT_EQ(Open({Do([](HWND d) { EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1210))); }), Press(IDCANCEL)}), 2);
}

// Adds network folders to the base fixture: "\\srv\forms" is the directory unc/srv/forms under the
// system root.
class SharedFolder : public OverlayDialogs {
 protected:
  void SetUp() override {
    // Has to come first, because cap() and dev() need the selected model and the opened sheet.
    OverlayDialogs::SetUp();
    cap().bCapOverlay_Shared = 1;
    dev().Overlay_Shared = 1;
    unc_ = vx::SysRootDir() + "/unc/srv";
    fs::create_directories(unc_ + "/forms");
    fs::create_directories(unc_ + "/readonly");
    // Can be listed but not written, which leads to the last of the three refusals.
    chmod((unc_ + "/readonly").c_str(), 0555);
    // The folder at opening. It is not created on disk, as the dialog checks a path at OK and not
    // when it opens.
    SetFolder(u"\\\\srv\\forms\\old");
  }
  void TearDown() override {
    // Write permission is given back so that the directory can be cleared away or used again.
    chmod((unc_ + "/readonly").c_str(), 0755);
    OverlayDialogs::TearDown();
  }
  DevOption &dev() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  std::u16string Folder() { return std::u16string(dev().szSharedFormFolder); }
  void SetFolder(const std::u16string &f) {
    std::memset(dev().szSharedFormFolder, 0, sizeof dev().szSharedFormFolder);
    // Copies no null; the clearing above supplies it, so the text must be shorter than the field.
    std::memcpy(dev().szSharedFormFolder, f.c_str(), f.size() * 2);
  }
  std::string unc_;
};

TEST_F(SharedFolder, NetworkFoldersOnly) {
  struct Case {
    const char16_t *path;
    const char *message;  // null: taken
  } cases[] = {
      {u"C:\\forms", "Enter the name of a network folder"},
      {u"\\\\", "Enter the name of a network folder"},
      {u"\\\\srv\\missing", "The folder cannot be opened"},
      {u"\\\\srv\\readonly", "Forms cannot be saved in this folder"},
      {u"\\\\srv\\forms", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    // Also empties the record of message boxes, so that each case counts its own.
    ui::ResetScript();
    SetFolder(u"\\\\srv\\forms\\old");
    // A refused path leaves the dialog open for the Cancel step; an accepted one closes it at OK
    // and that step is never reached.
    ui::AnswerDialog({Do([](HWND d) { Picture(d, "overlay_shared_folder_221.png"); }), ui::SetText(3291, c.path),
                      Press(IDOK), Press(IDCANCEL)});
    const int answer = OverlaySharedFolderDlg_Open(owner_, reinterpret_cast<LPARAM>(&sheet_.context));
    if (c.message) {
      EXPECT_EQ(answer, 2);
      ASSERT_EQ(ui::MessageBoxes().size(), 1u);
      EXPECT_EQ(Narrow(ui::MessageBoxes()[0].text).rfind(c.message, 0), 0u) << Narrow(ui::MessageBoxes()[0].text);
      EXPECT_EQ(Folder(), u"\\\\srv\\forms\\old");  // Cancel restores the folder at opening
    } else {
      EXPECT_EQ(answer, 1);
      EXPECT_TRUE(ui::MessageBoxes().empty());
      EXPECT_EQ(Folder(), c.path);
      ui::PendingDialogAnswers();
      // Drops what is left of the script after an accepted path, before the next case or TearDown
      // looks for unused answers.
      ui::ResetScript();
    }
  }
}

TEST_F(SharedFolder, BrowseShowsThePathInTheStatusLine) {
  // Long enough to overflow the status line; the short last folder "more" shows which part the cut
  // keeps.
  fs::create_directories(unc_ + "/forms/a very long folder name of the shared overlay forms of the whole office floor kept for every department and every printer/more");
  const std::u16string chosen = u"\\\\srv\\forms\\a very long folder name of the shared overlay forms of the whole office floor kept for every department and every printer\\more";
  std::u16string status;
  // The path field is compared after the browser has closed, so this covers the way from the
  // browser's choice into the dialog.
  ui::AnswerDialog({Press(3292), Do([&](HWND d) { EXPECT_EQ(Text(d, 3291), chosen); }), Press(IDCANCEL)});
  // The folder browser.
  ui::AnswerDialog({Do([&](HWND b) {
                      // TRUE says that the selection is given as a path and not as an item list.
                      // The browser then reports the new selection to the dialog's callback, which
                      // writes the status line read next.
                      SendMessageW(b, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
                      status = Text(b, SHBROWSE_ID_STATUS);
                    }),
                    ui::SetText(SHBROWSE_ID_FOLDER, chosen), Press(IDOK)});
  EXPECT_EQ(OverlaySharedFolderDlg_Open(owner_, reinterpret_cast<LPARAM>(&sheet_.context)), 2);
  // The browser's choice had already been stored in the device options, and Cancel still brings
  // back the folder from opening.
  EXPECT_EQ(Folder(), u"\\\\srv\\forms\\old");
  // The path fits the status line with the ellipsis before its last folder.
  EXPECT_NE(status.find(u"..."), std::u16string::npos) << Narrow(status);
  EXPECT_EQ(status.substr(status.size() - 5), u"\\more") << Narrow(status);
  EXPECT_EQ(status.substr(0, 5), u"\\\\srv") << Narrow(status);
}

}  // namespace
