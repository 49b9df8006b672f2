// The device's header/footer answer taken into the sample model, built as
// bytes: entries beyond twenty, fewer entries after more, UTF-8 texts cut
// at their limits, fields without terminators; and what the detail list and
// the start number show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "features/option_records.h"
#include "header_footer/header_footer.h"
#include <commctrl.h>

#include <filesystem>

#include "copy_protect/copy_protect_popups.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

using Answer = std::vector<uint8_t>;

// Tests the taking of device answers and the dialog that shows them. Entry describes one device
// setting in plain fields; Build lays such entries out as answer bytes, which go to
// HeaderFooter_TakeAnswer directly or through the sheet's buffer, and the checks then read the
// model's table and setting list. The HeaderFooter fixture selects a sample model, and
// HeaderFooterDialog adds a sheet and scripted dialogs. A script has to be queued before the
// dialog is opened, since the opening call plays it and returns the dialog's result.
struct Entry {
  std::string state = "On", name, date, time, header, footer;
  // In order: user name, date/time, serial number, job number.
  bool headerFlags[4] = {}, footerFlags[4] = {};
};

// Copies no terminator and checks no bounds: the zeros Build starts with end the text, and the
// text must fit its field.
void Put(Answer& a, size_t at, const std::string& text) { std::memcpy(a.data() + at, text.data(), text.size()); }

// The count is written as given, apart from the number of entries, so that a test can claim 25 and
// supply 20, or claim -3 and supply none.
Answer Build(int16_t count, const std::vector<Entry>& entries) {
  Answer a(hf_answer::kBytes, 0);
  std::memcpy(a.data(), &count, 2);
  // Entries past the twentieth are dropped, as the answer has room for twenty.
  for (size_t i = 0; i < entries.size() && i < 20; ++i) {
    const size_t at = hf_answer::kEntriesAt + i * hf_answer::kEntryBytes;
    const Entry& e = entries[i];
    Put(a, at + hf_answer::kState.at, e.state);
    Put(a, at + hf_answer::kName.at, e.name);
    Put(a, at + hf_answer::kDate.at, e.date);
    Put(a, at + hf_answer::kTime.at, e.time);
    Put(a, at + hf_answer::kHeader.at, e.header);
    Put(a, at + hf_answer::kFooter.at, e.footer);
    for (int k = 0; k < 4; ++k) {
      Put(a, at + hf_answer::kHeaderFlags[k].at, e.headerFlags[k] ? "On" : "Off");
      Put(a, at + hf_answer::kFooterFlags[k].at, e.footerFlags[k] ? "On" : "Off");
    }
  }
  return a;
}

// Stops at the first NUL or after n characters, so an array without a terminator can be compared
// too.
std::u16string Str(const char16_t* t, size_t n) {
  size_t k = 0;
  while (k < n && t[k]) ++k;
  return std::u16string(t, k);
}

// Text and device mark of entry i of the setting list.
std::pair<std::u16string, int> ListEntry(ModelContext* ctx, int i) {
  // The records are walked by the size each one states, not by a fixed step. i must lie within the
  // list, as nothing here looks for its end.
  auto* bytes = static_cast<uint8_t*>(Ctx_List(ctx, BL_HFE_SelectDevSetting));
  for (int k = 0; k < i; ++k) bytes += reinterpret_cast<OptionRecord*>(bytes)->size;
  const auto* r = reinterpret_cast<const OptionTextExRecord*>(bytes);
  return {Str(r->text, 48), r->extra};
}

// GoogleTest builds a new fixture for each test, so changes made to the model are meant to stay
// within one test. ctx_ is borrowed from the selected sample model.
class HeaderFooter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_.Select());
    ctx_ = Ctx_Current();
    ASSERT_NE(ctx_, nullptr);
  }
  vx::test::SampleModel sample_;
  ModelContext* ctx_ = nullptr;
};

