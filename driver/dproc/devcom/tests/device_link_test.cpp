// The device link against a scripted device module: the address over the
// spooler's printer states, one query mapped into the device options (and
// nothing changed for any failure), the custom papers the device registers,
// wake-up and the option-info buffer.
#include "devcom/link/device_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/device_exports.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "vx/module.h"
#include "windows.h"
#include "winspool.h"

namespace {

// ---- The scripted device module.
struct Script {
  // A printer name missing here makes GetIpAddress return 0, which is how the tests set up queues
  // that have no network address.
  std::map<std::u16string, std::string> addresses;  // by printer name
  // These start out as success, so a test changes the one step that is to fail and leaves the rest
  // answering normally.
  int accessOk = 1, libraryOk = 1, mib2Ok = 1, found = 1, libraryError = 0;
  int usbStatus = 1, usbModel = 1, usbOptions = 1, usbTrays = 1;
  std::map<std::string, std::string> optionAnswers;  // by option name
  std::vector<TrayStatusItem> trayAnswers;           // by position
  std::vector<std::pair<std::string, std::u16string>> papers;  // keyword, registered name
  int papersOk = 1;
  // UsbDelete, UsbModel, IsEnable, EntryPapers and GroupCount add no line here, so the exact
  // comparisons of this list need not name them.
  std::vector<std::string> calls;
  int statusBlocks = 0;  // given out and not yet given back
  // The pointers are kept to be compared by address and are not followed by the tests.
  struct PaperCall {
    HANDLE printer;
    int32_t* groupStatus;
    const void* cache;
    int arg;
  };
  std::vector<PaperCall> paperCalls;
};
// The exports are plain functions with no context argument, so their script has to be a global.
// SetUp replaces it before each test, which keeps one test's answers out of the next.
Script g;

int WINAPI GetIpAddress(const WCHAR* name, const DevOption*, char* buffer, unsigned size, DWORD*) {
  g.calls.push_back("address");
  auto it = g.addresses.find(name);
  if (it == g.addresses.end() || it->second.size() + 1 > size) return 0;
  std::strcpy(buffer, it->second.c_str());
  return 1;
}
int g_block;
// The count rises once a block is really given out, so a scripted failure needs no matching
// release for the count to end at 0.
void* WINAPI UsbStatus(HANDLE) {
  g.calls.push_back("usb-status");
  if (!g.usbStatus) return nullptr;
  ++g.statusBlocks;
  return &g_block;
}
// Null is accepted but not counted, so a release after a failed status request does not push the
// count below zero.
void* WINAPI UsbDelete(void* block) {
  if (block) --g.statusBlocks;
  return nullptr;
}
int WINAPI UsbModel(HANDLE, void*) { return g.usbModel; }
int WINAPI IsEnable() { return g.libraryOk; }
// An option the script does not name keeps the value the caller put in. The copy has no bound, so
// scripted answers must fit the value field.
void AnswerOptions(int count, MibOptionItem* items) {
  for (int i = 0; i < count; ++i) {
    auto it = g.optionAnswers.find(items[i].name);
    if (it != g.optionAnswers.end()) std::strcpy(items[i].value, it->second.c_str());
  }
}
// Answers go by position and come without a tray name, so the name the caller asked with is saved
// and put back around the copy of the whole item. Trays beyond the end of the script stay as they
// were.
void AnswerTrays(int count, TrayStatusItem* items) {
  for (int i = 0; i < count && i < int(g.trayAnswers.size()); ++i) {
    char name[32];
    std::memcpy(name, items[i].tray, 32);
    items[i] = g.trayAnswers[i];
    std::memcpy(items[i].tray, name, 32);
  }
}
int WINAPI UsbOptions(HANDLE, void*, UINT count, MibOptionItem* items) {
  g.calls.push_back("usb-options " + std::to_string(count));
  if (g.usbOptions) AnswerOptions(int(count), items);
  return g.usbOptions;
}
int WINAPI UsbTrays(HANDLE, void*, UINT count, TrayStatusItem* items) {
  g.calls.push_back("usb-trays " + std::to_string(count));
  if (g.usbTrays) AnswerTrays(int(count), items);
  return g.usbTrays;
}
// The log line holds the request bits in decimal, the address, the community and the two counts.
// On success it reports 7 papers, a number the link hands on as the last argument of the paper
// request when it works with a cache.
BOOL WINAPI Mib2(int bits, int, const char* address, int* found, int optionCount, MibOptionItem* options,
                 int trayCount, TrayStatusItem* trays, const char* community, int* libraryError, HANDLE, int32_t*,
                 int, int, void*, void*, void*, void*, unsigned* paperCount) {
  g.calls.push_back("mib2 " + std::to_string(bits) + " " + address + " " + community + " " +
                    std::to_string(optionCount) + " " + std::to_string(trayCount));
  *libraryError = g.libraryError;
  // The library error is already written here, because the link needs it on failure: -3 turns the
  // result into 17, while 0 leaves it at 12. The remaining outputs are filled on success alone.
  if (!g.mib2Ok) return FALSE;
  *found = g.found;
  AnswerOptions(optionCount, options);
  AnswerTrays(trayCount, trays);
  *paperCount = 7;
  return TRUE;
}
int WINAPI AccessOk(const char* address, const char* community) {
  g.calls.push_back(std::string("access ") + address + " " + community);
  return g.accessOk;
}
// The count is the capacity on entry and the number of papers filled in on return. A scripted
// failure leaves both the count and the array untouched.
int WINAPI EntryPapers(const char*, int* count, EntryPaperItem* papers, const char*, HANDLE printer,
                       int32_t* groupStatus, const vx::bdc::EntryPaperEntry* cache, int arg) {
  // Recorded before the scripted result is looked at, so a refused request counts as asked too.
  g.paperCalls.push_back({printer, groupStatus, cache, arg});
  if (!g.papersOk) return 0;
  int n = 0;
  for (auto& [keyword, name] : g.papers) {
    if (n >= *count) break;
    std::strcpy(papers[n].media, keyword.c_str());
    // Copies the terminator as well, at two bytes per character.
    std::memcpy(papers[n].name, name.c_str(), (name.size() + 1) * 2);
    ++n;
  }
  *count = n;
  return 1;
}
// Six matches the group status array of six entries that the cache tests pass in.
int WINAPI GroupCount() { return 6; }
// A null hardware address is logged as empty text, since adding a null pointer to a string is
// undefined.
void WINAPI SendWol(const char* address, const char*, const char* mac) {
  g.calls.push_back(std::string("wol ") + address + " " + (mac ? mac : ""));
}
void WINAPI NetWakeup(const char* address, const char*) { g.calls.push_back(std::string("wakeup ") + address); }
// The stand-ins have the types the module declares.
static_assert(std::is_same_v<decltype(&GetIpAddress), decltype(&DDProc_GetPrinterIPAddress)> &&
              std::is_same_v<decltype(&UsbStatus), decltype(&DDProc_GetPrinterStatus_USB)> &&
              std::is_same_v<decltype(&UsbDelete), decltype(&DDProc_DeletePrinterStatus_USB)> &&
              std::is_same_v<decltype(&UsbModel), decltype(&DDProc_IsSupportModel_USB)> &&
              std::is_same_v<decltype(&IsEnable), decltype(&DDProc_IsEnableBdcLib)> &&
              std::is_same_v<decltype(&UsbOptions), decltype(&DDProc_OptionRequest_USB)> &&
              std::is_same_v<decltype(&UsbTrays), decltype(&DDProc_InputTrayStatus_USB)> &&
              std::is_same_v<decltype(&Mib2), decltype(&DDProc_GetPrinterInfo_MIB2)> &&
              std::is_same_v<decltype(&AccessOk), decltype(&MIB_IsAccessOK)> &&
              std::is_same_v<decltype(&EntryPapers), decltype(&DDProc_EntryPaperNameStatus)> &&
              std::is_same_v<decltype(&GroupCount), decltype(&DDProc_BdcGroupTableCnt)> &&
              std::is_same_v<decltype(&SendWol), decltype(&DDProc_SendWOL)> &&
              std::is_same_v<decltype(&NetWakeup), decltype(&DDProc_GetDevNetWakeup)>);

vx::ModuleExports DeviceExports(const std::string& leaveOut = "") {
  vx::ModuleExports all = {{"DDProc_GetPrinterIPAddress", reinterpret_cast<void*>(&GetIpAddress)},
                           {"DDProc_GetPrinterStatus_USB", reinterpret_cast<void*>(&UsbStatus)},
                           {"DDProc_DeletePrinterStatus_USB", reinterpret_cast<void*>(&UsbDelete)},
                           {"DDProc_IsSupportModel_USB", reinterpret_cast<void*>(&UsbModel)},
                           {"DDProc_IsEnableBdcLib", reinterpret_cast<void*>(&IsEnable)},
                           {"DDProc_OptionRequest_USB", reinterpret_cast<void*>(&UsbOptions)},
                           {"DDProc_InputTrayStatus_USB", reinterpret_cast<void*>(&UsbTrays)},
                           {"DDProc_GetPrinterInfo_MIB2", reinterpret_cast<void*>(&Mib2)},
                           {"MIB_IsAccessOK", reinterpret_cast<void*>(&AccessOk)},
                           {"DDProc_EntryPaperNameStatus", reinterpret_cast<void*>(&EntryPapers)},
                           {"DDProc_BdcGroupTableCnt", reinterpret_cast<void*>(&GroupCount)},
                           {"DDProc_SendWOL", reinterpret_cast<void*>(&SendWol)},
                           {"DDProc_GetDevNetWakeup", reinterpret_cast<void*>(&NetWakeup)}};
  vx::ModuleExports out;
  for (auto& e : all)
    if (e.first != leaveOut) out.push_back(e);
  return out;
}

// ---- A small model: two device options, trays with automatic selection,
// media lists and custom media types.
struct Model {
  // The capability block, the option table and the lists point into this object's own arrays and
  // vectors. A Model must therefore stay where it was built: after a move, the capability block
  // would still point at the trays and media types of the old object.
  Model() {
    cap = std::make_unique<CmnDevCap>();
    Option(0, "OpHDD", {"DisOpHDD", "EnaOpHDD"});
    Option(1, "OpPunchKit", {"DisPunchKit", "PunchKit1", "PunchKit2"});
    table[2] = {};
    const char* trayNames[] = {"InTrayAuto", "InTray1", "InTray2",  "InTray3",  "InTray4",  "InTray5", "InTray6",
                               "InTray7",    "InTray8", "InTray9",  "InTray10", "InTray11", "InTrayManual"};
    // Thirteen of the fourteen entries are filled, and the zeroed last one ends the list.
    // InTrayAuto comes first and is not asked of the device, so a query asks for 12 trays.
    for (int i = 0; i < 13; ++i) {
      trays[i].h.dwSize = sizeof(DevCapInTray);
      std::strcpy(trays[i].h.szKeyword, trayNames[i]);
      // The value carries the position in this list, so InTray1 gets 101 and InTray10 gets 110.
      // The tests use that to tell a tray's value from its index in the device options.
      trays[i].h.nValue = i == 0 ? 7 : 100 + i;
    }
    cap->pInTray = trays;
    // Each custom paper slot has two entries, one per side: slot k shows its name at 1001 + k and
    // the second side at 1021 + k. The third slot is thus 1003 and 1023.
    const std::pair<const char*, int> media[] = {{"Plain", 1}, {"Thick", 2}, {"Custom1", 1001}, {"Custom2", 1002},
                                                 {"Custom3", 1003}, {"Custom1B", 1021}, {"Custom2B", 1022},
                                                 {"Custom3B", 1023}};
    for (int i = 0; i < 8; ++i) {
      mediaTypes[i].h.dwSize = sizeof(DevCapMediaType);
      std::strcpy(mediaTypes[i].h.szKeyword, media[i].first);
      mediaTypes[i].h.nValue = media[i].second;
      // The text starts as the keyword, so a test can tell a text that was cleared from one that
      // was never set. The terminator comes from the zeroed array.
      for (size_t k = 0; media[i].first[k]; ++k) mediaTypes[i].szDisplay[k] = char16_t(media[i].first[k]);
    }
    cap->pMediaType2 = mediaTypes;
    cap->bCapCustomMediaType = 1;
    List(sizes, {{"A4", 9}, {"Letter", 1}});
    List(orients, {{"Portrait", 1}, {"Landscape", 2}});
    List(types, {{"Plain", 1}, {"Thick", 2}});
    List(weights, {{"W64", 64}});
    List(colors, {{"White", 3}});
    List(holes, {{"Punched", 1}});
    // Taken after every list is filled, because assign may move a vector's storage and leave an
    // earlier pointer dangling.
    lists = {sizes.data(), orients.data(), types.data(), weights.data(), colors.data(), holes.data()};
  }
  // A value's number is its position, which is what a choice in the device options holds:
  // "EnaOpHDD" is 1 and "PunchKit2" is 2.
  void Option(int n, const char* name, std::vector<const char*> values) {
    table[n].head.size = sizeof(DeviceOptionEntry);
    std::strcpy(table[n].head.keyword, name);
    auto& v = values_[n];
    // One entry more than there are values; the zeroed last one ends the list.
    v.assign(values.size() + 1, DeviceOptionValue{});
    for (size_t i = 0; i < values.size(); ++i) {
      v[i].head.size = sizeof(DeviceOptionValue);
      std::strcpy(v[i].head.keyword, values[i]);
      v[i].head.value = int32_t(i);
    }
    table[n].list = &v[0].head;
  }
  // Builds a list in the same form as Option does, with a zeroed entry at its end, but with values
  // chosen by the caller.
  static void List(std::vector<MediaTypeListItem>& list, std::vector<std::pair<const char*, int>> items) {
    list.assign(items.size() + 1, MediaTypeListItem{});
    for (size_t i = 0; i < items.size(); ++i) {
      list[i].size = sizeof(MediaTypeListItem);
      std::strcpy(list[i].keyword, items[i].first);
      list[i].value = items[i].second;
    }
  }
  std::u16string Display(int value) const {
    for (const DevCapMediaType& m : mediaTypes)
      if (m.h.nValue == value) return m.szDisplay;
    return u"<none>";
  }
  std::unique_ptr<CmnDevCap> cap;
  DeviceOptionEntry table[3] = {};
  std::vector<DeviceOptionValue> values_[2];
  DevCapInTray trays[14] = {};
  DevCapMediaType mediaTypes[9] = {};
  std::vector<MediaTypeListItem> sizes, orients, types, weights, colors, holes;
  MediaTypeLists lists{};
};

// The tray name stays empty because AnswerTrays puts the caller's own name back. Each text must
// fit its field, as the copies have no bound.
TrayStatusItem TrayAnswer(const char* size, const char* orient, const char* type, const char* hole = "") {
  TrayStatusItem t{};
  std::strcpy(t.size, size);
  std::strcpy(t.orientation, orient);
  std::strcpy(t.type, type);
  std::strcpy(t.hole, hole);
  return t;
}

class DeviceLink : public ::testing::Test {
 protected:
  void SetUp() override {
    g = Script{};
    root_ = std::make_unique<vx::test::TempSysRoot>();
    vx::test::AddTestDriver(root_->path() + "/drv", u"VX-C Series");
    Load();
  }
  void TearDown() override {
    for (HANDLE h : printers_) ClosePrinter(h);
    if (module_) FreeLibrary(module_);
  }
  // Replaces the module, so a test can go on with one export missing. The ASSERT at its end
  // returns from this helper and not from the test that called it.
  void Load(const std::string& leaveOut = "") {
    if (module_) FreeLibrary(module_);
    standIn_.reset();
    standIn_ = std::make_unique<vx::ScopedStandInModule>(u"TESTDD.DLL", DeviceExports(leaveOut));
    module_ = LoadLibraryW(u"TESTDD.DLL");
    ASSERT_NE(module_, nullptr);
  }
  // The fixture owns the handle and closes it in TearDown, so a test must not close it as well.
  HANDLE AddQueue(const char16_t* name, const char16_t* port, DWORD attributes = 0) {
    HANDLE h = vx::test::AddTestPrinter(name, u"VX-C Series", attributes, port);
    printers_.push_back(h);
    return h;
  }
  // Passes the address in directly, so a query needs no entry in the script's addresses. The
  // default bits 0x7, 0x20 and 0x40 add up to 103, the number seen in the "mib2" log line; 0x8000,
  // the bit for custom papers, is left out.
  int Query(const char16_t* printer, int isUsb, DevOption& options, Model& m, int* changed = nullptr,
            int* mapped = nullptr, uint32_t bits = 0x7 | 0x20 | 0x40, const DeviceQueryCache* cache = nullptr) {
    return DevCom_QueryDeviceOptions(bits, 0, isUsb, "192.0.2.5", module_, printer, 1, 1, m.cap.get(), m.table,
                                     &m.lists, &options, changed, mapped, "community", cache);
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::unique_ptr<vx::ScopedStandInModule> standIn_;
  HMODULE module_ = nullptr;
  std::vector<HANDLE> printers_;
};

// Each queue is put into one state with a code of its own: 3 no such printer, 4 neither network
// nor USB, 5 USB without bidirectional support, 6 offline, 7 paused, 8 jobs queued, 9 jobs queued
// on a printer that keeps printed jobs.
TEST_F(DeviceLink, AddressFollowsThePrintersState) {
  // The one printer with an address. For the others the module finds none, and their port and
  // state decide.
  g.addresses[u"Net"] = "192.0.2.5";
  AddQueue(u"Net", u"NUL:");
  AddQueue(u"Local", u"NUL:");
  const DWORD bidi = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  AddQueue(u"Usb", u"USB001", bidi);
  AddQueue(u"UsbNoBidi", u"USB002");
  AddQueue(u"UsbWorkOffline", u"USB003", bidi | PRINTER_ATTRIBUTE_WORK_OFFLINE);
  // Offline is a status here and an attribute on the queue before it; both must lead to code 6.
  HANDLE offline = AddQueue(u"UsbOffline", u"USB004", bidi);
  DWORD status = PRINTER_STATUS_OFFLINE;
  SetPrinterW(offline, 0, reinterpret_cast<LPBYTE>(&status), PRINTER_CONTROL_SET_STATUS);
  HANDLE paused = AddQueue(u"UsbPaused", u"USB005", bidi);
  HANDLE busy = AddQueue(u"UsbJobs", u"USB006", bidi);
  // Jobs on a printer that keeps them need not be waiting, so code 9 still reports the printer as
  // USB and writes the outputs, unlike code 8.
  HANDLE kept = AddQueue(u"UsbJobsKept", u"USB007", bidi | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  // A job still being written is queued.
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  for (HANDLE h : {paused, busy, kept}) ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  // This printer has a queued job as well, so its code 7 shows that a pause is judged before the
  // queue.
  ASSERT_TRUE(SetPrinterW(paused, 0, nullptr, PRINTER_CONTROL_PAUSE));

  struct Case {
    const char16_t* printer;
    // With 0 here a USB port is not considered, and "Usb" ends in code 4 like a local port.
    int usbCheck;
    int code;
    int isUsb;
    // An empty text is a real answer: a USB printer is reported with an empty address.
    const char* address;  // written, or null when the outputs stay
  } cases[] = {
      {u"Net", 1, 0, 0, "192.0.2.5"},       {u"Local", 1, 4, 0, nullptr},        {u"Usb", 1, 0, 1, ""},
      {u"Usb", 0, 4, 0, nullptr},           {u"UsbNoBidi", 1, 5, 0, nullptr},    {u"UsbWorkOffline", 1, 6, 0, nullptr},
      {u"UsbOffline", 1, 6, 0, nullptr},    {u"UsbPaused", 1, 7, 0, nullptr},    {u"UsbJobs", 1, 8, 0, nullptr},
      {u"UsbJobsKept", 1, 9, 1, ""},        {u"Missing", 1, 3, 0, nullptr},
  };
  DevOption options{};
  for (const Case& c : cases) {
    // The -1 and the 'x' bytes are values the function does not produce here, so finding them
    // afterwards shows that the outputs were left alone.
    int isUsb = -1;
    char address[32];
    std::memset(address, 'x', sizeof address);
    // Narrows the name one character at a time for the failure message, which works because the
    // names are plain ASCII.
    const std::string who(c.printer, c.printer + std::char_traits<char16_t>::length(c.printer));
    EXPECT_EQ(DevCom_GetDeviceAddress(c.usbCheck, module_, c.printer, &options, &isUsb, address, sizeof address),
              c.code)
        << who;
    if (c.address) {
      EXPECT_EQ(isUsb, c.isUsb) << who;
      EXPECT_STREQ(address, c.address) << who;
      // The buffer was full of 'x', so a zero in its last byte shows that the whole rest was
      // cleared and not just one terminator written.
      EXPECT_EQ(address[sizeof address - 1], 0) << who << ": zero-filled";
    } else {
      EXPECT_EQ(isUsb, -1) << who;
      EXPECT_EQ(address[0], 'x') << who;
    }
  }
  // Missing arguments and a module without the address export.
  int isUsb = 0;
  char address[8];
  EXPECT_EQ(DevCom_GetDeviceAddress(1, nullptr, u"Net", &options, &isUsb, address, 8), 1);
  EXPECT_EQ(DevCom_GetDeviceAddress(1, module_, u"Net", nullptr, &isUsb, address, 8), 1);
  // Separates code 2, a module lacking the export, from code 1 for missing arguments. The reload
  // also replaces module_, so a copy of the old handle must not be used after it.
  Load("DDProc_GetPrinterIPAddress");
  EXPECT_EQ(DevCom_GetDeviceAddress(1, module_, u"Net", &options, &isUsb, address, 8), 2);
  for (HANDLE h : {paused, busy, kept}) EndDocPrinter(h);
}

// Case does not matter, but the name must be one whole port. A list is refused although it begins
// with a port in use, and USB009 has the right form but no queue in this test.
TEST_F(DeviceLink, UsbPortsAreKnownByTheirWholeName) {
  HANDLE usb = AddQueue(u"Usb", u"USB001");
  HANDLE local = AddQueue(u"Local", u"NUL:");
  EXPECT_EQ(DevCom_IsUsbPrinter(usb), 1);
  EXPECT_EQ(DevCom_IsUsbPrinter(local), 0);
  EXPECT_EQ(DevCom_IsUsbPrinterPort(u"usb001"), 1);
  EXPECT_EQ(DevCom_IsUsbPrinterPort(u"USB001,USB002"), 0);
  EXPECT_EQ(DevCom_IsUsbPrinterPort(u"USB009"), 0);
}

TEST_F(DeviceLink, AnswersAreMappedIntoTheDeviceOptions) {
  Model m;
  AddQueue(u"Net", u"NUL:");
  // "enaophdd" matches the second value of OpHDD, giving choice 1. "NoSuchKit" matches none, so
  // the choice 2 set below has to survive.
  g.optionAnswers = {{"OpHDD", "enaophdd"}, {"OpPunchKit", "NoSuchKit"}};
  // Position 0 answers for InTray1, since the automatic tray is not asked. The twelve are InTray1
  // to InTray11 and InTrayManual.
  for (int i = 0; i < 12; ++i) g.trayAnswers.push_back(TrayAnswer("A4", "Landscape", "Thick", "Punched"));
  // The answer for InTray2 mixes an empty size, a known orientation and an unknown type, to show
  // that each field is looked up on its own.
  g.trayAnswers[1] = TrayAnswer("", "Portrait", "Unknown");
  DevOption options{};
  options.nOptionChoice[1] = 2;
  options.TrayMedia[0].nMediaType = 2;  // already what the device says
  int changed = -1, mapped = -1;
  ASSERT_EQ(Query(u"Net", 0, options, m, &changed, &mapped), 0);
  // The choice for OpHDD went from 0 to 1, which is the change reported.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(mapped, 1);
  EXPECT_EQ(options.nOptionChoice[0], 1) << "answers compare without regard to case";
  EXPECT_EQ(options.nOptionChoice[1], 2) << "an unknown answer leaves the choice";
  // Eleven physical trays are asked (automatic selection left out), ten recorded.
  EXPECT_EQ(g.calls.back(), "mib2 103 192.0.2.5 community 2 12");
  EXPECT_STREQ(options.TrayMedia[0].szKeyword, "InTray1");
  EXPECT_EQ(options.TrayMedia[0].nValue, 101);
  EXPECT_STREQ(options.TrayMedia[9].szKeyword, "InTray10");
  EXPECT_EQ(options.TrayMedia[0].nMediaSize, 9);
  EXPECT_EQ(options.TrayMedia[0].nMediaOrient, 2);
  EXPECT_EQ(options.TrayMedia[0].byMediaHole, 1);
  EXPECT_EQ(options.TrayMedia[1].nMediaSize, 0) << "an empty answer finds nothing";
  EXPECT_EQ(options.TrayMedia[1].nMediaOrient, 1);
  EXPECT_EQ(options.TrayMedia[1].nMediaType, 0);

  // The same answers again change no choice but still map the trays.
  ASSERT_EQ(Query(u"Net", 0, options, m, &changed, &mapped), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(mapped, 1);
}

// The exact call list fixes the order: the status block first, then options and trays as separate
// requests, where the network path gets both from one. The block count of 0 shows that the block
// was released.
TEST_F(DeviceLink, UsbQueryAsksTheStatusBlockAndGivesItBack) {
  Model m;
  AddQueue(u"Usb", u"USB001");
  g.optionAnswers = {{"OpPunchKit", "PunchKit2"}};
  DevOption options{};
  ASSERT_EQ(Query(u"Usb", 1, options, m), 0);
  EXPECT_EQ(options.nOptionChoice[1], 2);
  EXPECT_EQ(g.statusBlocks, 0);
  EXPECT_EQ(g.calls, (std::vector<std::string>{"usb-status", "usb-options 2", "usb-trays 12"}))
      << "no network access test on USB";
}

// The script holds good answers for options, trays and papers in every case, so a link that copied
// answers before the last check had passed would be caught. When the USB trays fail, for example,
// the options have already been answered.
TEST_F(DeviceLink, EveryFailureLeavesTheDeviceOptionsAlone) {
  Model m;
  AddQueue(u"Net", u"NUL:");
  AddQueue(u"Usb", u"USB001");
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer; they can still change the
    // script because it is a global.
    void (*set)();
    const char16_t* printer;
    int isUsb;
    int code;
  } cases[] = {
      {"access refused", [] { g.accessOk = 0; }, u"Net", 0, 12},
      {"no library", [] { g.libraryOk = 0; }, u"Net", 0, 11},
      {"failed, no library error", [] { g.mib2Ok = 0; }, u"Net", 0, 12},
      {"communication failure", [] { g.mib2Ok = 0, g.libraryError = -3; }, u"Net", 0, 17},
      {"another model", [] { g.found = 0; }, u"Net", 0, 10},
      {"no status answer", [] { g.usbStatus = 0; }, u"Usb", 1, 12},
      {"USB: another model", [] { g.usbModel = 0; }, u"Usb", 1, 10},
      {"USB options failed", [] { g.usbOptions = 0; }, u"Usb", 1, 14},
      {"USB trays failed", [] { g.usbTrays = 0; }, u"Usb", 1, 15},
      {"no such printer", [] {}, u"Missing", 0, 3},
  };
  DevOption before{};
  // A non-zero pattern makes stray writes of zero show up too, which a cleared structure would
  // hide.
  std::memset(&before, 0x5A, sizeof before);
  for (const Case& c : cases) {
    // The script is reset first and the failure applied last, so each case differs from a working
    // query in one point.
    g = Script{};
    g.optionAnswers = {{"OpHDD", "EnaOpHDD"}};
    g.trayAnswers.assign(12, TrayAnswer("A4", "Portrait", "Plain"));
    g.papers = {{"Plain", u"Office"}};
    c.set();
    DevOption options = before;
    int changed = -1;
    EXPECT_EQ(Query(c.printer, c.isUsb, options, m, &changed), c.code) << c.what;
    EXPECT_EQ(std::memcmp(&options, &before, sizeof before), 0) << c.what;
    EXPECT_EQ(changed, -1) << c.what;
    // The block must be released on the paths that fail after it was given out, as when the model,
    // options or trays are refused.
    EXPECT_EQ(g.statusBlocks, 0) << c.what;
  }
  // Missing arguments and exports.
  DevOption options = before;
  // Here and in the next call, one of the two arguments that Query passes as 1 is 0, with no
  // option table or lists given. Both end in code 1.
  EXPECT_EQ(DevCom_QueryDeviceOptions(0x7, 0, 0, "a", module_, u"Net", 1, 0, m.cap.get(), nullptr, nullptr,
                                      &options, nullptr, nullptr, "c", nullptr),
            1);
  EXPECT_EQ(DevCom_QueryDeviceOptions(0x7, 0, 0, "a", module_, u"Net", 0, 1, m.cap.get(), nullptr, nullptr,
                                      &options, nullptr, nullptr, "c", nullptr),
            1);
  // Each of these exports is required up front: the paper export is missed although the bits here
  // do not include 0x8000.
  for (const char* name : {"DDProc_BdcGroupTableCnt", "MIB_IsAccessOK", "DDProc_EntryPaperNameStatus"}) {
    Load(name);
    EXPECT_EQ(Query(u"Net", 0, options, m), 2) << name;
  }
  EXPECT_EQ(std::memcmp(&options, &before, sizeof before), 0);
}

// Papers fill the slots in the order the device lists them, and the keyword gives the media value:
// "Cover stock" is second, so it takes slot 1 with value 2 for "Thick". Options and model carry
// over between the queries, so that leftovers would show.
TEST_F(DeviceLink, CustomPapersFollowWhatTheDeviceNowRegisters) {
  Model m;
  AddQueue(u"Net", u"NUL:");
  g.papers = {{"Plain", u"Letterhead"}, {"Thick", u"Cover stock"}, {"Plain", u"Recycled"}};
  DevOption options{};
  ASSERT_EQ(Query(u"Net", 0, options, m, nullptr, nullptr, 0x7 | 0x8000), 0);
  EXPECT_EQ(std::u16string(options.CustomMedia[1].szName), u"Cover stock");
  EXPECT_EQ(options.CustomMedia[1].wMediaValue, 2);
  EXPECT_EQ(m.Display(1002), u"Cover stock");
  EXPECT_EQ(m.Display(1023), u"Recycled(Side2)");

  // Now the device registers one paper: the other slots and texts go.
  g.papers = {{"Thick", u"Heavy"}};
  ASSERT_EQ(Query(u"Net", 0, options, m, nullptr, nullptr, 0x7 | 0x8000), 0);
  EXPECT_EQ(std::u16string(options.CustomMedia[0].szName), u"Heavy");
  EXPECT_EQ(options.CustomMedia[0].wMediaValue, 2);
  for (int k : {1, 2}) {
    EXPECT_EQ(options.CustomMedia[k].szName[0], 0) << k;
    EXPECT_EQ(options.CustomMedia[k].wMediaValue, 0) << k;
  }
  EXPECT_EQ(m.Display(1001), u"Heavy");
  EXPECT_EQ(m.Display(1002), u"");
  EXPECT_EQ(m.Display(1023), u"");

  // An answer whose keyword names no media type keeps its slot.
  g.papers = {{"Glossy", u"Photo"}};
  ASSERT_EQ(Query(u"Net", 0, options, m, nullptr, nullptr, 0x7 | 0x8000), 0);
  EXPECT_EQ(std::u16string(options.CustomMedia[0].szName), u"Heavy");
}

// Without a cache, bit 0x8000 alone decides and no printer is passed on. With group status but
// caching off, the papers are asked regardless of the bit. With caching on, the bit decides again,
// and the request carries the cache buffer and the paper count of 7 from the device query.
TEST_F(DeviceLink, CustomPapersAreAskedAsTheCacheChoiceSays) {
  Model m;
  HANDLE printer = AddQueue(u"Net", u"NUL:");
  (void)printer;
  int32_t groups[6] = {};
  char buffer4[5600] = {};
  // The two differ in the third field alone, which turns caching off or on.
  DeviceQueryCache uncached{groups, 6, 0, nullptr, nullptr, nullptr, buffer4};
  DeviceQueryCache cached{groups, 6, 1, nullptr, nullptr, nullptr, buffer4};
  struct Case {
    uint32_t bits;
    const DeviceQueryCache* cache;
    bool asked;
    bool withPrinter;
    const void* cacheArg;
    int arg;
  } cases[] = {
      {0x7, nullptr, false, false, nullptr, 0},
      {0x7 | 0x8000, nullptr, true, false, nullptr, 0},
      {0x7, &uncached, true, true, nullptr, 0},  // the group status asks whatever the bit says
      {0x7, &cached, false, false, nullptr, 0},
      {0x7 | 0x8000, &cached, true, true, buffer4, 7},
  };
  for (const Case& c : cases) {
    g.paperCalls.clear();
    DevOption options{};
    ASSERT_EQ(Query(u"Net", 0, options, m, nullptr, nullptr, c.bits, c.cache), 0);
    ASSERT_EQ(g.paperCalls.size(), c.asked ? 1u : 0u) << c.bits;
    // The record of a call exists just when one was made, so the argument checks must be skipped
    // otherwise.
    if (!c.asked) continue;
    EXPECT_EQ(g.paperCalls[0].printer != nullptr, c.withPrinter);
    EXPECT_EQ(g.paperCalls[0].groupStatus, c.cache ? groups : nullptr);
    EXPECT_EQ(g.paperCalls[0].cache, c.cacheArg);
    EXPECT_EQ(g.paperCalls[0].arg, c.arg);
  }
}

// Access is tested before the library is: with libraryOk at 0 the access line still appears and no
// wake-up follows. A null address ends the call before either, so it leaves no line in the log.
TEST_F(DeviceLink, WakeUpOnlyWhenTheDeviceCanBeReached) {
  DevCom_SendWakeOnLan(module_, "192.0.2.5", "public", "00-11-22-33-44-55");
  DevCom_GetNetWakeup(module_, "192.0.2.5", "public");
  g.accessOk = 0;
  DevCom_SendWakeOnLan(module_, "192.0.2.5", "public", "x");
  g.accessOk = 1;
  g.libraryOk = 0;
  DevCom_GetNetWakeup(module_, "192.0.2.5", "public");
  DevCom_SendWakeOnLan(module_, nullptr, "public", "x");
  EXPECT_EQ(g.calls, (std::vector<std::string>{"access 192.0.2.5 public", "wol 192.0.2.5 00-11-22-33-44-55",
                                               "access 192.0.2.5 public", "wakeup 192.0.2.5",
                                               "access 192.0.2.5 public", "access 192.0.2.5 public"}));
}

// Takes the buffer through its whole course: init, prepare, clear, prepare again and free. It
// holds ten trays, fewer than the 12 a query asks for, and preparing it also writes the tray names
// into the device options.
TEST_F(DeviceLink, OptionInfoBufferCarriesNamesAndTenTrays) {
  Model m;
  OptionInfoBuffer buffer;
  DevCom_InitOptionInfo(&buffer);
  DevOption options{};
  ASSERT_EQ(DevCom_PrepareOptionInfo(&buffer, &options, m.cap.get(), m.table), 1);
  EXPECT_EQ(buffer.optionCount, 2);
  EXPECT_STREQ(buffer.options[1].name, "OpPunchKit");
  EXPECT_EQ(buffer.trayCount, 10);
  EXPECT_STREQ(buffer.trays[9].tray, "InTray10");
  EXPECT_STREQ(options.TrayMedia[9].szKeyword, "InTray10");
  ASSERT_NE(buffer.extra, nullptr);
  DevCom_ClearOptionInfo(&buffer);
  EXPECT_EQ(buffer.optionCount, 0);
  EXPECT_EQ(buffer.options, nullptr);
  // A cleared buffer can be prepared again without another init.
  ASSERT_EQ(DevCom_PrepareOptionInfo(&buffer, &options, m.cap.get(), m.table), 1);
  DevCom_FreeOptionInfo(&buffer);
  EXPECT_EQ(buffer.extra, nullptr);
}

// The flag counts as set for the value 1 alone. SetNoPassWord refuses 2 and stores nothing, while
// the general setter does store 5, which both readers then report as not set. WakeOnCall takes and
// returns an arbitrary number.
TEST_F(DeviceLink, PrinterFlagsByName) {
  AddQueue(u"P", u"NUL:");
  EXPECT_EQ(DevCom_HasPrinterFlag(u"P", u"NoPassWord"), 0);
  EXPECT_EQ(DevCom_GetNoPassWord(u"P"), 0u);
  EXPECT_EQ(DevCom_HasPrinterFlag(u"P", u"NoPassWord"), 0) << "reading creates nothing";
  EXPECT_EQ(DevCom_SetNoPassWord(u"P", 2), 0);
  EXPECT_EQ(DevCom_HasPrinterFlag(u"P", u"NoPassWord"), 0);
  EXPECT_EQ(DevCom_SetNoPassWord(u"P", 1), 1);
  EXPECT_EQ(DevCom_HasPrinterFlag(u"P", u"NoPassWord"), 1);
  EXPECT_EQ(DevCom_GetNoPassWord(u"P"), 1u);
  EXPECT_EQ(DevCom_SetPrinterDWordByName(u"P", u"NoPassWord", 5), 1);
  EXPECT_EQ(DevCom_HasPrinterFlag(u"P", u"NoPassWord"), 0);
  EXPECT_EQ(DevCom_GetNoPassWord(u"P"), 0u);
  EXPECT_EQ(DevCom_SetWakeOnCall(u"P", 123456), 1);
  EXPECT_EQ(DevCom_GetWakeOnCall(u"P"), 123456u);
}

}  // namespace
