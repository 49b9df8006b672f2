// The USB status query of VORDEX_D through the spooler to the device at the
// end of a USB port, and the mapping of the device's answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devquery/usb_status.h"
#include "model_variant.h"
#include "qmdc/qmdc.h"
#include "sample_printer.h"
#include "sample_variant.h"
#include "vx/paths.h"
#include "windows.h"
#include "winspool.h"

namespace {

// GetProcAddress returns an untyped address, so the compiler can't compare these signatures with
// the exports; a change to an export has to be repeated here by hand.
typedef void*(WINAPI* QueryFn)(HANDLE);
typedef void*(WINAPI* DeleteFn)(void*);
typedef int(WINAPI* ModelFn)(HANDLE, void*);
typedef int(WINAPI* OptionsFn)(HANDLE, void*, UINT, MibOptionItem*);
typedef int(WINAPI* TraysFn)(HANDLE, void*, UINT, TrayStatusItem*);

// The order matters to the tests: MODEL is entry 0 and DUPLEXUNIT entry 6 of 17. TRAY1PAPERCOLOR
// stands before TRAY1PAPERTYPE, so a mapping that just took the last entry would lose the colour.
const char* kStatus =
    "[PrinterStatus]\n"
    "MODEL=VX-C4030\n"
    "FWVERSION=FW3\n"
    "TYPE=MFP\n"
    "RAMSIZE=512\n"
    "HDD=ENABLE\n"
    "INTRAY2=ENABLE\n"
    "DUPLEXUNIT\t=ENABLE\n"
    "PUNCHKIT=PK-7\n"
    "TRAY1PAPERSIZE=A4\n"
    "TRAY1PAPERDIRECTION=SEF\n"
    "TRAY1PAPERCOLOR=ON\n"
    "TRAY1PAPERTYPE=PAPER\n"
    "TRAY1PAPERWEIGHT=90\n"
    "TRAY5PAPERSIZE=LETTER\n"
    "TRAY6PAPERSIZE=LEGAL\n"
    "TRAY6PAPERTYPE=THICK\n"
    "TRAY6PAPERSECONDSIDE=ON\n";

// Puts a printer on port USB001 of a sample installation and loads the module from the installed
// driver folder, so the tests run it through its exports. The far end of the port is a folder:
// USB001.status is what the device answers, USB001.job is what it was sent.
class UsbStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Desk");
    ASSERT_NE(printer_, nullptr);
    DWORD need = 0;
    // The first call has no buffer and only reports the size needed for the second.
    GetPrinterW(printer_, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), need, &need));
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    WCHAR port[] = u"USB001";
    // The strings of this structure are pointers, so the local array must live until SetPrinterW
    // returns. The other fields go back as they were read, except for the security descriptor,
    // which is left out.
    pi->pPortName = port;
    pi->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(printer_, 2, buf.data(), 0)) << GetLastError();
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_D.DLL").c_str());
    ASSERT_NE(module_, nullptr);
    devices_ = env_->root().path() + "/devices";
    std::filesystem::create_directories(devices_);
  }
  // This also runs when an ASSERT in SetUp has failed, so the module may not be loaded yet. It is
  // unloaded here while env_, which holds the installation it came from, still exists.
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  // A name the module doesn't export gives a null pointer, and the call made through it would
  // crash the test.
  template <class F>
  F Proc(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  // The temporary stream is closed at the end of the statement, so the text is complete on disk
  // before the query starts. A second call replaces the earlier answer.
  void DeviceAnswers(const std::string& text) { std::ofstream(devices_ + "/USB001.status") << text; }
  std::string LastJob() {
    std::ifstream in(devices_ + "/USB001.job", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  std::string devices_;
};

TEST_F(UsbStatus, QueryReadsTheDeviceAnswerAndMapsIt) {
  DeviceAnswers(kStatus);
  auto* block = static_cast<DeviceStatusBlock*>(Proc<QueryFn>("DDProc_GetPrinterStatus_USB")(printer_));
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->count, 17u);
  // The entries follow the 16-byte header in the same block, so a single delete call takes both.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(block->entries), reinterpret_cast<uint8_t*>(block) + 16);
  EXPECT_STREQ(block->entries[0].key, "MODEL");
  EXPECT_STREQ(block->entries[6].key, "DUPLEXUNIT");  // the profile reader trims the tab

  // Exactly the request bytes, with the reply file in the user's own folder.
  std::string job = LastJob();
  // The reply path lies between this head and the fixed tail of 12 bytes: the closing quote, CR,
  // LF and the nine-byte escape sequence.
  const std::string head = "\x1B%-12345X@PJL \r\n@PJL INFO QVOPTSTATUS\r\n@PJL COMMENT = \"";
  ASSERT_EQ(job.compare(0, head.size(), head), 0) << job;
  ASSERT_EQ(job.substr(job.size() - 12), "\"\r\n\x1B%-12345X");
  std::string reply = job.substr(head.size(), job.size() - head.size() - 12);
  EXPECT_NE(reply.find("\\DeviceStatus\\dat"), std::string::npos) << reply;
  // Widening byte by byte is right only while the path is plain ASCII.
  std::u16string wreply(reply.begin(), reply.end());
  EXPECT_FALSE(std::filesystem::exists(vx::LinuxPath(wreply)));  // read and deleted
  struct stat st;
  std::string folder = vx::LinuxPath(wreply.substr(0, wreply.rfind(u'\\')));
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask covers the rights of the group and of others, so the folder is open to its owner
  // alone.
  EXPECT_EQ(st.st_mode & 077, 0u);

  // The status job leaves the queue: cancelled while the spooler may still
  // be sending it, it goes once the send has ended.
  DWORD need = 0, got = 0;
  bool empty = false;
  for (int i = 0; i < 200 && !empty; ++i) {
    // Without a buffer the call succeeds only when there is no job to return; otherwise it fails
    // and reports the size in need. The loop allows 200 waits of 50 ms, about ten seconds.
    empty = EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &need, &got) && got == 0;
    if (!empty) Sleep(50);
  }
  EXPECT_TRUE(empty) << need << " bytes of jobs left";

  EXPECT_EQ(Proc<ModelFn>("DDProc_IsSupportModel_USB")(printer_, block), 1);
  // Besides plain matches, the list covers a name in other case (ophdd), the key that had a tab
  // after it (OpDuplex), options the answer has no key for (OpInTray3, OpSaddleKit) and a name the
  // mapping doesn't have, which gets an empty value.
  struct OptCase { const char* name; const char* want; } opts[] = {
      {"OpMachine", "OpMachine2"}, {"OpMachinePhase", "OpMPhase3"}, {"OpBody", "OpBodyMFP"},
      {"OpMemory", "512MB"},       {"ophdd", "EnaOpHDD"},           {"OpInTray2", "EnaOpInTray2"},
      {"OpInTray3", "DisOpInTray3"}, {"OpDuplex", "EnaOpDuplex"},   {"OpPunchKit", "OpPunchKit7"},
      {"OpSaddleKit", "DisSaddleKit"}, {"OpWLAN_Mode", "OpWLAN_Mode_NotUse"}, {"NoSuchOption", ""}};
  MibOptionItem items[std::size(opts)];
  for (size_t i = 0; i < std::size(opts); ++i) {
    // Filled with a non-zero byte, so an expected value, the empty one included, can only come
    // from the module writing both text and terminator.
    std::memset(&items[i], 'x', sizeof items[i]);
    std::strcpy(items[i].name, opts[i].name);
  }
  ASSERT_EQ(Proc<OptionsFn>("DDProc_OptionRequest_USB")(printer_, block, UINT(std::size(items)), items), 1);
  for (size_t i = 0; i < std::size(opts); ++i) EXPECT_STREQ(items[i].value, opts[i].want) << opts[i].name;

  TrayStatusItem trays[3] = {};
  std::strcpy(trays[0].tray, "intray1");
  std::strcpy(trays[1].tray, "InTrayLCT");
  std::strcpy(trays[2].tray, "InTray4");
  ASSERT_EQ(Proc<TraysFn>("DDProc_InputTrayStatus_USB")(printer_, block, 3, trays), 1);
  EXPECT_STREQ(trays[0].size, "OutA4");
  EXPECT_STREQ(trays[0].orientation, "MediaTypeList_Landscape");
  EXPECT_STREQ(trays[0].type, "Color");  // colour ON wins whatever the order of the entries
  // TRAY1 reports a weight of 90 and colour ON, yet neither shows in its own field: the weight
  // stays at the "no setting" text, and the colour appears in the type instead.
  EXPECT_STREQ(trays[0].weight, "NoSettingW");
  EXPECT_STREQ(trays[0].colour, "ColorNoSet");
  EXPECT_STREQ(trays[1].size, "Out8half14");  // TRAY6 comes after TRAY5 in the answer
  // THICK and PAPERSECONDSIDE=ON are joined into one type.
  EXPECT_STREQ(trays[1].type, "Thick1_2nd");
  EXPECT_STREQ(trays[2].size, "MediaTypeList_Size_Unknown");
  // The answer has no entry for this tray, so its size is reported as unknown with the flag set,
  // while the call as a whole still succeeds.
  EXPECT_EQ(trays[2].flag, 1u);
  // The module made the block, so it goes back through the module's own export.
  Proc<DeleteFn>("DDProc_DeletePrinterStatus_USB")(block);
}

