// Device information through the bidirectional library, asked through
// VORDEX_D's exports on a printer of the sample model.  The library in the
// driver folder answers from device descriptions in the system root and logs
// every call, so the tests see what was asked of the device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "devcom/link/device_exports.h"
#include "devquery/bdc/bdc_query.h"
#include "qmdc/qmdc.h"
#include "sample_printer.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Written out by hand, unlike EntryPaperFn, which follows its declaration; a change to the
// export's parameters has to be repeated here, as the compiler cannot notice a mismatch behind
// GetProcAddress.
typedef BOOL(WINAPI* Mib2Fn)(int, int, const char*, int*, int, MibOptionItem*, int, TrayStatusItem*, const char*,
                             int*, HANDLE, int*, int, int, void*, void*, void*, void*, unsigned*);
using EntryPaperFn = decltype(&DDProc_EntryPaperNameStatus);

// The tests append a tail to this prefix, and the tail decides which model row the device matches:
// .1.4.1 is the sample, .1.99.1 matches no model.
constexpr const char* kArc = ".1.3.6.1.4.1.52709.1.1.1.2.1";
// Also the name of the description file, which is how the library in the driver folder finds what
// this device answers.
constexpr const char* kAddress = "192.0.2.10";

// Everything the sample device tells, one fact per line.
std::string SampleDevice(const std::string& extra = "") {
  // The extra lines go last, after the facts of the sample, so a test can add trays, entry papers
  // or scripted failures without repeating the rest.
  return std::string("communication 7\n") + "oid " + kArc + ".1.4.1\n" +  // a class of the first phase
         "memory 100 3\n"
         "option 6 PK-519\n"
         "finisher 0x50\n"
         "option 10 tpm 1\n"
         "media-path 1\n"
         "input-tray 1 260 1 3 2 -1 15 -1 1\n"
         "input-tray 2 999 177 0 3 -1 0 -1 0\n"
         "output-tray 1\n"
         "firmware FW-7\n"
         "net 00005E0053AF 1 3 0\n"
         "net 00005E0053B0 2 0 2\n"
         "optional-function 1\n"
         "simple-login 1\n"
         "renewal Option 202601010000001\n"
         "renewal Equipment 202601010000002\n"
         "renewal InputTray 202601010000003\n"
         "renewal AuthSetting 202601010000004\n"
         "renewal Overlay 202601010000005\n"
         "renewal Abbreviation 000000000000000\n"
         "relvane RC\n"
         "auth AUTHCAP\n"
         "encryption 3 4\n" +
         extra;
}

