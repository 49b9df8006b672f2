// Edit-field limits: loading, units, the character filter, the dialog checks
// on an edit control, and the checks of the two exports.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commctrl.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "edit_limits/edit_limits.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"

// The machine settings of the test's system root (the platform's own call).
namespace vx {
// Declared by hand instead of through a header, so the parameter types must match the definition
// or the link fails. The Japanese test uses it to change the system locale.
bool SetSysSetting(const std::string& key, const std::string& value);
}

namespace {

// One character class of a field. Mode 107 keeps just the listed characters of the class, 108
// removes the listed ones, and 0 leaves the class unchecked.
struct Table {
  DWORD mode = 0;
  std::string bytes;  // symbols: UTF-16 units, two bytes each
};

// A limit node in readable form, which LimitNode turns into bytes. The defaults describe a field
// with no range, no character lists and check kind 0, so a test sets just what it is about.
struct Limit {
  std::string name;
  DWORD lengthType = 104, minLength = 0, maxLength = 0;
  LONG minimum = kTBNoLimit, maximum = kTBNoLimit;
  // Indexed by kTBLetters, kTBDigits, kTBSymbols and kTBDoubleByte.
  Table tables[4];
  // The check kind comes first, then message numbers: [1] the caption, [2] the text, [3] the range
  // format in millimetres.
  DWORD check[5] = {0, 0, 0, 0, 0};
  // Same idea for the length check: [0] is 114 to turn it on, [1] the caption's message number,
  // [3] the format that takes the two lengths.
  DWORD lengthCheck[5] = {0, 0, 0, 0, 0};
  // Any negative value means that LimitNode writes the true count.
  long charCountOverride = -1;  // a damaged count for the letters table
};

Limit L(const char* name, DWORD lengthType, DWORD minLength, DWORD maxLength, LONG minimum, LONG maximum) {
  Limit l;
  l.name = name;
  l.lengthType = lengthType;
  l.minLength = minLength;
  l.maxLength = maxLength;
  l.minimum = minimum;
  l.maximum = maximum;
  return l;
}

// Appends the value low byte first, whatever the host's byte order: 0x7FFFFFFF becomes FF FF FF
// 7F.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Two lowercase digits per byte, so "A" gives "hex:41". The loop variable is unsigned because a
// negative char would index before the digit string.
std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out = "hex:";
  for (unsigned char c : bytes) out += d[c >> 4], out += d[c & 15];
  return out;
}

// The node's data as the model data holds it: descriptor, range record,
// character tables and the two check records.
std::string LimitNode(const Limit& l) {
  // The length type lands at offset 36, after these zeros. Six 32-bit values bring the fixed part
  // to 60 bytes, where the first character table starts.
  std::string b(12 + 24, '\0');
  Put32(b, l.lengthType);
  Put32(b, l.minLength);
  Put32(b, l.maxLength);
  Put32(b, static_cast<uint32_t>(l.minimum));
  Put32(b, static_cast<uint32_t>(l.maximum));
  Put32(b, 0);
  for (int c = 0; c < 4; ++c) {
    Put32(b, l.tables[c].mode);
    // The count is in characters, not bytes. Symbols (index 2) take two bytes each, so "-+" is
    // four bytes with a count of 2.
    const uint32_t count = static_cast<uint32_t>(l.tables[c].bytes.size() / (c == 2 ? 2 : 1));
    // The override changes just the stated count of the letters table. The bytes that follow stay
    // as they are, so the count then disagrees with the data.
    Put32(b, c == 0 && l.charCountOverride >= 0 ? static_cast<uint32_t>(l.charCountOverride) : count);
    b += l.tables[c].bytes;
  }
  // The check records follow the last table directly, so their offset depends on the table
  // lengths. With four empty tables they start at 60 + 4 * 8 = 92 and the node is 132 bytes long.
  for (DWORD v : l.check) Put32(b, v);
  for (DWORD v : l.lengthCheck) Put32(b, v);
  return "node \"" + l.name + "\" raw=" + Hex(b) + "\n";
}

// Low byte first, as the symbols table is stored: u"-+" becomes 2D 00 2B 00.
std::string Wide(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c & 0xFF)), out.push_back(static_cast<char>(c >> 8));
  return out;
}