TEST_F(UsbStatus, UnsupportedOrEmptyAnswers) {
  // Both lines are near misses: MODELS holds a known text under a longer key, and MODEL holds a
  // known text with one more letter. Comparing only the beginning of a key or a value would accept
  // this device.
  DeviceAnswers("[PrinterStatus]\nMODELS=VX-C4030\nMODEL=VX-C4030X\n");
  auto* block = static_cast<DeviceStatusBlock*>(Proc<QueryFn>("DDProc_GetPrinterStatus_USB")(printer_));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Proc<ModelFn>("DDProc_IsSupportModel_USB")(printer_, block), 0);
  MibOptionItem item{};
  std::strcpy(item.name, "OpHDD");
  std::strcpy(item.value, "kept");
  // An unknown device fails the whole request and leaves the item alone, unlike an unknown option
  // of a known device, whose value is emptied.
  EXPECT_EQ(Proc<OptionsFn>("DDProc_OptionRequest_USB")(printer_, block, 1, &item), 0);
  EXPECT_STREQ(item.value, "kept");
  Proc<DeleteFn>("DDProc_DeletePrinterStatus_USB")(block);
  EXPECT_EQ(Proc<ModelFn>("DDProc_IsSupportModel_USB")(printer_, nullptr), 0);
  EXPECT_EQ(Proc<OptionsFn>("DDProc_OptionRequest_USB")(printer_, nullptr, 1, &item), 0);

  // An answer without the expected section still gives a block, with no entries; null is the
  // result when the device stays silent.
  DeviceAnswers("[Other]\nMODEL=VX-C4030\n");
  block = static_cast<DeviceStatusBlock*>(Proc<QueryFn>("DDProc_GetPrinterStatus_USB")(printer_));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->count, 0u);
  Proc<DeleteFn>("DDProc_DeletePrinterStatus_USB")(block);
}

