// Where an image's lists live between transfers: public watermarks in the
// printer's data, private ones and their display order in the user's key,
// and the registration of the model's built-in watermarks.
#include <winerror.h>
#include <winreg.h>
#include <winspool.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "transfer/transfer_store.h"
#include "vx/paths.h"

namespace {

// Starts from a zeroed record, so the key stays terminated after strncpy and whole records can be
// compared with memcmp. The title is copied with its NUL and must fit its field.
WatermarkRecord Mark(const char* key, const char16_t* title, SHORT angle = 0) {
  WatermarkRecord r{};
  strncpy(r.szKey, key, sizeof r.szKey - 1);
  std::u16string t = title;
  memcpy(r.szWmkTitle, t.c_str(), (t.size() + 1) * 2);
  r.nAngle = angle;
  return r;
}

// A record of a list (records of 449 bytes lie unaligned).
WatermarkRecord Copy(const WatermarkRecord* list, int i) {
  WatermarkRecord r;
  // Record 1 starts 449 bytes into the list, an odd offset, so its texts are read from this
  // aligned copy.
  memcpy(&r, list + i, sizeof r);
  return r;
}

class WatermarkStore : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::test::AddTestDriver(root_.path() + "/src", u"Test Driver");
    printer_ = vx::test::AddTestPrinter(u"Shared", u"Test Driver");
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks the
    // handle for null.
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the printer is closed while root_ still exists.
    if (printer_) ClosePrinter(printer_);
  }
  // Asks for the value without a buffer: one with data answers ERROR_MORE_DATA, so that counts as
  // present too.
  bool Has(const char16_t* value) {
    DWORD type = 0, need = 0;
    DWORD r = GetPrinterDataW(printer_, const_cast<LPWSTR>(value), &type, nullptr, 0, &need);
    return r == ERROR_SUCCESS || r == ERROR_MORE_DATA;
  }
  DWORD Count() {
    // The count stays 0 when the value is missing, so 0 does not tell an absent list from an empty
    // one.
    DWORD type = 0, need = 0, n = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(u"WMInfoCnt"), &type, reinterpret_cast<BYTE*>(&n), 4, &need);
    return n;
  }

  vx::test::TempSysRoot root_;
  HANDLE printer_ = nullptr;
  const WCHAR* user_ = u"Software\\Test Vendor\\Test Driver\\Shared";
};

TEST_F(WatermarkStore, PublicListRoundTripsAndAShorterListRemovesStaleRecords) {
  const WatermarkRecord three[3] = {Mark("", u"One", -45), Mark("WM_B", u"Two"), Mark("", u"Three")};
  ASSERT_TRUE(WMark_WritePublic(printer_, three, 3));
  SettingsImage im{};
  ASSERT_TRUE(WMark_ReadPublic(printer_, &im));
  ASSERT_EQ(im.publicCount, 3u);
  // Compares every byte, which covers the negative angle and the records without a key.
  EXPECT_EQ(memcmp(im.publicWmk, three, sizeof three), 0);
  // Releases the list before the same image is read into again.
  SetImage_Clear(&im);

  // Going from three records to one must delete values 2 and 3 as well as lower the count.
  ASSERT_TRUE(WMark_WritePublic(printer_, three, 1));
  EXPECT_EQ(Count(), 1u);
  EXPECT_FALSE(Has(u"WaterMark2"));
  EXPECT_FALSE(Has(u"WaterMark3"));

  // A record of another size fails the whole list; so does an absurd count.
  WatermarkRecord shortRec = three[0];
  // Stores 448 of the record's 449 bytes while the count still says 1.
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"WaterMark1"), REG_BINARY, reinterpret_cast<BYTE*>(&shortRec),
                            448),
            DWORD(ERROR_SUCCESS));
  EXPECT_FALSE(WMark_ReadPublic(printer_, &im));
  // A failed read must not leave a partial list behind in the image.
  EXPECT_EQ(im.publicWmk, nullptr);
  // A byte size worked out from this count in 32 bits would wrap.
  DWORD huge = 0xFFFFFFFF;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"WMInfoCnt"), REG_DWORD, reinterpret_cast<BYTE*>(&huge), 4);
  EXPECT_FALSE(WMark_ReadPublic(printer_, &im));
  EXPECT_EQ(im.publicWmk, nullptr);
}