// A model context, current, with the given limit nodes loaded and message
// texts set.
struct Model {
  // Declared first, so it is built before and destroyed after the other members, and is still
  // there while the destructor body runs.
  vx::test::TempSysRoot root;
  ModelInstanceSlot slot{};
  void* block = nullptr;
  // The compiled image that file is opened on. As a member it outlives the Qmd_Close in the
  // destructor.
  qmdc::Bytes bytes;
  QmdFile* file = nullptr;
  CmnDevCap cap{};

  // The context is filled with defaults and made current before the limits are loaded. The extra
  // text goes ahead of the limit nodes, inside the same node layout.
  explicit Model(const std::vector<Limit>& limits, const std::string& extra = "") {
    block = CtxHeap_Alloc(Ctx_BlockBytes());
    slot.context = static_cast<ModelContext*>(block);
    Ctx_InitDefaults(&slot);
    Ctx_SetCurrent(slot.context);
    std::string src = "layout nodes\nleading\n" + extra;
    for (const Limit& l : limits) src += LimitNode(l);
    bytes = qmdc::CompileText(src + "end\n");
    file = Qmd_OpenImage(bytes.data(), bytes.size(), u"");
    // Widths are in tenths of a millimetre, so 1000 to 4320 means 100 mm to 432 mm. The width
    // expectations further down all start from these two numbers.
    cap.nUserPaperWidthMin = 1000;
    cap.nUserPaperWidthMax = 4320;
    cap.wUserPaperWidthMin = 1000;
    cap.wUserPaperWidthMax = 4320;
    TBLimit_Load(file, &cap);
    TextBlock_Alloc(&slot.context->messageStrBlock);
  }
  // Undoes the constructor. The message block goes while slot.context can still be reached, and
  // the context stops being current before it is released and its memory freed.
  ~Model() {
    TBLimit_Free();
    TextBlock_Free(&slot.context->messageStrBlock);
    Qmd_Close(file);
    Ctx_SetCurrent(nullptr);
    Ctx_Release(&slot);
    CtxHeap_Free(block);
  }
  // Writes message n, the number a check record refers to. The whole 290-unit slot is cleared
  // first, so nothing of a longer earlier text remains and a zero ends the new one. The text must
  // therefore be at most 289 units long.
  void SetMessage(DWORD n, const std::u16string& text) {
    auto* b = static_cast<LPWSTR>(GlobalLock(slot.context->messageStrBlock));
    LPWSTR e = Ctx_TextEntrySlot(b, n);
    std::memset(e, 0, 290 * 2);
    std::memcpy(e, text.data(), text.size() * 2);
    GlobalUnlock(slot.context->messageStrBlock);
  }
};

