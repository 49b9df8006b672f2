// The middle-server answers record built from crafted device item lists:
// every kind's default enciphered into its slot and read back, the date and
// zone rounding, selections whose default is not listed, lists with no or
// too many items, and slots told apart by kind and name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "middle_server/interim_record.h"
#include "middle_server/middle_server.h"
#include "sample_model.h"
#include "temp_sysroot.h"

namespace {

// Zero-fills the field, then copies at most N bytes; a text of N bytes or more therefore stands
// without an end, as a device text may.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Holds the list on the heap, as its 904,172 bytes are a heavy load for a stack. References from
// Add stay good while the List lives, because the items are a fixed array.
struct List {
  std::unique_ptr<MidSrvItemList> list = std::make_unique<MidSrvItemList>();
  List() { std::memset(list.get(), 0, sizeof *list); }
  MidSrvItem& Add(uint8_t kind, const std::string& name, uint8_t role = 0) {
    // The count before the increment is the new item's index, so `nCount` always matches the items
    // added until a test overrides it.
    MidSrvItem& item = list->items[list->nCount++];
    item.byKind = kind;
    item.byRole = role;
    Put(item.szName, name);
    Put(item.szLabel, "Label " + name);
    return item;
  }
};

// Selects a sample model before each test, which supplies the printer handle and the vendor name.
// The helpers build a record without storing it and read its fields back as plain texts.
class InterimRecord : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(model_.Select()); }
  HANDLE printer() const { return model_.printer; }
  const WCHAR* vendor() const { return Ctx_Current()->vendorKeyName; }
  // Takes the same steps as MidSrv_StoreInterimUI up to the writing, without cleaning the list
  // first, so the conversion itself must cope with raw counts.
  std::unique_ptr<MiddleServerAuthRecord> Convert(const MidSrvItemList* list) {
    auto record = std::make_unique<MiddleServerAuthRecord>();
    MidSrvItemDesc* descs = nullptr;
    EXPECT_EQ(MidSrv_BuildItemDescs(list, &descs), 1);
    EXPECT_EQ(MidSrv_ConvertItemList(descs, list, record.get(), printer()), 1);
    MidSrv_FreeItemDescs(descs);
    return record;
  }
  std::string Value(const MiddleServerAuthItem& slot, const InterimField& f) {
    char text[402];
    // The result need not be checked: a field without a value leaves an empty text, which the
    // tests compare.
    MidSrv_GetValue(printer(), &slot, f, text, sizeof text);
    return text;
  }
  // The order is year, month, day, hour, minute, zone hours, zone minutes.
  std::vector<std::string> Date(const MiddleServerAuthItem& slot) {
    std::vector<std::string> out;
    for (const InterimField& f : kInterimDate) out.push_back(Value(slot, f));
    return out;
  }

  // Declared before the model, so it is set up first and taken down last.
  vx::test::TempSysRoot root_;
  vx::test::SampleModel model_;
};

