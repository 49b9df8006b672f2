// The device overlay settings over a sheet of a sample printer: the back
// repeating the front, densities typed and checked, a side's placement
// that takes no density, OK without a printed side, Cancel, and the colour
// lines a model turns off.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "composition/device_overlays.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/rlva_client.h"
#include "devcom/session/rlva_session.h"
#include "device_overlays/device_overlay_popups.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_picture.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "page_framework/msg_box.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "select_option.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
using ui::Do;
using ui::Press;

// Control ids of the settings dialog. Each back control is its front counterpart plus 12, such as
// density 3121 and 3133.
enum : int {
  kFrontPrint = 3114, kFrontName = 3116, kFrontColor = 3119, kFrontDensity = 3121, kFrontPlace = 3125,
  kBackPrint = 3126, kBackName = 3128, kBackColor = 3131, kBackDensity = 3133, kBackPlace = 3137,
  kSame = 3138, kPages = 3140, kList = 3110,
};

// Changes nothing and reports completion, so the values the tests find in the settings come from
// the dialog and not from a constraint run.
unsigned WINAPI Engine(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

// The row of `combo` whose option value is `value`; -1 without one.
int RowOfValue(HWND dialog, int combo, int value) {
  // Name rows follow the overlay file order and need not match the numbers, so a row is looked up
  // by the option value behind it. The first match wins, and rows without an option record are
  // skipped.
  const int n = static_cast<int>(SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const auto *o = reinterpret_cast<const OptionRecord *>(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, i, 0));
    if (o && o->value == value) return i;
  }
  return -1;
}

