// The option-host bridge against a recording core driver: item setters,
// the apply report, the installable-option mirror with the free-memory
// table, and the poster and booklet resets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "option_host/option_host.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/sysroot.h"
#include "rc.h"

namespace {

// The WORD widens with zero upper bits, so bits 16-31 are 0 and Host_IsResourceName sees an id.
// The result is no real address and must not be read as text.
const WCHAR* Res(WORD id) { return reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(id)); }

// The core driver's helper interface, recording what it is asked.
struct RecordingDriverUI : IPrintOemDriverUI {
  // Keeps the item's flags and selection as they stood during the call. The setters hide the item
  // again afterwards, so reading it through `item` later would show only the final state.
  struct Call {
    void* item;
    DWORD flagsSeen;
    LONG selSeen;
    DWORD mode;
  };
  std::vector<Call> calls;
  HRESULT QueryInterface(const void*, void**) override { return -1; }
  // The count is constant because HostFixture owns the object by value; a Release must not delete
  // it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT DrvGetDriverSetting(PVOID, LPCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return -1; }
  HRESULT DrvUpgradeRegistrySetting(HANDLE, LPCSTR, LPCSTR) override { return -1; }
  HRESULT DrvUpdateUISetting(PVOID, PVOID item, DWORD, DWORD mode) override {
    auto* o = static_cast<OPTITEM*>(item);
    calls.push_back({item, o->Flags, o->Sel, mode});
    return 0;
  }
};

// Both lists grow by one entry per callback and are global because Callback gets no pointer to the
// fixture. A test that counts entries has to clear them first.
std::vector<CPSUICBPARAM> g_callbacks;
std::vector<HostApplyBlock> g_blocks;
LONG APIENTRY Callback(PCPSUICBPARAM p, POEMCUIPPARAM) {
  g_callbacks.push_back(*p);
  // The block is copied out during the call, so the checks don't depend on how long the caller
  // keeps it. The copy reads all 48 bytes, including the two printer-only fields.
  g_blocks.push_back(*reinterpret_cast<HostApplyBlock*>(p->UserData));
  return 0;
}

// Builds the three kinds of sheet context a page can point at, with one item list shared by the
// document and printer hosts. The contexts hold pointers to members of this same object, so a
// fixture has to stay where it was constructed.
struct HostFixture {
  // Elements of uint64_t give the raw context 8-byte alignment, and the size is rounded up to
  // whole elements: 114108 bytes become 14264 elements, or 114112 bytes.
  std::vector<uint64_t> hostBytes = std::vector<uint64_t>((114108 + 7) / 8, 0);
  std::vector<uint64_t> printerBytes = std::vector<uint64_t>((105748 + 7) / 8, 0);
  // The constructor writes nothing here, so the UI-core context stays zero where both host
  // contexts get byMarker 1. Tests use it to check that the routines leave such a sheet alone.
  std::vector<uint64_t> coreBytes = std::vector<uint64_t>((147808 + 7) / 8, 0);
  OptionHostContext* host = reinterpret_cast<OptionHostContext*>(hostBytes.data());
  OptionHostPrinterContext* printer = reinterpret_cast<OptionHostPrinterContext*>(printerBytes.data());
  RecordingDriverUI ui;
  OEMCUIPPARAM cui{};
  OEMUIPSPARAM ps{};
  DEVMODEW publicDm{};
  std::unique_ptr<OEMDEV> oemdev = std::make_unique<OEMDEV>();
  std::vector<OPTITEM> items;
  std::vector<OPTTYPE> types;
  std::vector<std::vector<OPTPARAM>> params;
  PageContext page{}, printerPage{}, corePage{};