// Each test gets its own system root with the sample driver, one printer and a freshly loaded
// VORDEX_D. Describe and Library write what the device and the library answer, Query runs the
// export, and Calls tells what reached the library.
class BdcQuery : public ::testing::Test {
 protected:
  void SetUp() override { Install(nullptr); }
  // May run a second time within a test, as InstallMerged does, so it first takes down what SetUp
  // built. The asserts leave only this function; a caller has to look at HasFatalFailure before it
  // goes on.
  void Install(const std::function<void(const std::u16string&)>& before) {
    // The module goes before the environment, because its file lies in the driver folder that the
    // environment owns.
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    // Reset by itself first: assigning the new environment directly would build it while the old
    // one still existed.
    env_.reset();
    env_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C4030", before);
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Net");
    ASSERT_NE(printer_, nullptr);
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_D.DLL").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    // Without this folder the streams in Describe and Library would fail to open and write
    // nothing, with no error shown.
    std::filesystem::create_directories(root() + "/devices");
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    env_.reset();
  }
  std::string root() const { return env_->root().path(); }
  // Opening the stream truncates the file, so a new description replaces the old one whole and
  // facts do not add up between calls.
  void Describe(const std::string& text, const std::string& address = kAddress) {
    std::ofstream(root() + "/devices/" + address + ".bdc") << text;
  }
  void Library(const std::string& text) { std::ofstream(root() + "/devices/library.bdc") << text; }
  // The functions asked of the library since the last look.
  std::vector<std::string> Calls() {
    // A log line holds the function name up to a tab; a line without a tab is taken whole. Reading
    // also empties the log, so a bare Calls() serves to drop what earlier steps asked.
    std::vector<std::string> out;
    std::ifstream in(root() + "/bdc-calls.log");
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find('\t')));
    std::ofstream(root() + "/bdc-calls.log", std::ios::trunc);
    return out;
  }
  // The sample model with the merged tables on.
  void InstallMerged();
  template <class F>
  F Proc(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  // The start values are ones the tests do not expect from a query, so a status or group that was
  // never written stands out as -1.
  struct Result {
    BOOL ok = FALSE;
    int status = -1;
    std::map<std::string, std::string> options;
    std::vector<TrayStatusItem> trays;
    int groups[6] = {-1, -1, -1, -1, -1, -1};
  };
  // Runs the query for the printer; cached when `variant` is 1 (A) or 2 (B),
  // else uncached (no group status).
  Result Query(int bits, const std::vector<std::string>& options, const std::vector<std::string>& trays = {},
               int variant = 0, const char* community = "public", int skip = 0) {
    Result r;
    std::vector<MibOptionItem> items(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
      // The marker text lets a test tell an item the query left alone ("untouched") from one it
      // cleared ("").
      memset(&items[i], 0, sizeof items[i]);
      strcpy(items[i].name, options[i].c_str());
      strcpy(items[i].value, "untouched");
    }
    r.trays.resize(trays.size());
    for (size_t i = 0; i < trays.size(); ++i) {
      // The tray name is copied over a fill of 0x55, so a field the query did not write begins
      // with 0x55, while an empty text proves that it was cleared.
      memset(&r.trays[i], 0x55, sizeof r.trays[i]);
      strcpy(r.trays[i].tray, trays[i].c_str());
    }
    int comm = 0;
    // Empty lists are passed as a null pointer with a count of 0. The group array goes along only
    // for a cached query, and the last five arguments stay null, so tests that want raw entry
    // papers call the export themselves.
    r.ok = Proc<Mib2Fn>("DDProc_GetPrinterInfo_MIB2")(
        bits, skip, kAddress, &r.status, int(items.size()), items.empty() ? nullptr : items.data(), int(trays.size()),
        r.trays.empty() ? nullptr : r.trays.data(), community, &comm, printer_,
        variant ? r.groups : nullptr, 0, variant, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Collected whether or not the call succeeded, because the failure tests check that the items
    // kept their marker.
    for (auto& item : items) r.options[item.name] = item.value;
    return r;
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
};

// Bit 0x4 is the name query; without it no device counts as supported, which
// UnsupportedDeviceLeavesItemsAlone checks.
constexpr int kBasic = 0x1 | 0x2 | 0x4;
// Not every bit is here: the tray tests add 0x40, the renewal-stamp tests 0x400 and the
// entry-paper tests 0x8000.
constexpr int kAllOptions = kBasic | 0x10 | 0x20 | 0x100 | 0x200 | 0x4000 | 0x10000 | 0x20000;
// The last two are there for what the device does not say: it reports no fax unit, and no table
// row is called "Unknown".
const std::vector<std::string> kOptionNames = {"OpMachine",  "OpMachinePhase", "OpPunchKit",  "OpHDD",
                                               "DevTPMStatus", "OpWLAN",       "OpWLAN_Mode", "OpSimpleAuth",
                                               "OpMemoryResource", "OpFAXUnit", "Unknown"};

TEST_F(BdcQuery, UncachedQueryAnswersOptionItems) {
  Describe(SampleDevice());
  Result r = Query(kAllOptions, kOptionNames);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.status, 1);
  // The whole map is compared, so each name asked for needs its line here. The name without a row
  // comes back empty rather than with its marker, as the device is supported and the item was
  // looked at.
  const std::map<std::string, std::string> want = {
      {"OpMachine", "OpMachine1"},
      {"OpMachinePhase", "OpMPhase1"},
      {"OpPunchKit", "OpPunchKit7"},           // unit 0x100 with a two-and-four-hole finisher
      {"OpHDD", "EnaOpHDD"},
      {"DevTPMStatus", "DevTPMStatus_Dis"},    // the 76-byte form reports it not present
      {"OpWLAN", "EnaOpWLAN"},
      {"OpWLAN_Mode", "OpWLAN_Mode_ErPOnly"},  // the wired interface's mode 3 beside a wireless one
      {"OpSimpleAuth", "EnaOpSimpleAuth"},
      {"OpMemoryResource", "EnaOpMemoryResource"},
      {"OpFAXUnit", "DisOpFAXKit"},
      {"Unknown", ""}};
  EXPECT_EQ(r.options, want);
}

TEST_F(BdcQuery, OptionRowsFollowTheDevice) {
  struct Case {
    // Settings of the library itself, such as the layout of its option entries, as opposed to what
    // the device has installed.
    const char* library;
    std::string device;
    std::map<std::string, std::string> want;
  };
  const std::string base = std::string("communication 1\noid ") + kArc + ".1.1.1\n";
  const Case cases[] = {
      // With 72-byte option entries any "tpm" unit counts.
      {"option-format 1\n", base + "option 10 tpm 1\n", {{"DevTPMStatus", "DevTPMStatus_Ena"}, {"OpMachine", "OpMachine9"}}},
      {"option-format 2\n", base + "option 10 tpm 2\n", {{"DevTPMStatus", "DevTPMStatus_Ena"}, {"OpMachinePhase", "OpMPhase4"}}},
      // Two units of one name: the row needs exactly one.
      {"", base + "option 6 SD-511\noption 6 sd-511\n", {{"OpSaddleKit", "DisSaddleKit"}}},
      {"", base + "option 6 sd-511\n", {{"OpSaddleKit", "SaddleKit1"}}},
      // No hard disk, or two of them.
      {"", base + "memory 5 3\nmemory 6 3\n", {{"OpHDD", "DisOpHDD"}}},
      // An identifier of no model: the phase's default, no machine.
      {"", std::string("communication 1\noid ") + kArc + ".1.99.1\n",
       {{"OpMachinePhase", "OpMPhase1"}, {"OpMachine", ""}}},
  };
  for (const Case& c : cases) {
    // Written for each row, even when empty, so that the option format of an earlier row does not
    // carry over.
    Library(c.library);
    Describe(c.device);
    std::vector<std::string> names;
    for (auto& [k, v] : c.want) names.push_back(k);
    // The names come from the expected map, so the two maps hold the same keys. The last argument
    // is the skip flag, which the row with the identifier of no model needs to get its items
    // filled at all.
    Result r = Query(kAllOptions, names, {}, 0, "public", 1);
    ASSERT_TRUE(r.ok) << c.device;
    EXPECT_EQ(r.status, 1) << "the skip flag takes any device as supported";
    EXPECT_EQ(r.options, c.want) << c.device;
  }
}

TEST_F(BdcQuery, UnsupportedDeviceLeavesItemsAlone) {
  // The same unknown identifier as in the test above, this time without the skip flag: the query
  // itself succeeds, the status says unsupported, and no item is written.
  Describe(std::string("communication 1\noid ") + kArc + ".1.99.1\n");
  Result r = Query(kAllOptions, {"OpHDD"});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.options["OpHDD"], "untouched");
  // Without the name query every device is unsupported.
  Describe(SampleDevice());
  // Bit 0x4 is left out on purpose, so even the sample device, which the first test finds
  // supported, gets status 0.
  r = Query(0x1 | 0x2 | 0x10, {"OpHDD"});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 0);
}