TEST_F(WatermarkStore, PrivateListAndOrderMergeWithTheLists) {
  const WatermarkRecord pub[2] = {Mark("WM_A", u"Alpha"), Mark("", u"Beta")};
  const WatermarkRecord priv[2] = {Mark("", u"Mine"), Mark("", u"Also mine")};
  ASSERT_TRUE(WMark_WritePrivate(user_, priv, 2));
  // Stored order: private "Also mine", a stale entry, public "Alpha".
  WatermarkOrderEntry order[3] = {};
  // An entry for a watermark without a key names it by title; 20 bytes are nine characters and the
  // NUL. Keyed ones are named by key.
  memcpy(order[0].szName, u"Also mine", 20);
  strcpy(order[1].szKey, "WM_GONE");
  order[1].bPublic = 1;
  strcpy(order[2].szKey, "WM_A");
  order[2].bPublic = 1;
  ASSERT_TRUE(WMark_WriteOrder(user_, order, 3));

  SettingsImage im{};
  // The array comes from the image's own allocator because SetImage_Clear releases it at the end.
  im.publicWmk = static_cast<WatermarkRecord*>(SetImage_AllocArray(2, sizeof(WatermarkRecord)));
  memcpy(im.publicWmk, pub, sizeof pub);
  im.publicCount = 2;
  ASSERT_TRUE(WMark_ReadPrivate(user_, &im));
  ASSERT_EQ(im.privateCount, 2u);
  EXPECT_EQ(std::u16string(Copy(im.privateWmk, 1).szWmkTitle), u"Also mine");
  // Both lists must be in the image first, since the stored order is matched against them. Of
  // three stored entries WM_GONE is dropped, leaving two; Beta and Mine, which the order does not
  // name, are appended, public before private, making four.
  ASSERT_TRUE(WMark_ReadOrder(user_, &im));
  ASSERT_EQ(im.orderCount, 4u);
  EXPECT_EQ(std::u16string(im.order[0].szName), u"Also mine");
  // Stored at index 2, it moves up to 1 because the stale entry before it is gone.
  EXPECT_STREQ(im.order[1].szKey, "WM_A");
  EXPECT_EQ(std::u16string(im.order[2].szName), u"Beta");  // unnamed public ones follow
  EXPECT_EQ(im.order[2].bPublic, 1u);
  EXPECT_EQ(std::u16string(im.order[3].szName), u"Mine");
  EXPECT_EQ(im.order[3].bPublic, 0u);

  // A shorter order removes what followed it.
  ASSERT_TRUE(WMark_WriteOrder(user_, im.order, 1));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(user_) + u"\\WMOrder").c_str(), 0, KEY_READ, &k),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // Order values count from 00, unlike the watermark records, which count from 1. WMOrder01 is
  // therefore the second entry, which a list of one must not keep.
  EXPECT_NE(RegQueryValueExW(k, u"WMOrder01", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(k);
  SetImage_Clear(&im);
}

TEST_F(WatermarkStore, BuiltInWatermarksJoinThePrintersOwnWithoutOverwritingThem) {
  ModelInstanceSlot slot{};
  void* block = CtxHeap_Alloc(Ctx_BlockBytes());
  slot.context = static_cast<ModelContext*>(block);
  Ctx_InitDefaults(&slot);
  // Remembered so that the test can put back the context that was current before it.
  ModelContext* previous = Ctx_Current();
  // WMark_RegisterDefaults is given only a printer, so the built-in list has to reach it through
  // the current context.
  Ctx_SetCurrent(slot.context);
  auto* builtins = static_cast<WatermarkRecord*>(Ctx_List(slot.context, BL_BuiltInWatermarks));
  if (!builtins) GTEST_SKIP() << "no built-in watermark list in a bare context";
  // Clears all 20 records so that only the three set below hold data; the total of 4 further down
  // shows that blank ones are not registered.
  memset(builtins, 0, 20 * sizeof(WatermarkRecord));
  builtins[0] = Mark("WM_DRAFT", u"Draft");
  builtins[1] = Mark("WM_COPY", u"Copy");
  builtins[2] = Mark("WM_TOP", u"Top secret");

  // The administrator's list: one own watermark and one built-in.
  const WatermarkRecord own[2] = {Mark("", u"Board only"), Mark("WM_COPY", u"Copy (edited)")};
  ASSERT_TRUE(WMark_WritePublic(printer_, own, 2));
  WMark_RegisterDefaults(printer_);
  SettingsImage im{};
  ASSERT_TRUE(WMark_ReadPublic(printer_, &im));
  // Two own records plus three built-ins, less the shared WM_COPY, make four. The match is by key,
  // so the edited title stays; the missing built-ins follow the own records in their list order.
  ASSERT_EQ(im.publicCount, 4u);
  EXPECT_EQ(std::u16string(im.publicWmk[0].szWmkTitle), u"Board only");
  EXPECT_EQ(std::u16string(Copy(im.publicWmk, 1).szWmkTitle), u"Copy (edited)");
  EXPECT_STREQ(im.publicWmk[2].szKey, "WM_DRAFT");
  EXPECT_STREQ(im.publicWmk[3].szKey, "WM_TOP");
  SetImage_Clear(&im);
  // A printer that holds at least as many keeps its list untouched.
  WMark_RegisterDefaults(printer_);
  // The printer now holds four against three built-ins, so a second run adds nothing.
  EXPECT_EQ(Count(), 4u);

  // The old context is restored first, so the current one never points into the block freed below.
  Ctx_SetCurrent(previous);
  Ctx_Release(&slot);
  CtxHeap_Free(block);
}

}  // namespace