TEST_F(InterimRecord, EveryKindsDefaultIsStoredEncipheredAndReadsBack) {
  List l;
  Put(l.list->szSettingName, "Branch office sign-in");
  Put(l.list->szClosing, "end-of-form");
  Put(l.Add(kMidSrvText, "UsrName", 2).text.szDefault, "alice");
  l.Add(kMidSrvNumber, "Project").number.nDefault = -42;
  l.Add(kMidSrvChoice, "Color").choice.byDefault = 1;
  MidSrvDateValue& d = l.Add(kMidSrvDate, "Until").date;
  d.nYear = 2026, d.byDateType = 4;
  Put(d.szMonth, "12"), Put(d.szDay, "14"), Put(d.szHour, "9"), Put(d.szMinute, "30");
  // The "+" and the leading zero go when the text is read as a number, so "5" is expected below.
  Put(d.szTzHours, "+05"), Put(d.szTzMinutes, "30");
  Put(l.Add(kMidSrvFixedText, "Note").szFixedText, "Printing is logged.");
  // The default is the second entry, so the search has to go past a key that differs.
  MidSrvSelectionValue& s = l.Add(kMidSrvSelection, "Dept").selection;
  Put(s.szDefault, "B"), s.byCount = 2;
  Put(s.entries[0].szKey, "A"), Put(s.entries[1].szKey, "B");
  l.Add(kMidSrvHidden7, "Seven");
  Put(l.Add(kMidSrvText9, "Nine").text9.szDefault, "nine");
  // The password role makes this value secret although kind 10 has plain input, so it passes
  // through the password cipher.
  Put(l.Add(kMidSrvText10, "Ten", 3).text10.szDefault, "secret-ten");

  const auto r = Convert(l.list.get());
  EXPECT_EQ(r->count, 9);
  EXPECT_EQ(r->renewal, 0u);
  EXPECT_STREQ(r->szSettingName, "Branch office sign-in");
  EXPECT_STREQ(r->szClosing, "end-of-form");
  EXPECT_STREQ(r->items[0].szName, "UsrName");
  EXPECT_EQ(r->items[0].role, 2);
  EXPECT_EQ(r->items[8].role, 3);
  EXPECT_EQ(Value(r->items[0], kInterimText), "alice");
  EXPECT_EQ(Value(r->items[1], kInterimNumber), "-42");
  EXPECT_EQ(Value(r->items[2], kInterimNumber), "1");
  EXPECT_EQ(r->items[3].data[0], 4) << "the date type";
  EXPECT_EQ(Date(r->items[3]), (std::vector<std::string>{"2026", "12", "14", "9", "30", "5", "30"}));
  EXPECT_EQ(Value(r->items[4], kInterimText), "Printing is logged.");
  EXPECT_EQ(Value(r->items[5], kInterimSelection), "B");
  int32_t found = 0;
  // The offset counts from the start of the slot, not from `data`.
  std::memcpy(&found, reinterpret_cast<const uint8_t*>(&r->items[5]) + kInterimDefaultFound, 4);
  EXPECT_EQ(found, 1);
  // Kind 7 keeps only kind, name and role.
  EXPECT_EQ(r->items[6].kind, 7);
  for (uint8_t b : r->items[6].data) ASSERT_EQ(b, 0);
  EXPECT_EQ(Value(r->items[7], kInterimText), "nine");
  EXPECT_EQ(Value(r->items[8], kInterimText), "secret-ten");
  // Enciphered: no answer stands in the record in clear.
  const std::string bytes(reinterpret_cast<const char*>(r.get()), sizeof *r);
  for (const char* plain : {"alice", "secret-ten", "Printing is logged."})
    EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
  // Bytes outside the fields stay zero.
  EXPECT_EQ(r->reserved, 0);
  // Nine items were added, so the tenth slot must be untouched.
  for (int i = 9; i < 10; ++i) EXPECT_EQ(r->items[i].kind, 0);
}

// Covers both ways to be secret: the text by its role, the number by its masked input style. The
// plain third item shows that the mark is set per slot.
TEST_F(InterimRecord, SecretsAreEncipheredAlsoOnAModelWithoutCipher) {
  ModelContext* ctx = Ctx_Current();
  const int32_t type = ctx->encryptionType;
  ctx->encryptionType = 0;  // the model names no cipher
  List l;
  MidSrvItem& pass = l.Add(kMidSrvText, "UsrPass", 3);
  Put(pass.text.szDefault, "hunter22");
  MidSrvItem& masked = l.Add(kMidSrvNumber, "Pin");
  masked.number.byInputStyle = 2, masked.number.nDefault = 4711;
  MidSrvItem& plain = l.Add(kMidSrvText, "Dept");
  plain.text.byInputStyle = 1;
  Put(plain.text.szDefault, "sales");
  const auto r = Convert(l.list.get());
  // "sales" is not searched for, since only secrets are promised to be enciphered on a model
  // without a cipher.
  const std::string bytes(reinterpret_cast<const char*>(r.get()), sizeof *r);
  EXPECT_EQ(bytes.find("hunter22"), std::string::npos);
  EXPECT_EQ(bytes.find("4711"), std::string::npos);
  EXPECT_EQ(r->items[0].reserved[0], kInterimSecretMark);
  EXPECT_EQ(r->items[2].reserved[0], 0) << "other values keep the model's own cipher";
  EXPECT_EQ(Value(r->items[0], kInterimText), "hunter22");
  EXPECT_EQ(Value(r->items[1], kInterimNumber), "4711");
  EXPECT_EQ(Value(r->items[2], kInterimText), "sales");
  // The context is shared, so the type is put back; the checks above do not end the test, so this
  // line is reached.
  ctx->encryptionType = type;
}