TEST_F(UsbStatus, LongKeyListsAndLongTextsAreBounded) {
  std::string text = "[PrinterStatus]\nMODEL=VX-C4030\n";
  for (int i = 0; i < 40; ++i) text += "KEY" + std::to_string(i) + "=v\n";
  // With MODEL and the 40 short keys this makes 42 entries, so the overlong one is entry 41.
  text += std::string(300, 'K') + "=" + std::string(300, 'V') + "\n";
  DeviceAnswers(text);
  auto* block = static_cast<DeviceStatusBlock*>(Proc<QueryFn>("DDProc_GetPrinterStatus_USB")(printer_));
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->count, 42u);
  // 300 characters are cut to 255, which leaves room for the terminator in a 256-byte field; the
  // value is cut the same way.
  EXPECT_EQ(std::strlen(block->entries[41].key), 255u);
  EXPECT_EQ(std::strlen(block->entries[41].value), 255u);
  Proc<DeleteFn>("DDProc_DeletePrinterStatus_USB")(block);
}

// No answer file is written, so the query has to wait until it gives up. It must block for nearly
// five seconds and return before eight.
TEST_F(UsbStatus, SilentDeviceAnswersNullAfterFiveTries) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Proc<QueryFn>("DDProc_GetPrinterStatus_USB")(printer_), nullptr);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(4900));
  EXPECT_LT(took, std::chrono::milliseconds(8000));
  DWORD need = 0, got = 0;
  // Checked once, without the polling of the first test: by the time the query has given up, its
  // job must already be out of the queue.
  EXPECT_TRUE(EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &need, &got));
  EXPECT_EQ(got, 0u);
}