TEST_F(HeaderFooter, AnswerTakenIntoTheModel) {
  std::vector<Entry> entries(20);
  for (int i = 0; i < 20; ++i) entries[i].name = "Dev " + std::to_string(i + 1);
  // 40 UTF-8 characters of two bytes each: cut to 31.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "\xC3\xA9";  // é
  // The texts are longer than the model keeps or hold multi-byte characters: 159 h's are to end up
  // as 127, and the three bytes of the euro sign as one character.
  entries[0] = {"On", longName, "Date3", "Time2", std::string(159, 'h'), "Footer \xE2\x82\xAC", {1, 0, 1, 0}, {0, 1, 0, 1}};
  entries[1].state = "on";  // not exactly "On": off
  entries[2].state = "Off";
  // More entries claimed than twenty: only twenty are read.
  const Answer first = Build(25, entries);
  // False although the count is wrong: there were entries.
  EXPECT_FALSE(HeaderFooter_TakeAnswer(ctx_, first.data(), first.size()));
  const HeaderFooterDevSetting* t = ctx_->headerFooterDevSettings;
  EXPECT_EQ(t[0].bEnabled, 1);
  EXPECT_EQ(Str(t[0].szName, 32), std::u16string(31, u'\u00E9'));
  // "Date3" becomes 2 and so does "Time2": times start at 1 because 0 stands for no time.
  EXPECT_EQ(t[0].nDateFormat, 2);
  EXPECT_EQ(t[0].nTimeFormat, 2);
  EXPECT_EQ(Str(t[0].szHeaderText, 128), std::u16string(127, u'h'));
  EXPECT_EQ(Str(t[0].szFooterText, 128), u"Footer \u20AC");
  // The four flags are packed into one number: user name 1 plus serial number 4 gives 5 for the
  // header, date/time 2 plus job number 8 gives 10 for the footer.
  EXPECT_EQ(t[0].bHeaderUserName + 2 * t[0].bHeaderDateTime + 4 * t[0].bHeaderSerialNum + 8 * t[0].bHeaderJobNum, 5);
  EXPECT_EQ(t[0].bFooterUserName + 2 * t[0].bFooterDateTime + 4 * t[0].bFooterSerialNum + 8 * t[0].bFooterJobNum, 10);
  EXPECT_EQ(t[1].bEnabled, 0);
  EXPECT_EQ(t[2].bEnabled, 0);
  EXPECT_EQ(t[19].bEnabled, 1);
  // The twentieth entry shows that the limit does not cut one too early.
  EXPECT_EQ(Str(t[19].szName, 32), u"Dev 20");
  // The list: device names marked, settings that are off keep the model's text.
  EXPECT_EQ(ListEntry(ctx_, 0), std::make_pair(std::u16string(31, u'\u00E9'), 1));
  // The second entry's state was "on", so its name "Dev 2" must not reach the list and the mark
  // stays 0.
  EXPECT_EQ(ListEntry(ctx_, 1), std::make_pair(std::u16string(u"Setting 2"), 0));
  EXPECT_EQ(ListEntry(ctx_, 3), std::make_pair(std::u16string(u"Dev 4"), 1));

  // A later answer with fewer entries: the rest are no longer the device's,
  // in the table or the list.
  const Answer second = Build(2, {Entry{"On", "Only", "Date1", "", "H", "F", {}, {}}, Entry{"Off", "", "", "", "", "", {}, {}}});
  EXPECT_FALSE(HeaderFooter_TakeAnswer(ctx_, second.data(), second.size()));
  EXPECT_EQ(Str(t[0].szName, 32), u"Only");
  // The empty time text replaces the 2 left by the first answer.
  EXPECT_EQ(t[0].nTimeFormat, 0);
  for (int i = 1; i < 20; ++i) EXPECT_EQ(t[i].bEnabled, 0) << i;
  // Was "Dev 6" after the first answer: names are cleared along with the enabled mark.
  EXPECT_EQ(Str(t[5].szName, 32), u"");
  // Back from "Dev 4" to the model's own text, which shows that the list is restored before the
  // new names go in.
  EXPECT_EQ(ListEntry(ctx_, 3), std::make_pair(std::u16string(u"Setting 4"), 0));

  // No entries (or a negative count): "none".
  for (int16_t count : {int16_t{0}, int16_t{-3}}) {
    const Answer empty = Build(count, {});
    EXPECT_TRUE(HeaderFooter_TakeAnswer(ctx_, empty.data(), empty.size()));
    EXPECT_EQ(t[0].bEnabled, 0);
  }
}

