// The sheet accessors over byte-buffer sheets of the three layouts, the N-up
// helpers and the sheet-level helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "option_host/option_host.h"
#include "per_page/per_page_lists.h"
#include "sheet/sheet.h"
#include "temp_sysroot.h"
#include "test_printer.h"

namespace {

// A zero-filled byte buffer standing for a record some host built.
struct Bytes {
  // Words of 64 bits keep the buffer aligned for the pointers in the records. The size is rounded
  // up to whole words: 114108 bytes become 14264 words, or 114112 bytes.
  std::vector<uint64_t> store;
  explicit Bytes(size_t n) : store((n + 7) / 8, 0) {}
  BYTE* data() { return reinterpret_cast<BYTE*>(store.data()); }
  template <typename T>
  void Put(size_t offset, T value) {
    // Works at any alignment but checks no bounds. The width written is that of T, so callers name
    // the type of the field instead of leaving it to the literal.
    memcpy(data() + offset, &value, sizeof value);
  }
};

// Three different values, used only for comparison, so the result shows which record a handle was
// read from.
const HANDLE kCorePrinter = reinterpret_cast<HANDLE>(uintptr_t{0x1111});
const HANDLE kHostPrinter = reinterpret_cast<HANDLE>(uintptr_t{0x2222});
const HANDLE kOwnPrinter = reinterpret_cast<HANDLE>(uintptr_t{0x3333});

// The three layouts, filled at the byte offsets the hosts use.
struct Sheets {
  // The host sizes are the ones asserted in host_layouts.h. Everything the tests don't fill stays
  // zero.
  Bytes core{147808}, printerCore{147808}, host{114108}, printerHost{105748};
  std::unique_ptr<WorkDevMode> work = std::make_unique<WorkDevMode>();
  // The records hold raw pointers to these members, so a Sheets object must stay where it was
  // built.
  OEMCUIPPARAM cui{};
  OEMUIPSPARAM ps{};
  DEVMODEW publicDm{};
  std::unique_ptr<OEMDEV> hostOemdev = std::make_unique<OEMDEV>();
  // Tests pick a page by index: 0 core document sheet, 1 core printer sheet, 2 host document
  // record, 3 host printer record.
  PageContext pages[4]{};