  explicit HostFixture(std::vector<OPTITEM> its) : items(std::move(its)) {
    memset(oemdev.get(), 0, sizeof(OEMDEV));
    host->byMarker = 1;
    host->byKind = 1;
    // Two different values, so the apply test would notice if the block's hostValue1 and
    // hostValue2 were swapped.
    host->hostValue1 = 0xAAAA;
    host->hostValue2 = 0xBBBB;
    host->pCuiParam = &cui;
    host->pDriverUI = &ui;
    host->pPsParam = &ps;
    // The host sees the vector's own storage, so tests may change items in place but must not add
    // or remove any after construction.
    cui.pDrvOptItems = items.data();
    cui.cDrvOptItems = static_cast<DWORD>(items.size());
    cui.pPublicDM = &publicDm;
    cui.OEMCUIPCallback = Callback;
    // No object lives at this address; it may be passed on or compared but not read through.
    ps.poemuiobj = reinterpret_cast<POEMUIOBJ>(uintptr_t{0x77});
    ps.pOEMDM = oemdev.get();
    printer->byMarker = 1;
    printer->byKind = 2;
    // The printer context gets no item list of its own here. It reaches the items and the
    // recording driver through this link to the document host.
    printer->pHost = host;
    page.lParam = reinterpret_cast<LPARAM>(host);
    printerPage.lParam = reinterpret_cast<LPARAM>(printer);
    corePage.lParam = reinterpret_cast<LPARAM>(coreBytes.data());
  }
  // Gives item i an option list of the given data names.
  void Options(size_t i, std::vector<const WCHAR*> names) {
    // items[i].pOptType points into `types`, so a push_back that reallocated would leave earlier
    // items dangling. The reservation covers 16 calls per fixture.
    types.reserve(16);
    params.reserve(16);
    params.emplace_back();
    for (const WCHAR* n : names) {
      OPTPARAM p{};
      p.pData = const_cast<LPWSTR>(n);
      params.back().push_back(p);
    }
    OPTTYPE t{};
    t.Count = static_cast<WORD>(names.size());
    // Taken only after the last name is added, because a growing list would move its storage.
    t.pOptParam = params.back().data();
    types.push_back(t);
    items[i].pOptType = &types.back();
  }
};

// Fields not passed in stay zero, so an item starts with Sel 0 and no option list until
// HostFixture::Options adds one. Items meant to be found by name are given public id 0.
OPTITEM Item(BYTE pubId, const WCHAR* name = nullptr, BYTE level = 1, DWORD flags = 0) {
  OPTITEM o{};
  o.DMPubID = pubId;
  o.pName = const_cast<LPWSTR>(name);
  o.Level = level;
  o.Flags = flags;
  return o;
}