// Fields a device did not end: each is read within its own width and the
// answer's size, whatever follows.
TEST_F(HeaderFooter, UnterminatedFieldsStayInside) {
  // Filled with 'x' and not zeros, so that no field is ended by chance and reading too far would
  // show up in the results.
  Answer a(hf_answer::kBytes, 'x');
  const int16_t count = 20;
  std::memcpy(a.data(), &count, 2);
  for (int i = 0; i < 20; ++i) {
    const size_t at = hf_answer::kEntriesAt + i * hf_answer::kEntryBytes;
    // The NUL is needed here: the 'x' after it belongs to the same field, and without the NUL the
    // state would not read as "On".
    std::memcpy(a.data() + at, "On\0", 3);
    std::memset(a.data() + at + hf_answer::kName.at, 'N', hf_answer::kName.width);
    std::memset(a.data() + at + hf_answer::kHeader.at, 'H', hf_answer::kHeader.width);
    std::memcpy(a.data() + at + hf_answer::kFooterFlags[3].at, "On", 2);  // runs to the answer's end
  }
  EXPECT_FALSE(HeaderFooter_TakeAnswer(ctx_, a.data(), a.size()));
  const HeaderFooterDevSetting& last = ctx_->headerFooterDevSettings[19];
  EXPECT_EQ(last.bEnabled, 1);
  // The name fills its whole width in the answer, yet the model keeps 31 characters and a
  // terminator.
  EXPECT_EQ(Str(last.szName, 32), std::u16string(31, u'N'));
  EXPECT_EQ(Str(last.szHeaderText, 128), std::u16string(127, u'H'));
  EXPECT_EQ(last.bFooterJobNum, 0);  // "On" and more: not "On"
  // An answer cut short: the entries it does not reach are left off.
  EXPECT_FALSE(HeaderFooter_TakeAnswer(ctx_, a.data(), 4 + 1000 * 3));
  // The 3004 bytes passed above end after the third entry, so index 2 is still on and index 3 is
  // off, although the count says 20.
  EXPECT_EQ(ctx_->headerFooterDevSettings[2].bEnabled, 1);
  EXPECT_EQ(ctx_->headerFooterDevSettings[3].bEnabled, 0);

  // Cut inside an entry, in a buffer of exactly the answer's size (a read
  // past it is caught by the address checker): the cut field is read up to
  // the end, the fields after it are empty.
  const size_t fourth = hf_answer::kEntriesAt + 3 * hf_answer::kEntryBytes;
  // `bytes` is the length passed on; the other two say what must be left of the fourth entry at
  // that length: whether it is on, and how many characters of its name arrive.
  struct Cut {
    size_t bytes;
    bool fourthOn;
    size_t nameChars;
  };
  // The cuts move forward through the fourth entry. With 5 bytes of the name present, 5 characters
  // are expected; once the name is complete it is 31, the model's limit.
  const Cut cuts[] = {
      {1, false, 0},                                          // not even the count
      {fourth + 2, true, 0},                                  // "On" without its NUL
      {fourth + hf_answer::kName.at + 5, true, 5},            // the name cut
      {fourth + hf_answer::kHeader.at + 7, true, 31},         // the header cut
      {fourth + hf_answer::kFooterFlags[3].at + 1, true, 31}, // the last flag cut
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.bytes);
    // Allocated anew at the exact length for each cut, since spare room behind the data would hide
    // a read past the end.
    const std::unique_ptr<uint8_t[]> cut(new uint8_t[c.bytes]);
    std::memcpy(cut.get(), a.data(), c.bytes);
    // True only when the two count bytes are not there. A longer answer still counts as holding
    // entries, however early it breaks off.
    EXPECT_EQ(HeaderFooter_TakeAnswer(ctx_, cut.get(), c.bytes), c.bytes < 2);
    const HeaderFooterDevSetting& s = ctx_->headerFooterDevSettings[3];
    // The plus turns the byte into an int, so that a failure prints a number and not a character.
    EXPECT_EQ(+s.bEnabled, c.fourthOn ? 1 : 0);
    EXPECT_EQ(Str(s.szName, 32), std::u16string(c.nameChars, u'N'));
    // The header characters present at this cut: 7 for the cut seven bytes into the header, 0 for
    // the earlier ones. The last cut lies behind the whole header, so the limit of 127 applies
    // below.
    const size_t headerChars = c.bytes > fourth + hf_answer::kHeader.at ? c.bytes - fourth - hf_answer::kHeader.at : 0;
    EXPECT_EQ(Str(s.szHeaderText, 128), std::u16string(std::min<size_t>(headerChars, 127), u'H'));
    // Holds for the last cut as well: one byte of the flag arrives, and "O" is not "On".
    EXPECT_EQ(+s.bFooterJobNum, 0);
    EXPECT_EQ(+ctx_->headerFooterDevSettings[4].bEnabled, 0);
  }
}

