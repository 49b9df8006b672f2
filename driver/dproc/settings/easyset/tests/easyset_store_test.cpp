// The EasySet store on a temporary system root: shared and personal stores
// across the chunk edge, stale chunks, the display order with same-named
// shared and personal favourites, the administrator gate, and damaged stores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/tests/cipher_fixture.h"
#include "easyset/easyset_store.h"
#include "user_helpers/user_helpers.h"
#include "vx/sysroot.h"
#include "winreg.h"
#include "winspool.h"

using namespace cipher_test;

namespace {

// Exercises the favourites store against real printer data and a user's registry key. Tests build
// records in memory, append them to a list, save it as shared or personal, and then look at the
// result twice: as raw values, to check chunk sizes and leftovers, and through the reading
// functions, to check what survives. The display order is kept apart from the records, under the
// user key, and is applied to a list by name and kind. A record belongs to the test until an
// append succeeds; from then on the list frees it.
constexpr const WCHAR* kVendor = u"VxVendor";
// A stored record is its header followed by its text, so a test that wants a stream of a given
// length subtracts this to get the text size.
constexpr size_t kHead = sizeof(SettingsHeader);

// Builds a record that EasySet_Append accepts: the right magic and version 1. At most 31
// characters of the name are copied, and the zeroed prefix ends it. The caller must append the
// record or free it with EasySet_FreeBlob.
EasySetRecord* Entry(const std::u16string& name, size_t textBytes, BYTE fill = 'a') {
  EasySetRecord prefix{};
  memcpy(prefix.header.magic, kSettingsMagic, 4);
  prefix.header.versionnum = 1;
  for (size_t i = 0; i < name.size() && i < 31; ++i) prefix.header.name[i] = name[i];
  std::vector<BYTE> text(textBytes, fill);
  return EasySet_NewRecord(prefix, text.data(), static_cast<DWORD>(textBytes));
}

// The prefix tells a personal favourite from a shared one of the same name, which the bare names
// could not.
std::vector<std::u16string> Names(const EasySetList* list) {
  std::vector<std::u16string> out;
  for (const EasySetRecord* r = EasySet_GetHead(list); r; r = r->next)
    out.push_back(std::u16string(r->isPersonal ? u"p:" : u"s:") + r->header.name);
  return out;
}

// Frees the list and the records in it at the end of the scope, also when a failed ASSERT leaves
// the test early.
struct ListDeleter {
  void operator()(EasySetList* l) const { EasySet_FreeList(l); }
};
using ListPtr = std::unique_ptr<EasySetList, ListDeleter>;

class EasySetStore : public KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    printer_ = AddStandInPrinter("EZS");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    KeyFileTest::TearDown();
  }
  // Creates the key when it is absent, so a test can look into a personal store that was never
  // written. The caller closes the key.
  HKEY UserKey() {
    WCHAR path[kPrinterUserKeyChars];
    EXPECT_TRUE(Cmn_BuildPrinterUserKeyFromNames(kVendor, kPrinter, kDriver, path, kPrinterUserKeyChars));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS);
    return key;
  }
  // The bytes of a value of the store of that kind; -1 when it is missing.
  long ValueSize(bool personal, const WCHAR* name) {
    // 64 KB is four times the chunk size, so a chunk always fits and the size reported is that of
    // the whole value.
    std::vector<BYTE> buf(1 << 16);
    DWORD type = 0, size = static_cast<DWORD>(buf.size());
    if (!personal) {
      DWORD needed = 0;
      if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, buf.data(), size, &needed) != ERROR_SUCCESS)
        return -1;
      return static_cast<long>(needed);
    }
    HKEY key = UserKey();
    const LONG r = RegQueryValueExW(key, name, nullptr, &type, buf.data(), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? static_cast<long>(size) : -1;
  }
  // Returns 0 both for a stored zero and for a missing count, because v keeps its initial value
  // when the read fails.
  DWORD Count(bool personal) {
    if (!personal) {
      DWORD v = 0, type = 0, needed = 0;
      GetPrinterDataW(printer_, const_cast<LPWSTR>(u"EasySetDataCnt"), &type, reinterpret_cast<BYTE*>(&v), 4,
                      &needed);
      return v;
    }
    HKEY key = UserKey();
    DWORD v = 0, type = 0, size = 4;
    RegQueryValueExW(key, u"EasySetDataCnt", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(key);
    return v;
  }
  // The shared save takes the printer's name, while the shared read in Read uses the open handle;
  // the personal store is found by vendor, printer and driver name in both directions.
  int Save(bool personal, const EasySetList* list) {
    return personal ? EasySet_SavePersonalList(list, kVendor, kPrinter, kDriver)
                    : EasySet_SaveSharedList(list, kPrinter);
  }
  ListPtr Read(bool personal) {
    ListPtr list(EasySet_CreateList());
    if (personal)
      EasySet_ReadPersonalList(kVendor, kPrinter, kDriver, list.get());
    else
      EasySet_ReadSharedList(printer_, list.get());
    return list;
  }

  static constexpr const WCHAR* kPrinter = u"EZS Printer";
  static constexpr const WCHAR* kDriver = u"EZS Driver";
  HANDLE printer_ = nullptr;
};