// Column 0 holds the labels, 1 the front's attributes and 2 the back's. The buffer starts zeroed,
// so a cell that yields no text comes back as an empty string.
std::u16string Cell(HWND dialog, int row, int column) {
  WCHAR text[128] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  SendDlgItemMessageW(dialog, kList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Opens the settings dialog over a sheet whose front prints overlay 3 and whose back is set to
// overlay 7 but not printed. The dialog writes to the sheet's private settings as the user works,
// so tests read info() even while it is open.
class DevOvlSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    // On a network port, so that the device at that address can be asked.
    ASSERT_TRUE(sample_.Select(u"VX-C4030", u"Office", u"192.0.2.10:9100"));
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    DeviceOverlayPopups_Install();
    Page_SetConstraintRunner(Engine);
    PageWorkArea *w = work();
    // Readies the names table that the loop below writes into; TearDown releases the names.
    WO_ResetDeviceOverlayTable(nullptr, &sheet_.context);
    ASSERT_NE(+w->pDevOvlNames, nullptr);
    // What the device reported for overlays 3 and 7.
    for (auto [n, name, paper] : {std::tuple{3, u"*Letterhead", u"A4"}, std::tuple{7, u"*Invoice", u"Letter"}}) {
      std::u16string a(name), b(paper);
      // Overlay n lives at index n - 1. Two bytes a character plus the terminator are copied, so
      // "*Invoice" takes 18.
      std::memcpy(w->pDevOvlNames[n - 1], a.c_str(), (a.size() + 1) * 2);
      std::memcpy(w->devOvlRows[n - 1].szPaper, b.c_str(), (b.size() + 1) * 2);
      w->devOvlRows[n - 1].bPresent = 1;
    }
    OemDevOvlInfo &i = info();
    // Clears the whole block first, so the flags not set below, such as back printing and
    // same-as-front, start at 0.
    i = OemDevOvlInfo{};
    i.bDevOvlSurfacePrint = 1;
    // In order: overlay number, colour, density and placement. The back gets different values for
    // the first three, so a copy from front to back can be seen.
    i.DevOvlSurface = {3, 1, 60, 0};
    i.DevOvlBack = {7, 2, 40, 0};
    i.nDevOvlPages = 0;
    // Taken last, after the overlay values are in place, because the Cancel test compares the
    // whole record with it byte by byte.
    std::memcpy(&before_, Sheet_GetPrivateDevMode(&sheet_.context), sizeof before_);
  }
  // Both popup slots are emptied, since the settings dialog can open the file list as a second
  // dialog. Unused scripted answers fail the test.
  void TearDown() override {
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotDevOverlayInfo, nullptr);
    Popup_SetSlot(kSlotDevOvlDevFile, nullptr);
    if (PageWorkArea *w = work()) WO_ReleaseDeviceOverlayNames(w);
    ui::ResetScript();
  }
  PageWorkArea *work() { return Sheet_GetWorkArea(&sheet_.context); }
  // A reference into the live settings. Tests that assign it to a plain OemDevOvlInfo get a
  // snapshot that later clicks do not change.
  OemDevOvlInfo &info() { return Sheet_GetPrivateDevMode(&sheet_.context)->DevOvlInfo; }
  // Queues the script first, because the open call returns only when the dialog has ended.
  int Open(std::vector<ui::Step> steps) {
    ui::AnswerDialog(std::move(steps));
    return DevOverlayInfoDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  static void Picture(HWND d, const char *name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(vx::gdi::WritePng(ui::PaintWindow(d), std::string("pictures/") + name));
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  OEMDEV before_{};
};

// The back repeats the front: turning it on copies the four front values at
// once; a later front choice follows on the back; the back's own controls
// stay disabled; OK keeps it.
TEST_F(DevOvlSettings, SameAsFrontCopiesTheFrontToTheBack) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Cell(d, 0, 1), u"*Letterhead");
                    EXPECT_EQ(Cell(d, 1, 1), u"A4");
                    // The back column describes overlay 7 although the back is not printed yet.
                    EXPECT_EQ(Cell(d, 0, 2), u"*Invoice") << "the back number's attributes";
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kBackPrint)));
                    EXPECT_TRUE(Enabled(d, kBackName));
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kSame)));
                    // Read with the dialog still open: the copy happens at the click and does not
                    // wait for OK. The expected 3, 1, 60, 0 are the front's values from SetUp; the
                    // back had 7, 2, 40, 0.
                    const OemDevOvlInfo i = info();
                    EXPECT_EQ(+i.DevOvlBack.nDevOvlNo, 3);
                    EXPECT_EQ(+i.DevOvlBack.nDevOvlColor, 1);
                    EXPECT_EQ(+i.DevOvlBack.nDevOvlDensity, 60);
                    EXPECT_EQ(+i.DevOvlBack.nDevOvlPlacement, 0);
                    EXPECT_EQ(Cell(d, 0, 2), u"*Letterhead");
                    // Printing is on for the back, so it is the repeat that disables these
                    // controls; they were enabled just before.
                    for (int id : {kBackName, kBackColor, kBackDensity, kBackPlace}) EXPECT_FALSE(Enabled(d, id)) << id;
                    const int seven = RowOfValue(d, kFrontName, 7);
                    ASSERT_GE(seven, 0);
                    ASSERT_TRUE(ui::Pick(GetDlgItem(d, kFrontName), seven));
                    EXPECT_EQ(+info().DevOvlBack.nDevOvlNo, 7);
                    // The disabled back combo has to show the new choice as well, not only the
                    // stored number.
                    EXPECT_EQ(SendDlgItemMessageW(d, kBackName, CB_GETCURSEL, 0, 0),
                              SendDlgItemMessageW(d, kFrontName, CB_GETCURSEL, 0, 0));
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kFrontDensity), u"75"));
                    // Typing reaches the back in the same way as a pick from a combo does.
                    EXPECT_EQ(+info().DevOvlBack.nDevOvlDensity, 75);
                    Picture(d, "device_overlay_3108.png");
                  }),
                  Press(IDOK)}),
            IDOK);
  const OemDevOvlInfo i = info();
  EXPECT_EQ(+i.bDevOvlSameSurface, 1);
  EXPECT_EQ(+i.bDevOvlBackPrint, 1);
  EXPECT_EQ(+i.DevOvlBack.nDevOvlNo, 7);
  EXPECT_EQ(+i.DevOvlSurface.nDevOvlDensity, 75);
  EXPECT_EQ(+i.DevOvlBack.nDevOvlDensity, 75);
}