TEST_F(BdcQuery, TrayItems) {
  // Trays 3 and 4 share tray 1's size 260 and type 1 and differ in colour and side: colour 15
  // gives "Color", colour 0 with a final 1 gives "PlainPaper2nd", and colour 7 gives no type text.
  Describe(SampleDevice("input-tray 3 260 1 0 2 -1 0 -1 1\ninput-tray 4 260 1 0 2 -1 7 -1 0\n"));
  // "intray2" shows that tray names match without regard to case. The device describes trays 1 to
  // 4 only, so the manual tray gets the unknown texts.
  Result r = Query(kBasic | 0x40, {}, {"InTray1", "intray2", "InTray3", "InTray4", "InTrayManual"});
  ASSERT_TRUE(r.ok);
  struct Want {
    const char* size;
    const char* orientation;
    const char* type;
    const char* weight;
    uint32_t flag;
  };
  // An empty text and an unknown text differ: a tray that answered with a code of no row gets "",
  // while a tray that did not answer gets the "_Unknown" names.
  const Want want[] = {
      {"OutA4", "MediaTypeList_Portrait", "Color", "", 3},  // plain paper of colour 15, even on a second side
      {"", "MediaTypeList_Landscape", "Special", "", 0},    // an unknown size code clears the field
      {"OutA4", "MediaTypeList_Portrait", "PlainPaper2nd", "", 0},
      {"OutA4", "MediaTypeList_Portrait", "", "", 0},       // plain paper of another colour has no row
      {"MediaTypeList_Size_Unknown", "MediaTypeList_Orient_Unknown", "MediaTypeList_Type_Unknown",
       "MediaTypeList_Weight_Unknown", 0},                  // no answer for the tray
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    const TrayStatusItem& t = r.trays[i];
    EXPECT_STREQ(t.size, want[i].size) << i;
    EXPECT_STREQ(t.orientation, want[i].orientation) << i;
    EXPECT_STREQ(t.type, want[i].type) << i;
    EXPECT_STREQ(t.weight, want[i].weight) << i;
    // Even the expected zeros are checked against a write, since the structure was filled with
    // 0x55 beforehand.
    EXPECT_EQ(t.flag, want[i].flag) << i;
  }
  EXPECT_STREQ(r.trays[4].hole, "MediaTypeList_Hole_Unknown");
  EXPECT_STREQ(r.trays[0].colour, "");
}