TEST(OptionHost, SettersChangeShowToTheDriverAndHideAgain) {
  // Ids 1 to 5 sit at indexes 0 to 4, so the `item` index in the cases below is one less than the
  // id passed to the setter.
  HostFixture f({Item(1), Item(2, u"Collate"), Item(3), Item(4, Res(55)), Item(5, nullptr, 1, OPTIF_ECB_CHECKED)});
  // Index 2 is the item with id 3. A value's position in this list is the expected selection:
  // Tray1 is 0, Tray2 is 1 and resource 300 is 2.
  f.Options(2, {u"Tray1", u"Tray2", Res(300)});
  struct Case {
    const char* what;
    std::function<void()> set;
    size_t item;
    LONG sel;
  } cases[] = {
      {"sel", [&] { Sheet_SetHostItemSel(&f.page, 0x101, 4); }, 0, 4},  // the low byte finds the item
      {"by value", [&] { Sheet_SetHostItemSelByValue(&f.page, 3, u"Tray2"); }, 2, 1},
      {"by resource value", [&] { Sheet_SetHostItemSelByValue(&f.page, 3, Res(300)); }, 2, 2},
      {"unknown value", [&] { Sheet_SetHostItemSelByValue(&f.page, 3, u"tray2"); }, 2, 0},  // with case
      {"last", [&] { Sheet_SetHostItemLast(&f.page, 3); }, 2, 2},
      {"by name", [&] { Sheet_SetHostItemSelById(&f.page, Res(55), 9); }, 3, 9},
      {"by text name", [&] { Sheet_SetHostItemSelById(&f.page, u"Collate", 6); }, 1, 6},
  };
  // The cases run in order on the same items, and selections carry over. Item 3 goes to 1, then 2,
  // and the unknown value must bring it to 0, which shows that a failed lookup selects the first
  // option rather than keeping the old one.
  for (const Case& c : cases) {
    f.ui.calls.clear();
    // Starts each case hidden and with OPTIF_CHANGED clear, so the flags recorded during the
    // driver call can only come from the setter.
    f.items[c.item].Flags = OPTIF_HIDE;
    c.set();
    ASSERT_EQ(f.ui.calls.size(), 1u) << c.what;
    EXPECT_EQ(f.ui.calls[0].item, &f.items[c.item]) << c.what;
    EXPECT_EQ(f.ui.calls[0].flagsSeen & OPTIF_HIDE, 0u) << c.what;  // shown while the driver takes it
    EXPECT_NE(f.ui.calls[0].flagsSeen & OPTIF_CHANGED, 0u) << c.what;
    EXPECT_EQ(f.ui.calls[0].mode, DWORD(OEMCUIP_DOCPROP));
    EXPECT_EQ(f.items[c.item].Sel, c.sel) << c.what;
    EXPECT_NE(f.items[c.item].Flags & OPTIF_HIDE, 0u) << c.what;  // hidden afterwards
  }
  f.ui.calls.clear();
  Sheet_SetHostItemChecked(&f.page, 5, 0);
  EXPECT_EQ(f.items[4].Flags & OPTIF_ECB_CHECKED, 0u);
  // The printer page changes the same item and reports to the same driver object, which is why two
  // calls are counted below.
  Sheet_SetHostItemChecked(&f.printerPage, 5, 1);  // a printer host works on its host's items
  EXPECT_NE(f.items[4].Flags & OPTIF_ECB_CHECKED, 0u);
  EXPECT_EQ(f.ui.calls.size(), 2u);

  // No item, a UI-core sheet or no page: nothing happens.
  f.ui.calls.clear();
  Sheet_SetHostItemSel(&f.page, 99, 1);
  Sheet_SetHostItemSel(&f.corePage, 1, 7);
  Sheet_SetHostItemSel(nullptr, 1, 7);
  Sheet_NotifyHostItem(&f.corePage, CPSUICB_REASON_APPLYNOW);
  EXPECT_TRUE(f.ui.calls.empty());
  // 4 is what the first case stored; the two calls with 7 must not have got through.
  EXPECT_EQ(f.items[0].Sel, 4);

  // The count claims 3 items, so the search has to test the list pointer before it trusts the
  // count.
  EXPECT_EQ(Host_FindItemByPubId(nullptr, 3, 1), nullptr);
  EXPECT_EQ(Host_FindItemByName(f.items.data(), DWORD(f.items.size()), u"collate"), nullptr);
  // A resource id never equals a text, and the comparison has to settle this before reading
  // characters, since 55 is not a readable address.
  EXPECT_FALSE(Host_NamesEqual(Res(55), u"Collate"));
  EXPECT_TRUE(Host_NamesEqual(Res(55), Res(55)));
}

TEST(OptionHost, ApplyReportCarriesTheApplyBlock) {
  HostFixture f({Item(1)});
  // The lists are shared by the whole test program, so entries from earlier reports would upset
  // the count and the indexes below.
  g_callbacks.clear();
  g_blocks.clear();
  Sheet_NotifyHostItem(&f.page, CPSUICB_REASON_APPLYNOW);
  Sheet_NotifyHostItem(&f.printerPage, CPSUICB_REASON_APPLYNOW);
  ASSERT_EQ(g_callbacks.size(), 2u);
  EXPECT_EQ(g_callbacks[0].Reason, CPSUICB_REASON_APPLYNOW);
  EXPECT_EQ(g_blocks[0].hostValue1, 0xAAAAu);
  EXPECT_EQ(g_blocks[0].zero, 0u);
  EXPECT_EQ(g_blocks[0].psParam, &f.ps);
  EXPECT_EQ(g_blocks[0].hostValue2, 0xBBBBu);
  // A document host has no device options to offer, so the printer-only field has to be null
  // rather than left unset.
  EXPECT_EQ(g_blocks[0].devOption, nullptr);
  // The block carries the address of the printer context's own options, not of a copy.
  EXPECT_EQ(g_blocks[1].devOption, &f.printer->devOption);
  EXPECT_EQ(g_blocks[1].userNameArea, static_cast<void*>(f.printer->szUserName));
  // A host that set its mode word gets the sheet marked changed.
  EXPECT_EQ(f.host->bChanged, 0u);
  // The zeroed context starts with dwHostMode 0, so the two reports above left bChanged at 0. The
  // same report has to set it once the mode is nonzero.
  f.host->dwHostMode = 1;
  Sheet_NotifyHostItem(&f.page, CPSUICB_REASON_APPLYNOW);
  EXPECT_EQ(f.host->bChanged, 1u);
}