// The keywords of the model's list `node` (the first node of that name).
std::vector<std::string> ListKeywords(const qmdc::Block& model, const std::string& node) {
  std::vector<std::string> out;
  // Gathers the text of each "key" field in the node's records. The result is empty when no node
  // has the name, which the caller treats as a failure.
  for (const qmdc::Node& n : model.nodes) {
    if (n.name != node) continue;
    for (const qmdc::Record& r : n.entries)
      for (const qmdc::Field& f : r.fields)
        if (f.spec.name == "key") out.push_back(f.value.text);
    break;
  }
  return out;
}

// Every model the database names is known by the model text its device
// answers with, on a printer installed for it, whichever tables the model
// uses (the sample's own choice, and the series tables switched on for
// every model), and is answered with a machine type its own list offers; a
// text the database does not name is refused on each.
TEST(UsbModels, EveryModelOfTheDatabaseIsKnownByItsAnswer) {
  const std::string text = vx::test::ReadSource(VX_SAMPLE_MODEL_SOURCE);
  const qmdc::Source source = qmdc::Parse(text, "VORDEX_D.qmds");
  // With no models the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(source.models.empty());
  // The switch is set on a copy, so the expected machine types come from the unchanged source in
  // both rounds.
  std::string series = text;
  vx::test::EnableSwitchOnEveryModel(series, "DDPROC_MIBMerge");
  const qmdc::Bytes seriesModels = qmdc::CompileText(series);
  ASSERT_FALSE(seriesModels.empty());
  for (const qmdc::Block& model : source.models) {
    const std::vector<std::string> machines = ListKeywords(model, "OpMachine");
    ASSERT_FALSE(machines.empty());
    const std::u16string name(model.model.begin(), model.model.end());
    for (const bool bySeries : {false, true}) {
      SCOPED_TRACE(model.model + (bySeries ? ", series tables" : ""));
      std::unique_ptr<vx::test::SamplePrinters> env =
          bySeries ? vx::test::InstallVariant(name, seriesModels) : std::make_unique<vx::test::SamplePrinters>(name);
      ASSERT_TRUE(env->installed());
      HANDLE printer = env->Add(u"Desk");
      ASSERT_NE(printer, nullptr);
      HMODULE module = LoadLibraryW((env->DriverDir() + u"\\VORDEX_D.DLL").c_str());
      ASSERT_NE(module, nullptr);
      auto known =
          reinterpret_cast<ModelFn>(reinterpret_cast<void*>(GetProcAddress(module, "DDProc_IsSupportModel_USB")));
      auto options =
          reinterpret_cast<OptionsFn>(reinterpret_cast<void*>(GetProcAddress(module, "DDProc_OptionRequest_USB")));
      ASSERT_TRUE(known && options);
      // The second text is the model's own name with an X added, which must be refused by
      // whichever tables are in use.
      for (const std::string& answer : {model.model, model.model + "X"}) {
        const bool own = answer == model.model;
        // A block built by hand: a 16-byte header and two entries of 512 bytes, zeroed by the
        // vector. The vector owns it, so it must not go to the module's delete export.
        std::vector<uint8_t> bytes(16 + 2 * 512);
        auto* block = reinterpret_cast<DeviceStatusBlock*>(bytes.data());
        block->entries = reinterpret_cast<DeviceStatusEntry*>(bytes.data() + 16);
        block->count = 2;
        std::strcpy(block->entries[0].key, "MODEL");
        std::strcpy(block->entries[0].value, answer.c_str());
        std::strcpy(block->entries[1].key, "HDD");
        std::strcpy(block->entries[1].value, "ENABLE");
        // Zeroed, so a refused request that writes nothing leaves the empty values expected below.
        MibOptionItem items[2] = {};
        std::strcpy(items[0].name, "OpHDD");
        std::strcpy(items[1].name, "OpMachine");
        EXPECT_EQ(known(printer, block), own ? 1 : 0) << answer;
        EXPECT_EQ(options(printer, block, 2, items), own ? 1 : 0) << answer;
        EXPECT_STREQ(items[0].value, own ? "EnaOpHDD" : "") << answer;
        if (own)
          EXPECT_NE(std::find(machines.begin(), machines.end(), std::string(items[1].value)), machines.end())
              << "answered machine type \"" << items[1].value << "\"";
        else
          EXPECT_STREQ(items[1].value, "") << answer;
      }
      // Unloaded in each round before env goes out of scope, since the next round loads the module
      // from an installation of its own.
      FreeLibrary(module);
    }
  }
}

}  // namespace