TEST_F(BdcQuery, MacAddressIsStoredEnciphered) {
  Describe(SampleDevice());
  // The cached variant is what puts the address into the printer's data; the option item asked for
  // is only there to make the query look at the network.
  ASSERT_TRUE(Query(kBasic | 0x4000, {"OpWLAN"}, {}, 1).ok);
  BYTE stored[80] = {};
  DWORD type = 0, got = 0;
  // An array rather than a literal, because GetPrinterDataW takes the value name as a pointer to
  // writable characters.
  WCHAR value[] = u"MacAddress";
  ASSERT_EQ(GetPrinterDataW(printer_, value, &type, stored, sizeof stored, &got), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_BINARY));
  // The address looked for is that of the second network line, the wireless interface, which is
  // the one the driver stores.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), got).find("00005E0053B0"), std::string::npos)
      << "not kept in clear";
  // The sample model enciphers with AES under its key id 7.
  const std::u16string keys = env_->DriverDir() + u"\\VORDEX_K.DAT";
  CipherKeys_SetFile(keys.c_str());
  // Decrypts in place: the buffer's full size goes in with the stored length, and the result is
  // the length of the plain text.
  const int32_t n = Cipher_DecryptPasswordAs(printer_, stored, got, sizeof stored, CipherType_Aes, 7, 0);
  CipherKeys_SetFile(u"");
  // The address is stored behind a "<BDC>" tag. A result of zero or less is turned into an empty
  // string, so a failed decryption fails the comparison instead of reading with a huge length.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), size_t(n > 0 ? n : 0)), "<BDC>00005E0053B0");
}

// Three queries in a row: the first fills the cache, the second finds the stamps unchanged and
// reads the cache, and the third finds one stamp changed and refreshes only that group.
TEST_F(BdcQuery, CacheFollowsTheRenewalStamps) {
  Describe(SampleDevice());
  const int bits = kAllOptions | 0x40 | 0x400;
  Result first = Query(bits, kOptionNames, {"InTray1"}, 1);
  ASSERT_TRUE(first.ok);
  const int firstGroups[6] = {0, 0, 0, 0, 0, 2};  // no stored stamps yet; the zero stamp is no stamp
  EXPECT_TRUE(std::equal(first.groups, first.groups + 6, firstGroups));
  // Drops the calls of the first query, so that the next look shows the second one alone.
  Calls();

  Result second = Query(bits, kOptionNames, {"InTray1"}, 1);
  ASSERT_TRUE(second.ok);
  // A group status is 0 when the stamp is new or different, 1 when it equals the stored one, and 2
  // when the device gives no stamp for the group.
  const int same[6] = {1, 1, 1, 1, 1, 2};
  EXPECT_TRUE(std::equal(second.groups, second.groups + 6, same));
  // The renewal function appears twice because one call sizes the answer and the next fetches it.
  // No memory, option or tray call follows, so the values came from the cache.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"BdcGetLibVersion", "BdcGetDevCommInfoEx", "BdcGetDevRenewalInfo", "BdcGetDevRenewalInfo"}));
  EXPECT_EQ(second.options, first.options);
  EXPECT_STREQ(second.trays[0].type, first.trays[0].type);

  // A new stamp of the option group: only what that group holds is asked again.
  std::string changed = SampleDevice();
  // Replaces the 15 digits of the option group's stamp and leaves the device's facts alone, so the
  // refreshed values must equal the first ones.
  changed.replace(changed.find("202601010000001"), 15, "202602020000001");
  Describe(changed);
  Result third = Query(bits, kOptionNames, {"InTray1"}, 1);
  ASSERT_TRUE(third.ok);
  EXPECT_EQ(third.groups[0], 0);
  EXPECT_EQ(third.groups[1], 1);
  // The option group covers options, media path and finisher. Options and finisher are each sized
  // and fetched; the media path takes a single call. Memory belongs to a group whose stamp still
  // matches, so it is not asked.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"BdcGetLibVersion", "BdcGetDevCommInfoEx", "BdcGetDevRenewalInfo",
                                               "BdcGetDevRenewalInfo", "BdcGetDevOptionInfo2", "BdcGetDevOptionInfo2", "BdcGetDevMediaPathInfo2",
                                               "BdcGetDevFinisherInfo2", "BdcGetDevFinisherInfo2"}));
  EXPECT_EQ(third.options, first.options);
}

TEST_F(BdcQuery, VariantBFirstQueryAsksTheDevice) {
  Describe(SampleDevice());
  const int bits = kBasic | 0x10 | 0x400 | 0x800;
  Result first = Query(bits, {"OpHDD"}, {}, 2);
  ASSERT_TRUE(first.ok);
  // Variant B reports 2 for each group on its first query even though the device does send stamps;
  // variant A reports 0 in the same place.
  const int none[6] = {2, 2, 2, 2, 2, 2};
  EXPECT_TRUE(std::equal(first.groups, first.groups + 6, none));
  // Stamps are stored now; the values were not written, so the next query
  // asks once more and writes them, and the one after reads them.
  Query(bits, {"OpHDD"}, {}, 2);
  // Empties the log of the two queries that fill the cache, so the list below belongs to the third
  // alone.
  Calls();
  Result third = Query(bits, {"OpHDD"}, {}, 2);
  EXPECT_TRUE(third.ok);
  EXPECT_EQ(third.options["OpHDD"], "EnaOpHDD");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"BdcGetLibVersion", "BdcGetDevCommInfoEx", "BdcGetDevRenewalInfo", "BdcGetDevRenewalInfo"}));
}