TEST(EditLimitLoad, RowsGetTheirNodesLimits) {
  // The inner scope destroys the Model before the second count at the end, so equal numbers show
  // that loading and freeing the limits, even from a damaged node, leave no heap block behind.
  const int64_t live = CtxHeap_Stats().liveBlocks;
  {
    Limit copies = L("Copies", 101, 1, 4, 1, 9999);
    copies.tables[kTBDigits] = {107, "0123456789"};
    copies.tables[kTBSymbols] = {108, Wide(u"-+")};
    copies.check[0] = 113;
    Limit width = L("UserPaper_Width", 104, 0, 0, 1, 2);  // the model's custom size range replaces these
    Limit damaged = L("BoxNum", 101, 0, 5, kTBNoLimit, kTBNoLimit);
    // Two letters are present, but the node will claim 0x7FFFFFFF of them.
    damaged.tables[kTBLetters] = {107, "AB"};
    damaged.charCountOverride = 0x7FFFFFFF;
    // A field node that holds only its range: nothing is read past it.
    Model m({copies, width, damaged}, "node \"PBSpinWidth\"\n inline range min=20 max=250 default=20\nend\n");
    // Limits are found by the control's id, not by node name: 2319 is the field of PBSpinWidth,
    // 1011 of Copies, 1555 of UserPaper_Width and 1419 of BoxNum.
    const TBLimitInfo* spin = TBLimit_Find(2319);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->range.minimum, 20);
    EXPECT_EQ(spin->range.maximum, 250);
    EXPECT_EQ(spin->check.kind, 0u);
    for (const TBLimitCharTable& t : spin->tables) EXPECT_EQ(t.count, 0u);
    const TBLimitInfo* c = TBLimit_Find(1011);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(TBLimit_LengthType(c), 101u);
    EXPECT_EQ(TBLimit_MaxLength(c), 4u);
    EXPECT_EQ(c->range.minimum, 1);
    EXPECT_EQ(c->range.maximum, 9999);
    EXPECT_EQ(c->tables[kTBDigits].count, 10u);
    // The length is passed explicitly because the table is counted, not ended by a zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(c->tables[kTBDigits].chars), 10), "0123456789");
    EXPECT_EQ(c->tables[kTBSymbols].count, 2u);
    EXPECT_EQ(c->check.kind, 113u);
    const TBLimitInfo* w = TBLimit_Find(1555);
    ASSERT_NE(w, nullptr);
    // The node said 1 to 2; the values here are those of cap.
    EXPECT_EQ(w->range.minimum, 1000);
    EXPECT_EQ(w->range.maximum, 4320);
    const TBLimitInfo* d = TBLimit_Find(1419);
    // The damaged table does not cost the field its entry. It is still found, with an empty
    // letters table.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tables[kTBLetters].count, 0u) << "a count beyond the block reads no characters";
    EXPECT_EQ(TBLimit_Find(1421), nullptr) << "no node, no limits";
  }
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, live);
}

TEST(EditLimitUnits, ConvertedLimitsLieInsideTheRange) {
  // Units are 0 for a plain number, 1 for millimetres, 2 for tenths of a millimetre, 3 for
  // hundredths of an inch and 4 for thousandths. The member which is 1 for a minimum, 2 for a
  // maximum and 0 for neither.
  struct Case {
    int stored, display, which;
    LONG value, expected;
  } cases[] = {
      {2, 1, 1, 1234, 124},  {2, 1, 2, 1234, 123},   {2, 1, 0, 1234, 123},   {2, 1, 1, 1000, 100},
      {2, 1, 1, -1234, -123}, {2, 1, 2, -1234, -124}, {2, 3, 1, 1234, 486},   {2, 3, 2, 1234, 485},
      {2, 4, 1, 1234, 4859}, {2, 4, 2, 1234, 4858},  {2, 4, 2, -1234, -4859}, {2, 4, 0, 1234, 4858},
      {2, 2, 1, 1234, 1234}, {0, 1, 1, 1234, 1234},  {2, 0, 1, 1234, 1234},
  };
  // A minimum rounds up and a maximum down, for negative values too: 123.4 mm gives 124 or 123,
  // and -123.4 mm gives -123 or -124. For inches 1234 * 1000 / 254 is 4858.27, hence 4859 or 4858.
  // Equal units, or a plain number on either side, leave the value alone.
  for (const Case& c : cases)
    EXPECT_EQ(TBLimit_ConvertLimit(c.stored, c.display, c.which, c.value), c.expected)
        << c.stored << "/" << c.display << "/" << c.which << " " << c.value;
  // A minimum of 123.4 mm refuses 123 mm, which lies below it.
  EXPECT_FALSE(TBLimit_CheckMin(u"123", 2, 1, 1234));
  // 124 mm is 1240 tenths, which is not below 1234.
  EXPECT_TRUE(TBLimit_CheckMin(u"124", 2, 1, 1234));
  EXPECT_TRUE(TBLimit_CheckMin(u"1", 2, 1, kTBNoLimit));
}

