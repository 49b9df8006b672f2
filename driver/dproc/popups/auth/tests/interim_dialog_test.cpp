// The middle-server sign-in dialog built in memory: its template read back
// as windows with each kind's controls and ids, the column and date-part
// layout, and the print-time popup run by script: answers collected into
// the working copy, the input-error message naming the item, Verify
// checking what was typed while storing nothing, the public-user fallback,
// forms that cannot be shown, and the hint and stop icon of a printer that
// refuses public users.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "auth/interim_dialog.h"
#include "commctrl.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/auth_settings.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/page_framework.h"
#include "auth/interim_template.h"
#include "auth_fixture.h"
#include "context/model_context.h"
#include "middle_server/middle_server.h"
#include "page_framework/msg_box.h"
#include "records/sheet_state.h"
#include "sample_sheet.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

// Builds sign-in forms in memory and drives the dialog made from them, from the bare template up
// to the whole popup. A Form holds the item list; Descs turns it into the descriptors that the
// template and layout functions take. For popup tests the fixture's Store makes the form both the
// device's answer, through g_form and CraftedList, and the stored defaults. The steps are queued
// before Popup, which blocks until they close the dialog. Tmp and Value then read back what was
// written. Slot numbers follow the order in which items were added.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  // The zero fill ends any text shorter than the field and clears what an earlier, longer text
  // left behind. A text of N or more characters fills the field with no terminator.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Owns the list, and g_form may point straight into it, so a Form that was stored must live until
// the popup has returned.
struct Form {
  std::unique_ptr<MidSrvItemList> list = std::make_unique<MidSrvItemList>();
  // Counts, styles and strings that a test does not set must read as zero or empty.
  Form() { std::memset(list.get(), 0, sizeof *list); }
  // Appends at nCount and returns the item, so that the caller can fill in the part that belongs
  // to its kind. The position becomes the item's slot in the collected record.
  MidSrvItem& Add(uint8_t kind, const std::string& name, const std::string& label, uint8_t state = 1) {
    MidSrvItem& item = list->items[list->nCount++];
    item.byKind = kind;
    item.byEntryState = state;
    item.byDisplayMode = 1;
    Put(item.szName, name);
    Put(item.szLabel, label);
    return item;
  }
  // One item of every shown kind.
  static Form EveryKind() {
    // Slots 0 to 5 are text, number, choice, date, fixed text and selection. The tests read
    // answers by these numbers and by the control ids that follow from them, so a new item belongs
    // at the end.
    Form f;
    Put(f.list->szSettingName, "Office sign-in");
    // Entry state 3 makes the item required: its label is shown as "User name *", and OK with an
    // empty entry is refused.
    MidSrvItem& user = f.Add(kMidSrvText, "UsrName", "User name", 3);
    user.text.byInputStyle = 1, user.text.byMaxLength = 32;
    Put(user.text.szDefault, "guest");
    f.Add(kMidSrvNumber, "Project", "Project number").number.byInputStyle = 1;
    f.list->items[1].number.nDefault = 12;
    MidSrvItem& color = f.Add(kMidSrvChoice, "Color", "Color printing");
    Put(color.choice.szFirst, "Allowed"), Put(color.choice.szSecond, "Not allowed");
    // Default 1 stands for the first button, 6500. Choosing the second one, 6501, is collected as
    // 0.
    color.choice.byDefault = 1;
    MidSrvItem& until = f.Add(kMidSrvDate, "Until", "Valid until");
    // Date type 4 shows the full date, time and zone. The zone here is 0 hours and -30 minutes,
    // the case where the hour alone cannot carry the sign.
    until.date.nYear = 2026, until.date.byDateType = 4;
    Put(until.date.szMonth, "12"), Put(until.date.szDay, "31"), Put(until.date.szHour, "18"),
        Put(until.date.szMinute, "0"), Put(until.date.szTzHours, "0"), Put(until.date.szTzMinutes, "-30");
    Put(f.Add(kMidSrvFixedText, "Note", "Note").szFixedText, "Jobs are logged.");
    MidSrvItem& dept = f.Add(kMidSrvSelection, "Dept", "Department");
    dept.selection.byCount = 3;
    // The default names an entry by its key, not by its label. The collected answer is a key as
    // well.
    Put(dept.selection.szDefault, "SALES");
    for (int i = 0; i < 3; ++i) {
      const char* keys[] = {"DEV", "SALES", "HR"};
      const char* labels[] = {"Development", "Sales", "Human resources"};
      Put(dept.selection.entries[i].szKey, keys[i]);
      Put(dept.selection.entries[i].szLabel, labels[i]);
    }
    return f;
  }
};

// Borrowed, not owned. Null means that the device has no form to give.
const MidSrvItemList* g_form = nullptr;
// Takes the place of the reader that asks the device. It returns 0 and leaves the caller's list
// untouched when there is no form, otherwise it copies the whole list and returns 1.
int CraftedList(HANDLE, MidSrvItemList* list) {
  if (!g_form) return 0;
  std::memcpy(list, g_form, sizeof *list);
  return 1;
}