TEST_F(HeaderFooter, DetailCellsAndTexts) {
  HeaderFooterDevSetting s{};
  s.bEnabled = 1;
  // Six bytes are the three characters; the terminator comes from the zeroed structure.
  std::memcpy(s.szHeaderText, u"Top", 6);
  s.nDateFormat = 2;  // "Date3"
  s.nTimeFormat = 2;  // "Time2"
  s.bHeaderDateTime = 1;
  s.bFooterSerialNum = 1;
  s.bHeaderJobNum = 1;
  s.bFooterUserName = 1;
  EXPECT_EQ(HeaderFooter_DateTimeText(ctx_, s), u"MM/DD/YY HH:MM");
  const HeaderFooterCells on = HeaderFooter_DetailCells(ctx_, s, true, false);
  // Rows in the list's order: string, date/time, serial number, job number, user name. The string
  // row shows the text itself, so an empty footer is blank while a flag that is off shows "OFF".
  const std::u16string header[5] = {u"Top", u"MM/DD/YY HH:MM", u"OFF", u"ON", u"OFF"};
  const std::u16string footer[5] = {u"", u"OFF", u"ON", u"OFF", u"ON"};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(on.header[row], header[row]) << row;
    EXPECT_EQ(on.footer[row], footer[row]) << row;
  }
  // For answers where the whole list shows one text: `every` is expected in all ten cells.
  struct Case {
    bool acquired, none, enabled;
    std::u16string every;
  };
  // The first two cases keep the setting enabled to show that the answer's state comes first: no
  // answer gives "Unknown" and an answer without entries gives blanks. With an answer but the
  // setting off, even the string row says "OFF", although a header text is set.
  for (const Case& c : {Case{false, false, true, u"Unknown"}, Case{true, true, true, u""}, Case{true, false, false, u"OFF"}}) {
    s.bEnabled = c.enabled;
    const HeaderFooterCells cells = HeaderFooter_DetailCells(ctx_, s, c.acquired, c.none);
    for (int row = 0; row < 5; ++row) {
      EXPECT_EQ(cells.header[row], c.every);
      EXPECT_EQ(cells.footer[row], c.every);
    }
  }
  // Without a time, no trailing blank; a format the lists lack: empty.
  s.nTimeFormat = 0;
  EXPECT_EQ(HeaderFooter_DateTimeText(ctx_, s), u"MM/DD/YY");
  s.nDateFormat = 9;
  EXPECT_EQ(HeaderFooter_DateTimeText(ctx_, s), u"");

  EXPECT_EQ(HeaderFooter_StartNumberText(42, 0), u"00000042");
  EXPECT_EQ(HeaderFooter_StartNumberText(42, 1), u"42");
  // Eight digits already, so padding adds nothing.
  EXPECT_EQ(HeaderFooter_StartNumberText(99999999, 0), u"99999999");
}