TEST(EditLimitUnits, ValuesAndTexts) {
  // Parsing keeps as many decimals as the unit has and drops the rest without rounding, so
  // "4.8599" in thousandths is 4859. Reading stops at the first character that is not part of the
  // number, and an empty text is 0.
  struct Parse {
    const char16_t* text;
    int unit;
    LONG value;
  } parses[] = {{u"123.4", 1, 123}, {u"123.4", 2, 1234}, {u"4.85", 3, 485}, {u"4.8599", 4, 4859},
                {u"-1.5", 2, -15},  {u"42abc", 0, 42},   {u"7", 4, 7000},   {u"", 0, 0}};
  for (const Parse& p : parses) EXPECT_EQ(TBLimit_ParseValue(p.text, p.unit), p.value) << p.unit;
  // Formatting rounds to the nearest value, unlike the limit conversion: 1234 tenths of a
  // millimetre are 485.8 hundredths of an inch, shown as 4.86. The sign survives a zero whole
  // part, and a measured value shown as a plain number gives an empty text.
  struct Format {
    LONG value;
    int stored, display;
    const char16_t* text;
  } formats[] = {{1234, 2, 1, u"123"},  {1234, 2, 2, u"123.4"}, {-5, 2, 2, u"-0.5"}, {1234, 2, 3, u"4.86"},
                 {1234, 2, 4, u"4.858"}, {77, 0, 0, u"77"},     {1234, 2, 0, u""}};
  for (const Format& f : formats)
    EXPECT_EQ(TBLimit_FormatValue(f.value, f.stored, f.display), f.text) << f.value << "/" << f.display;
}

TEST(EditLimitText, FilterAndCounts) {
  // Zeroed, so the classes not set below have mode 0 and pass unchecked.
  TBLimitInfo info{};
  BYTE letters[] = {'A', 'B', 'C'};
  info.tables[kTBLetters] = {107, 3, letters};
  char16_t symbols[] = {u'@', u'#'};
  // The pointer is to bytes, but the count is in UTF-16 units: two symbols, four bytes.
  info.tables[kTBSymbols] = {108, 2, reinterpret_cast<BYTE*>(symbols)};
  // In "AbD1" the b and D are letters outside the list and go, while the digit stays because its
  // class is unchecked. The full stop stays because the symbols list names what is refused.
  struct Case {
    std::u16string in, out;
    int removed;
  } cases[] = {{u"AbD1", u"A1", 2}, {u"A@B#C.", u"ABC.", 2}, {u"", u"", 0}, {u"\u3042A", u"\u3042A", 0}};
  for (const Case& c : cases) {
    // The filter edits its argument in place, so each case works on a copy.
    std::u16string t = c.in;
    EXPECT_EQ(TBLimit_FilterChars(&info, t), c.removed);
    EXPECT_EQ(t, c.out);
  }
  info.tables[kTBLetters].mode = 0;  // a class whose mode is neither list is not checked
  std::u16string t = u"xyz";
  // With mode 107 all three letters would have been removed.
  EXPECT_EQ(TBLimit_FilterChars(&info, t), 0);

  EXPECT_EQ(TBLimit_CountUtf8Bytes(u"a\u00e9\u3042"), 1 + 2 + 3);
  EXPECT_EQ(TBLimit_CountAnsiBytes(u"abc\u00e9"), 4);
  // Cutting never splits a character. Each one here takes three bytes, so 7 bytes hold two of
  // them, and in the next case "ab" plus three bytes would be 5, over the limit of 4.
  EXPECT_EQ(TBLimit_CutUtf8Bytes(u"\u3042\u3042\u3042", 7), u"\u3042\u3042");
  EXPECT_EQ(TBLimit_CutUtf8Bytes(u"ab\u3042", 4), u"ab");
}

// ---- The exports' checks.