// Does nothing beyond accepting the initial focus, so the tests see the controls just as the
// template created them.
INT_PTR CALLBACK Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Window class names are not case-sensitive, so a to z are raised to capitals before comparing:
// 'a' is 97 and becomes 65, 'A'. A control that does not exist gives an empty name, which fails
// the comparison.
std::u16string ClassOf(HWND dialog, int id) {
  WCHAR name[64] = {};
  GetClassNameW(GetDlgItem(dialog, id), name, 64);
  std::u16string s(name);
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

// The rectangle is mapped from screen to dialog coordinates, so results can be compared with each
// other and with layout positions wherever the window opened.
RECT RectOf(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Builds the linked descriptors and frees them on leaving the scope, also when an ASSERT ends the
// test early.
struct Descs {
  MidSrvItemDesc* head = nullptr;
  explicit Descs(const MidSrvItemList* list) { EXPECT_EQ(MidSrv_BuildItemDescs(list, &head), 1); }
  ~Descs() { MidSrv_FreeItemDescs(head); }
  // Counts from 0 and returns null past the end of the chain.
  const MidSrvItemDesc* At(int i) const {
    const MidSrvItemDesc* d = head;
    while (d && i--) d = d->next;
    return d;
  }
};

// Lets a test choose how wide the part labels are: keys up to 6 give the settable text, higher
// ones a slash.
struct FixedLabels : InterimLabelSource {
  std::u16string text;
  std::u16string Label(int key) const override { return key <= 6 ? text : u"/"; }
};

// Puts the crafted form in place of a device and holds the three things a popup works on: the
// options, the OEMDEV block and the printer. The model starts with public users allowed and user
// type 1, the form's user; tests that need something else change it before calling Popup.
class InterimDialog : public auth_test::SampleModelTest {
 protected:
  void SetUp() override {
    SampleModelTest::SetUp();
    if (HasFatalFailure()) return;
    InterimDialog_SetItemListReader(CraftedList);
    // Capability and option lookups go through the current model, so they have to follow the base
    // SetUp.
    cap().bCapInterimAuthenticSetting = 1;
    auth_test::SelectOption(options_, "DevPublicUser", "DevPublicUserAccess_OK");
    dev_ = std::make_unique<OEMDEV>();
    std::memset(dev_.get(), 0, sizeof *dev_);
    dev_->nMidSrvUserType = 1;
    ui::ResetScript();
  }
  // Hook and reader are process-wide and are removed before the printer goes. By now g_form may
  // point into a Form that was local to the test body, so it is cleared and not followed.
  void TearDown() override {
    DevCom_SetVerifyUserLoginHook(nullptr);
    InterimDialog_SetItemListReader(nullptr);
    g_form = nullptr;
    SampleModelTest::TearDown();
  }
  const WCHAR* vendor() { return Ctx_Current()->vendorKeyName; }
  // The device's form as the device layer stores it: defaults as the
  // working copy.
  void Store(const Form& f) {
    // Just the pointer is kept, so the caller's Form must outlive the popups that read it.
    g_form = f.list.get();
    ASSERT_EQ(MidSrv_StoreInterimUI(printer_, vendor(), f.list.get()), 1);
    // The value 77 is there to be recognized: it must turn up as the renewal field of the
    // collected record.
    MidSrv_WriteRenewalFlag(printer_, vendor(), 77);
  }
  // The popup takes its arguments as an array of four pointers in fixed order: device block,
  // options, address of the printer handle, and the communication object, which may be null. In
  // these tests 1 means answered with OK, and 2 means cancelled or not shown.
  int Popup(RlvaComObject* com = nullptr) {
    HANDLE printer = printer_;
    void* block[4] = {dev_.get(), &options_, &printer, com};
    return Popup_MiddleServerAuthenticDlg_Impl(block);
  }
  // An absent working copy comes back as an empty vector, so tests can tell "none" from one that
  // merely holds empty answers.
  std::vector<BYTE> Tmp() {
    std::vector<BYTE> r(kInterimUISize);
    if (!MidSrv_ReadInterimUITmp(printer_, vendor(), r.data())) r.clear();
    return r;
  }
  // Answers are read through MidSrv_GetValue because a masked entry is not kept as plain text in
  // the record. The bytes must hold a whole record, so callers check the size first.
  std::string Value(const std::vector<BYTE>& bytes, int slot, const InterimField& f) {
    MiddleServerAuthRecord r;
    std::memcpy(&r, bytes.data(), sizeof r);
    char text[402];
    MidSrv_GetValue(printer_, &r.items[slot], f, text, sizeof text);
    return text;
  }

  // A device whose login check takes every answer: Verify is offered, and
  // what it hands to the check lands in checked_.
  std::unique_ptr<RlvaComObject> VerifyingDevice() {
    cap().bCapAuthenticationVerify = 1;
    // Null tells the caller that the sample model lacks the option; the tests assert on it before
    // going on.
    if (!auth_test::SelectOption(options_, "DevUserAuthentication", "DevUserAuthentic_GeneralSV")) return nullptr;
    auto com = std::make_unique<RlvaComObject>();
    com->configCached = 1;
    // These pointers lead into the object itself. Handing over the unique_ptr keeps the address,
    // but a copy of the object would still point into the old one.
    com->config = &com->configArea;
    com->capability = &com->capabilityArea;
    // Both results are reset, so a check that never ran leaves an empty vector and -1 and cannot
    // pass on values from an earlier test.
    checked_.clear();
    checkedUserType_ = -1;
    // The hook is a plain function pointer, so the lambda captures nothing and writes to static
    // members. It copies one whole record, since the caller's answers need not outlive the call,
    // and returns 0, the code for an accepted login.
    DevCom_SetVerifyUserLoginHook([](HWND, HANDLE, RlvaComObject*, const DevOption*, const OEMDEV* dev, char*, DWORD,
                                     int interim, int, const MiddleServerAuthRecord* answers) {
      EXPECT_EQ(interim, 1);
      if (answers)
        checked_.assign(reinterpret_cast<const BYTE*>(answers), reinterpret_cast<const BYTE*>(answers + 1));
      // Recorded from the block that the check was given, to show that Verify runs as the form's
      // user, type 1.
      checkedUserType_ = dev->nMidSrvUserType;
      return 0;
    });
    return com;
  }

  DevOption options_{};
  std::unique_ptr<OEMDEV> dev_;
  // Static because the hook lambda has no object to write to.
  static inline std::vector<BYTE> checked_;
  static inline int checkedUserType_ = -1;
};

// Checks the template in two ways, by the control count in its header and by creating windows from
// it. The form is the six kinds plus a text item without controls and a masked one after it.
TEST_F(InterimDialog, TemplateReadsBackAsEachKindsControls) {
  Form f = Form::EveryKind();
  MidSrvItem& hidden = f.Add(kMidSrvText, "NoInput", "No input");
  hidden.text.byInputStyle = 3;  // ids but no controls
  f.Add(kMidSrvText, "Last", "Last").text.byInputStyle = 2;
  Descs d(f.list.get());
  std::vector<BYTE> bytes = MidSrv_BuildDialogTemplate(d.head);
  ASSERT_FALSE(bytes.empty());
  const auto* header = reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
  // Nine controls are there whatever the form holds, the ones listed in fixed below. Every item
  // adds the count for its kind, except a text item of input style 3, which adds none.
  int expected = 9;
  for (const MidSrvItemDesc* i = d.head; i; i = i->next)
    expected += i->kind == 1 && i->item->text.byInputStyle == 3 ? 0 : MidSrv_TemplateItemCount(i->kind);
  EXPECT_EQ(header->cdit, expected);
  EXPECT_EQ(header->dwExtendedStyle, static_cast<DWORD>(WS_EX_TOPMOST));

  // Created with the plain procedure and never laid out, so this shows ids, classes, styles and
  // texts but says nothing about final positions.
  HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, Plain, 0);
  ASSERT_NE(dialog, nullptr);
  const int fixed[] = {kInterimStopIcon, kInterimPublicUser, kInterimFrame, kInterimVerify, kInterimHintIcon,
                       kInterimHintText, kInterimLine, IDOK, IDCANCEL};
  for (int id : fixed)
    EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;
  // Kind 1: an edit from 5500 and its label from 5000.
  EXPECT_EQ(d.At(0)->inputId, 5500);
  EXPECT_EQ(d.At(0)->labelId, 5000);
  EXPECT_EQ(ClassOf(dialog, 5500), u"EDIT");
  WCHAR text[80] = {};
  GetDlgItemTextW(dialog, 5000, text, 80);
  EXPECT_EQ(std::u16string(text), u"User name *") << "a required item is marked";
  // Kind 2 from 6000; kind 3 a pair of radio buttons from 6500 in a frame.
  EXPECT_EQ(d.At(1)->inputId, 6000);
  EXPECT_EQ(ClassOf(dialog, 6000), u"EDIT");
  EXPECT_EQ(d.At(2)->inputId, 6500);
  EXPECT_EQ(ClassOf(dialog, 6501), u"BUTTON");
  // A choice has its caption on the frame, so it has no separate label id.
  EXPECT_EQ(d.At(2)->labelId, 0);
  // Kind 4: six inputs from 7000 (the zone a drop list), nine labels.
  EXPECT_EQ(d.At(3)->inputId, 7000);
  // Parts 0 to 4 are edits 7000 to 7004; the zone is part 5, at 7005.
  for (int part = 0; part < 5; ++part) EXPECT_EQ(ClassOf(dialog, 7000 + part), u"EDIT");
  EXPECT_EQ(ClassOf(dialog, 7005), u"COMBOBOX");
  for (int l = 0; l < 9; ++l) EXPECT_EQ(ClassOf(dialog, d.At(3)->labelId + l), u"STATIC");
  // Kind 5: label and value text; kind 6 a drop list from 7500.
  EXPECT_EQ(ClassOf(dialog, d.At(4)->inputId), u"STATIC");
  EXPECT_EQ(d.At(5)->inputId, 7500);
  EXPECT_EQ(ClassOf(dialog, 7500), u"COMBOBOX");
  // The item without input takes its ids; the next one follows them.
  EXPECT_EQ(d.At(6)->inputId, 5501);
  EXPECT_EQ(GetDlgItem(dialog, 5501), nullptr);
  EXPECT_EQ(d.At(7)->inputId, 5502);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, 5502), GWL_STYLE) & ES_PASSWORD);
  // 7003 lies among the date inputs and gives kind 4. The selection's 7500 gives 0 here, not 6.
  EXPECT_EQ(MidSrv_KindOfControlId(7003), 4);
  EXPECT_EQ(MidSrv_KindOfControlId(7500), 0);
  DestroyWindow(dialog);

  // More than ten items give no template.
  Form many;
  // Eleven items are one past the limit. Building still reports success, which the Descs
  // constructor expects, but the chain stops after ten.
  for (int i = 0; i < 11; ++i) many.Add(kMidSrvText, "T" + std::to_string(i), "T").text.byInputStyle = 1;
  Descs md(many.list.get());
  int n = 0;
  for (MidSrvItemDesc* i = md.head; i; i = i->next) ++n;
  EXPECT_EQ(n, 10) << "only ten descriptors are built";
}