// Densities: typing cuts at the first non-digit and stores a valid number
// at once on either side; a printed side's invalid density keeps the
// dialog at OK with the focus on it; an unprinted side's is held to the
// limits.  Placement 2 takes no density.
TEST_F(DevOvlSettings, DensitiesAreCheckedAndStoredOnBothSides) {
  HWND focus = nullptr;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    // The text is cut at the "x", so the 7 after it is lost too and 45 remains;
                    // merely dropping the letter would have given 457.
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kFrontDensity), u"45x7"));
                    WCHAR text[16] = {};
                    GetDlgItemTextW(d, kFrontDensity, text, 16);
                    EXPECT_EQ(std::u16string(text), u"45");
                    EXPECT_EQ(+info().DevOvlSurface.nDevOvlDensity, 45);
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kBackPrint)));
                    // Stores 90 as the back's last valid density, which the check at the end of
                    // this test relies on.
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kBackDensity), u"90"));
                    EXPECT_EQ(+info().DevOvlBack.nDevOvlDensity, 90) << "the back is stored as it is typed too";
                    const int two = RowOfValue(d, kFrontPlace, 2);
                    ASSERT_GE(two, 0);
                    // Placement 2 disables the density box, and going back to placement 0 enables
                    // it again.
                    ASSERT_TRUE(ui::Pick(GetDlgItem(d, kFrontPlace), two));
                    EXPECT_FALSE(Enabled(d, kFrontDensity));
                    ASSERT_TRUE(ui::Pick(GetDlgItem(d, kFrontPlace), RowOfValue(d, kFrontPlace, 0)));
                    EXPECT_TRUE(Enabled(d, kFrontDensity));
                    // 5 is below 20: refused while the front is printed.
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kFrontDensity), u"5"));
                    // Queued before the click, because the message box opens while the click on OK
                    // is still being handled.
                    ui::AnswerMessageBox(IDOK);
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, IDOK)));
                    focus = GetFocus();
                    // Focus on the offending box also shows that the dialog stayed open after the
                    // refused OK.
                    EXPECT_EQ(focus, GetDlgItem(d, kFrontDensity));
                    // The back unprinted: its 5 is held to the limits instead.
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kFrontDensity), u"50"));
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kBackDensity), u"5"));
                    // Turns back printing off while its box still shows 5, which is below the
                    // limit of 20. The OK that follows is accepted.
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kBackPrint)));
                  }),
                  Press(IDOK)}),
            IDOK);
  // One box in all, from the front's 5. The unprinted back's 5 brought up none.
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  const OemDevOvlInfo i = info();
  EXPECT_EQ(+i.DevOvlSurface.nDevOvlDensity, 50);
  // The typed 5 never reached the settings, so the 90 from earlier is still there.
  EXPECT_EQ(+i.DevOvlBack.nDevOvlDensity, 90) << "its last valid density";
  EXPECT_EQ(+i.bDevOvlBackPrint, 0);
}

// OK with neither side printed says so and stays; Cancel puts every
// setting back.
TEST_F(DevOvlSettings, NoSidePrintedKeepsTheDialogAndCancelRestores) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    // Changes a stored value first, so that Cancel has more to undo than the print
                    // flag.
                    ASSERT_TRUE(ui::Pick(GetDlgItem(d, kFrontName), RowOfValue(d, kFrontName, 7)));
                    // SetUp left the back unprinted, so this click leaves neither side printed.
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kFrontPrint)));
                    ui::AnswerMessageBox(IDOK);
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, IDOK)));
                    EXPECT_TRUE(IsWindow(d));
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_NE(ui::MessageBoxes()[0].text.find(u"front or the back"), std::u16string::npos);
  // Compares the whole record, which covers the picked number 7 and the print flag as well as
  // fields the dialog should not touch.
  EXPECT_EQ(std::memcmp(Sheet_GetPrivateDevMode(&sheet_.context), &before_, sizeof before_), 0);
}