TEST_F(BdcQuery, FailuresAnswerFalseAndLeaveItems) {
  struct Case {
    const char* what;
    std::string device;
    int bits;
    int variant;
  };
  // The two cached rows make the memory query fail once in the sizing and once in the fetch,
  // because either step has to end the whole query without a partial answer.
  const Case cases[] = {
      {"communication answers 1", SampleDevice("result BdcGetDevCommInfoEx call 1\n"), kAllOptions, 0},
      {"name fails", SampleDevice("result BdcGetDevNameEx2 call -3\n"), kAllOptions, 0},
      {"no such device", "", kAllOptions, 0},
      {"memory fetch answers 1 (cached A)", SampleDevice("result BdcGetDevMemoryCapacity2 fetch 1\n"),
       kAllOptions | 0x400, 1},
      {"memory sizing fails (cached A)", SampleDevice("result BdcGetDevMemoryCapacity2 sizing -1\n"),
       kAllOptions | 0x400, 1},
      {"simple login fails", SampleDevice("result BdcGetAuthCapSimpleLoginEnable fetch -2\n"), kAllOptions, 0},
      // A description that is no file is never waited on nor read without end.
      {"description a pipe", "<pipe>", kAllOptions, 0},
      {"description a link to an endless device", "<zero>", kAllOptions, 0},
      // A pause of no device's (24 days) is not waited either; the call
      // answers as the description says.
      {"pause of 24 days", SampleDevice("delay-ms 2147483647\nresult BdcGetDevNameEx2 call -3\n"), kAllOptions, 0},
  };
  for (const Case& c : cases) {
    const std::string file = root() + "/devices/" + kAddress + ".bdc";
    // The file of the row before may be a pipe or a link. Describe would block on opening the pipe
    // for writing, or write through the link into the endless device; remove takes away the link
    // itself, not its target.
    std::filesystem::remove(file);
    if (c.device == "<pipe>")
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    else if (c.device == "<zero>")
      ASSERT_EQ(symlink("/dev/zero", file.c_str()), 0);
    else if (!c.device.empty())
      Describe(c.device);
    Result r = Query(c.bits, {"OpHDD"}, {"InTray1"}, c.variant);
    // For an empty description no file is created at all, which is the row of a device that does
    // not exist.
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.options["OpHDD"], "untouched") << c.what;
    EXPECT_EQ(r.trays[0].size[0], 0x55) << c.what;
  }
  // A null community fails the communication query.
  Describe(SampleDevice());
  // The device itself answers normally here, so the failure comes from the missing community
  // alone.
  Result r = Query(kAllOptions, {"OpHDD"}, {}, 0, nullptr);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
}