// Ten date items are more than one column holds. The first has type 3 and the others type 4, so
// one dialog covers both a reduced and a full set of date parts.
TEST_F(InterimDialog, LayoutColumnsAndDateParts) {
  Form f;
  for (int i = 0; i < 10; ++i) {
    MidSrvItem& it = f.Add(kMidSrvDate, "D" + std::to_string(i), "Date " + std::to_string(i));
    it.date.byDateType = i == 0 ? 3 : 4;
  }
  Descs d(f.list.get());
  std::vector<BYTE> bytes = MidSrv_BuildDialogTemplate(d.head);
  HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, Plain, 0);
  ASSERT_NE(dialog, nullptr);
  FixedLabels labels;
  labels.text.assign(1, u'Y');  // assign: GCC warns of a false overlap for = u"Y" under the sanitizer
  // Reads the labels through the interface, so their text decides how wide the date parts become.
  // One letter keeps them narrow.
  MidSrvAuthDlg_Layout(dialog, d.head, labels);
  const RECT first = RectOf(dialog, d.At(0)->frameId), last = RectOf(dialog, d.At(9)->frameId);
  EXPECT_GT(last.left, first.right) << "the items that do not fit go to a second column";
  EXPECT_EQ(last.left - 20 > first.left, true);
  const RECT frame = RectOf(dialog, kInterimFrame);
  // The frame's right edge may fall up to 30 pixels short of the last item's own frame.
  EXPECT_GE(frame.right, last.right - 30) << "the frame spans both columns";
  // Date type 3: hour and minute only, the hour at x + 5.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, d.At(0)->inputId + 0)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, d.At(0)->inputId + 5)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, d.At(0)->inputId + 3)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, d.At(0)->labelId + 8)));
  EXPECT_EQ(RectOf(dialog, d.At(0)->inputId + 3).left, first.left + 5);

  // Long part labels make every part 109 pixels wide.
  labels.text = std::u16string(200, u'W');
  // Lays out one item on its own, again with the same label source but now with 200 wide letters.
  // Item 1 is taken because its type 4 shows all six parts; item 0 would show two.
  const RECT r = MidSrvAuthDlg_LayoutDateTime(dialog, d.At(1), 20, 20, 13, 800, 16, labels);
  EXPECT_GT(r.right, r.left);
  for (int part = 0; part < 6; ++part) {
    const RECT p = RectOf(dialog, d.At(1)->inputId + part);
    // Text this long would need far more room, so 109 is the upper limit of a part's width and not
    // the width of its label.
    EXPECT_EQ(p.right - p.left, 109) << part;
  }
  DestroyWindow(dialog);
}

