// The sample series' preset favourites, installed with the driver: a new
// printer stores them as its shared favourites and starts with the default
// one; a run of the presets after a failed one keeps what an administrator
// saved in between.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "easyset/easyset_store.h"
#include "records/devmode.h"
#include "sample_printer.h"
#include "transfer/easyset_record.h"
#include "windows.h"
#include "winspool.h"

namespace {

typedef BOOL(WINAPI* PresetFn)(const WCHAR*);

struct ListDeleter {
  void operator()(EasySetList* l) const { EasySet_FreeList(l); }
};
using ListPtr = std::unique_ptr<EasySetList, ListDeleter>;

ListPtr Shared(HANDLE printer) {
  ListPtr list(EasySet_CreateList());
  EasySet_ReadSharedList(printer, list.get());
  return list;
}

DWORD Done(HANDLE printer) {
  DWORD v = 0, type = 0, needed = 0;
  GetPrinterDataW(printer, const_cast<LPWSTR>(u"SetEasySetPreset"), &type, reinterpret_cast<BYTE*>(&v), 4, &needed);
  return v;
}

TEST(SamplePresets, ANewPrinterStoresThePresetsAndStartsWithTheDefaultOne) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  HANDLE printer = env.Add(u"Office");
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(Done(printer), 1u);

  ListPtr list = Shared(printer);
  const EasySetRecord* office = EasySet_Find(list.get(), u"Office", 0);
  const EasySetRecord* eco = EasySet_Find(list.get(), u"Eco Print", 0);
  ASSERT_NE(office, nullptr);
  ASSERT_NE(eco, nullptr);
  EXPECT_EQ(EasySet_CountAll(list.get()), 2);
  EXPECT_EQ(office->header.locked, 1);
  EXPECT_EQ(std::u16string(office->header.comment), u"The settings the printer starts with");
  // Name and comment of the second come from the model data, its escapes
  // turned into text.
  EXPECT_EQ(std::u16string(eco->header.comment), u"Grayscale, toner save\r\nand both sides \\ saves paper");

  // The first default settings name the default preset and keep the
  // model's paper, orientation and copies over the preset's own.
  auto fresh = std::make_unique<DocDMode>();
  std::u16string name = u"Office";
  ASSERT_GT(DocumentPropertiesW(nullptr, printer, name.data(), &fresh->dmPublic, nullptr, DM_OUT_BUFFER), 0);
  EXPECT_EQ(fresh->oemDev.byEasySetKind, 1);
  EXPECT_EQ(std::u16string(fresh->oemDev.szEasySetName), u"Office");
  EXPECT_EQ(fresh->oemDev.nCopies, 1);
  EXPECT_NE(fresh->oemDev.nPaperSize, 11);
  EXPECT_EQ(fresh->dmPublic.dmCopies, 1);
}

TEST(SamplePresets, ARunAfterAFailedOneKeepsASharedSetSavedInBetween) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  HANDLE printer = env.Add(u"Office");
  ASSERT_NE(printer, nullptr);

  // The presets count as not stored yet (an earlier run failed), and an
  // administrator saved a favourite of their own meanwhile.
  DWORD zero = 0;
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"SetEasySetPreset"), REG_DWORD,
                            reinterpret_cast<BYTE*>(&zero), sizeof zero),
            ERROR_SUCCESS);
  ListPtr list = Shared(printer);
  const EasySetRecord* office = EasySet_Find(list.get(), u"Office", 0);
  ASSERT_NE(office, nullptr);
  EasySetRecord* mine = EasySet_CloneRecord(office);
  ASSERT_NE(mine, nullptr);
  memset(mine->header.name, 0, sizeof mine->header.name);
  memcpy(mine->header.name, u"Team", 8);
  mine->header.locked = 0;
  ASSERT_TRUE(EasySet_Append(list.get(), mine, 0));
  ASSERT_TRUE(EasySet_WriteSharedList(list.get(), printer));

  HMODULE ui = LoadLibraryW((env.DriverDir() + u"\\VORDEX_U.DLL").c_str());
  ASSERT_NE(ui, nullptr);
  auto run = reinterpret_cast<PresetFn>(reinterpret_cast<void*>(GetProcAddress(ui, "SetEasySetPreset")));
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run(u"Office"));
  FreeLibrary(ui);

  EXPECT_EQ(Done(printer), 1u);
  ListPtr after = Shared(printer);
  EXPECT_NE(EasySet_Find(after.get(), u"Team", 0), nullptr);
  EXPECT_NE(EasySet_Find(after.get(), u"Office", 0), nullptr);
  EXPECT_NE(EasySet_Find(after.get(), u"Eco Print", 0), nullptr);
  EXPECT_EQ(EasySet_CountAll(after.get()), 3);
}

}  // namespace