TEST_F(BdcQuery, LibraryMissingOrIncomplete) {
  Describe(SampleDevice());
  // The library as built binds with all its names.
  HMODULE real = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_B.DLL").c_str());
  ASSERT_NE(real, nullptr);
  vx::ModuleExports all;
  for (const char* name :
       {"BdcGetLibVersion", "BdcGetDevIpAddress", "BdcGetDevCommInfo", "BdcGetDevName", "BdcGetDevNameEx",
        "BdcGetDevMemoryCapacity", "BdcGetDevFirmwareVersion", "BdcGetDevOptionInfo", "BdcGetDevInputTrayInfo",
        "BdcGetDevInputTrayInfoEx", "BdcGetDevOutputTrayInfo", "BdcGetDevMediaPathInfo", "BdcGetDevFinisherInfo",
        "BdcGetDevStatus", "BdcBeginDevEventNotify", "BdcEndDevEventNotify", "BdcBeginNotifyPrint",
        "BdcGetDevJobHistoryList", "BdcEndNotifyPrint", "BdcBeginNotifyJobCompletion", "BdcGetReceiveAddress",
        "BdcEndNotifyJobCompletion", "BdcGetDevCommInfoEx", "BdcGetDevNameEx2", "BdcGetDevMemoryCapacity2",
        "BdcGetDevOptionInfo2", "BdcGetDevInputTrayInfoEx2", "BdcGetDevMediaPathInfo2", "BdcGetDevFinisherInfo2",
        "BdcGetDevRenewalInfo", "BdcGetDevRelvaneConf", "BdcGetDevAuthCapability", "BdcGetDevAuthCapabilityEx",
        "BdcGetDevEncryptionSetting", "BdcGetDevEntryPaperName2", "BdcGetDevNetGeneralInfo", "BdcSendWOL",
        "BdcGetDevOptionalFunction", "BdcGetDevNetWakeup", "BdcGetAuthCapSimpleLoginEnable"}) {
    void* p = reinterpret_cast<void*>(GetProcAddress(real, name));
    ASSERT_NE(p, nullptr) << name;
    all.emplace_back(name, p);
  }
  ASSERT_EQ(all.size(), 40u);
  {
    vx::ScopedStandInModule complete(u"VORDEX_B.DLL", all);
    EXPECT_TRUE(Query(kAllOptions, {"OpHDD"}).ok);
  }
  // Without a name it never calls (the device's status), it is unusable.
  vx::ModuleExports most = all;
  // Index 13 is "BdcGetDevStatus", so the order of the name list above matters: an insertion
  // before it would drop a different function.
  most.erase(most.begin() + 13);
  {
    vx::ScopedStandInModule lacking(u"VORDEX_B.DLL", most);
    Result r = Query(kAllOptions, {"OpHDD"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.options["OpHDD"], "untouched");
    // The export that tells whether the library can be used has to agree with the query, so it
    // answers 0 for an incomplete one as well.
    EXPECT_EQ(Proc<int(WINAPI*)()>("DDProc_IsEnableBdcLib")(), 0);
  }
  FreeLibrary(real);
  vx::MarkModuleAbsent(u"VORDEX_B.DLL");
  Result r = Query(kAllOptions, {"OpHDD"});
  // The mark has no scope object that would undo it, so it is taken back straight after the query.
  vx::MarkModuleAbsent(u"VORDEX_B.DLL", false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
}

TEST_F(BdcQuery, OptionFormatTwoNeedsTheRequestedVersion) {
  // The device answers with version 1 while the library uses the second option format, so the
  // wrapper has to refuse the answer as soon as it has the sizing.
  Describe(SampleDevice("answer-version 1\n"));
  Library("option-format 2\n");
  Calls();
  Result r = Query(kBasic | 0x20, {"DevTPMStatus"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.options["DevTPMStatus"], "DevTPMStatus_Dis") << "no option answer";
  std::vector<std::string> calls = Calls();
  // One call is the sizing alone; an accepted answer leaves two entries in the log, as the third
  // query of the cache test shows.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BdcGetDevOptionInfo2"), 1) << "no fetch after the sizing";
}

TEST_F(BdcQuery, EntryPapers) {
  std::string device = SampleDevice();
  // Odd papers get media code 1 and even ones 65, so neighbouring entries must come out as "Plain"
  // and "OHP".
  for (int i = 1; i <= 25; ++i) device += "entry-paper " + std::to_string(i) + " " + (i % 2 ? "1" : "65") + " Paper " + std::to_string(i) + "\n";
  Describe(device);
  // Variant A copies at most 20 raw answers.
  std::vector<vx::bdc::EntryPaperEntry> raw(25);
  unsigned rawCount = 0;
  int groups[6];
  int status = -1;
  // Called directly because the Query helper passes null for the last two arguments, the raw entry
  // papers and their count.
  ASSERT_TRUE(Proc<Mib2Fn>("DDProc_GetPrinterInfo_MIB2")(kBasic | 0x400 | 0x8000, 0, kAddress, &status, 0, nullptr,
                                                          0, nullptr, "public", nullptr, printer_, groups, 0, 1,
                                                          nullptr, nullptr, nullptr, raw.data(), &rawCount));
  EXPECT_EQ(rawCount, 20u);
  EXPECT_EQ(raw[19].number, 20u);
  EXPECT_EQ(raw[20].number, 0u);

  // The conversion writes no more entries than the caller has room for.
  auto names = Proc<EntryPaperFn>("DDProc_EntryPaperNameStatus");
  // A null printer and a real one must give the same answer, so the conversion does not depend on
  // having a printer to cache in.
  for (HANDLE printer : {static_cast<HANDLE>(nullptr), printer_}) {
    std::vector<EntryPaperItem> out(31);
    memset(out.data(), 0x55, out.size() * sizeof out[0]);
    // The count goes in as the room and comes back as the number written: 30 becomes 25 here, and
    // 10 stays 10 below.
    int count = 30;
    ASSERT_NE(names(kAddress, &count, out.data(), "public", printer, nullptr, nullptr, 0), 0);
    EXPECT_EQ(count, 25);
    EXPECT_STREQ(out[24].number, "25");
    EXPECT_EQ(std::u16string(out[24].name), u"Paper 25");
    EXPECT_STREQ(out[0].media, "Plain");
    EXPECT_STREQ(out[1].media, "OHP");
    count = 10;
    ASSERT_NE(names(kAddress, &count, out.data(), "public", printer, nullptr, nullptr, 0), 0);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(out[10].number[0], '1') << "the entry behind the room is the one written before";
  }
  // Answers fetched before are converted without asking the device.
  Calls();
  std::vector<EntryPaperItem> out(5);
  int count = 5;
  // With raw entries passed in, their number (3) limits the result although there is room for 5.
  EXPECT_NE(names(kAddress, &count, out.data(), "public", printer_, nullptr, raw.data(), 3), 0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(Calls().empty());
  // Without an address the call answers 0, even with a printer given.
  EXPECT_EQ(names(nullptr, &count, out.data(), "public", printer_, nullptr, nullptr, 0), 0);
}

TEST_F(BdcQuery, AnswerCopiesAndWakeUp) {
  Describe(SampleDevice());
  HGLOBAL relvane = Proc<HGLOBAL(WINAPI*)(const char*, const char*, int)>("DDProc_GetDevRelvaneConf")(kAddress, "public", 5);
  ASSERT_NE(relvane, nullptr);
  // The text joins what the description gives for this query, "RC", with the number passed as the
  // third argument.
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(relvane)), "RC:5");
  GlobalUnlock(relvane);
  // The caller owns the returned memory: it locks it to read, then unlocks and frees it.
  GlobalFree(relvane);
  HGLOBAL auth = Proc<HGLOBAL(WINAPI*)(const char*, const char*)>("DDProc_GetDevAuthCapability")(kAddress, "public");
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(GlobalSize(auth), SIZE_T(744));
  GlobalFree(auth);
  // Cleared first, so that the error read below can only come from the call in between.
  SetLastError(0);
  EXPECT_EQ(Proc<HGLOBAL(WINAPI*)(const char*, const char*)>("DDProc_GetDevEncryptionSetting")(nullptr, "public"),
            nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // A reachable device that has no encryption line also yields null, not an empty block.
  Describe("communication 1\n");
  EXPECT_EQ(Proc<HGLOBAL(WINAPI*)(const char*, const char*)>("DDProc_GetDevEncryptionSetting")(kAddress, "public"),
            nullptr);

  Calls();
  Proc<void(WINAPI*)(const char*, const char*, const char*)>("DDProc_SendWOL")(kAddress, "public", "00005E0053B0");
  // A null community stops the call before it reaches the library, so the log below holds just one
  // wake-up query although two were made.
  Proc<void(WINAPI*)(const char*, const char*)>("DDProc_GetDevNetWakeup")(kAddress, nullptr);
  Proc<void(WINAPI*)(const char*, const char*)>("DDProc_GetDevNetWakeup")(kAddress, "public");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"BdcSendWOL", "BdcGetDevNetWakeup"}));
}