// Follows one form through a whole popup: stored defaults fill the controls, the script changes
// some, and OK writes the controls' contents to the working copy, including those left alone.
TEST_F(InterimDialog, PopupCollectsEachKindIntoTheWorkingCopy) {
  Form f = Form::EveryKind();
  Store(f);
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      // Filled from the stored defaults.
                      WCHAR text[80] = {};
                      GetDlgItemTextW(dialog, 5500, text, 80);
                      EXPECT_EQ(std::u16string(text), u"guest");
                      GetDlgItemTextW(dialog, 7000, text, 80);
                      EXPECT_EQ(std::u16string(text), u"2026");
                      EXPECT_EQ(IsDlgButtonChecked(dialog, 6500), BST_CHECKED);
                      EXPECT_EQ(IsDlgButtonChecked(dialog, kInterimPublicUser), BST_UNCHECKED);
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(dialog);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/interim_every_kind.png"));
                    }),
                    ui::SetText(5500, u"bob"), ui::SetText(6000, u"-7"), ui::Press(6501),
                    ui::SetText(7000, u"2027"), ui::Choose(7500, 2), ui::Press(IDOK)});
  ASSERT_EQ(Popup(), 1);
  EXPECT_EQ(dev_->nMidSrvUserType, 1);
  // Read once and kept, because the second popup further down is compared with these same bytes.
  const std::vector<BYTE> tmp = Tmp();
  ASSERT_EQ(tmp.size(), kInterimUISize);
  MiddleServerAuthRecord r;
  // Copied into a record of its own, as a byte vector is not a record object and gives no promise
  // of its layout.
  std::memcpy(&r, tmp.data(), sizeof r);
  EXPECT_EQ(+r.renewal, 77u);
  EXPECT_EQ(+r.count, 6);
  EXPECT_STREQ(r.szSettingName, "Office sign-in");
  EXPECT_EQ(Value(tmp, 0, kInterimText), "bob");
  EXPECT_EQ(Value(tmp, 1, kInterimNumber), "-7");
  // The second button, 6501, was pressed, and it is collected as the number 0.
  EXPECT_EQ(Value(tmp, 2, kInterimNumber), "0");
  EXPECT_EQ(Value(tmp, 3, kInterimDate[0]), "2027");
  // The form gave 0 hours and -30 minutes. In the record the sign moves to the hours, "-0", and
  // the minutes become a plain "30", so the half hour west of zero stays distinct from the one
  // east of it.
  EXPECT_EQ(Value(tmp, 3, kInterimDate[5]), "-0") << "the -00:30 zone";
  EXPECT_EQ(Value(tmp, 3, kInterimDate[6]), "30");
  EXPECT_EQ(Value(tmp, 4, kInterimText), "Jobs are logged.");
  // The script chose index 2, counted from 0, which is the third entry. Its key is stored, not the
  // label "Human resources".
  EXPECT_EQ(Value(tmp, 5, kInterimSelection), "HR");
  // The zone comes back selected the next time.
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      const LRESULT at = SendDlgItemMessageW(dialog, 7005, CB_GETCURSEL, 0, 0);
                      ASSERT_NE(at, CB_ERR);
                      // The item data is the offset in minutes as an unsigned 16-bit number: 65536
                      // - 30 = 65506. Code that reads it must turn it back into a signed value.
                      EXPECT_EQ(SendDlgItemMessageW(dialog, 7005, CB_GETITEMDATA, at, 0), 65506);
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Popup(), 2);
  // The whole record is compared, so a change to any slot or to the renewal field would show.
  EXPECT_EQ(Tmp(), tmp) << "Cancel stores nothing";
}