  // The flags reach pages 2 and 3 only, since the core sheets hold no property-sheet parameters.
  explicit Sheets(DWORD hostFlags = 0) {
    for (Bytes* core : {&this->core, &printerCore}) {
      core->Put<HANDLE>(3152, kCorePrinter);
      core->Put<DWORD>(5760, 1);  // permission
      // Both core sheets share one working DEVMODE, so a change made through page 0 also shows
      // through page 1.
      core->Put<void*>(5776, work.get());
    }
    // Stored in little-endian order, this sets byte 0 to 0 and byte 1 to 1, which marks the UI
    // core's printer sheet.
    printerCore.Put<WORD>(0, 0x0100);
    printerCore.Put<LONG>(5768, 3);
    // The popup flags are 5, 6 and 7 in three of the records and stay 0 in the core printer sheet,
    // so a value read from the wrong record shows up.
    core.Put<LONG>(48680, 5);  // popup flag

    cui.pPublicDM = &publicDm;
    ps.hPrinter = kHostPrinter;
    ps.pOEMDM = hostOemdev.get();
    ps.dwFlags = hostFlags;
    host.Put<BYTE>(0, 1);
    host.Put<BYTE>(1, 1);
    host.Put<void*>(32, &cui);
    host.Put<void*>(48, &ps);
    host.Put<DWORD>(16752, 9);  // host mode word
    host.Put<LONG>(114104, 6);

    printerHost.Put<BYTE>(0, 1);
    printerHost.Put<BYTE>(1, 2);
    printerHost.Put<HANDLE>(8, kOwnPrinter);
    printerHost.Put<DWORD>(13376, 4);
    // The printer record points to the same host record as page 2, so shared answers from page 3
    // are expected at "host+" offsets.
    printerHost.Put<void*>(89224, host.data());
    printerHost.Put<LONG>(105744, 7);

    BYTE* objects[4] = {core.data(), printerCore.data(), host.data(), printerHost.data()};
    for (int i = 0; i < 4; ++i) pages[i].lParam = reinterpret_cast<LPARAM>(objects[i]);
  }
};

// A pointer's place: an offset into one of the records, or null.
std::string Where(const void* p, const Sheets& s) {
  if (!p) return "none";
  // Names the record and offset when the pointer lies inside it. The end is exclusive, so a
  // pointer just past a record doesn't count as part of it.
  auto in = [&](const void* base, size_t size, const char* name) -> std::string {
    auto b = static_cast<const BYTE*>(base);
    auto q = static_cast<const BYTE*>(p);
    if (q >= b && q < b + size) return std::string(name) + "+" + std::to_string(q - b);
    return "";
  };
  // The casts are needed only because data() is not const; nothing is written. The blocks are
  // separate, so at most one of the results is non-empty.
  for (auto r : {in(const_cast<Sheets&>(s).core.data(), 147808, "core"),
                 in(const_cast<Sheets&>(s).printerCore.data(), 147808, "pcore"),
                 in(const_cast<Sheets&>(s).host.data(), 114108, "host"),
                 in(const_cast<Sheets&>(s).printerHost.data(), 105748, "phost"),
                 in(s.work.get(), sizeof(WorkDevMode), "work"), in(s.hostOemdev.get(), sizeof(OEMDEV), "hostdm"),
                 in(&s.publicDm, sizeof s.publicDm, "public")})
    if (!r.empty()) return r;
  // A pointer outside the known blocks gets a name of its own, so a failed comparison prints
  // something readable instead of a bare address.
  return "elsewhere";
}

TEST(SheetAccessors, EachLayoutAnswersFromItsOwnPlaces) {
  Sheets s;
  using Fn = std::function<const void*(const PageContext*)>;
  // Expected places are literal byte offsets, not offsetof expressions, so a member that moves in
  // a struct fails the test instead of moving the expectation with it.
  struct Row {
    const char* name;
    Fn fn;
    const char* core;  // document sheet of the UI core
    const char* host;
    const char* printerHost;
  } rows[] = {
      {"private", [](auto p) { return (const void*)Sheet_GetPrivateDevMode(p); }, "work+224", "hostdm+0",
       "phost+89232"},
      {"public", [](auto p) { return (const void*)Sheet_GetPublicDevMode(p); }, "work+0", "public+0", "public+0"},
      {"devoption", [](auto p) { return (const void*)Sheet_GetDeviceOptions(p); }, "work+8628", "host+16772",
       "phost+16"},
      {"workarea", [](auto p) { return (const void*)Sheet_GetWorkArea(p); }, "core+65398", "host+23452",
       "phost+13508"},
      {"copy", [](auto p) { return (const void*)Sheet_GetPrivateDevModeCopy(p); }, "core+56952", "host+8312",
       "host+8312"},
      {"backup", [](auto p) { return (const void*)Sheet_GetPrivateDevModeBackup(p); }, "core+40424", "host+105848",
       "phost+97488"},
      {"default", [](auto p) { return (const void*)Sheet_DefaultPrivateDevModeArea(p); }, "core+48696", "host+56",
       "host+56"},
      {"default devoption", [](auto p) { return (const void*)Sheet_DefaultDevOptionArea(p); }, "core+141116",
       "host+99168", "host+99168"},
      {"trays", [](auto p) { return (const void*)Sheet_GetTraySettingsArea(p); }, "core+140372", "host+98424",
       "host+98424"},
      {"user name", [](auto p) { return (const void*)Sheet_GetUserNameArea(p); }, "work+15308", "none",
       "phost+13388"},
      {"option host", [](auto p) { return (const void*)Sheet_GetOptionHost(p); }, "none", "host+0", "host+0"},
      {"host object", [](auto p) { return (const void*)Sheet_GetHostObject(p); }, "none", "none", "none"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Where(r.fn(&s.pages[0]), s), r.core) << r.name;
    EXPECT_EQ(Where(r.fn(&s.pages[2]), s), r.host) << r.name;
    EXPECT_EQ(Where(r.fn(&s.pages[3]), s), r.printerHost) << r.name;
    // Without a page, every pointer accessor in the table must answer null.
    EXPECT_EQ(Where(r.fn(nullptr), s), "none") << r.name;
  }

  struct Value {
    const char* name;
    std::function<intptr_t(const PageContext*)> fn;
    // The last column is the answer for no page. It is mostly 0, but -1 for the printer handle and
    // 1 for the questions that default to yes.
    intptr_t core, printerCore, host, printerHost, none;
  } values[] = {
      {"ui core", Sheet_IsUICoreSheet, 1, 1, 0, 0, 0},
      {"host kind", Sheet_GetHostKind, 0, 1, 1, 2, 0},
      {"kind byte", Sheet_GetKindByte, 0, 1, 1, 2, 0},
      {"printer", [](auto p) { return (intptr_t)Sheet_GetPrinterHandle(p); }, 0x1111, 0x1111, 0x2222, 0x3333, -1},
      {"state word", Sheet_GetStateWord, 0, 0, 9, 4, 0},
      {"status", Sheet_GetStatusValue, 5, 0, 6, 7, 0},
      {"document sheet", Sheet_IsDocumentSheet, 1, 0, 1, 1, 1},
      {"can change", Sheet_CanChange, 1, 1, 1, 1, 1},
      {"posters", Sheet_AllowsPosterAndBooklet, 1, 1, 1, 1, 0},
  };
  for (const Value& v : values) {
    EXPECT_EQ(v.fn(&s.pages[0]), v.core) << v.name;
    // The core printer sheet differs from the document sheet in its kind byte, its popup flag and
    // the document question; the other rows expect equal answers.
    EXPECT_EQ(v.fn(&s.pages[1]), v.printerCore) << v.name;
    EXPECT_EQ(v.fn(&s.pages[2]), v.host) << v.name;
    EXPECT_EQ(v.fn(&s.pages[3]), v.printerHost) << v.name;
    EXPECT_EQ(v.fn(nullptr), v.none) << v.name;
  }
}

TEST(SheetAccessors, HostFlagsDecidePermissionAndSheetKind) {
  // Each flag is tried alone to show that it moves one answer only; the last row combines 0x40 and
  // 0x10 to fix which of them wins.
  struct Case {
    DWORD flags;
    int canChange, canChangeAlt, document;
  } cases[] = {
      {0, 1, 1, 1},
      {0x20, 0, 1, 1},         // DM_NOPERMISSION
      {0x01, 1, 0, 1},         // DPS_NOPERMISSION
      {0x40, 1, 1, 0},         // DM_USER_DEFAULT
      {0x40 | 0x10, 1, 1, 1},  // DM_ADVANCED wins
  };
  for (const Case& c : cases) {
    Sheets s(c.flags);
    // Both host pages must agree, as the printer record takes its flags from the document record
    // it points to.
    for (int page : {2, 3}) {
      EXPECT_EQ(Sheet_GetHostFlags(&s.pages[page]), c.flags);
      EXPECT_EQ(Sheet_CanChange(&s.pages[page]), c.canChange) << c.flags;
      EXPECT_EQ(Sheet_CanChangeAlt(&s.pages[page]), c.canChangeAlt) << c.flags;
      EXPECT_EQ(Sheet_IsDocumentSheet(&s.pages[page]), c.document) << c.flags;
    }
  }
  // A printer host without its host record answers none for what it takes
  // from there, and its own members still.
  Sheets s;
  // Cuts the link at the pHost offset. The private section and the printer handle are stored in
  // the printer record and don't depend on it.
  s.printerHost.Put<void*>(89224, nullptr);
  EXPECT_EQ(Sheet_GetPublicDevMode(&s.pages[3]), nullptr);
  EXPECT_EQ(Sheet_GetPrivateDevModeCopy(&s.pages[3]), nullptr);
  EXPECT_EQ(Sheet_GetHostFlags(&s.pages[3]), 0u);
  EXPECT_EQ(Sheet_GetPrinterHandle(&s.pages[3]), kOwnPrinter);
  // An unknown host kind is no sheet.
  s.host.Put<BYTE>(1, 3);
  // Byte 0 is still 1, so the record is not taken for a core sheet, and kind 3 matches neither
  // host layout.
  EXPECT_EQ(Sheet_GetWorkArea(&s.pages[2]), nullptr);
  EXPECT_EQ(Sheet_GetPrinterHandle(&s.pages[2]), INVALID_HANDLE_VALUE);
  // Kinds 0 and 1 of the UI core are document sheets, 2 and 3 are not.
  for (LONG kind : {0, 1, 2, 3}) {
    s.core.Put<LONG>(5768, kind);
    EXPECT_EQ(Sheet_IsDocumentSheet(&s.pages[0]), kind < 2 ? 1 : 0);
  }
  // Offset 5760 holds the permission field of the core record, from which both permission
  // questions are answered.
  s.core.Put<DWORD>(5760, 0);
  EXPECT_EQ(Sheet_CanChange(&s.pages[0]), 0);
  EXPECT_EQ(Sheet_CanChangeAlt(&s.pages[0]), 0);
}

TEST(SheetAccessors, PopupFlagTakesTheBackupAndChangesAreMarked) {
  Sheets s;
  for (int page : {0, 2, 3}) {
    OEMDEV* current = Sheet_GetPrivateDevMode(&s.pages[page]);
    OEMDEV* backup = Sheet_GetPrivateDevModeBackup(&s.pages[page]);
    // Two different fill patterns make it visible whether the backup was left alone (0x11) or
    // overwritten with the current section (0xA5).
    memset(current, 0xA5, sizeof(OEMDEV));
    memset(backup, 0x11, sizeof(OEMDEV));
    // Storing 0 must not take a backup, so the old pattern has to survive this call; only the
    // non-zero value further down copies the section.
    Sheet_SetStatusValue(&s.pages[page], 0);
    EXPECT_EQ(reinterpret_cast<BYTE*>(backup)[100], 0x11) << page;
    EXPECT_EQ(Sheet_GetStatusValue(&s.pages[page]), 0);
    Sheet_SetStatusValue(&s.pages[page], 1);
    EXPECT_EQ(memcmp(backup, current, sizeof(OEMDEV)), 0) << page;
    EXPECT_EQ(Sheet_GetStatusValue(&s.pages[page]), 1);
  }
  Sheet_MarkChanged(&s.pages[0]);
  Sheet_MarkChanged(&s.pages[2]);
  Sheet_MarkChanged(&s.pages[3]);
  DWORD v;
  // The sum is 65224, the place of the changed mark in the core record. It is read bytewise, so
  // the test doesn't rely on the struct that the setter writes through.
  memcpy(&v, s.core.data() + 48688 + 16536, 4);
  EXPECT_EQ(v, 1u);
  memcpy(&v, s.host.data() + 16756, 4);
  EXPECT_EQ(v, 1u);
  memcpy(&v, s.printerHost.data() + 13380, 4);
  EXPECT_EQ(v, 1u);
  // Passes when it returns without touching memory: with no sheet there is no flag to store and no
  // section to save.
  Sheet_SetStatusValue(nullptr, 1);  // no page: nothing
}

TEST(NupHelpers, OrientationClassAndPosterFactor) {
  // The rows cover both orientations, the turning codes 1 and 3, code 5 that doesn't turn, code 6
  // beyond the range, and all three posters with factors 2, 3 and 4.
  struct Case {
    BYTE orientation, bNup, nNup;
    int sheetOrientation, orientationClass, poster;
  } cases[] = {
      {1, 0, 0, 0, -1, 1},  // portrait, N-up off
      {2, 0, 0, 1, -1, 1},  // landscape, N-up off
      {1, 1, 1, 1, 0, 1},   {2, 1, 1, 0, 1, 1},  {1, 1, 2, 0, 2, 1}, {2, 1, 3, 0, 2, 1},
      {1, 1, 3, 1, 2, 1},   {2, 1, 5, 1, 2, 1},  {1, 1, 6, -1, -1, 1},
      {1, 1, 8, 0, -1, 3},  // a poster counts as N-up off
      {2, 1, 8, 1, -1, 3},  {1, 0, 9, 0, -1, 4},  // the poster factor ignores bNup
      {1, 1, 7, 0, -1, 2},
  };
  auto o = std::make_unique<OEMDEV>();
  for (const Case& c : cases) {
    // The record is reused, so it is cleared to keep one case's fields out of the next.
    memset(o.get(), 0, sizeof(OEMDEV));
    o->nOrientation = c.orientation;
    o->bNup = c.bNup;
    o->nNup = c.nNup;
    SCOPED_TRACE(testing::Message() << int(c.orientation) << "/" << int(c.bNup) << "/" << int(c.nNup));
    EXPECT_EQ(Dm_GetNupSheetOrientation(o.get()), c.sheetOrientation);
    EXPECT_EQ(Dm_GetNupOrientationClass(o.get()), c.orientationClass);
    EXPECT_EQ(Dm_GetPosterFactor(o.get()), c.poster);
  }
  EXPECT_EQ(Ctx_GetNupOptionList(nullptr), nullptr);
}

int g_portCalls = 0;
int PortAddress(const WCHAR* name, char* buffer, DWORD size) {
  ++g_portCalls;
  // Any other printer name fails, which gives the test its case of a port without an address.
  if (std::u16string(name) != u"Office") return 0;
  strncpy(buffer, "192.0.2.17", size);
  return 1;
}

TEST(SheetHelpers, DeviceAddressByAddressMode) {
  vx::test::TempSysRoot root;
  vx::test::AddTestDriver(root.path() + "/drv", u"Test Driver");
  HANDLE office = vx::test::AddTestPrinter(u"Office", u"Test Driver");
  HANDLE other = vx::test::AddTestPrinter(u"Other", u"Test Driver");
  // The table is shared by the whole process, so it is emptied again at the end of the test;
  // otherwise later tests would still reach PortAddress.
  Sheet_SetServices({PortAddress});
  auto d = std::make_unique<DevOption>();
  memset(d.get(), 0, sizeof(DevOption));
  struct Case {
    BYTE mode;
    HANDLE printer;
    size_t limit;
    std::string expected;
  } cases[] = {
      {0, office, 64, "192.0.2.17"},
      {0, office, 8, "192.0.2"},       // cut to the limit
      {0, other, 64, ""},              // no address from the port: cleared
      {1, office, 64, "untouched"},    // left as it is
      {2, office, 64, "typed.example"},
      {2, office, 5, "type"},
  };
  for (const Case& c : cases) {
    d->byAcquisitionTarget = c.mode;
    const char16_t typed[] = u"typed.example";
    memcpy(d->szAcquisitionAddress, typed, sizeof typed);
    char address[64];
    // Fills the buffer with non-zero bytes first, so the check of a cleared address proves that
    // each byte up to the limit was written, not just the first.
    memset(address, 'x', sizeof address);
    strcpy(address, "untouched");
    Sheet_CopyDeviceAddress(nullptr, c.printer, d.get(), address, c.limit);
    EXPECT_EQ(std::string(address), c.expected) << int(c.mode) << " " << c.limit;
    if (c.expected.empty()) {
      for (size_t i = 0; i < c.limit; ++i) EXPECT_EQ(address[i], 0);
    }
  }
  // A typed address that fills its whole field is cut, never read past.
  d->byAcquisitionTarget = 2;
  // Leaves no terminator anywhere in the field, which is the case the longer zero-filled buffer in
  // Sheet_CopyDeviceAddress is there for.
  for (auto& ch : d->szAcquisitionAddress) ch = u'a';
  d->nUseProxy = 0x4141;
  char address[64];
  Sheet_CopyDeviceAddress(nullptr, office, d.get(), address, sizeof address);
  // The 64-byte buffer leaves room for 63 characters and the terminator.
  EXPECT_EQ(std::string(address), std::string(63, 'a'));

  // The page's work area gets the sheet's address.
  Sheets s;
  // Replaces the made-up handle with an opened printer, because address mode 0 looks up the
  // printer's name through it.
  s.core.Put<HANDLE>(3152, office);
  s.work->devDMode.devOption.byAcquisitionTarget = 0;
  Sheet_ResolveDeviceAddress(nullptr, &s.pages[0]);
  EXPECT_STREQ(Sheet_GetWorkArea(&s.pages[0])->szDeviceAddress, "192.0.2.17");
  Sheet_SetServices({});
  ClosePrinter(office);
  ClosePrinter(other);
}

TEST(SheetHelpers, PerPageListNumberIsCheckedBeforeUse) {
  Sheets s;
  PageWorkArea* wa = Sheet_GetWorkArea(&s.pages[0]);
  // Each list holds one tab-paper entry without a tab text.
  static PerPageEntry tabEntry{};
  // Tab paper alone makes the entry count as in use. With no text set, the same entry must fail
  // once withText is asked for.
  tabEntry.fgUseTabPaper = 1;
  static PerPageList lists[10];
  for (int i = 0; i < 10; ++i) {
    lists[i].count = 1;
    // All ten lists share the one entry, so the results depend on the list number and not on the
    // contents.
    lists[i].entries = reinterpret_cast<BYTE*>(&tabEntry);
    wa->apPerPageList[i] = &lists[i];
  }
  OEMDEV* o = Sheet_GetPrivateDevMode(&s.pages[0]);
  struct Case {
    BYTE use;
    SHORT number;
    int withText, expected;
  } cases[] = {
      {0, 1, 0, 0}, {1, 1, 0, 1}, {1, 10, 0, 1}, {1, 1, 1, 0},
      {1, 0, 0, 0}, {1, 11, 0, 0}, {1, -3, 0, 0}, {1, 32767, 0, 0},  // outside 1 .. 10: no list
  };
  for (const Case& c : cases) {
    // The use switch and the number are set together: number 1 is refused while the switch is 0,
    // and numbers such as 11 or -3 are refused although it is 1.
    o->CoverMFP.bUsePerPageSet = c.use;
    o->CoverMFP.nPerPageList = c.number;
    EXPECT_EQ(Sheet_HasPerPageEntries(&s.pages[0], c.withText), c.expected) << c.number;
  }
  // A valid number whose slot is empty must also answer 0 rather than follow a null list.
  wa->apPerPageList[0] = nullptr;
  o->CoverMFP.nPerPageList = 1;
  EXPECT_EQ(Sheet_HasPerPageEntries(&s.pages[0], 0), 0);

  BYTE entry[578] = {};
  EXPECT_EQ(Cmn_IsPerPageEntryValid(entry, 0), 0);
  // Sets the low byte of the 32-bit in-use field at 82, which then reads as 1 in little-endian
  // order.
  entry[82] = 1;
  EXPECT_EQ(Cmn_IsPerPageEntryValid(entry, 0), 1);
  EXPECT_EQ(Cmn_IsPerPageEntryValid(entry, 1), 0);
  // Sets the low byte of the first text character at 86; one non-zero character is enough for the
  // entry to have a text.
  entry[86] = 'T';
  EXPECT_EQ(Cmn_IsPerPageEntryValid(entry, 1), 1);
}

}  // namespace