// A model context with a device-option table and a strings module.
class Mirror : public ::testing::Test {
 protected:
  // Compiles the item names into a string module and makes it the image resource module, then
  // builds the option table and makes a model context holding it current. The mirror needs both:
  // the table says what is chosen, and the strings name the host item to set.
  void SetUp() override {
    std::string script = "STRINGTABLE\nBEGIN\n";
    for (auto [id, text] : std::vector<std::pair<int, const char*>>{{9002, "InstalledMemory"},
                                                                    {9950, "PaperCassette1"},
                                                                    {9951, "PaperCassette2"},
                                                                    {9004, "OptionalDuplexer"},
                                                                    {9006, "HardDisk"}})
      script += " " + std::to_string(id) + " \"" + text + "\"\n";
    script += "END\n";
    vxrc::Result rc = vxrc::CompileText(script, "strings.rc", ".", {});
    ASSERT_TRUE(rc.ok) << (rc.errors.empty() ? "" : rc.errors[0]);
    // The module's exports hold the addresses of this buffer and of blobSize_, so both are members
    // that last as long as the module.
    blob_ = rc.blob;
    blobSize_ = blob_.size();
    strings_ = std::make_unique<vx::ScopedStandInModule>(
        u"VXSTRINGS.DLL", vx::ModuleExports{{"vx_resources", blob_.data()}, {"vx_resources_size", &blobSize_}});
    module_ = LoadLibraryW(u"VXSTRINGS.DLL");
    ASSERT_NE(module_, nullptr);
    previousStrings_ = Module_GetImageResModule();
    Module_SetImageResModule(module_);

    // Options: OpMemory (values 0..10), OpInTray2, OpDuplex, OpHDD.
    auto values = [&](std::vector<const char*> names) {
      // One entry more than there are names stays zeroed, so the list ends in an entry with an
      // empty keyword.
      lists_.emplace_back(names.size() + 1);
      for (size_t i = 0; i < names.size(); ++i) {
        lists_.back()[i].head.size = 144;
        strncpy(lists_.back()[i].head.keyword, names[i], 31);
      }
      return reinterpret_cast<OptionRecord*>(lists_.back().data());
    };
    lists_.reserve(8);
    std::vector<const char*> memory;
    static const char* kMem[] = {"Mem0", "Mem1", "Mem2", "Mem3", "Mem4", "Mem5",
                                 "Mem6", "Mem7", "Mem8", "Mem9", "Mem10"};
    for (const char* m : kMem) memory.push_back(m);
    // The order fixes the nOptionChoice index: 0 memory, 1 tray 2, 2 duplexer, 3 hard disk. The
    // lower-case "opintray2" still has to reach its item, so keywords must match without regard to
    // case.
    const char* keywords[] = {"OpMemory", "opintray2", "OpDuplex", "OpHDD"};
    // A choice is a position in its list. The duplexer lists its Ena value first and the tray its
    // Dis value first, so "installed" has to be read from the keyword, not from the number.
    OptionRecord* lists[] = {values(memory), values({"DisOpInTray2", "EnaOpInTray2"}),
                             values({"EnaOpDuplex", "DisOpDuplex"}), values({"NotInstalled", "ENAHDD"})};
    table_.resize(5);
    for (int i = 0; i < 4; ++i) {
      table_[i].head.size = 152;
      strncpy(table_[i].head.keyword, keywords[i], 31);
      table_[i].list = lists[i];
    }
    slot_.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Ctx_InitDefaults(&slot_);
    // Set after Ctx_InitDefaults, so the test's table is the one that stands.
    slot_.context->deviceOptionTable = table_.data();
    previous_ = Ctx_Current();
    Ctx_SetCurrent(slot_.context);
  }
  void TearDown() override {
    Ctx_SetCurrent(previous_);
    // The table belongs to the table_ vector, so it is detached before Ctx_Release can see it.
    slot_.context->deviceOptionTable = nullptr;
    Ctx_Release(&slot_);
    CtxHeap_Free(slot_.context);
    Module_SetImageResModule(previousStrings_);
    if (module_) FreeLibrary(module_);
  }