// Format texts of the model too short to carry their enclosing characters
// add nothing (a time adding nothing brings no blank); texts filling their
// record without an end are read within it; the whole is cut at 63.
TEST_F(HeaderFooter, ShortAndUnendedFormatTexts) {
  // Finds the text of the record with a given value and returns a pointer into the model's own
  // list, so that the test can overwrite it. The walk ends at an empty keyword, at a record too
  // small to hold a text, or after 64 steps, and then gives null.
  auto record = [&](BuiltinList list, int value) -> char16_t* {
    auto* bytes = static_cast<uint8_t*>(Ctx_List(ctx_, list));
    for (int guard = 0; bytes && guard < 64; ++guard) {
      auto* r = reinterpret_cast<OptionTextRecord*>(bytes);
      if (!r->head.keyword[0] || r->head.size < sizeof(OptionTextRecord)) break;
      if (r->head.value == value) return r->text;
      bytes += r->head.size;
    }
    return nullptr;
  };
  char16_t* date = record(BL_DateFormatList, 2);
  char16_t* time = record(BL_TimeFormatList, 2);
  ASSERT_TRUE(date && time);
  // 48 characters fill the record's text completely and leave no room for a terminator.
  const std::u16string d48(48, u'D'), t48(48, u'T');
  // A text loses its first and last character: 48 D's leave 46, and with the blank and 16 T's that
  // makes 63, where the text is cut. An empty date still leaves the blank before the time, while
  // an empty time brings none.
  struct Case {
    std::u16string date, time;
    std::u16string shown;
  } cases[] = {
      {u"", u"[HH:MM]", u" HH:MM"},
      {u"[", u"[HH:MM]", u" HH:MM"},
      {u"[MM/DD/YY]", u"", u"MM/DD/YY"},
      {u"[MM/DD/YY]", u"]", u"MM/DD/YY"},
      {u"[MM/DD/YY]", u"[]", u"MM/DD/YY"},
      {d48, u"[HH:MM]", std::u16string(46, u'D') + u" HH:MM"},
      {d48, t48, std::u16string(46, u'D') + u" " + std::u16string(16, u'T')},
  };
  HeaderFooterDevSetting s{};
  s.bEnabled = 1;
  s.nDateFormat = 2;
  s.nTimeFormat = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.date) + " / " + vx::ToUtf8(c.time));
    // Both records are cleared in every round; otherwise the end of a longer text from the case
    // before would follow a shorter one.
    std::memset(date, 0, 48 * sizeof(char16_t));
    std::memset(time, 0, 48 * sizeof(char16_t));
    std::memcpy(date, c.date.data(), c.date.size() * sizeof(char16_t));
    std::memcpy(time, c.time.data(), c.time.size() * sizeof(char16_t));
    EXPECT_EQ(HeaderFooter_DateTimeText(ctx_, s), c.shown);
  }
}