TEST(EditLimitExports, WholeNamesAndTheFieldsLimits) {
  // Lengths 2 to 6, no asterisk, kind 113: each of the three rules is broken by one of the texts
  // below.
  Limit box = L("BoxFileName", 101, 2, 6, kTBNoLimit, kTBNoLimit);
  box.tables[kTBSymbols] = {108, Wide(u"*")};
  box.check[0] = 113;
  Limit num = L("BoxNum", 104, 0, 0, 1, 999);
  Limit none = L("DepartmentName", 101, 0, 3, kTBNoLimit, kTBNoLimit);
  // Kind 115 switches the checks off, so the maximum of 3 is not applied to "toolong".
  none.check[0] = 115;
  Limit width = L("UserPaper_Width", 104, 0, 0, 0, 0);
  Model m({box, num, none, width});
  // A name without limits passes any text, so the refusal of the seven letters under "boxfilename"
  // shows that names match without regard to case. "Box" and "BoxFileNameX" pass because a part of
  // a name, or a longer one, is no match. BoxNum passes because its value range is not part of
  // this check.
  struct Case {
    const char* name;
    const char16_t* text;
    int expected;
  } strings[] = {
      {"BoxFileName", u"abc", 1},      {"boxfilename", u"abcdefg", 0}, {"BoxFileName", u"a", 0},
      {"BoxFileName", u"ab*", 0},      {"Box", u"a", 1},               {"BoxFileNameX", u"a", 1},
      {"", u"a", 1},                   {"DepartmentName", u"toolong", 1}, {"BoxNum", u"12345678", 1},
  };
  for (const Case& c : strings)
    EXPECT_EQ(TBLimit_CheckString(c.name, c.text, 100), c.expected) << c.name << " " << vx::ToUtf8(c.text);
  // Four letters fit the field's own maximum of 6, but not the 3 given here.
  EXPECT_EQ(TBLimit_CheckString("BoxFileName", u"abcd", 3), 0) << "the caller's maximum is smaller";
  // The text is read in the display unit and compared with the stored range. 432.1 mm is 4321
  // tenths, one above the maximum of 4320, while 432 mm lies exactly on it.
  struct Range {
    const char* name;
    const char16_t* text;
    int stored, display, expected;
  } ranges[] = {{"BoxNum", u"999", 0, 0, 1},           {"BoxNum", u"1000", 0, 0, 0},
                {"BoxNum", u"0", 0, 0, 0},             {"Box", u"0", 0, 0, 1},
                {"UserPaper_Width", u"99", 2, 1, 0},   {"UserPaper_Width", u"432", 2, 1, 1},
                {"UserPaper_Width", u"432.1", 2, 2, 0}, {"userpaper_width", u"100", 2, 1, 1}};
  for (const Range& r : ranges)
    EXPECT_EQ(TBLimit_CheckMinMaxFromString(r.name, r.text, r.stored, r.display), r.expected)
        << r.name << " " << vx::ToUtf8(r.text);
}

// ---- Dialog checks.

class EditLimitDialog : public ::testing::Test {
 protected:
  // The limits are loaded before the window exists. The reset at the end clears recorded message
  // boxes, so a test counts just its own.
  void Make(const std::vector<Limit>& limits) {
    model_ = std::make_unique<Model>(limits);
    dialog_ = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(dialog_, nullptr);
    vx::ui::ResetScript();
  }
  // For a child window the menu argument carries the control id, which is how the checks find the
  // control.
  HWND Control(const char16_t* cls, int id) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, dialog_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  std::u16string Text(int id) {
    char16_t buf[1024] = {};
    GetDlgItemTextW(dialog_, id, buf, 1024);
    return buf;
  }
  // The window goes first and takes its child controls with it; then the model frees the limits
  // and the context.
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    model_.reset();
  }
  std::unique_ptr<Model> model_;
  HWND dialog_ = nullptr;
};

