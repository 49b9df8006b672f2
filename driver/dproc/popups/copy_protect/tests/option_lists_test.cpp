// The copy-protect option lists in their combos over a sample printer's
// model: registered slots shown by the device's name or left out, selection
// and storing by stamp kind, the operation combo and its picture cells, and
// the stored copy-security text refused or deciphered.
#include <cstring>
#include <vector>

#include "cipher/cipher.h"
#include "composition/copy_protect.h"
#include "context/model_context.h"
#include "copy_protect_fixture.h"
#include "features/builtin_list_ids.h"

namespace {

constexpr int kStamp = 2129, kPattern = 2155, kOperation = 3175;

RegTextOptionRecord Entry(const char *keyword, int value, bool slot) {
  RegTextOptionRecord r{};
  r.head.size = sizeof r;
  std::strncpy(r.head.keyword, keyword, sizeof r.head.keyword - 1);
  r.head.value = value;
  r.slot = slot;
  r.text[0] = u'm';
  return r;
}

class CopyProtectLists : public CopyProtectPopupTest {
 protected:
  void SetUp() override {
    CopyProtectPopupTest::SetUp();
    host_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    for (int id : {kStamp, kPattern, kOperation})
      CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 200, 200,
                      host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    strings_ = reinterpret_cast<RegTextOptionRecord *>(Ctx_OptionList(Ctx_Current(), BL_CopyProtectStringList));
    ASSERT_NE(strings_, nullptr);
    // The model's list has room for 17 entries: the test writes its own.
    saved_.assign(reinterpret_cast<BYTE *>(strings_), reinterpret_cast<BYTE *>(strings_) + 17 * sizeof *strings_);
  }
  void TearDown() override {
    std::memcpy(strings_, saved_.data(), saved_.size());
    DestroyWindow(host_);
    CopyProtectPopupTest::TearDown();
  }
  const PageContext *Context() { return &sheet_.context; }
  int Count(int id) { return int(SendDlgItemMessageW(host_, id, CB_GETCOUNT, 0, 0)); }
  int Sel(int id) { return int(SendDlgItemMessageW(host_, id, CB_GETCURSEL, 0, 0)); }
  const RegTextOptionRecord *Item(int id, int i) {
    return reinterpret_cast<const RegTextOptionRecord *>(SendDlgItemMessageW(host_, id, CB_GETITEMDATA, i, 0));
  }
  std::u16string ItemText(int id, int i) {
    WCHAR t[64] = {};
    SendDlgItemMessageW(host_, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t));
    return t;
  }
  HWND host_ = nullptr;
  RegTextOptionRecord *strings_ = nullptr;
  std::vector<BYTE> saved_;
};

TEST(CopyProtectMarks, ReportsNameSlotsCountedAmongSlotsOnly) {
  RegTextOptionRecord list[] = {Entry("A", 1, false), Entry("S1", 1, true), Entry("B", 2, false),
                                Entry("S2", 2, true), Entry("S3", 3, true), RegTextOptionRecord{}};
  list[5].head.size = sizeof list[5];
  RegisteredPattern reports[] = {{2, {}}, {9, u"nowhere"}};
  for (int i = 0; i < 31; ++i) reports[0].name[i] = u'a' + char16_t(i % 26);
  reports[0].name[31] = u'Z';  // an unterminated name is cut to 31
  WO_MarkRegisteredPatterns(list, reports, 2);
  EXPECT_EQ(list[3].registered, 1);
  EXPECT_EQ(std::u16string(list[3].text).size(), 31u);
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(list[i].registered, 0) << i;
  EXPECT_EQ(list[1].text[0], u'm');
}