TEST_F(EasySetStore, BothKindsRoundTripAcrossTheChunkEdgeAndDropStaleChunks) {
  // With chunks of 16384 bytes, one byte more needs a second chunk holding just that byte, and
  // three full chunks plus 100 bytes need a fourth holding 100. The cases grow, so the last leaves
  // four chunks for the short rewrite below to clear.
  struct Case {
    size_t stream;     // bytes of the one favourite's record
    DWORD chunks;      // chunk values written
    long lastChunk;    // bytes of the last one
  } cases[] = {
      {kEasySetChunkBytes, 1, 16384},
      {kEasySetChunkBytes + 1, 2, 1},
      {3 * kEasySetChunkBytes + 100, 4, 100},
  };
  for (bool personal : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "personal " << personal << " stream " << c.stream);
      ListPtr list(EasySet_CreateList());
      // The default entry is shared but never stored.
      EasySetRecord* def = Entry(u"Default", 10);
      def->isDefaultEntry = 1;
      ASSERT_TRUE(EasySet_Append(list.get(), def, 0));
      ASSERT_TRUE(EasySet_Append(list.get(), Entry(u"Big", c.stream - kHead, 'b'), personal));
      // A favourite of the other kind must be left out of this save; if it were written, the chunk
      // sizes and the count of 1 read back would be wrong.
      ASSERT_TRUE(EasySet_Append(list.get(), Entry(u"Other kind", 20), !personal));
      ASSERT_EQ(Save(personal, list.get()), 1);
      EXPECT_EQ(Count(personal), c.chunks);
      WCHAR last[24] = u"EasySetData0000";
      // Chunk values are numbered from 1, and index 14 is the last digit of the name: for four
      // chunks it becomes "EasySetData0004". One digit is enough for these cases.
      last[14] = static_cast<WCHAR>(u'0' + c.chunks);
      EXPECT_EQ(ValueSize(personal, last), c.lastChunk);

      ListPtr back = Read(personal);
      ASSERT_EQ(EasySet_CountAll(back.get()), 1);
      const EasySetRecord* r = EasySet_GetHead(back.get());
      EXPECT_EQ(std::u16string(r->header.name), u"Big");
      EXPECT_EQ(r->isPersonal, personal ? 1 : 0);
      EXPECT_EQ(r->isDefaultEntry, 0u);
      ASSERT_EQ(r->header.dataSize, c.stream - kHead);
      // The final text byte lies in the last chunk, so this shows that the chunks were joined to
      // the very end.
      EXPECT_EQ(reinterpret_cast<const BYTE*>(r->text)[c.stream - kHead - 1], 'b');
    }
    // A short rewrite leaves one chunk; the earlier ones above it are gone.
    ListPtr small(EasySet_CreateList());
    ASSERT_TRUE(EasySet_Append(small.get(), Entry(u"Small", 8), personal));
    ASSERT_EQ(Save(personal, small.get()), 1);
    EXPECT_EQ(Count(personal), 1u);
    for (const WCHAR* stale : {u"EasySetData0002", u"EasySetData0003", u"EasySetData0004"})
      EXPECT_EQ(ValueSize(personal, stale), -1);
    EXPECT_EQ(Names(Read(personal).get()), (std::vector<std::u16string>{personal ? u"p:Small" : u"s:Small"}));
    // No favourite of the kind: count 0 and no chunk at all.
    ListPtr none(EasySet_CreateList());
    ASSERT_EQ(Save(personal, none.get()), 1);
    EXPECT_EQ(Count(personal), 0u);
    EXPECT_EQ(ValueSize(personal, u"EasySetData0001"), -1);
  }
}