// As the popup opens, the zone list drops 240 pixels (box and list) and a
// selection 100 pixels for each choice it lists, at most five; a list whose
// choices need less drops no taller than they are.
TEST_F(InterimDialog, ZoneAndSelectionListsDropToTheirHeights) {
  // With 3 choices and a known default the list has 3 rows and a height of 300. With 6 choices and
  // the unknown default GONE a "none" row makes 7, but the height stops at 5 * 100 = 500; the
  // seven rows still fit without scrolling.
  struct Case {
    int choices;
    const char* wanted;
    int listed;  // the choices, and "none" when the wanted one is not there
  } cases[] = {{3, "SALES", 3}, {6, "GONE", 7}};
  for (const Case& c : cases) {
    Form f = Form::EveryKind();
    MidSrvItem& dept = f.list->items[5];
    dept.selection.byCount = static_cast<uint8_t>(c.choices);
    Put(dept.selection.szDefault, c.wanted);
    // Entries 0 to 2 are already filled by EveryKind, so the loop adds just those beyond them;
    // with three choices it adds none.
    for (int i = 3; i < c.choices; ++i) {
      Put(dept.selection.entries[i].szKey, "K" + std::to_string(i));
      Put(dept.selection.entries[i].szLabel, "Choice " + std::to_string(i));
    }
    Store(f);
    struct Dropped {
      int height = 0, rows = 0, listHeight = 0;
      bool scrolls = false;
    };
    // Measures one list: the planned size while it is closed, then the real window while it is
    // open. It has to run inside the dialog, so it returns numbers that are checked after the
    // popup has ended.
    auto drop = [](HWND dialog, int id) {
      HWND combo = GetDlgItem(dialog, id);
      Dropped d;
      RECT r{};
      SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
      d.height = r.bottom - r.top;
      SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
      COMBOBOXINFO info{};
      // The size must be filled in before the message is sent, or the structure is rejected. It is
      // needed for hwndList, as the drop-down is a window of its own and not a child found by id.
      info.cbSize = sizeof info;
      SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
      RECT box{}, list{}, client{};
      GetWindowRect(combo, &box);
      GetWindowRect(info.hwndList, &list);
      GetClientRect(info.hwndList, &client);
      // Whole rows that fit the client area. The lower bound of 1 avoids a division by zero or by
      // the negative error value if the item height cannot be read.
      d.rows = client.bottom / std::max<int>(1, static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)));
      // Measured from the top of the box to the bottom of the list, the same span as the 240
      // pixels it is compared with.
      d.listHeight = static_cast<int>(list.bottom - box.top);
      d.scrolls = (GetWindowLongW(info.hwndList, GWL_STYLE) & WS_VSCROLL) != 0;
      std::filesystem::create_directories("pictures");
      HBITMAP open = ui::PaintWindow(info.hwndList);
      EXPECT_TRUE(open && vx::gdi::WritePng(open, "pictures/interim_list_" + std::to_string(id) + ".png"));
      // Closed again so that the next list is measured with no other one open.
      SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
      return d;
    };
    // Declared outside the script, because the steps run inside Popup and the checks come after
    // it.
    Dropped zone, selection;
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        zone = drop(dialog, 7005);
                        selection = drop(dialog, 7500);
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Popup(), 2);
    EXPECT_EQ(zone.height, 240);
    EXPECT_LE(zone.listHeight, 240);
    EXPECT_GT(zone.rows, 5);
    EXPECT_TRUE(zone.scrolls) << "52 zones do not fit";
    EXPECT_EQ(selection.height, std::min(c.listed, 5) * 100) << c.choices;
    EXPECT_EQ(selection.rows, c.listed) << c.choices;
    EXPECT_FALSE(selection.scrolls) << c.choices;
  }
}