TEST_F(InterimRecord, DatesAreClampedAndZonesRounded) {
  // Day, hour and minute are never set, so they read as 0 and come out as "1", "0" and "0".
  // Minutes "-16" beside hours "3" round to 30 and drop their sign; only zero hours keep it, as
  // "-0". The row of long digit strings must saturate and then clamp to month 12 and hours 13,
  // while its minutes fall outside the rounding range and give 0.
  const struct {
    int16_t year;
    const char *month, *hours, *minutes;
    uint8_t noDefault;
    std::vector<std::string> expect;
  } cases[] = {
      {2026, "6", "+05", "30", 0, {"2026", "6", "1", "0", "0", "5", "30"}},
      {2026, "6", "0", "-30", 0, {"2026", "6", "1", "0", "0", "-0", "30"}},
      {2026, "6", "-11", "30", 0, {"2026", "6", "1", "0", "0", "-11", "30"}},
      {2026, "6", "3", "50", 0, {"2026", "6", "1", "0", "0", "3", "0"}},
      {2026, "6", "3", "15", 0, {"2026", "6", "1", "0", "0", "3", "0"}},
      {2026, "6", "3", "-16", 0, {"2026", "6", "1", "0", "0", "3", "30"}},
      {2026, "6", "99", "0", 0, {"2026", "6", "1", "0", "0", "13", "0"}},
      {2026, "6", "-99", "0", 0, {"2026", "6", "1", "0", "0", "-12", "0"}},
      {10000, "0", "0", "0", 0, {"9999", "1", "1", "0", "0", "0", "0"}},
      {-5, "13", "0", "0", 0, {"0", "12", "1", "0", "0", "0", "0"}},
      {2026, "99999999", "99999999", "99999999", 0, {"2026", "12", "1", "0", "0", "13", "0"}},
      {2026, "6", "5", "30", 1, {"", "", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    List l;
    MidSrvDateValue& d = l.Add(kMidSrvDate, "When").date;
    d.nYear = c.year, d.byDateType = 3, d.byNoDefault = c.noDefault;
    Put(d.szMonth, c.month), Put(d.szTzHours, c.hours), Put(d.szTzMinutes, c.minutes);
    const auto r = Convert(l.list.get());
    EXPECT_EQ(Date(r->items[0]), c.expect) << c.year << " " << c.month << " " << c.hours << ":" << c.minutes;
    EXPECT_EQ(r->items[0].data[0], 3) << "the date type stays, also without a default";
  }
}

// Checks the edges of the rounding range, where 16 and 45 round to 30 but 15 and 46 to 0, and the
// packing of signed halves.
TEST_F(InterimRecord, ZoneHelpers) {
  const struct {
    const char* text;
    int result, negative;
  } minutes[] = {{"30", 30, 0}, {"+16", 30, 0}, {"45", 30, 0}, {"46", 0, 0}, {"15", 0, 0},
                 {"-30", 30, 1}, {"-16", 30, 1}, {"-15", 0, 0}, {"", 0, 0}, {"abc", 0, 0}};
  for (const auto& c : minutes) {
    // Starts at -1, so a call that failed to write the sign would show.
    int negative = -1;
    EXPECT_EQ(MidSrv_RoundTzMinutes(c.text, &negative), c.result) << c.text;
    EXPECT_EQ(negative, c.negative) << c.text;
  }
  EXPECT_EQ(MidSrv_PackedZone("5", "30"), (5 << 16) | 30);
  // -30 as 16 bits is 65506, and the high half stays 0.
  EXPECT_EQ(MidSrv_PackedZone("-0", "30"), static_cast<int32_t>(uint16_t(-30)));
  EXPECT_EQ(MidSrv_PackedZone("-11", "30"), static_cast<int32_t>((uint32_t(uint16_t(-11)) << 16) | 30));
  EXPECT_EQ(MidSrv_PackedZone("0", "0"), 0);
  EXPECT_EQ(MidSrv_PackedZone("", "30"), -1);
}

TEST_F(InterimRecord, SelectionsEmptyAndLongListsAndStoredSlots) {
  {  // A default that is not listed.
    List l;
    MidSrvSelectionValue& s = l.Add(kMidSrvSelection, "Dept").selection;
    // The list is not cleaned here, so the conversion must hold the count to 20 by itself. The
    // unused entries have empty keys and do not match "Z".
    Put(s.szDefault, "Z"), s.byCount = 200;  // a count beyond the 20 entries
    Put(s.entries[0].szKey, "A");
    const auto r = Convert(l.list.get());
    EXPECT_EQ(Value(r->items[0], kInterimSelection), "");
    // Starts at -1, so the 0 expected below must come from the record.
    int32_t found = -1;
    std::memcpy(&found, reinterpret_cast<const uint8_t*>(&r->items[0]) + kInterimDefaultFound, 4);
    EXPECT_EQ(found, 0);
  }
  {  // No items: nothing is stored, and that is success.
    List l;
    EXPECT_EQ(MidSrv_StoreInterimUI(printer(), vendor(), l.list.get()), 1);
    // The null buffer only asks whether the value exists with its full size.
    EXPECT_EQ(MidSrv_ReadInterimUI(printer(), vendor(), nullptr), 0);
  }
  {  // More than ten announced: ten slots, nothing beyond.
    List l;
    for (int i = 0; i < 10; ++i) Put(l.Add(kMidSrvText, "T" + std::to_string(i)).text.szDefault, "v");
    // Only ten items are filled; the count alone claims more.
    l.list->nCount = 12;
    EXPECT_EQ(MidSrv_ItemCount(l.list.get()), 10);
    EXPECT_EQ(Convert(l.list.get())->count, 10);
    l.list->nCount = -3;
    EXPECT_EQ(MidSrv_ItemCount(l.list.get()), 0);
  }
  {  // Stored twice, found by kind and name.
    List l;
    Put(l.Add(kMidSrvText, "Code").text.szDefault, "text");
    // Same name as the text before it, so only the kind can tell the two slots apart.
    l.Add(kMidSrvNumber, "Code").number.nDefault = 7;
    ASSERT_EQ(MidSrv_StoreInterimUI(printer(), vendor(), l.list.get()), 1);
    MiddleServerAuthRecord stored{}, tmp{};
    ASSERT_TRUE(MidSrv_ReadInterimUI(printer(), vendor(), reinterpret_cast<BYTE*>(&stored)));
    ASSERT_TRUE(MidSrv_ReadInterimUITmp(printer(), vendor(), reinterpret_cast<BYTE*>(&tmp)));
    // Both values are written from one record, so they agree byte for byte.
    EXPECT_EQ(std::memcmp(&stored, &tmp, sizeof stored), 0);
    EXPECT_EQ(Value(*MidSrv_FindStoredItem(&l.list->items[1], &stored), kInterimNumber), "7");
    EXPECT_EQ(Value(*MidSrv_FindStoredItem(&l.list->items[0], &stored), kInterimText), "text");
    MidSrvItem other = l.list->items[0];
    // A name that is only a prefix of the stored one must not match.
    Put(other.szName, "Cod");
    EXPECT_EQ(MidSrv_FindStoredItem(&other, &stored), nullptr);
    // The slot's bytes are still there, but a slot beyond the count is not searched.
    stored.count = 0;
    EXPECT_EQ(MidSrv_FindStoredItem(&l.list->items[0], &stored), nullptr);
  }
}

TEST_F(InterimRecord, DeviceTextsWithoutEndsAreEndedInTheirFields) {
  List l;
  MidSrvItem& item = l.Add(kMidSrvText, "x");
  // Every byte of the field is used, so without the clean-up a reader would run on into the next
  // field.
  std::memset(item.szName, 'N', sizeof item.szName);
  std::memset(item.text.szDefault, 'D', sizeof item.text.szDefault);
  item.selection.byCount = 255;
  MidSrv_SanitizeItemList(l.list.get());
  EXPECT_EQ(strnlen(item.szName, 32), 31u);
  EXPECT_EQ(item.selection.byCount, kMidSrvMaxChoices);
  const auto r = Convert(l.list.get());
  // Of 256 bytes the last became the end, so 255 remain, and the slot's text field has to take
  // them all.
  EXPECT_EQ(Value(r->items[0], kInterimText), std::string(255, 'D'));
}

}  // namespace