TEST_F(EditLimitDialog, RangeLabelUpDownAndTextLimit) {
  Limit width = L("UserPaper_Width", 104, 0, 0, 0, 0);
  width.check[0] = 113;
  Limit name = L("Paper_Name", 101, 0, 12, kTBNoLimit, kTBNoLimit);
  Make({width, name});
  HWND edit = Control(u"EDIT", 1555);
  HWND updown = Control(UPDOWN_CLASSW, 1556);
  Control(u"STATIC", 1557);
  // Arguments after the dialog's: the edit, the up-down control, the label, then the stored and
  // the display unit.
  EXPECT_TRUE(TBLimit_ShowRange(dialog_, nullptr, 1555, 1556, 1557, 2, 1));
  EXPECT_EQ(Text(1557), u"mm [100...432]");
  int lo = 0, hi = 0;
  SendMessageW(updown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  // The up-down control gets the limits in the display unit, 1000 tenths becoming 100.
  EXPECT_EQ(lo, 100);
  EXPECT_EQ(hi, 432);
  // Three characters are enough for the longest limit, "432".
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
  EXPECT_TRUE(TBLimit_ShowRange(dialog_, nullptr, 1555, 1556, 1557, 2, 4));
  // 1000 tenths are 3937.007 thousandths of an inch, rounded up to 3938; 4320 are 17007.87,
  // rounded down to 17007. Both ends shown are thus inside the range.
  EXPECT_EQ(Text(1557), u"inch [3.938...17.007]");
  EXPECT_EQ(TBLimit_ShowRange(dialog_, nullptr, 1559, 1556, 1557, 2, 1), 0) << "no limits for the length";

  HWND nameEdit = Control(u"EDIT", 1553);
  TBLimit_SetEditLimit(dialog_, nullptr, 1553, 64);
  // The field's maximum of 12 is used, not the caller's 64. The next control has no limits, so
  // there the caller's number counts.
  EXPECT_EQ(SendMessageW(nameEdit, EM_GETLIMITTEXT, 0, 0), 12);
  HWND plain = Control(u"EDIT", 4000);
  TBLimit_SetEditLimit(dialog_, nullptr, 4000, 20);
  EXPECT_EQ(SendMessageW(plain, EM_GETLIMITTEXT, 0, 0), 20);
}

TEST_F(EditLimitDialog, StrictFieldRefusesWithTheModelsMessage) {
  Limit width = L("UserPaper_Width", 104, 0, 0, 0, 0);
  // Kind 113 refuses a wrong text with a message, where other kinds correct it.
  width.check[0] = 113;
  width.check[1] = 10;  // caption
  width.check[2] = 11;  // text
  width.check[3] = 12;  // millimetre range format
  Make({width});
  model_->SetMessage(10, u"Custom Size");
  // The text holds a backslash and the letter n as two characters, not a line break. The message
  // box shows them as a space and a line break.
  model_->SetMessage(11, u"The width is out of range.\\n");
  model_->SetMessage(12, u"Enter %s to %s mm.");
  HWND edit = Control(u"EDIT", 1555);
  Control(u"EDIT", 2000);
  // Focus starts on another control, so finding it on the edit afterwards shows that the refusal
  // moved it there.
  SetFocus(GetDlgItem(dialog_, 2000));

  SetWindowTextW(edit, u"99");
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1555, 0, 2, 1, 10), 0);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const auto& box = vx::ui::MessageBoxes()[0];
  EXPECT_EQ(box.caption, u"Custom Size");
  // The message text comes first, then the range format filled with the limits in the display
  // unit.
  EXPECT_EQ(box.text, u"The width is out of range. \nEnter 100 to 432 mm.");
  EXPECT_EQ(box.type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(Text(1555), u"99") << "the control keeps the refused text";
  EXPECT_EQ(GetFocus(), edit);

  SetWindowTextW(edit, u"100");
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1555, 0, 2, 1, 10), 1);
  // Still the one box from before: an accepted text shows none.
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);
}

TEST_F(EditLimitDialog, RangeMessageShowsExactLimitsAndNeverTrustsTheFormat) {
  Limit width = L("UserPaper_Width", 104, 0, 0, 0, 0);
  width.check[0] = 113;
  width.check[3] = 12;
  Make({width});
  // Changing cap has no effect on limits already loaded, so they are freed and loaded again to get
  // a minimum of 123.4 mm.
  model_->cap.nUserPaperWidthMin = 1234;
  TBLimit_Free();
  TBLimit_Load(model_->file, &model_->cap);
  model_->SetMessage(12, u"[%s-%s]");
  Control(u"EDIT", 1555);
  SetDlgItemTextW(dialog_, 1555, u"123");
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1555, 0, 2, 1, 10), 0) << "123 mm lies below 123.4 mm";
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  // A limit that rounding changed is followed by its exact value in brackets. The maximum is
  // exactly 432 mm and stands alone.
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"[124(123.4)-432]");

  // A clamping field takes the nearest value inside the range.
  TBLimit_Find(1555)->check.kind = 0;
  // Too small a value becomes 124, not 123, since 123 mm is still below the minimum. The first
  // entry names std::pair so that the type of the whole list can be deduced.
  for (auto [typed, shown] : {std::pair{u"100", u"124"}, {u"500", u"432"}, {u"200", u"200"}}) {
    SetDlgItemTextW(dialog_, 1555, typed);
    EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1555, 0, 2, 1, 10), 1);
    EXPECT_EQ(Text(1555), shown);
  }
  SetDlgItemTextW(dialog_, 1555, u"4");
  // 4 inches are 4000 thousandths, below the minimum of 4858.27, which rounds up to 4859.
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1555, 1, 2, 4, 10), 1);
  EXPECT_EQ(Text(1555), u"4.859") << "0.001 inch";
  TBLimit_Find(1555)->check.kind = 113;
  SetDlgItemTextW(dialog_, 1555, u"123");

  // A format asking for other arguments than the two texts is not used.
  for (const char16_t* bad : {u"%s %s %s", u"%d %d", u"%s%n"}) {
    model_->SetMessage(12, bad);
    vx::ui::ResetScript();
    EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1555, 0, 2, 1, 10), 0);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"");
  }
}