// The plain text kinds 9 and 10 (always a plain input, whatever the input
// style says), the kinds without controls, and a masked entry, which the
// popup never shows filled: each answer goes back to its own slot.
TEST_F(InterimDialog, PlainTextKindsAndMaskedEntriesFillAndCollect) {
  Form f;
  Put(f.list->szSettingName, "Plain kinds");
  MidSrvItem& nine = f.Add(kMidSrvText9, "Nine", "Nine");
  Put(nine.text9.szDefault, "nine");
  // Input style 2 masks a kind 1 entry. It is set here to show that kind 9 ignores it and stays
  // readable.
  nine.text9.byInputStyle = 2;
  Put(f.Add(kMidSrvText10, "Ten", "Ten").text10.szDefault, "ten");
  // Kinds 7 and 8 have no controls but still take slots 2 and 3, so the entry after them is slot
  // 4. Counting controls instead of items would put its answer in the wrong slot.
  f.Add(kMidSrvHidden7, "Seven", "Seven");
  f.Add(kMidSrvHidden8, "Eight", "Eight");
  MidSrvItem& code = f.Add(kMidSrvText, "Code", "Code");
  code.text.byInputStyle = 2, code.text.byMaxLength = 32;
  Put(code.text.szDefault, "s3cret");
  Store(f);
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      // The masked entry has a stored default but must open empty; the two plain
                      // ones show theirs.
                      const struct {
                        int id;
                        const char16_t* text;
                        bool masked;
                      } shown[] = {{8500, u"nine", false}, {9000, u"ten", false}, {5500, u"", true}};
                      for (const auto& c : shown) {
                        SCOPED_TRACE(c.id);
                        ASSERT_NE(GetDlgItem(dialog, c.id), nullptr);
                        WCHAR text[80] = {};
                        GetDlgItemTextW(dialog, c.id, text, 80);
                        EXPECT_EQ(std::u16string(text), c.text);
                        const LONG style = GetWindowLongW(GetDlgItem(dialog, c.id), GWL_STYLE);
                        EXPECT_EQ((style & ES_PASSWORD) != 0, c.masked);
                      }
                    }),
                    ui::SetText(8500, u"NINE-2"), ui::SetText(5500, u"typed"), ui::Press(IDOK)});
  ASSERT_EQ(Popup(), 1);
  const std::vector<BYTE> tmp = Tmp();
  ASSERT_EQ(tmp.size(), kInterimUISize);
  EXPECT_EQ(Value(tmp, 0, kInterimText), "NINE-2");
  // Never touched by the script, so its stored default is collected as it was shown.
  EXPECT_EQ(Value(tmp, 1, kInterimText), "ten");
  EXPECT_EQ(Value(tmp, 4, kInterimText), "typed");
  MiddleServerAuthRecord r;
  std::memcpy(&r, tmp.data(), sizeof r);
  EXPECT_EQ(+r.count, 5);
  EXPECT_EQ(+r.items[2].kind, 7);
  EXPECT_EQ(+r.items[3].kind, 8);
  // Searches every byte of the record, so a readable copy of the masked answer anywhere in it
  // would be found.
  EXPECT_EQ(std::string(tmp.begin(), tmp.end()).find("typed"), std::string::npos) << "enciphered";
}

// An empty required entry makes OK raise a message and keep the dialog open, so the script can go
// on to Verify and Cancel. The working copy is read before and after and must be the same.
TEST_F(InterimDialog, InvalidEntryNamesTheItemAndVerifyStoresNothing) {
  Form f = Form::EveryKind();
  Store(f);
  const std::vector<BYTE> before = Tmp();
  ui::AnswerMessageBox(IDOK);
  ui::AnswerDialog({ui::SetText(5500, u""), ui::Press(IDOK), ui::Do([](HWND dialog) {
                      EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
                    }),
                    ui::Press(kInterimVerify), ui::Press(IDCANCEL)});
  EXPECT_EQ(Popup(), 2);
  // At least one, since Verify may add a message of its own; the first box is the one raised by
  // OK.
  ASSERT_GE(ui::MessageBoxes().size(), 1u);
  // The item is named by its label as shown, including the mark of a required entry.
  EXPECT_NE(ui::MessageBoxes()[0].text.find(u"[User name *]"), std::u16string::npos);
  EXPECT_EQ(Tmp(), before) << "neither the failed OK nor Verify wrote the working copy";
}