// The dialog over a document sheet of the sample printer.
class HeaderFooterDialog : public HeaderFooter {
 protected:
  void SetUp() override {
    HeaderFooter::SetUp();
    vx::ui::ResetScript();
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    // Needed before any opening, as HeaderFooterDlg_Open reaches the dialog through its launcher
    // slot.
    HeaderFooterDialog_Install();
  }
  void TearDown() override {
    // A script still waiting means that a dialog the test expected was never opened.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
  // A reference to the sheet's live settings, not a copy: what the dialog writes is seen here at
  // once.
  OEMDEV& settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  // Column 0 is the row's name, 1 the header and 2 the footer. 2245 is the detail list.
  static std::u16string Cell(HWND d, int row, int column) {
    WCHAR text[200] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 200;
    SendMessageW(GetDlgItem(d, 2245), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR text[100] = {};
    GetDlgItemTextW(d, id, text, 100);
    return text;
  }
  vx::test::SampleSheet sheet_;
};

TEST_F(HeaderFooterDialog, ShowsTheSettingAndCancelRestores) {
  settings().nHFE_DevSetting = 2;
  settings().dwHFE_StartNumber = 42;
  settings().bHFE_Digit = 0;
  settings().nHFE_HeaderPos = 9;  // no such position, and the model hides the list
  PageWorkArea* work = Sheet_GetWorkArea(&sheet_.context);
  ASSERT_NE(work, nullptr);
  // With no answer marked as read, the cells must say "Unknown".
  work->bHeaderFooterAcquired = 0;
  // Taken after the values above are set, so that Cancel is measured against them, the impossible
  // position 9 included.
  const OEMDEV before = settings();
  std::u16string number, unknown, title;
  // The texts are read before the choice and the check box change. Both of those write to the
  // settings at once, which gives Cancel something to undo.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                          number = Text(d, 2250);
                          unknown = Cell(d, 0, 1);
                          WCHAR c[100] = {};
                          GetWindowTextW(d, c, 100);
                          title = c;
                          std::filesystem::create_directories("pictures");
                          HBITMAP shot = vx::ui::PaintWindow(d);
                          EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/header_footer_185.png"));
                        }),
                        vx::ui::Choose(2244, 4), vx::ui::SetCheck(2247, !before.bHFE_PrintHeader),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(HeaderFooterDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), 2);
  EXPECT_EQ(number, u"00000042");
  EXPECT_EQ(unknown, u"Unknown");
  EXPECT_EQ(title, u"Header / Footer Detail");
  // The whole structure is compared, so a change to any other field would be noticed too.
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);

  // With an answer: the chosen setting's cells; OK keeps the choice although
  // the hidden position list has no selection.
  std::vector<Entry> entries(3);
  // Header date/time and footer job number are the flags set, matching the cells read below.
  entries[2] = {"On", "Third", "Date3", "Time2", "Top", "Bottom", {0, 1, 0, 0}, {0, 0, 0, 1}};
  const Answer answer = Build(3, entries);
  std::vector<uint8_t> buffer(answer);
  // The sheet's own buffer and size are kept and put back at the end, because the vector lent to
  // it goes away with this test.
  void* const sheetBuffer = work->pHeaderFooterBuffer;
  const DWORD sheetBytes = work->cbHeaderFooterBuffer;
  work->pHeaderFooterBuffer = buffer.data();
  work->cbHeaderFooterBuffer = static_cast<DWORD>(buffer.size());
  work->bHeaderFooterAcquired = 1;
  // Has to follow the buffer, its size and the mark above, since it takes the answer from the
  // sheet.
  HeaderFooter_ApplyDeviceSettings(nullptr, &sheet_.context);
  std::u16string top, dateTime, job;
  // Row 2 is the third row and its value is 3, which is what the settings hold after OK.
  vx::ui::AnswerDialog({vx::ui::Choose(2244, 2), vx::ui::Do([&](HWND d) {
                          top = Cell(d, 0, 1);
                          dateTime = Cell(d, 1, 1);
                          job = Cell(d, 3, 2);
                        }),
                        vx::ui::Press(IDOK)});
  EXPECT_EQ(HeaderFooterDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), 1);
  EXPECT_EQ(top, u"Top");
  EXPECT_EQ(dateTime, u"MM/DD/YY HH:MM");
  EXPECT_EQ(job, u"ON");
  EXPECT_EQ(settings().nHFE_DevSetting, 3);
  // The hidden list is passed over by OK, so even a value without a row survives.
  EXPECT_EQ(settings().nHFE_HeaderPos, 9);
  work->pHeaderFooterBuffer = sheetBuffer;
  work->cbHeaderFooterBuffer = sheetBytes;
}

// Default brings the dialog's nine fields back to the model's defaults and
// leaves every other setting alone; Cancel after it restores them all.
TEST_F(HeaderFooterDialog, DefaultResetsItsOwnFieldsOnly) {
  const OEMDEV* def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_NE(def, nullptr);
  OEMDEV& o = settings();
  // Every field the dialog resets is moved off its default first; one left equal would pass even
  // if Default forgot it.
  o.nHFE_DevSetting = static_cast<decltype(o.nHFE_DevSetting)>(def->nHFE_DevSetting + 2);
  o.bHFE_PrintHeader = !def->bHFE_PrintHeader;
  o.bHFE_PrintFooter = !def->bHFE_PrintFooter;
  o.dwHFE_StartNumber = def->dwHFE_StartNumber + 41;
  o.bHFE_Digit = !def->bHFE_Digit;
  o.nHFE_PagetoPrint = static_cast<decltype(o.nHFE_PagetoPrint)>(def->nHFE_PagetoPrint + 1);
  o.nHFE_TextColor = static_cast<decltype(o.nHFE_TextColor)>(def->nHFE_TextColor + 1);
  o.nHFE_HeaderPos = static_cast<decltype(o.nHFE_HeaderPos)>(def->nHFE_HeaderPos + 1);
  o.nHFE_FooterPos = static_cast<decltype(o.nHFE_FooterPos)>(def->nHFE_FooterPos + 1);
  // Not one of the dialog's fields: Default must leave it at three above its own default.
  o.nCopies = static_cast<decltype(o.nCopies)>(def->nCopies + 3);
  const OEMDEV before = o;
  // Starts from the changed settings and takes back the nine fields alone, so nCopies keeps its
  // changed value in the comparison.
  OEMDEV expected = before;
  expected.nHFE_DevSetting = def->nHFE_DevSetting;
  expected.nHFE_PagetoPrint = def->nHFE_PagetoPrint;
  expected.nHFE_TextColor = def->nHFE_TextColor;
  expected.nHFE_HeaderPos = def->nHFE_HeaderPos;
  expected.nHFE_FooterPos = def->nHFE_FooterPos;
  expected.bHFE_PrintHeader = def->bHFE_PrintHeader;
  expected.bHFE_PrintFooter = def->bHFE_PrintFooter;
  expected.dwHFE_StartNumber = def->dwHFE_StartNumber;
  expected.bHFE_Digit = def->bHFE_Digit;

  std::u16string number;
  // The number is read after Default is pressed and before Cancel, to see that the display follows
  // the fields.
  vx::ui::AnswerDialog({vx::ui::Press(1032), vx::ui::Do([&](HWND d) { number = Text(d, 2250); }),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(HeaderFooterDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), 2);
  EXPECT_EQ(number, HeaderFooter_StartNumberText(def->dwHFE_StartNumber, def->bHFE_Digit));
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0) << "Cancel undoes Default";

  // Cancel has put the changed values back, so this second run starts from the same settings and
  // ends with OK instead.
  vx::ui::AnswerDialog({vx::ui::Press(1032), vx::ui::Press(IDOK)});
  EXPECT_EQ(HeaderFooterDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), 1);
  EXPECT_EQ(std::memcmp(&settings(), &expected, sizeof expected), 0);
}