  std::vector<uint8_t> blob_;
  uint64_t blobSize_ = 0;
  std::unique_ptr<vx::ScopedStandInModule> strings_;
  HMODULE module_ = nullptr, previousStrings_ = nullptr;
  std::vector<std::vector<DeviceOptionValue>> lists_;
  std::vector<DeviceOptionEntry> table_;
  ModelInstanceSlot slot_{};
  ModelContext* previous_ = nullptr;
};

TEST_F(Mirror, InstalledOptionsAndFreeMemory) {
  // "PaperCassette2 (Optional)" has to match the string "PaperCassette2", so the item's name may
  // carry more text than the string. Res(400) names the free-memory item, present here at two
  // levels.
  HostFixture f({Item(0, u"InstalledMemory", 2), Item(0, Res(400), 1), Item(0, u"PaperCassette2 (Optional)", 2),
                 Item(0, u"OptionalDuplexer", 1),  // level 1: left alone
                 Item(0, u"HardDisk", 2), Item(0, u"Unrelated", 2), Item(0, Res(400), 3),
                 Item(0, u"PaperCassette1", 2)});  // the model has no OpInTray1
  auto d = std::make_unique<DevOption>();
  memset(d.get(), 0, sizeof(DevOption));
  struct Case {
    LONG memory;
    LONG memSel;   // -1: the memory item is left alone
    LONG freeMem;  // -1: the free-memory items are left alone
  } cases[] = {{0, 0, 11534}, {1, 1, 12582}, {8, 8, 12582}, {9, 9, 0}, {10, 10, -1}, {64, -1, -1}, {-2, -1, -1}};
  // Choice 8 selects 8 and free memory 12582. Choice 10 is the last of the eleven memory values,
  // so the memory item takes it, but it lies past the free-memory table and those items stay. 64
  // and -2 name no value, so neither kind changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    // -5 is a selection the mirror does not produce here, so finding it afterwards proves the item
    // was not written.
    for (OPTITEM& it : f.items) it.Sel = -5;
    d->nOptionChoice[0] = c.memory;
    d->nOptionChoice[1] = 1;  // EnaOpInTray2
    d->nOptionChoice[3] = 1;  // ENAHDD: "Ena" in any case
    f.ui.calls.clear();
    Host_MirrorInstalledOptions(&f.page, d.get());
    EXPECT_EQ(f.items[0].Sel, c.memSel == -1 ? -5 : c.memSel);
    EXPECT_EQ(f.items[1].Sel, c.freeMem == -1 ? -5 : c.freeMem);
    EXPECT_EQ(f.items[6].Sel, c.freeMem == -1 ? -5 : c.freeMem);  // any level
    EXPECT_EQ(f.items[2].Sel, 1);
    // Choice 0 is EnaOpDuplex and would select 1, so the untouched -5 shows that the level alone
    // excludes this item.
    EXPECT_EQ(f.items[3].Sel, -5);
    EXPECT_EQ(f.items[4].Sel, 1);
    EXPECT_EQ(f.items[5].Sel, -5);
    EXPECT_EQ(f.items[7].Sel, -5);
    // The mirror reports to the driver as printer properties, where the single-item setters use
    // OEMCUIP_DOCPROP.
    for (const auto& call : f.ui.calls) EXPECT_EQ(call.mode, DWORD(OEMCUIP_PRNPROP));
    EXPECT_NE(f.items[2].Flags & OPTIF_HIDE, 0u);
  }
  // Position 0 is DisOpInTray2, so the item has to go from 1 back to 0.
  d->nOptionChoice[1] = 0;
  Host_MirrorInstalledOptions(&f.page, d.get());
  EXPECT_EQ(f.items[2].Sel, 0);
  d->nOptionChoice[1] = 5;  // names no value of the option: the item is left alone
  f.items[2].Sel = -5;
  Host_MirrorInstalledOptions(&f.page, d.get());
  EXPECT_EQ(f.items[2].Sel, -5);

  // Without the strings module no text matches, so no item is rewritten.
  Module_SetImageResModule(nullptr);
  for (OPTITEM& it : f.items) it.Sel = -5;
  Host_MirrorInstalledOptions(&f.page, d.get());
  for (OPTITEM& it : f.items) EXPECT_EQ(it.Sel, -5);
  Module_SetImageResModule(module_);

  // 0 is the lower end of the table; 10 and -1 lie just outside its range of 0 to 9.
  EXPECT_EQ(Host_FreeMemForValue(0), 11534);
  EXPECT_EQ(Host_FreeMemForValue(10), -1);
  EXPECT_EQ(Host_FreeMemForValue(-1), -1);
}