TEST_F(CopyProtectLists, StampComboShowsRegisteredSlotsAndKeepsTheOtherKind) {
  // Eight fixed stamps, then eight slots, as a model without a filter has.
  for (int i = 0; i < 16; ++i) strings_[i] = Entry(i < 8 ? "CPE_Fixed" : "CPE_Slot", i % 8 + 1, i >= 8);
  std::memset(&strings_[16], 0, sizeof strings_[16]);
  strings_[16].head.size = sizeof strings_[16];
  RegisteredPattern reports[] = {{1, u"Device A"}, {3, u""}};
  WO_MarkRegisteredPatterns(strings_, reports, 2);
  WO_FillStampCombo(host_, Context());
  // Eight fixed stamps and seven slots: the nameless registered slot 3 is
  // left out and the ones after it are still there.
  ASSERT_EQ(Count(kStamp), 15);
  EXPECT_EQ(ItemText(kStamp, 8), u"*Device A");
  EXPECT_EQ(+Item(kStamp, 9)->head.value, 2);
  EXPECT_EQ(+Item(kStamp, 10)->head.value, 4);
  EXPECT_EQ(+Item(kStamp, 14)->head.value, 8);

  // A slot of value 2, never the fixed stamp of value 2.
  settings().nStampType = 1;
  settings().nRecordStamp = 2;
  settings().nFixedStamp = 5;
  WO_SelectStampItem(host_, Context());
  EXPECT_EQ(Sel(kStamp), 9);
  // A fixed stamp chosen keeps the slot for later.
  SendDlgItemMessageW(host_, kStamp, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(WO_GetStampItem(host_, Context()), 1);
  EXPECT_EQ(settings().nStampType, 0);
  EXPECT_EQ(settings().nFixedStamp, 1);
  EXPECT_EQ(settings().nRecordStamp, 2);
  settings().nStampType = 1;
  WO_SelectStampItem(host_, Context());
  EXPECT_EQ(Sel(kStamp), 9);
  // A value no entry has: no selection, and nothing is stored from it.
  settings().nRecordStamp = 3;  // left out above
  WO_SelectStampItem(host_, Context());
  EXPECT_EQ(Sel(kStamp), -1);
  EXPECT_EQ(WO_GetStampItem(host_, Context()), 0);
  EXPECT_EQ(settings().nRecordStamp, 3);
}

// The device reports its third tint-block pattern; the acquisition's form
// (ex) is passed on, and a failed acquisition marks nothing.
int g_tintAnswer = 1;
int g_tintEx = -1;
int TintStub(HWND, const PageContext *, int ex, RegisteredPattern *out, size_t capacity, size_t *count) {
  g_tintEx = ex;
  *count = 0;
  if (capacity) out[(*count)++] = RegisteredPattern{3, u"Device pattern"};
  return g_tintAnswer;
}

TEST_F(CopyProtectLists, TintBlockMarkingMarksTheReportedDevicePattern) {
  // Slots at the 2nd, 5th and 9th entries: number 3 is the 9th entry.
  for (int i = 0; i < 10; ++i) strings_[i] = Entry("CPE", i + 1, i == 1 || i == 4 || i == 8);
  std::memset(&strings_[10], 0, sizeof strings_[10]);
  strings_[10].head.size = sizeof strings_[10];
  EXPECT_EQ(DevCom_AcquireTintBlocks(nullptr, Context(), 0), 0) << "no device service: nothing";
  WO_SetTintBlockAcquisition(TintStub);
  g_tintAnswer = 0;
  EXPECT_EQ(DevCom_AcquireTintBlocksForDlg(nullptr, Context(), 1), 0);
  EXPECT_EQ(g_tintEx, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(+strings_[i].registered, 0) << i;
  g_tintAnswer = 1;
  EXPECT_EQ(DevCom_AcquireTintBlocks(nullptr, Context(), 0), 1);
  EXPECT_EQ(g_tintEx, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(+strings_[i].registered, i == 8 ? 1 : 0) << i;
  char16_t name[48];
  std::memcpy(name, strings_[8].text, sizeof name);
  EXPECT_EQ(std::u16string(name), u"Device pattern");
  WO_SetTintBlockAcquisition(nullptr);
}

TEST_F(CopyProtectLists, PatternComboSelectsSlotsOnly) {
  WO_FillPatternCombo(host_, Context());
  ASSERT_GT(Count(kPattern), 0);
  settings().nBackPattern = 0;
  WO_SelectPatternItem(host_, Context());
  EXPECT_EQ(Sel(kPattern), -1);
  EXPECT_EQ(WO_GetPatternItem(host_, Context()), 0);
  const int last = Count(kPattern) - 1;
  settings().nBackPattern = BYTE(Item(kPattern, last)->head.value);
  WO_SelectPatternItem(host_, Context());
  EXPECT_EQ(Sel(kPattern), last);
  SendDlgItemMessageW(host_, kPattern, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(WO_GetPatternItem(host_, Context()), 1);
  EXPECT_EQ(+settings().nBackPattern, +Item(kPattern, 0)->head.value);
}

TEST_F(CopyProtectLists, OperationComboAndItsPictureCells) {
  WO_FillCopyProtectCombo(host_, Context(), kOperation);
  ASSERT_GT(Count(kOperation), 0);
  const int32_t value = Item(kOperation, Count(kOperation) - 1)->head.value;
  settings().nCSE_CopyProtectOp = BYTE(value);
  WO_SelectCopyProtectItem(host_, Context(), kOperation);
  EXPECT_EQ(Sel(kOperation), Count(kOperation) - 1);
  settings().nCSE_CopyProtectOp = 0;
  EXPECT_EQ(WO_GetCopyProtectItem(host_, Context(), kOperation), 1);
  EXPECT_EQ(settings().nCSE_CopyProtectOp, value);
  // No such combo: nothing to store, and no refusal.
  EXPECT_EQ(WO_GetCopyProtectItem(host_, Context(), 4711), 1);
  SendDlgItemMessageW(host_, kOperation, CB_SETCURSEL, WPARAM(-1), 0);
  EXPECT_EQ(WO_GetCopyProtectItem(host_, Context(), kOperation), 0);

  struct Case {
    int32_t value;
    uint32_t mark;
    int cell;
  } cases[] = {{1, 0, 0}, {2, 0, 1}, {4, 0, 3}, {1, 1, 4}, {3, 1, 6}, {4, 1, 7}, {9, 0, 0}, {9, 1, 0}, {0, 1, 0}};
  for (const Case &c : cases) EXPECT_EQ(WO_CopyProtectCell(c.value, c.mark), c.cell) << c.value << " " << c.mark;
}

// The text as the Copy Security editor stores it: a wide text enciphered as
// the stored passwords are.
TEST_F(CopyProtectLists, StoredTextRefusedOutsideItsFieldOrDeciphered) {
  HANDLE printer = sheet_.state->hPrinter;
  BYTE stored[146] = {};
  const std::u16string secret = u"Secret-42";
  const int length = Cipher_EncryptSecret(printer, reinterpret_cast<const BYTE *>(secret.data()),
                                          DWORD(secret.size() * 2), stored, sizeof stored);
  ASSERT_GT(length, 0);
  BYTE out[146];
  WCHAR wide[146];
  EXPECT_EQ(WO_DecryptSecurityText(printer, stored, int16_t(length), 146, out), 18);
  EXPECT_EQ(std::memcmp(out, secret.data(), 20), 0);  // terminated
  EXPECT_EQ(WO_DecryptSecurityTextW(printer, stored, int16_t(length), 146, wide), 9);
  EXPECT_EQ(std::u16string(wide), secret);
  for (int16_t bad : {int16_t(-1), int16_t(147), int16_t(0x7FFF), int16_t(0)}) {
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(WO_DecryptSecurityText(printer, stored, bad, 146, out), 0) << bad;
    EXPECT_EQ(out[0], 0) << bad;
    EXPECT_EQ(WO_DecryptSecurityTextW(printer, stored, bad, 146, wide), 0) << bad;
    EXPECT_EQ(wide[0], 0) << bad;
  }
}

}  // namespace