// A variant of the sample model with the merged tables on, and the printer
// placed in the second group of models by its hardware id.
void BdcQuery::InstallMerged() {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  // The new pair goes directly before the first line with this exact text and uses the same
  // indentation, which puts it into the same section. If the sample model changes this line, the
  // assert below reports it.
  const std::string anchor = "      - pair key=\"Staple\" value=\"Enable\"\n";
  const size_t at = source.find(anchor);
  ASSERT_NE(at, std::string::npos);
  source.insert(at, "      - pair key=\"DDPROC_MIBMerge\" value=\"Enable\"\n");
  const qmdc::Bytes bytes = qmdc::CompileText(source);
  // Install hands this function to the new environment, which calls it with the driver folder; the
  // changed model file is written there under the name of the sample's own.
  Install([&](const std::u16string& dir) {
    const std::string folder = vx::LinuxPath(dir);
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the function returns.
    std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  });
}

TEST_F(BdcQuery, MergedTablesEndToEnd) {
  InstallMerged();
  // An assert that fails in InstallMerged leaves only that function, so the test has to stop by
  // itself rather than go on with a half-built setup.
  if (HasFatalFailure()) return;
  const std::string device = std::string("communication 1\noid ") + kArc + ".2.8.1.77\n" +  // class 1008, mask 2
                             "memory 0 3\n"
                             "option 3 DB-405\n"
                             "option 6 PK-517\nfinisher 0x30\n"
                             "option 10 tpm 2\n"
                             "net 00005E0053B0 2 4 3\n"
                             "simple-login 2\n"
                             "input-tray 5 1540 16385 1 2 -1 0 -1 0\n"
                             "input-tray 6 260 1 1 2 -1 0 -1 0\n";
  Describe(device);
  const std::vector<std::string> names = {"OpMachine", "OpMachinePhase", "OpInTrayDBUnit", "OpPunchKit",
                                          "OpHDD",     "DevTPMStatus",   "OpWLAN_Mode",    "OpWLAN_ErpRet",
                                          "OpSimpleAuth", "OpOutTrayUnit"};
  // The skip flag stays 0, so the status depends on the device's class matching the printer's
  // group of models.
  Result r = Query(kAllOptions | 0x40, names, {"InTrayManual", "InTrayLCT"}, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.status, 1) << "class of the second group, printer of the second group";
  // Each line goes back to one fact above: DB-405 gives unit 5, PK-517 with finisher 0x30 gives
  // punch kit 2, tpm 2 counts as present, and simple login 2 as disabled. No output tray unit is
  // described, hence "DisOpOutTrayUnit".
  const std::map<std::string, std::string> want = {
      {"OpMachine", "OpMachine2"},          {"OpMachinePhase", "OpMPhase1"},
      {"OpInTrayDBUnit", "OpInTrayDBUnit5"}, {"OpPunchKit", "OpPunchKit2"},
      {"OpHDD", "DisOpHDD"},                 {"DevTPMStatus", "DevTPMStatus_Ena"},
      {"OpWLAN_Mode", "OpWLAN_Mode_ErPOnly"}, {"OpWLAN_ErpRet", "OpWLAN_ErpRet_Uni"},
      {"OpSimpleAuth", "DisOpSimpleAuth"},   {"OpOutTrayUnit", "DisOpOutTrayUnit"}};
  EXPECT_EQ(r.options, want);
  // Tray 5 is the manual tray of this group; its size row belongs to others.
  EXPECT_STREQ(r.trays[0].size, "");
  EXPECT_STREQ(r.trays[0].type, "") << "the merged plain-paper code belongs to other groups";
  EXPECT_STREQ(r.trays[1].size, "MediaTypeList_Size_Unknown") << "tray 6 is no large-capacity tray here";

  // A device of another group of models is not this printer's.
  Describe(std::string("communication 1\noid ") + kArc + ".2.2.1\n");
  // The identifier does match a row here, but one of another group, so the query succeeds with
  // status 0.
  r = Query(kAllOptions, {"OpMachine"});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 0);
  // Nor is one that matches no row, whatever an earlier query found.
  Describe(std::string("communication 1\noid ") + kArc + ".3.1\n");
  // Run after queries that did match, so a class kept over from one of them would wrongly show as
  // supported.
  r = Query(kAllOptions, {"OpMachine"});
  EXPECT_EQ(r.status, 0);
}