// Distribution Number Edit opens the number dialog on the header/footer
// number, whatever number the copy-protect editor last had it edit; OK there
// shows the new number here and the copy-protect number is left alone.
TEST_F(HeaderFooterDialog, NumberEditChangesTheHeaderFooterNumber) {
  // The two numbers and their digit modes all differ, 5 padded against 77 plain, so that editing
  // the wrong one would be noticed.
  settings().dwHFE_StartNumber = 5;
  settings().bHFE_Digit = 0;
  settings().dwStartNumber = 77;
  settings().bDigit = 1;
  // The number dialog needs its own installation; the fixture installs the header/footer dialog
  // only.
  CopyProtectPopups_Install();
  ShareNumberDlg_SetTarget(&sheet_.context, 1);  // as the copy-protect editor leaves it
  std::u16string shown, before;
  // Two scripts are queued: the first answers the header/footer dialog, the second the number
  // dialog that opens when 2251 is pressed. The text is read on both sides of that press.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) { before = Text(d, 2250); }), vx::ui::Press(2251),
                        vx::ui::Do([&](HWND d) { shown = Text(d, 2250); }), vx::ui::Press(IDOK)});
  std::u16string opened;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) { opened = Text(d, 2109); }), vx::ui::SetText(2109, u"1234"),
                        vx::ui::Press(2168), vx::ui::Press(IDOK)});
  EXPECT_EQ(HeaderFooterDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), 1);
  EXPECT_EQ(before, u"00000005");
  // The number dialog opens with a plain "5" where the dialog behind it shows "00000005"; a "77"
  // here would mean the target was still the copy-protect number.
  EXPECT_EQ(opened, u"5");
  EXPECT_EQ(shown, u"1234");
  EXPECT_EQ(settings().dwHFE_StartNumber, 1234u);
  // The mode went from 0 to 1 with the edit, which is why the dialog shows "1234" and not
  // "00001234".
  EXPECT_EQ(settings().bHFE_Digit, 1);
  EXPECT_EQ(settings().dwStartNumber, 77u);
  EXPECT_EQ(settings().bDigit, 1);
}