// The front's "..." opens the device overlay file list with the front's
// number chosen; the number picked there becomes the front's (and, while
// the back repeats the front, the back's).
TEST_F(DevOvlSettings, TheFileListChoosesTheNumber) {
  int offered = 0;
  // Scripts are used in the order the dialogs open: this one drives the settings, the next one the
  // file list opened from it. Both must be queued before the dialog is opened, which is why the
  // test does not go through Open().
  ui::AnswerDialog({Do([&](HWND d) {
                      ASSERT_TRUE(ui::Click(GetDlgItem(d, kBackPrint)));
                      ASSERT_TRUE(ui::Click(GetDlgItem(d, kSame)));
                      ASSERT_TRUE(ui::Click(GetDlgItem(d, 3117)));
                      // The click returns only after the file list has closed, so the front combo
                      // already shows the picked number.
                      EXPECT_EQ(SendDlgItemMessageW(d, kFrontName, CB_GETCURSEL, 0, 0), RowOfValue(d, kFrontName, 12));
                    }),
                    Press(IDOK)});
  ui::AnswerDialog({Do([&](HWND list) {
                      // The settings dialog hands the front's number over in the work area, and
                      // the list returns its choice in the same field.
                      offered = work()->nDevOvlSelectedNo;
                      HWND rows = GetDlgItem(list, 3143);
                      LVITEMW none{};
                      none.stateMask = LVIS_SELECTED;
                      // Clears the row the list opened on, so the row chosen below is the only one
                      // selected.
                      SendMessageW(rows, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
                      LVITEMW on{};
                      on.stateMask = on.state = LVIS_SELECTED;
                      // Rows count from 0 and no order has been stored, so row 11 is overlay 12.
                      SendMessageW(rows, LVM_SETITEMSTATE, 11, reinterpret_cast<LPARAM>(&on));  // number 12
                    }),
                    Press(IDOK)});
  ASSERT_EQ(DevOverlayInfoDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), IDOK);
  EXPECT_EQ(offered, 3) << "the list opens on the front's number";
  const OemDevOvlInfo i = info();
  EXPECT_EQ(+i.DevOvlSurface.nDevOvlNo, 12);
  EXPECT_EQ(+i.DevOvlBack.nDevOvlNo, 12);
}

// The attribute list's background: the label column in the face colour, a
// side's column in the window colour while that side is printed.
TEST_F(DevOvlSettings, AttributeColumnsShowWhichSidesArePrinted) {
  std::vector<std::vector<COLORREF>> seen;
  Open({Do([&](HWND d) {
          HWND list = GetDlgItem(d, kList);
          // Samples the three columns at the moment it is called, so it can be repeated after each
          // click.
          auto columns = [&] {
            // One pixel a little inside each column's cell of the first row,
            // in the picture of the list alone.
            const vx::gdi::Image picture = vx::test::ControlPicture(list);
            RECT client{}, frame{};
            GetClientRect(list, &client);
            GetWindowRect(list, &frame);
            POINT origin{0, 0};
            // The cell rectangles are in client coordinates but the picture covers the whole
            // window, frame included. The client origin less the window corner gives the offset
            // between them.
            ClientToScreen(list, &origin);
            std::vector<COLORREF> row;
            for (int c = 0; c < 3; ++c) {
              // The message takes its input in the rectangle: `left` names the part wanted and
              // `top` the column. The answer then overwrites both.
              RECT cell{LVIR_BOUNDS, c, 0, 0};
              SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
              // With a 2-pixel frame and a cell ending at x = 100, the sample is taken at 2 + 100
              // - 3 = 99.
              const int x = origin.x - frame.left + cell.right - 3, y = origin.y - frame.top + cell.bottom - 2;
              // Pixels are stored row by row. at() throws on an index outside the picture instead
              // of reading past it.
              const uint32_t p = picture.pixels.at(static_cast<size_t>(y) * picture.width + static_cast<size_t>(x));
              // The picture keeps red in the high byte and COLORREF keeps it in the low one, so
              // the channels are rebuilt: 0x112233 becomes 0x332211.
              row.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
            }
            return row;
          };
          seen.push_back(columns());
          // The samples follow the printed sides: front only at first, both after this click, and
          // back only after the front is turned off.
          ASSERT_TRUE(ui::Click(GetDlgItem(d, kBackPrint)));
          seen.push_back(columns());
          ASSERT_TRUE(ui::Click(GetDlgItem(d, kFrontPrint)));
          seen.push_back(columns());
          Picture(d, "device_overlay_3108_back_only.png");
        }),
        Press(IDCANCEL)});
  const COLORREF face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW);
  // With equal colours the comparison below could not tell a printed column from an unprinted one.
  ASSERT_NE(face, window);
  EXPECT_EQ(seen, (std::vector<std::vector<COLORREF>>{{face, window, face}, {face, window, window},
                                                      {face, face, window}}));
}