// The merged tables name an entry paper's media by the device's group of
// models: a device of the first group gets names for the codes that belong
// to its group, whichever way the papers are asked for.
TEST_F(BdcQuery, MergedEntryPapersNameTheMediaOfTheDevicesGroup) {
  InstallMerged();
  if (HasFatalFailure()) return;
  // The renewal stamps are part of this description because the later steps read the cache, which
  // works by them.
  Describe(std::string("communication 1\noid ") + kArc + ".2.1.1\n" +  // class 1001, mask 1
           "renewal Option 202601010000001\nrenewal Equipment 202601010000002\n"
           "renewal InputTray 202601010000003\nrenewal AuthSetting 202601010000004\n"
           "entry-paper 1 209 Thin stock\nentry-paper 2 16385 House plain\nentry-paper 3 228 Card\n");
  // The codes 209, 16385 and 228 in turn. For the second group's device in the test above, 16385
  // gave no name; for this first-group device it is "Plain".
  const std::vector<std::string> want = {"Thin", "Plain", "Thick4"};
  auto media = [](const std::vector<EntryPaperItem>& out, int n) {
    std::vector<std::string> m;
    for (int i = 0; i < n; ++i) m.emplace_back(out[static_cast<size_t>(i)].media);
    return m;
  };
  auto names = Proc<EntryPaperFn>("DDProc_EntryPaperNameStatus");
  // Asked through the printer, then from its cache (the first call fills it).
  for (HANDLE printer : {printer_, printer_}) {
    std::vector<EntryPaperItem> out(4);
    memset(out.data(), 0, out.size() * sizeof out[0]);
    int count = 4;
    ASSERT_NE(names(kAddress, &count, out.data(), "public", printer, nullptr, nullptr, 0), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(media(out, count), want);
  }
  // Answers fetched before: the device's identifier comes from the cache.
  std::vector<vx::bdc::EntryPaperEntry> raw(20);
  unsigned rawCount = 0;
  int groups[6];
  int status = -1;
  // Fetches the papers in raw form only, without names. The skip flag is 1, so the result does not
  // depend on whether the device is supported for this printer.
  ASSERT_TRUE(Proc<Mib2Fn>("DDProc_GetPrinterInfo_MIB2")(kBasic | 0x400 | 0x8000, 1, kAddress, &status, 0, nullptr,
                                                          0, nullptr, "public", nullptr, printer_, groups, 0, 1,
                                                          nullptr, nullptr, nullptr, raw.data(), &rawCount));
  ASSERT_EQ(rawCount, 3u);
  Calls();
  std::vector<EntryPaperItem> out(4);
  memset(out.data(), 0, out.size() * sizeof out[0]);
  int count = 4;
  ASSERT_NE(names(kAddress, &count, out.data(), "public", printer_, nullptr, raw.data(), 3), 0);
  // No call may reach the device, yet the media names depend on its group of models, so the group
  // has to come from what the printer's cache holds.
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(media(out, count), want) << "prefetched";
}

}  // namespace