// The setting list marks the device's own settings with "*"; the colour list
// shows each colour's sample before its text.
TEST_F(HeaderFooterDialog, DeviceMarkAndColourSamples) {
  std::vector<Entry> entries(2);
  entries[0].state = "Off";
  entries[1] = {"On", "Office", "Date1", "", "Top", "Bottom", {}, {}};
  std::vector<uint8_t> buffer = Build(2, entries);
  PageWorkArea* work = Sheet_GetWorkArea(&sheet_.context);
  ASSERT_NE(work, nullptr);
  void* const sheetBuffer = work->pHeaderFooterBuffer;
  const DWORD sheetBytes = work->cbHeaderFooterBuffer;
  work->pHeaderFooterBuffer = buffer.data();
  work->cbHeaderFooterBuffer = static_cast<DWORD>(buffer.size());
  work->bHeaderFooterAcquired = 1;
  HeaderFooter_ApplyDeviceSettings(nullptr, &sheet_.context);

  struct Drawn {
    std::u16string text;
    std::vector<UINT> bitmaps;
  };
  // Draws one row onto a surface of its own by sending the dialog WM_DRAWITEM as a combo would,
  // and records the drawing calls. The result is the joined text of those calls and the ids of the
  // bitmaps used.
  auto draw = [](HWND d, int id, int row) {
    HBITMAP surface = vx::gdi::CreateSurface(200, 16);
    HDC dc = vx::gdi::CreateSurfaceDC(surface, {0, 0}, RECT{0, 0, 200, 16});
    auto rec = vx::gdi::StartRecording(dc);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(id);
    item.itemID = static_cast<UINT>(row);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(d, id);
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 200, 16};
    // The item data has to be fetched from the combo, as the system would do before sending the
    // message.
    item.itemData = static_cast<ULONG_PTR>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, row, 0));
    SendMessageW(d, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&item));
    vx::gdi::SetRecorder(dc, nullptr);
    Drawn out;
    for (const auto& call : rec->calls) {
      if (call.op == "DrawTextW" || call.op == "TextOutW" || call.op == "ExtTextOutW") out.text += call.text;
      if (call.sourceId) out.bitmaps.push_back(call.sourceId);
    }
    // The DC goes before the surface it draws on, since a bitmap should not be deleted while a DC
    // still holds it.
    DeleteDC(dc);
    DeleteObject(surface);
    return out;
  };
  std::vector<Drawn> settingRows, colourRows;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                          // Row 0 is the setting the device has off, row 1 the one it has on.
                          for (int row : {0, 1}) settingRows.push_back(draw(d, 2244, row));
                          const int colours = static_cast<int>(SendDlgItemMessageW(d, 2255, CB_GETCOUNT, 0, 0));
                          for (int row = 0; row < colours; ++row) colourRows.push_back(draw(d, 2255, row));
                          std::filesystem::create_directories("pictures");
                          HBITMAP shot = vx::ui::PaintWindow(d);
                          EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/header_footer_185_device.png"));
                        }),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(HeaderFooterDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), 2);
  // Put back before the assertions below, which could leave the test early.
  work->pHeaderFooterBuffer = sheetBuffer;
  work->cbHeaderFooterBuffer = sheetBytes;

  ASSERT_EQ(settingRows.size(), 2u);
  EXPECT_EQ(settingRows[0].text, ListEntry(ctx_, 0).first) << "a setting the device has off keeps the model's text";
  // The star is added in drawing; the list entry itself holds the name and a mark.
  EXPECT_EQ(settingRows[1].text, u"*Office");
  // Black, red, green, blue, yellow, magenta, cyan, each with its sample.
  const std::vector<UINT> samples = {1068, 1072, 1070, 1067, 1073, 1071, 1069};
  // An ASSERT because the loop below uses one index for both lists.
  ASSERT_EQ(colourRows.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Looks for the sample among all bitmaps of the row, so other bitmaps drawn there do not
    // matter.
    EXPECT_NE(std::find(colourRows[i].bitmaps.begin(), colourRows[i].bitmaps.end(), samples[i]),
              colourRows[i].bitmaps.end())
        << "row " << i;
    EXPECT_FALSE(colourRows[i].text.empty());
  }
}

TEST_F(HeaderFooterDialog, ReadOnlySheetLocksTheNumberEditToo) {
  // Takes away the permission to change the sheet before the dialog opens, as the locking happens
  // during its start.
  sheet_.state->bPermission = 0;
  bool locked = false;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                          // Number edit, setting list and Default must be disabled, but Cancel
                          // must stay usable so that the dialog can be left.
                          locked = !IsWindowEnabled(GetDlgItem(d, 2251)) && !IsWindowEnabled(GetDlgItem(d, 2244)) &&
                                   !IsWindowEnabled(GetDlgItem(d, 1032)) && IsWindowEnabled(GetDlgItem(d, IDCANCEL));
                        }),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(HeaderFooterDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), 2);
  EXPECT_TRUE(locked);
}

}  // namespace