TEST_F(EditLimitDialog, FilterClampAndLengthKinds) {
  Limit filter = L("BoxFileName", 101, 0, 5, kTBNoLimit, kTBNoLimit);
  filter.tables[kTBLetters] = {107, "ABC"};
  // Kind 112 corrects the text silently: characters that are not allowed are removed and the rest
  // is cut to length.
  filter.check[0] = 112;
  Limit strict = filter;
  strict.name = "BoxNum";
  strict.check[0] = 113;
  Limit clamp = L("Copies", 104, 0, 0, 1, 999);
  Limit length = L("DepartmentName", 101, 2, 4, kTBNoLimit, kTBNoLimit);
  length.lengthCheck[0] = 114;
  length.lengthCheck[1] = 20;
  length.lengthCheck[3] = 21;
  // Keeps the letters list and the maximum of 5, so kind 115 alone is what lets the long text
  // through at the end.
  Limit none = filter;
  none.name = "RecipientUserName";
  none.check[0] = 115;
  Make({filter, strict, clamp, length, none});
  model_->SetMessage(20, u"Name");
  model_->SetMessage(21, u"Use %d to %d characters.");

  HWND f = Control(u"EDIT", 1421);
  SetWindowTextW(f, u"AbD1");
  // The caret is put after the fourth character. Filtering leaves two, so it has to end up at 2.
  SendMessageW(f, EM_SETSEL, 4, 4);
  EXPECT_EQ(TBLimit_CheckNumberCtrl(dialog_, nullptr, 1421, 0, 0, 0, 64), 1);
  EXPECT_EQ(Text(1421), u"A1");
  DWORD start = 0, end = 0;
  SendMessageW(f, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);
  // All seven letters are allowed, so just the length rule acts, keeping five.
  SetWindowTextW(f, u"ABCABCA");
  EXPECT_EQ(TBLimit_CheckNumberCtrl(dialog_, nullptr, 1421, 0, 0, 0, 64), 1);
  EXPECT_EQ(Text(1421), u"ABCAB") << "cut to the field's length";

  Control(u"EDIT", 1419);
  SetDlgItemTextW(dialog_, 1419, u"AbD1");
  // Same text and letters list as the filtered field, but kind 113 refuses it and leaves it as
  // typed. This is the first box since Make, so the filtering showed none.
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1419, 0, 0, 0, 64), 0);
  EXPECT_EQ(Text(1419), u"AbD1");
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);

  Control(u"EDIT", 1011);
  // Values outside 1 to 999 move to the nearer end. "1x" reads as 1, which is inside the range, so
  // its text is not rewritten.
  for (auto [typed, shown] : {std::pair{u"0", u"1"}, {u"5000", u"999"}, {u"12", u"12"}, {u"1x", u"1x"}}) {
    SetDlgItemTextW(dialog_, 1011, typed);
    EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1011, 0, 0, 0, 4), 1);
    EXPECT_EQ(Text(1011), shown);
  }

  Control(u"EDIT", 1870);
  vx::ui::ResetScript();
  SetDlgItemTextW(dialog_, 1870, u"abcdef");
  // Six characters against a maximum of 4. Kind 114 refuses through the second check record, with
  // its own format.
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1870, 0, 0, 0, 64), 0);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"Use 2 to 4 characters.");
  SetDlgItemTextW(dialog_, 1870, u"abc");
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1870, 0, 0, 0, 64), 1);
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1870, 1, 0, 0, 64), 1) << "numeric fields have no length check";

  // A field with a value range is numeric: no length check even with 114.
  TBLimitInfo* dep = TBLimit_Find(1870);
  dep->range.minimum = 1;
  dep->range.maximum = 9;
  SetDlgItemTextW(dialog_, 1870, u"abcdef");
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1870, 0, 0, 0, 64), 1);

  // A strict field that needs at least one character refuses an empty text.
  TBLimitInfo* box = TBLimit_Find(1419);
  // Changes the loaded record itself, so the next check sees it without a reload.
  box->range.groups[2][4] = 1;  // minimum length
  vx::ui::ResetScript();
  SetDlgItemTextW(dialog_, 1419, u"");
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1419, 0, 0, 0, 64), 0);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);

  Control(u"EDIT", 1874);
  SetDlgItemTextW(dialog_, 1874, u"zzzzzzzzzz");
  // Ten letters, none of them in the list and more than the maximum, pass both checks unchanged.
  EXPECT_EQ(TBLimit_CheckCtrl(dialog_, nullptr, 1874, 0, 0, 0, 64), 1);
  EXPECT_EQ(TBLimit_CheckNumberCtrl(dialog_, nullptr, 1874, 0, 0, 0, 64), 1);
  EXPECT_EQ(Text(1874), u"zzzzzzzzzz");
}

}  // namespace