TEST_F(Mirror, FreeMemIsStoredForThePrinter) {
  vx::test::TempSysRoot root;
  vx::test::AddTestDriver(root.path() + "/drv", u"Test Driver");
  HANDLE printer = vx::test::AddTestPrinter(u"P", u"Test Driver");
  HostFixture f({Item(0, Res(400), 2), Item(0, u"Other", 2)});
  f.ps.hPrinter = printer;
  // The selection itself is the amount: 12582 has to come back unchanged as a REG_DWORD under
  // "FreeMem".
  f.items[0].Sel = 12582;
  Host_StoreFreeMem(&f.page);
  DWORD type = 0, size = 0, value = 0;
  ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"FreeMem"), &type, reinterpret_cast<BYTE*>(&value), 4, &size),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(value, 12582u);
  ClosePrinter(printer);
}

TEST_F(Mirror, PosterAndBookletResets) {
  vx::test::TempSysRoot root;
  vx::test::AddTestDriver(root.path() + "/drv", u"Test Driver");
  HANDLE raw = vx::test::AddTestPrinter(u"Raw", u"Test Driver", PRINTER_ATTRIBUTE_RAW_ONLY);
  HANDLE plain = vx::test::AddTestPrinter(u"Plain", u"Test Driver");
  auto* cap = static_cast<CmnDevCap*>(calloc(1, sizeof(CmnDevCap)));
  slot_.context->devCap = cap;
  // With both defaults at 1, a reset shows as nNup going from 8 to 1 and nDuplex from 3 to 1.
  slot_.context->defaultOEMDEV.nNup = 1;
  slot_.context->defaultOEMDEV.nDuplex = 1;
  struct Case {
    const char* what;
    int posterSwitch, bookletSwitch;
    HANDLE printer;
    LONG permission;  // Sel of item 419; -1: no such item
    // The two switches work differently. Without the poster switch an nNup of 8 is reset, but
    // without the booklet switch an nDuplex of 3 stays, even on a raw-only printer that would
    // otherwise force the reset.
    int posterReset, bookletReset;
  } cases[] = {
      {"allowed", 1, 1, plain, 0, 0, 0},
      {"no item", 1, 1, plain, -1, 0, 0},
      {"host forbids", 1, 1, plain, 1, 1, 1},
      {"raw only", 1, 1, raw, 0, 1, 1},
      {"no poster switch", 0, 1, plain, 0, 1, 0},
      {"no booklet switch, raw", 1, 0, raw, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // For -1 the item gets a plain text name, so the search for 419 finds nothing, and that has to
    // count as permission.
    HostFixture f({Item(0, c.permission >= 0 ? Res(419) : u"x", 1)});
    if (c.permission >= 0) f.items[0].Sel = c.permission;
    f.ps.hPrinter = c.printer;
    cap->bCapPoster = c.posterSwitch;
    cap->bCapBookletPrint = c.bookletSwitch;
    f.oemdev->nNup = 8;
    f.oemdev->nDuplex = 3;
    // A booklet reset has to change the public devmode as well as the private one, so this starts
    // at 2 and must end at 1 along with nDuplex.
    f.publicDm.dmDuplex = 2;
    EXPECT_EQ(Host_FixPosterNup(f.host), c.posterReset) << c.what;
    EXPECT_EQ(f.oemdev->nNup, c.posterReset ? 1 : 8) << c.what;
    EXPECT_EQ(Host_FixBooklet(f.host), c.bookletReset) << c.what;
    EXPECT_EQ(f.oemdev->nDuplex, c.bookletReset ? 1 : 3) << c.what;
    EXPECT_EQ(f.publicDm.dmDuplex, c.bookletReset ? 1 : 2) << c.what;
    // Not a poster, not a booklet: nothing to reset.
    f.oemdev->nNup = 2;
    f.oemdev->nDuplex = 2;
    EXPECT_EQ(Host_FixPosterNup(f.host), 0);
    EXPECT_EQ(Host_FixBooklet(f.host), 0);
  }
  // Before Windows 2000 the host's permission item is not asked.
  ASSERT_TRUE(vx::SetSysSetting("os.major", "4"));
  {
    HostFixture f({Item(0, Res(419), 1)});
    // Selection 1 forced a reset in the "host forbids" case; here it must have no effect.
    f.items[0].Sel = 1;
    f.ps.hPrinter = plain;
    // The switch has to be on, because a model without it resets the poster whatever the host's
    // item says.
    cap->bCapPoster = 1;
    f.oemdev->nNup = 9;
    EXPECT_EQ(Host_FixPosterNup(f.host), 0);
  }
  EXPECT_EQ(Host_FixPosterNup(nullptr), 0);
  EXPECT_EQ(Host_FixBooklet(nullptr), 0);
  // Without a host nothing forbids posters and booklets, so the answer is 1, while both resets
  // report 0.
  EXPECT_EQ(Host_AllowsPosterAndBooklet(nullptr), 1);
  // Detached before it is freed, so that TearDown's Ctx_Release doesn't meet a dangling pointer.
  slot_.context->devCap = nullptr;
  free(cap);
  ClosePrinter(raw);
  ClosePrinter(plain);
}

TEST_F(Mirror, PaperOrientationMediaAndSourceGoToTheHostsItems) {
  auto* cap = static_cast<CmnDevCap*>(calloc(1, sizeof(CmnDevCap)));
  slot_.context->devCap = cap;
  // The model's papers, media types and trays (value, display text).
  std::vector<DevCapPaperSize> papers(3, DevCapPaperSize{});
  std::vector<DevCapMediaType> media(2, DevCapMediaType{});
  std::vector<DevCapInTray> trays(2, DevCapInTray{});
  // Each list is one longer than its entries, and the loop stops at the spare one after setting
  // its size, leaving the keyword empty to end the list.
  auto fill = [](auto& list, std::vector<std::pair<LONG, const char16_t*>> entries) {
    for (size_t i = 0; i < list.size(); ++i) {
      list[i].h.dwSize = sizeof list[i];
      if (i == entries.size()) break;
      snprintf(list[i].h.szKeyword, 32, "K%zu", i);
      list[i].h.nValue = entries[i].first;
      std::u16string t = entries[i].second;
      // Copies the terminator too: "A4" takes (2 + 1) * 2 = 6 bytes. The texts must fit szDisplay,
      // as nothing checks the length.
      memcpy(list[i].szDisplay, t.c_str(), (t.size() + 1) * 2);
    }
  };
  fill(papers, {{9, u"A4"}, {8, u"A3"}});
  fill(media, {{260, u"Transparency"}});
  fill(trays, {{258, u"Tray 2"}});
  cap->pPaperSize = papers.data(), cap->pMediaType2 = media.data(), cap->pInTray = trays.data();
  HostFixture f({Item(9), Item(1), Item(12), Item(4)});
  f.Options(0, {u"A4", u"A3", u"Custom"});
  f.Options(1, {Res(64753), Res(64754)});
  // Transparency is first in the model's list but second here. The expected selection 1 is
  // therefore the position in the host's list, found by display text and not by the model's index.
  f.Options(2, {u"Plain", u"Transparency"});
  f.Options(3, {u"Tray 1", u"Tray 2"});
  OEMDEV& dm = *f.oemdev;
  // Paper 8 is the model's "A3", second in the host's list, so Sel is 1. Orientation 2 picks the
  // second resource name, media 260 "Transparency" and source 258 "Tray 2", each also at position
  // 1.
  dm.nPaperSize = 8, dm.nOrientation = 2, dm.nMediaType = 260, dm.nDefaultSource = 258;
  Host_SyncOptionItems(&f.page);
  EXPECT_EQ(f.items[0].Sel, 1);
  EXPECT_EQ(f.items[1].Sel, 1);
  EXPECT_EQ(f.items[2].Sel, 1);
  EXPECT_EQ(f.items[3].Sel, 1);
  // A custom size takes the last paper; values the model does not list leave
  // their items alone.
  dm.nPaperSize = 256, dm.nOrientation = 1, dm.nMediaType = 999, dm.nDefaultSource = 7;
  Host_SyncOptionItems(&f.page);
  EXPECT_EQ(f.items[0].Sel, 2);
  EXPECT_EQ(f.items[1].Sel, 0);
  // This 1 is left from the first sync; 999 is in no model entry, so there is no text to look for.
  EXPECT_EQ(f.items[2].Sel, 1);
  EXPECT_EQ(f.items[3].Sel, 1);
  // The UI core's own sheet has no host items to sync.
  f.ui.calls.clear();
  Host_SyncOptionItems(&f.corePage);
  EXPECT_TRUE(f.ui.calls.empty());
  slot_.context->devCap = nullptr;
  free(cap);
}

// Pages per sheet (16): the N-up option's text id, the one-page text without
// N-up.  Duplex (7): one side, long edge or short edge by the print sides,
// the public field along with it; nothing while the spreadsheet program's
// job control holds the sheet.
TEST_F(Mirror, PagesPerSheetAndDuplexGoToTheHostsItems) {
  const auto *nup = reinterpret_cast<const OptionTextExRecord *>(Ctx_OptionList(slot_.context, BL_Nup_op));
  ASSERT_TRUE(nup && nup[1].head.keyword[0]);
  // The option's `extra` field holds the text id; only its low 16 bits make the resource name.
  const WORD twoUp = static_cast<uint16_t>(nup[1].extra);
  ASSERT_NE(twoUp, 0);
  HostFixture f({Item(16), Item(7)});
  // The one-page text is at position 0 and the two-page text at 1, which gives the selections
  // expected with N-up off and on.
  f.Options(0, {Res(64865), Res(twoUp)});
  f.Options(1, {Res(9015), Res(9016), Res(9017)});
  f.cui.pPublicDM->dmFields = DM_DUPLEX;
  OEMDEV &dm = *f.oemdev;
  dm.bNup = 1, dm.nNup = static_cast<BYTE>(nup[1].head.value);
  Host_SyncNupItem(&f.page);
  EXPECT_EQ(f.items[0].Sel, 1);
  // nNup keeps its N-up value, so the one-page text has to come from bNup alone.
  dm.bNup = 0;
  Host_SyncNupItem(&f.page);
  EXPECT_EQ(f.items[0].Sel, 0);

  // One side selects the first of the three duplex names and sets the public field to
  // DMDUP_SIMPLEX.
  dm.nDuplex = 1;
  Host_SyncDuplexItem(&f.page);
  EXPECT_EQ(f.items[1].Sel, 0);
  EXPECT_EQ(f.publicDm.dmDuplex, DMDUP_SIMPLEX);
  dm.nDuplex = 3;  // booklet on a model without booklets: long edge
  Host_SyncDuplexItem(&f.page);
  EXPECT_EQ(f.items[1].Sel, 1);
  EXPECT_EQ(f.publicDm.dmDuplex, DMDUP_VERTICAL);
}

}  // namespace