TEST_F(EasySetStore, SharedWriteWithoutAdministratorAnswersZeroAndWritesNothing) {
  ListPtr list(EasySet_CreateList());
  ASSERT_TRUE(EasySet_Append(list.get(), Entry(u"Kept", 40), 0));
  ASSERT_EQ(EasySet_SaveSharedList(list.get(), kPrinter), 1);
  vx::SetSysSetting("spooler.admins", "");
  ListPtr other(EasySet_CreateList());
  ASSERT_TRUE(EasySet_Append(other.get(), Entry(u"Intruder", 40), 0));
  // EXPECT rather than ASSERT, so that the administrator setting is put back below even when this
  // check fails.
  EXPECT_EQ(EasySet_SaveSharedList(other.get(), kPrinter), 0);
  vx::SetSysSetting("spooler.admins", "*");
  EXPECT_EQ(Names(Read(false).get()), (std::vector<std::u16string>{u"s:Kept"}));
}

TEST_F(EasySetStore, OrderKeepsSameNamedSharedAndPersonalApartAndIgnoresStrayValues) {
  ListPtr list(EasySet_CreateList());
  for (auto [name, personal] : {std::pair{u"Default", 0}, {u"Same", 0}, {u"Same", 1}, {u"Mine", 1}})
    ASSERT_TRUE(EasySet_Append(list.get(), Entry(name, 4), personal));
  // Show them as: personal Same, Mine, Default, shared Same.
  EasySetOrderTable wanted{};
  wanted.count = 4;
  wanted.entries[0] = {u"Same", 1};
  wanted.entries[1] = {u"Mine", 1};
  wanted.entries[2] = {u"Default", 0};
  wanted.entries[3] = {u"Same", 0};
  // Relinks the existing records in the order of the table; an entry matches on name and kind
  // together, which keeps the two called "Same" apart.
  EasySet_ApplyOrder(&wanted, list.get());
  const std::vector<std::u16string> order{u"p:Same", u"p:Mine", u"s:Default", u"s:Same"};
  ASSERT_EQ(Names(list.get()), order);
  ASSERT_EQ(EasySet_SaveOrder(list.get(), kVendor, kPrinter, kDriver), 1);

  // The stored values name every entry, default included.
  HKEY key = UserKey();
  WCHAR text[100] = {};
  // The registry counts bytes, not characters, so this is 200 for the 100-character buffer.
  DWORD type = 0, size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(key, u"EasySetOrder03", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  // Each value is the kind flag, a comma and the name. Numbering starts at 1, so Default, third in
  // the list, is in value 03.
  EXPECT_EQ(std::u16string(text), u"0,Default");
  // Stray values: a flag of 5 means personal, a value without a comma names
  // nothing, a name given twice and an unknown name change nothing.
  auto put = [&](const WCHAR* name, const std::u16string& v) {
    // The length is in bytes and includes the terminator, as REG_SZ expects: "5,Mine" has 6
    // characters and takes 14 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * 2));
  };
  put(u"EasySetOrder01", u"5,Mine");
  put(u"EasySetOrder02", u"Mine");
  put(u"EasySetOrder03", u"1,Mine");
  put(u"EasySetOrder04", u"0,Nobody");
  put(u"EasySetOrder05", u"0,Same");
  // Only four entries were saved, so the count has to be raised for value 05 to be read.
  DWORD five = 5;
  RegSetValueExW(key, u"EasySetOrderCnt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
  RegCloseKey(key);

  EasySetOrderTable read{};
  EasySet_ReadOrder(kVendor, kPrinter, kDriver, &read);
  ASSERT_EQ(read.count, 5);
  EXPECT_EQ(read.entries[0].isPersonal, 1);
  // The value without a comma still takes up its place in the table, with an empty name, so later
  // entries keep their positions.
  EXPECT_EQ(read.entries[1].name[0], 0);
  EasySet_ApplyOrder(&read, list.get());
  // Only "5,Mine" and "0,Same" match something new, so personal Mine and shared Same move to the
  // front. The entries the table did not name follow in their previous order: personal Same, then
  // Default.
  EXPECT_EQ(Names(list.get()), (std::vector<std::u16string>{u"p:Mine", u"s:Same", u"p:Same", u"s:Default"}));
  // The links run both ways after re-linking.
  const EasySetRecord* last = list->last;
  EXPECT_EQ(std::u16string(last->header.name), u"Default");
  // Three steps back from the last of four records must reach the first.
  EXPECT_EQ(last->prev->prev->prev, list->first);
}

TEST_F(EasySetStore, AnOrderOfMoreThanFiftyIsReadUpToTheTableAndWrittenWhole) {
  ListPtr list(EasySet_CreateList());
  for (int i = 0; i < 60; ++i) {
    std::u16string name = u"Set ";
    // Two letters give each of the 60 entries its own name. Index 49 gives 49 / 26 = 1 and 49 % 26
    // = 23, so "Set Bx" is the last name that fits the table. Odd indexes are personal.
    name += static_cast<WCHAR>(u'A' + i / 26);
    name += static_cast<WCHAR>(u'a' + i % 26);
    ASSERT_TRUE(EasySet_Append(list.get(), Entry(name, 2), i % 2));
  }
  ASSERT_EQ(EasySet_SaveOrder(list.get(), kVendor, kPrinter, kDriver), 1);
  EasySetOrderTable read{};
  EasySet_ReadOrder(kVendor, kPrinter, kDriver, &read);
  EXPECT_EQ(read.count, kEasySetOrderEntries);
  EXPECT_EQ(std::u16string(read.entries[49].name), u"Set Bx");
  // Saving a shorter list removes the values above it.
  while (EasySet_CountAll(list.get()) > 3) {
    // Takes records off the tail by hand. The previous record becomes the last and loses its next
    // link before the blob is freed, so the list holds no pointer to freed memory. Stopping at
    // three entries means there is always a previous record.
    EasySetRecord* r = list->last;
    list->last = r->prev;
    list->last->next = nullptr;
    EasySet_FreeBlob(r);
  }
  ASSERT_EQ(EasySet_SaveOrder(list.get(), kVendor, kPrinter, kDriver), 1);
  HKEY key = UserKey();
  WCHAR text[100];
  DWORD type = 0, size = sizeof text;
  EXPECT_NE(RegQueryValueExW(key, u"EasySetOrder04", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(EasySetStore, DamagedStoresKeepWhatCameBefore) {
  // Makes the stored bytes of one record, header then text, with a dataSize that need not match
  // the text. The claim is set after Entry has built the record, which leaves the real allocation
  // untouched. The bytes are copied out before the record is freed.
  auto record = [](const std::u16string& name, size_t text, DWORD claimed) {
    EasySetRecord* r = Entry(name, text);
    r->header.dataSize = claimed;
    std::vector<BYTE> out(reinterpret_cast<BYTE*>(&r->header), reinterpret_cast<BYTE*>(&r->header) + kHead);
    out.insert(out.end(), text, 'x');
    EasySet_FreeBlob(r);
    return out;
  };
  auto concat = [](std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<BYTE> badMagic = record(u"Bad", 4, 4);
  // One changed byte is enough; the rest of the record stays valid, so only the magic can be the
  // reason for stopping.
  badMagic[0] = 'X';
  struct Case {
    const char* what;
    std::vector<BYTE> stream;
    DWORD count;
    std::vector<std::u16string> names;
  } cases[] = {
      {"wrong magic", concat(record(u"One", 6, 6), badMagic), 1, {u"s:One"}},
      {"text past the stream", concat(record(u"One", 6, 6), record(u"Long", 10, 0x7FFFFFF0)), 1, {u"s:One"}},
      {"text size wraps", concat(record(u"One", 6, 6), record(u"Wrap", 10, 0xFFFFFFFF)), 1, {u"s:One"}},
      {"header cut short", concat(record(u"One", 6, 6), std::vector<BYTE>(100, 'Q')), 1, {u"s:One"}},
      {"count of all ones", record(u"One", 6, 6), 0xFFFFFFFF, {u"s:One"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written straight to the printer data, since the save functions would not produce such
    // streams. Each case replaces the chunk and the count of the one before.
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"EasySetData0001"), REG_BINARY,
                              const_cast<BYTE*>(c.stream.data()), static_cast<DWORD>(c.stream.size())),
              ERROR_SUCCESS);
    DWORD count = c.count;
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"EasySetDataCnt"), REG_DWORD,
                              reinterpret_cast<BYTE*>(&count), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(Names(Read(false).get()), c.names);
  }
}

TEST(EasySetList, SelectionAndAppendRules) {
  ListPtr list(EasySet_CreateList());
  EasySetRecord* bad = Entry(u"Bad", 2);
  bad->header.versionnum = 2;
  // A refused record is not taken over by the list, so the test frees it itself.
  EXPECT_EQ(EasySet_Append(list.get(), bad, 0), 0);
  EasySet_FreeBlob(bad);
  EXPECT_EQ(EasySet_Append(nullptr, nullptr, 0), 0);
  EasySetRecord* a = Entry(u"A", 2);
  EasySetRecord* b = Entry(u"B", 2);
  ASSERT_TRUE(EasySet_Append(list.get(), a, 0));
  ASSERT_TRUE(EasySet_Append(list.get(), b, 7));
  // Any nonzero flag is stored as 1; here 7 was passed.
  EXPECT_EQ(b->isPersonal, 1);
  EXPECT_EQ(EasySet_SelectAt(list.get(), 1), b);
  EXPECT_EQ(EasySet_SelectAt(list.get(), -1), nullptr);
  // A position out of range clears the selection, so EasySet_GetFirst has nothing to return
  // although the list still holds two records.
  EXPECT_EQ(EasySet_GetFirst(list.get()), nullptr);
  EXPECT_EQ(EasySet_SelectAt(list.get(), 2), nullptr);
  EasySetRecord* clone = EasySet_CloneRecord(a);
  // Selecting goes by the record's address, not its contents: an equal copy outside the list is
  // not found.
  EXPECT_EQ(EasySet_SelectRecord(list.get(), clone), 0);
  EXPECT_NE(clone->text, a->text);
  EXPECT_EQ(memcmp(clone->text, a->text, 2), 0);
  EasySet_FreeBlob(clone);
  EXPECT_EQ(EasySet_SelectRecord(list.get(), a), 1);
  EXPECT_EQ(EasySet_Find(list.get(), u"a", 0), nullptr);  // names are case-sensitive
  // The kind is part of the lookup: B is personal, so asking for a shared B finds nothing.
  EXPECT_EQ(EasySet_Find(list.get(), u"B", 0), nullptr);
  EXPECT_EQ(EasySet_Find(list.get(), u"B", 1), b);
  EXPECT_EQ(EasySet_CountShared(list.get()), 1);
  EXPECT_EQ(EasySet_CountPersonal(list.get()), 1);
  EasySet_ClearList(list.get());
  EXPECT_EQ(EasySet_CountAll(list.get()), 0);
  // Record a was still selected when the list was cleared, so clearing must drop the selection
  // along with the records.
  EXPECT_EQ(EasySet_GetFirst(list.get()), nullptr);
}

}  // namespace