// Get Device Info asks the device for its overlay list, with failures
// told to the user.
class DevOvlDeviceInfo : public DevOvlSettings {
 protected:
  // Puts a scripted device behind the real acquisition code: the client library is loaded, the
  // device's answers are set, and the work area gets the buffer and the com object that the
  // acquisition uses. The base SetUp runs first because it creates the sheet holding that work
  // area.
  void SetUp() override {
    DevOvlSettings::SetUp();
    device_ = std::make_unique<vx::test::RelvaneDevice>();
    ASSERT_NE(RLVA_LoadClient(), nullptr);
    RlvaAuthCapability cap{};
    std::strcpy(cap.authKind, "Device");
    cap.publicUser = 1;
    // The answer's body is the raw bytes of the structure, so it has to be filled in before this
    // call.
    device_->Script("GetAuthCapability", {0, "", Bytes(&cap, sizeof cap), 0});
    WO_DeviceServices services{};
    services.overlayListEx = [](HWND page, HANDLE printer, void *com, DevOption *options, OEMDEV *settings,
                                PageWorkArea *work) {
      // Turns the untyped com pointer back into the type that the acquisition takes; the other
      // arguments pass through unchanged.
      return DevCom_AcquireOverlayListEx(page, printer, static_cast<RlvaComObject *>(com), options, settings, work);
    };
    WO_SetDeviceServices(services);
    PageWorkArea *w = work();
    // Non-zero filler, so a buffer that was never filled does not look like an empty overlay list.
    buffer_.assign(kRlvaOverlayListSize, 0xEE);
    // The work area borrows the vector's storage, so buffer_ must not be resized while this
    // pointer is set.
    w->pOverlayListBuffer = buffer_.data();
    w->cbOverlayListBuffer = static_cast<DWORD>(buffer_.size());
    w->pRlvaCom = com_ = RLVACom_Create_Impl();
  }
  // Undoes SetUp from the outside in. The work area's pointers are cleared before what they point
  // to goes away, the com object is deleted before the client library is freed, and the base comes
  // last because work() needs its sheet.
  void TearDown() override {
    WO_SetDeviceServices({});
    if (PageWorkArea *w = work()) {
      w->pOverlayListBuffer = nullptr;
      w->cbOverlayListBuffer = 0;
      w->pRlvaCom = nullptr;
    }
    RLVACom_Delete_Impl(com_);
    RLVA_FreeClient();
    DevOvlSettings::TearDown();
  }
  // The explicit length keeps zero bytes; building the string from the pointer alone would stop at
  // the first one.
  static std::string Bytes(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }
  // Fills the rest of the field with zeros. A text as long as the field or longer leaves no
  // terminator.
  static void Put(char *field, size_t size, const char *text) { std::strncpy(field, text, size); }

  std::unique_ptr<vx::test::RelvaneDevice> device_;
  std::vector<uint8_t> buffer_;
  // Owned by the fixture: created at the end of SetUp and deleted in TearDown, while the work area
  // only borrows it.
  RlvaComObject *com_ = nullptr;
};

