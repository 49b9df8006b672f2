// The module as the graphics host sees it: the exports, the DDI table and
// the refusal of damaged per-device records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ddi_entries.h"
#include "pdev.h"
#include "vx/ddi.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {
namespace {

// Loads the built driver module by name and tests it from outside, through its exports and the
// function table it hands to GDI. The fixture loads the module before each test and frees it
// afterwards, and Proc looks up an export by name. Tests that need the DDI entries first have
// QueryFunctionTblPtr fill a table and then call through it. The damaged-record test picks its
// entries by position, so it depends on the order that the table test fixes.
class Module : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"VORDEX_X.DLL");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when the assertion in SetUp has failed, so the handle may
    // still be null here.
    if (module_) FreeLibrary(module_);
  }
  // A missing export is reported here but does not stop the test, so a caller has to check the
  // result before calling it.
  template <class F>
  F Proc(const char* name) {
    auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  HMODULE module_ = nullptr;
};

TEST_F(Module, FunctionTableCountsAndOrder) {
  auto query = Proc<DWORD(WINAPI*)(DRVFN*, DWORD)>("QueryFunctionTblPtr");
  ASSERT_NE(query, nullptr);
  // A null table with a count of 0 is a query for the number of entries needed.
  EXPECT_EQ(query(nullptr, 0), 32u);

  std::vector<DRVFN> table(100, DRVFN{0xDEAD, nullptr});
  SetLastError(0);
  // One entry too few is refused as a whole: the call returns 0, sets the error and writes none of
  // the 31 entries it had room for.
  EXPECT_EQ(query(table.data(), 31), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  for (const DRVFN& e : table) EXPECT_EQ(e.iFunc, 0xDEADu);  // untouched

  for (DWORD count : {32u, 100u}) {
    // Refilled for each count, so entries left by the previous round can't pass for new ones.
    std::fill(table.begin(), table.end(), DRVFN{0xDEAD, nullptr});
    EXPECT_EQ(query(table.data(), count), 32u);
    const ULONG order[32] = {8, 0, 7, 1, 2, 3, 4, 18, 20, 19, 68, 69, 23, 37, 12, 17,
                             15, 16, 31, 14, 35, 33, 32, 34, 57, 58, 26, 27, 28, 43, 49, 24};
    for (size_t i = 0; i < 32; ++i) {
      EXPECT_EQ(table[i].iFunc, order[i]) << i;
      EXPECT_NE(table[i].pfn, nullptr) << i;
    }
    // Even with room for 100 entries, the one right after the 32 used keeps its old value.
    EXPECT_EQ(table[32].iFunc, 0xDEADu);
  }

  EXPECT_EQ(Proc<DWORD(WINAPI*)()>("SetChildInfo")(), 0u);
}

TEST_F(Module, GraphicsHostTakesTheTable) {
  std::string error;
  auto module = vx::ddi::GraphicsModule::Load(u"VORDEX_X.DLL", &error);
  ASSERT_NE(module, nullptr) << error;
  for (ULONG index : {INDEX_DrvEnablePDEV, INDEX_DrvTextOut, INDEX_DrvEscape, INDEX_DrvQueryTrueTypeOutline})
    EXPECT_NE(module->Fn(index), nullptr) << index;
  // A function that the module doesn't offer comes back as null, so the host can tell that it is
  // absent.
  EXPECT_EQ(module->Fn(INDEX_DrvAlphaBlend), nullptr);
}

TEST_F(Module, CopyDriverNameStaysWithinItsCountAndEndsInZero) {
  auto copy = Proc<LPWSTR(WINAPI*)(LPWSTR, size_t)>("CopyDriverName");
  ASSERT_NE(copy, nullptr);
  for (size_t count : {size_t(1), size_t(10), size_t(64), size_t(200)}) {
    std::vector<char16_t> buf(256, u'#');
    EXPECT_EQ(copy(buf.data(), count), buf.data());
    // The limit is the smaller of the caller's count and 64. A count of 10 ends in a zero at index
    // 9, and a count of 200 ends at index 63 with the rest of the buffer untouched. A count of 1
    // leaves room for the terminator alone.
    const size_t n = std::min<size_t>(count, 64);
    EXPECT_EQ(buf[n - 1], u'\0') << count;
    for (size_t i = n; i < buf.size(); ++i) ASSERT_EQ(buf[i], u'#') << count << " wrote past " << n;
  }
}

TEST_F(Module, DamagedRecordsAreRefusedByEveryEntry) {
  DRVFN table[32];
  auto query = Proc<DWORD(WINAPI*)(DRVFN*, DWORD)>("QueryFunctionTblPtr");
  ASSERT_EQ(query(table, 32), 32u);
  // Positions 3, 21 and 30 hold the DDI indexes 1, 33 and 49 in the order checked above.
  // Reordering the table means changing these positions too.
  auto complete = reinterpret_cast<PFN_DrvCompletePDEV>(reinterpret_cast<void*>(table[3].pfn));
  auto startPage = reinterpret_cast<PFN_DrvStartPage>(reinterpret_cast<void*>(table[21].pfn));
  auto outline = reinterpret_cast<LONG(APIENTRY*)(DHPDEV, FONTOBJ*, HGLYPH, BOOL, GLYPHDATA*, ULONG, PVOID)>(
      reinterpret_cast<void*>(table[30].pfn));

  auto pdev = std::make_unique<PDEV>();
  std::memset(pdev.get(), 0, sizeof(PDEV));
  pdev->signature = pdev->signature2 = kPdevSignature;
  pdev->size = kPdevSize;
  auto dh = reinterpret_cast<DHPDEV>(pdev.get());
  EXPECT_EQ(Pdev_IsValid(pdev.get()), 1);
  complete(dh, reinterpret_cast<HDEV>(0x1234));
  EXPECT_EQ(pdev->hdev, reinterpret_cast<HDEV>(0x1234));
  // On a valid record a null font gives 0, which keeps this answer apart from the -1 that a
  // damaged record gets below.
  EXPECT_EQ(outline(dh, nullptr, 0, FALSE, nullptr, 0, nullptr), 0);

  struct Damage {
    const char* name;
    void (*apply)(PDEV&);
  };
  const Damage damages[] = {
      {"first signature", [](PDEV& p) { p.signature = 0x8941; }},
      {"second signature", [](PDEV& p) { p.signature2 = 0; }},
      {"size", [](PDEV& p) { p.size = kPdevSize - 1; }},
  };
  for (const auto& d : damages) {
    // Each round damages a fresh copy, so one fault at a time is tested and the good record stays
    // intact.
    PDEV copy = *pdev;
    d.apply(copy);
    auto cdh = reinterpret_cast<DHPDEV>(&copy);
    EXPECT_EQ(Pdev_IsValid(&copy), 0) << d.name;
    // DrvCompletePDEV returns nothing, so the last error is its one sign of refusal and is cleared
    // beforehand. The device handle must also not have been stored.
    SetLastError(0);
    complete(cdh, reinterpret_cast<HDEV>(0x99));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << d.name;
    EXPECT_NE(copy.hdev, reinterpret_cast<HDEV>(0x99)) << d.name;
    SURFOBJ so{};
    so.dhpdev = cdh;
    SetLastError(0);
    EXPECT_FALSE(startPage(&so)) << d.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << d.name;
    EXPECT_EQ(outline(cdh, nullptr, 0, FALSE, nullptr, 0, nullptr), -1) << d.name;
  }
  EXPECT_EQ(Pdev_IsValid(nullptr), 0);
}

}  // namespace
}  // namespace vx::render