// Verify hands the device what the user typed, not the stored answers, and
// stores nothing: neither the working copy nor the dialog's record changes.
TEST_F(InterimDialog, VerifyChecksWhatWasTypedAndStoresNothing) {
  Form f = Form::EveryKind();
  Store(f);
  const std::vector<BYTE> before = Tmp();
  auto com = VerifyingDevice();
  ASSERT_NE(com, nullptr);
  // Queued for the box that reports the result of the check; it opens while the dialog is still
  // up.
  ui::AnswerMessageBox(IDOK);
  ui::AnswerDialog({ui::SetText(5500, u"carol"), ui::SetText(6000, u"42"), ui::Press(kInterimVerify),
                    ui::Do([](HWND dialog) {
                      WCHAR text[80] = {};
                      GetDlgItemTextW(dialog, 5500, text, 80);
                      EXPECT_EQ(std::u16string(text), u"carol") << "the dialog keeps what was typed";
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Popup(com.get()), 2);
  // An empty vector here would mean that the check was never called or was given no answers.
  ASSERT_EQ(checked_.size(), kInterimUISize) << "the check got the typed answers";
  EXPECT_EQ(Value(checked_, 0, kInterimText), "carol");
  EXPECT_EQ(Value(checked_, 1, kInterimNumber), "42");
  EXPECT_EQ(Value(checked_, 5, kInterimSelection), "SALES") << "untouched answers go as shown";
  EXPECT_EQ(checkedUserType_, 1);
  EXPECT_EQ(Tmp(), before) << "Verify stored nothing";
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  // The expected text is looked up for code 0, which the hook returned, and not spelled out. A
  // null result counts as an empty message.
  const WCHAR* accepted = RLVA_GetErrorMessage(0, "");
  EXPECT_EQ(ui::MessageBoxes()[0].text, std::u16string(accepted ? accepted : u""));
}

// A printer that refuses public users: "Public user" is off and disabled,
// the stop icon beside it carries the reason as its tooltip, and the hint
// panel says where the answers go while the form is in use; with public
// users allowed and chosen, neither shows.
TEST_F(InterimDialog, RefusedPublicUserShowsTheStopIconTipAndTheHint) {
  Form f = Form::EveryKind();
  Store(f);
  AuthPopups_Install();
  cap().bCapUserAuthentication_M = 1;
  ASSERT_TRUE(auth_test::SelectOption(options_, "DevUserAuthentication", "DevUserAuthentic_GeneralSV"));
  const std::u16string refused = u"Not available on this printer:\r\nThe printer does not accept jobs of public users.";
  WCHAR hint[300] = {};
  HintText_Load(310, hint, 300);
  // Without this, an empty expected hint would match an empty control and the comparison further
  // down would prove nothing.
  ASSERT_NE(hint[0], 0) << "the sample gives the hint";
  // The flags start at the opposite of what the refused case expects, so a look that never ran
  // fails the test.
  struct Seen {
    std::u16string tip, hint;
    RECT tipRect{}, icon{};
    bool publicEnabled = true, publicChecked = true, hintShown = false;
  };
  // Makes a step that fills the given Seen when it runs. The step holds a reference, so the Seen
  // must live until Popup returns.
  auto look = [](Seen& seen) {
    return ui::Do([&seen](HWND dialog) {
      ui::TooltipState tips;
      if (ui::TooltipInfo(Page_ConstraintToolWnd(dialog), &tips))
        for (const ui::TooltipTool& t : tips.tools)
          if (t.hwnd == dialog && t.id == 0) seen.tip = t.text, seen.tipRect = t.rect;
      seen.icon = RectOf(dialog, kInterimStopIcon);
      seen.publicEnabled = IsWindowEnabled(GetDlgItem(dialog, kInterimPublicUser));
      seen.publicChecked = IsDlgButtonChecked(dialog, kInterimPublicUser) == BST_CHECKED;
      WCHAR text[300] = {};
      GetDlgItemTextW(dialog, kInterimHintText, text, 300);
      seen.hint = text;
      const RECT panel = RectOf(dialog, kInterimHintText);
      // Shown is judged by size: a panel without width or height counts as hidden.
      seen.hintShown = panel.right > panel.left && panel.bottom > panel.top;
    });
  };

  ASSERT_TRUE(auth_test::SelectOption(options_, "DevPublicUser", "DevPublicUserAccess_NG"));
  Seen ng;
  ui::AnswerDialog({look(ng), ui::Do([](HWND dialog) {
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(dialog);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/interim_public_refused.png"));
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Popup(), 2);
  EXPECT_FALSE(ng.publicEnabled);
  EXPECT_FALSE(ng.publicChecked);
  EXPECT_EQ(ng.tip, refused);
  EXPECT_EQ(ng.tipRect.left, ng.icon.left);
  EXPECT_EQ(ng.tipRect.bottom, ng.icon.bottom);
  EXPECT_TRUE(ng.hintShown);
  EXPECT_EQ(ng.hint, std::u16string(hint));

  // Public users allowed: no tip; choosing the public user hides the hint.
  ASSERT_TRUE(auth_test::SelectOption(options_, "DevPublicUser", "DevPublicUserAccess_OK"));
  // Drops the steps, boxes and tooltips of the first run, so what follows describes the second
  // popup alone.
  ui::ResetScript();
  Seen ok, chosen;
  // Two looks in one run, before and after "Public user" is checked, so the change is seen in the
  // open dialog.
  ui::AnswerDialog({look(ok), ui::SetCheck(kInterimPublicUser, true), look(chosen), ui::Press(IDCANCEL)});
  EXPECT_EQ(Popup(), 2);
  EXPECT_TRUE(ok.tip.empty());
  EXPECT_TRUE(ok.hintShown);
  EXPECT_TRUE(chosen.publicChecked);
  EXPECT_FALSE(chosen.hintShown);
}

// The cases run in sequence on one printer, and each resets what the one before left: the script
// records, the public-user option and the working copy.
TEST_F(InterimDialog, FormsThatCannotBeShownSayWhy) {
  // No form from the device, public users allowed: only "Public user".
  g_form = nullptr;
  ui::AnswerMessageBox(IDOK);
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      // With no form to fill in, the public user is the one choice left, so the
                      // box is on and cannot be turned off.
                      EXPECT_EQ(IsDlgButtonChecked(dialog, kInterimPublicUser), BST_CHECKED);
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kInterimPublicUser)));
                      EXPECT_EQ(GetDlgItem(dialog, 5500), nullptr);
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(Popup(), 1);
  // Accepting as the public user changes the user type from the 1 set by the fixture to 0.
  EXPECT_EQ(dev_->nMidSrvUserType, 0);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  WCHAR expected[300] = {};
  MsgText_Load(439, expected, 300);
  EXPECT_EQ(ui::MessageBoxes()[0].text, std::u16string(expected));
  std::vector<BYTE> tmp = Tmp();
  ASSERT_EQ(tmp.size(), kInterimUISize);
  MiddleServerAuthRecord r;
  std::memcpy(&r, tmp.data(), sizeof r);
  // A record is still written, but with renewal 0 and no setting name, so it cannot be taken for
  // answers to a real form.
  EXPECT_EQ(+r.renewal, 0u);
  EXPECT_EQ(r.szSettingName[0], 0);

  // Public users refused: message 444 and no dialog.
  auth_test::SelectOption(options_, "DevPublicUser", "DevPublicUserAccess_NG");
  ui::ResetScript();
  ui::AnswerMessageBox(IDOK);
  EXPECT_EQ(Popup(), 2);
  MsgText_Load(444, expected, 300);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(ui::MessageBoxes()[0].text, std::u16string(expected));
  // With public users refused as well there is nothing to choose, so the message is the entire
  // result.
  EXPECT_TRUE(ui::Dialogs().empty());

  // More than ten items, and a form whose answers were never stored.
  auth_test::SelectOption(options_, "DevPublicUser", "DevPublicUserAccess_OK");
  // The public-user run above stored a working copy. It must go, or the check for an empty one at
  // the end of the loop would fail.
  MidSrv_DeleteInterimUITmp(printer_, vendor());
  Form many;
  for (int i = 0; i < 11; ++i) many.Add(kMidSrvText, "T" + std::to_string(i), "T").text.byInputStyle = 1;
  g_form = many.list.get();
  MidSrv_WriteRenewalFlag(printer_, vendor(), 1);
  // The order matters: 622 is expected while g_form still holds the eleven items, and the step to
  // 623 then swaps in a form of valid size.
  for (int msg : {622, 623}) {
    if (msg == 623) {
      // The temporary Form ends with this statement, so the list is released from it and belongs
      // to g_form until the delete after the loop.
      g_form = Form::EveryKind().list.release();
      MidSrv_DeleteInterimUITmp(printer_, vendor());
    }
    ui::ResetScript();
    ui::AnswerMessageBox(IDOK);
    EXPECT_EQ(Popup(), 2) << msg;
    MsgText_Load(msg, expected, 300);
    ASSERT_EQ(ui::MessageBoxes().size(), 1u) << msg;
    EXPECT_EQ(ui::MessageBoxes()[0].text, std::u16string(expected));
    EXPECT_TRUE(Tmp().empty()) << msg;
  }
  delete g_form;
}

// Here the dialog is given the sheet's context and edits the answers in its work area, not a
// record of the popup's own. Cancel, Verify and OK run in turn on the same sheet, so each checks
// that the one before left the copy as it was.
TEST_F(InterimDialog, SheetModeEditsTheSheetsCopyAndCancelRestoresIt) {
  Form f = Form::EveryKind();
  Store(f);
  std::vector<BYTE> copy(kInterimUISize);
  ASSERT_TRUE(MidSrv_ReadInterimUI(printer_, vendor(), copy.data()));
  // The sheet's copy, as its first page loaded it.
  vx::test::SampleSheet sheet;
  ASSERT_TRUE(sheet.Init(printer_, false));
  PageWorkArea* sheetWork = Sheet_GetWorkArea(&sheet.context);
  std::memcpy(sheetWork->abInterimUI, copy.data(), copy.size());
  // Removed on purpose: Cancel and Verify must not create a working copy where there was none.
  MidSrv_DeleteInterimUITmp(printer_, vendor());
  ui::AnswerDialog({ui::SetText(5500, u"dora"), ui::Press(IDCANCEL)});
  EXPECT_EQ(MidSrvAuthDlg_Open(&sheet.context, nullptr, dev_.get(), &options_, printer_, nullptr, nullptr), 2);
  // The entry was changed to "dora" before Cancel, so equal bytes mean that the sheet's copy was
  // kept or put back.
  EXPECT_EQ(std::memcmp(sheetWork->abInterimUI, copy.data(), copy.size()), 0);
  EXPECT_TRUE(Tmp().empty()) << "Cancel leaves an absent working copy absent";
  // Verify in the sheet checks what was typed and leaves it absent too.
  auto com = VerifyingDevice();
  ASSERT_NE(com, nullptr);
  ui::AnswerMessageBox(IDOK);
  ui::AnswerDialog({ui::SetText(5500, u"erin"), ui::Press(kInterimVerify), ui::Press(IDCANCEL)});
  EXPECT_EQ(MidSrvAuthDlg_Open(&sheet.context, nullptr, dev_.get(), &options_, printer_, com.get(), nullptr), 2);
  // The work area may still refer to the object passed to Open. That object is declared after the
  // sheet and so is destroyed first; clearing the pointer keeps the sheet from holding a dead one.
  sheetWork->pRlvaCom = nullptr;
  ASSERT_EQ(checked_.size(), kInterimUISize) << "Verify was offered and ran";
  EXPECT_EQ(Value(checked_, 0, kInterimText), "erin");
  EXPECT_TRUE(Tmp().empty()) << "Verify leaves an absent working copy absent";
  EXPECT_EQ(std::memcmp(sheetWork->abInterimUI, copy.data(), copy.size()), 0);
  ui::AnswerDialog({ui::SetText(5500, u"dora"), ui::Press(IDOK)});
  EXPECT_EQ(MidSrvAuthDlg_Open(&sheet.context, nullptr, dev_.get(), &options_, printer_, nullptr, nullptr), 1);
  // Copied out so that it can go through Value and be compared with Tmp as a vector.
  std::vector<BYTE> edited(sheetWork->abInterimUI, sheetWork->abInterimUI + kInterimUISize);
  EXPECT_EQ(Value(edited, 0, kInterimText), "dora");
  // OK writes the same bytes to two places, the sheet's copy and the printer's working copy, and
  // marks the sheet's credentials as changed.
  EXPECT_EQ(Tmp(), edited);
  EXPECT_EQ(+sheetWork->bCredentialsChanged, 1);
}

}  // namespace