TEST_F(DevOvlDeviceInfo, GetDeviceInfoFillsTheListFromTheDevice) {
  // The office machine has no web-service interface: no button.
  Open({Do([](HWND d) { EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 3111))); })});
  // The high-speed machine has one.
  ASSERT_TRUE(vx::test::SelectOption(*Sheet_GetDeviceOptions(&sheet_.context), "OpMachine", "Fast"));
  auto list = std::make_unique<RlvaOverlayList>();
  *list = RlvaOverlayList{};
  // The third entry counts too, although it is not present; the loop over the answer has to meet
  // it to leave overlay 12 absent.
  list->nCount = 3;
  RlvaOverlayEntry &front = list->entries[0], &back = list->entries[1], &gone = list->entries[2];
  front.nNumber = 3;
  front.bPresent = 1;
  // The two escaped bytes are one character, U+00DC. The dialog shows it converted to UTF-16 and
  // puts a "*" before the name.
  Put(front.szName, sizeof front.szName, "Briefkopf \xC3\x9C");  // UTF-8
  Put(front.szPaper, sizeof front.szPaper, "A4");
  Put(front.szOrientation, sizeof front.szOrientation, "Lef");
  Put(front.szColor, sizeof front.szColor, "FullColor");
  Put(front.szResolution, sizeof front.szResolution, "Dpi600x600");
  front.nYear = 2026;
  Put(front.szMonth, sizeof front.szMonth, "05");
  Put(front.szDay, sizeof front.szDay, "17");
  back.nNumber = 7;
  back.bPresent = 1;
  Put(back.szName, sizeof back.szName, "Invoice 2");
  // Expected in the list as "Letter": the device's size names are translated for display, not
  // shown as they are. The same goes for the front's orientation, colour and resolution.
  Put(back.szPaper, sizeof back.szPaper, "In8_1_2x11");
  // Not on the device (any more).
  gone.nNumber = 12;
  Put(gone.szName, sizeof gone.szName, "Old");
  // The bytes are copied here, so the entries have to be complete by now.
  device_->Script("GetFileInfo", {0, "", Bytes(list.get(), sizeof *list), 0});
  // The count is compared before and after, so only boxes shown by this dialog matter.
  const size_t boxes = ui::MessageBoxes().size();
  ASSERT_EQ(Open({Do([&](HWND d) {
                    ASSERT_TRUE(IsWindowVisible(GetDlgItem(d, 3111)));
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, 3111)));
                    EXPECT_EQ(Cell(d, 0, 1), u"*Briefkopf \u00DC");
                    EXPECT_EQ(Cell(d, 1, 1), u"A4");
                    EXPECT_EQ(Cell(d, 2, 1), u"Portrait");
                    EXPECT_EQ(Cell(d, 3, 1), u"Full Color");
                    EXPECT_EQ(Cell(d, 4, 1), u"600 dpi");
                    EXPECT_EQ(Cell(d, 5, 1), u"2026/05/17");
                    EXPECT_EQ(Cell(d, 0, 2), u"*Invoice 2");
                    EXPECT_EQ(Cell(d, 1, 2), u"Letter");
                    // The back entry's year, month and day were left zeroed.
                    EXPECT_EQ(Cell(d, 5, 2), u"Unknown") << "no date reported";
                    Picture(d, "device_overlay_3108_device_info.png");
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(ui::MessageBoxes().size(), boxes) << "nothing to tell";
  EXPECT_EQ(+work()->bOverlaysAcquired, 1);
  // One click leads to a single request for the list.
  EXPECT_EQ(device_->Requests("GetFileInfo").size(), 1u);
  // Index 11 is overlay 12, the entry sent without its present flag.
  EXPECT_EQ(+work()->devOvlRows[11].bPresent, 0) << "an overlay the device no longer has";
}

TEST_F(DevOvlDeviceInfo, AnUnreachableDeviceIsToldAndChangesNothingShown) {
  ASSERT_TRUE(vx::test::SelectOption(*Sheet_GetDeviceOptions(&sheet_.context), "OpMachine", "Fast"));
  // From here on the request for the list fails, though the button is still shown because the
  // machine option was set above.
  device_->RemoveEntry();
  const size_t boxes = ui::MessageBoxes().size();
  ui::AnswerMessageBox(IDOK);
  ASSERT_EQ(Open({Do([&](HWND d) {
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, 3111)));
                    // This is the name SetUp stored, so the failed request overwrote nothing on
                    // display.
                    EXPECT_EQ(Cell(d, 0, 1), u"*Letterhead") << "the list as it was";
                    EXPECT_TRUE(IsWindow(d));
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  ASSERT_EQ(ui::MessageBoxes().size(), boxes + 1);
  WCHAR text[300] = {};
  // The expected text is loaded by its message number, so a change of wording does not break the
  // test.
  MsgText_Load(154, text, 300);
  // Guards the comparison below, which would also hold if both texts were empty.
  ASSERT_NE(text[0], 0);
  EXPECT_EQ(ui::MessageBoxes().back().text, std::u16string(text));
  // A failed request must not mark the overlays as acquired.
  EXPECT_EQ(+work()->bOverlaysAcquired, 0);
}

// A model that turns the overlay colour off hides both colour lines.
TEST_F(DevOvlSettings, ColourLinesHiddenWhenTheModelTurnsThemOff) {
  // This is the model context's own record, not a copy, so the old value is kept and put back at
  // the end.
  CmnDevCap *cap = Ctx_Current()->devCap;
  const int32_t kept = cap->nCapPrinter2OverlayColor;
  // The dialog is opened once for each value. The run with 1 shows that the lines can be visible
  // at all, so the hidden result with 0 means something.
  for (int32_t setting : {1, 0}) {
    cap->nCapPrinter2OverlayColor = setting;
    Open({Do([&](HWND d) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(d, kFrontColor)) != FALSE, setting != 0);
      EXPECT_EQ(IsWindowVisible(GetDlgItem(d, kBackColor)) != FALSE, setting != 0);
    })});
  }
  cap->nCapPrinter2OverlayColor = kept;
}

}  // namespace