namespace {

// Double-byte characters of a Japanese system: ANSI byte lengths and the
// double-byte table.
TEST_F(EditLimitDialog, DoubleByteLengthsOnAJapaneseSystem) {
  // Length type 102 counts ANSI bytes and 101 counts characters, so the same maximum of 10 gives
  // the two fields different results.
  Limit bytes = L("BoxFileName", 102, 0, 10, kTBNoLimit, kTBNoLimit);
  bytes.check[0] = 112;
  Limit chars = L("BoxNum", 101, 0, 10, kTBNoLimit, kTBNoLimit);
  chars.check[0] = 112;
  Make({bytes, chars});
  // Must come after Make, which creates the system root, and before the counts, which depend on
  // the system's code page.
  ASSERT_TRUE(vx::SetSysSetting("locale.system", "ja-JP"));
  const std::u16string six(6, u'\u3042');
  EXPECT_EQ(TBLimit_CountAnsiBytes(six.c_str()), 12);
  EXPECT_EQ(TBLimit_CountAnsiBytes(u"\uFF71A"), 2) << "half-width katakana is one byte";
  Control(u"EDIT", 1421);
  Control(u"EDIT", 1419);
  SetDlgItemTextW(dialog_, 1421, six.c_str());
  SetDlgItemTextW(dialog_, 1419, six.c_str());
  EXPECT_EQ(TBLimit_CheckNumberCtrl(dialog_, nullptr, 1421, 0, 0, 0, 64), 1);
  EXPECT_EQ(TBLimit_CheckNumberCtrl(dialog_, nullptr, 1419, 0, 0, 0, 64), 1);
  // Six characters take 12 bytes; ten bytes hold five. The other field counts six characters and
  // keeps them all.
  EXPECT_EQ(Text(1421), std::u16string(5, u'\u3042'));
  EXPECT_EQ(Text(1419), six);

  TBLimitInfo info{};
  // The count of this table is in bytes: 2 here is a single character.
  BYTE pairs[] = {0x82, 0xA0};  // the code of U+3042
  info.tables[kTBDoubleByte] = {108, 2, pairs};
  std::u16string t = u"\u3042\u3044a";
  // Just the listed character goes. U+3044 is not in the list, and the letter belongs to a class
  // with mode 0.
  EXPECT_EQ(TBLimit_FilterChars(&info, t), 1);
  EXPECT_EQ(t, u"\u3044a");
}

}  // namespace
