// The built VORDEX_U.DLL loaded as the other modules load it: its display
// string reader answers from the sample model beside it, for the model of the
// printer it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "windows.h"

// Forward declarations are enough, because the tests pass these types on as pointers and do not
// look inside them.
struct OEMDEV;
struct FaxSendToParam;

namespace {

// Answers 1 when the text was written to the buffer and 0 when the node or key was not found.
typedef int(WINAPI* SetDispStringSingleFn)(HINSTANCE, LPCSTR, LPCSTR, LPWSTR, int, HANDLE);
typedef LPWSTR(WINAPI* CopyDriverNameFn)(LPWSTR, size_t);

class VordexU : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    // Sibling and outside modules the model load binds are absent here.
    for (const char16_t* m : {u"VORDEX_R.DLL", u"VORDEX_S.DLL", u"VORDEX_O.DLL", u"VORDEX_D.DLL"})
      vx::MarkModuleAbsent(m);
    module_ = LoadLibraryW(u"VORDEX_U.DLL");
    ASSERT_NE(module_, nullptr) << GetLastError();
    read_ = reinterpret_cast<SetDispStringSingleFn>(reinterpret_cast<void*>(GetProcAddress(module_, "SetDispStringSingle")));
    name_ = reinterpret_cast<CopyDriverNameFn>(reinterpret_cast<void*>(GetProcAddress(module_, "CopyDriverName")));
    ASSERT_NE(read_, nullptr);
    ASSERT_NE(name_, nullptr);
  }
  // Printer handles are closed first, while the module is still loaded and the temporary system
  // root, a member destroyed after TearDown, still exists.
  void TearDown() override {
    for (HANDLE h : printers_) ClosePrinter(h);
    if (module_) FreeLibrary(module_);
    for (const char16_t* m : {u"VORDEX_R.DLL", u"VORDEX_S.DLL", u"VORDEX_O.DLL", u"VORDEX_D.DLL"})
      vx::MarkModuleAbsent(m, false);
  }

  // Adds a printer whose PnPData HardwareID names the model. The driver is installed on the first
  // call of a test, with the src folder serving as the sign that this has been done; later calls
  // add just another printer on the same driver. The handle is kept for TearDown to close, so
  // callers must not close it.
  HANDLE Printer(const char16_t* name, const char16_t* model) {
    const std::string src = root_->path() + "/src";
    if (!std::filesystem::exists(src)) {
      std::filesystem::create_directories(src);
      for (const char* f : {"DRV.DLL", "UI.DLL", "DATA.QMD"}) std::ofstream(src + "/" + f) << f;
      // These strings have to live until AddPrinterDriverExW returns, since the driver record
      // holds bare pointers into them.
      std::u16string drv = vx::WindowsPath(src + "/DRV.DLL"), ui = vx::WindowsPath(src + "/UI.DLL");
      DRIVER_INFO_6W di{};
      di.cVersion = 3;
      di.pName = const_cast<LPWSTR>(u"VX-C Series");
      di.pDriverPath = drv.data();
      di.pDataFile = const_cast<LPWSTR>(u"DATA.QMD");
      di.pConfigFile = ui.data();
      EXPECT_TRUE(AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES));
    }
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(name);
    pi.pPortName = const_cast<LPWSTR>(u"NUL:");
    pi.pDriverName = const_cast<LPWSTR>(u"VX-C Series");
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    EXPECT_NE(h, nullptr);
    const std::u16string key = model;
    // The size is in bytes and counts the terminator: "VX-C4030" has 8 characters, so (8 + 1) * 2
    // = 18.
    SetPrinterDataExW(h, u"PnPData", u"HardwareID", REG_SZ, reinterpret_cast<BYTE*>(const_cast<char16_t*>(key.c_str())),
                      static_cast<DWORD>((key.size() + 1) * 2));
    printers_.push_back(h);
    return h;
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  HMODULE module_ = nullptr;
  SetDispStringSingleFn read_ = nullptr;
  CopyDriverNameFn name_ = nullptr;
  std::vector<HANDLE> printers_;
};

TEST_F(VordexU, SetDispStringSingleAnswersFromTheSampleModel) {
  HANDLE p = Printer(u"Office", u"VX-C4030");
  // The buffer starts with known text so that a write, or the lack of one, can be told from its
  // content.
  char16_t out[291] = u"unchanged";
  EXPECT_EQ(read_(module_, "Property_1", "prop_basic", out, 4, p), 1);
  EXPECT_EQ(std::u16string(out), u"Basics");
  // The printer's model is selected and stays current.
  char16_t model[64] = {};
  name_(model, 64);
  EXPECT_EQ(std::u16string(model), u"VX-C4030");

  struct Case {
    const char* node;
    const char* key;
  };
  // Three kinds of miss: a key cut short, a key the node does not have, and a node that does not
  // exist. In each the answer is 0 and the caller's buffer keeps its text.
  for (const Case& c : {Case{"Property_1", "Prop_Bas"}, Case{"Property_1", "Missing"}, Case{"NoSuchNode", "Prop_Basic"}}) {
    char16_t keep[291] = u"unchanged";
    EXPECT_EQ(read_(module_, c.node, c.key, keep, 4, p), 0) << c.node << " " << c.key;
    EXPECT_EQ(std::u16string(keep), u"unchanged");
  }
}

typedef OEMDEV*(WINAPI* FindOEMDevPtrFn)(DEVMODEW*);

// The private section is found wherever its head lies in the driver-extra
// bytes, which start dmSize bytes into the DEVMODE, as long as the whole
// 8,256-byte section lies inside them.
TEST_F(VordexU, FindOEMDevPtrScansTheDriverExtraBytes) {
  auto find = reinterpret_cast<FindOEMDevPtrFn>(reinterpret_cast<void*>(GetProcAddress(module_, "FindOEMDevPtr")));
  ASSERT_NE(find, nullptr);
  // Seeded as the last error before a call. If it is still there afterwards, the function returned
  // without setting an error of its own.
  constexpr DWORD kUntouched = 0x1234;
  struct Case {
    const char* what;
    // Goes into dmSize and so decides where the driver-extra bytes start: with 156 they begin at
    // byte 156 of the buffer, well inside a full DEVMODEW.
    WORD publicSize;
    WORD extra;
    std::vector<size_t> heads;  // positions in the driver-extra bytes
    long found;                 // position, or -1
    // With 8268 extra bytes and an 8256-byte section, a head fits at positions 0 to 12. At 7 the
    // section ends at 8263 and is found; at 13 it would end at 8269, one byte too far, and is a
    // miss. Misses with room for a head set ERROR_INVALID_DATA, while 11 or 0 extra bytes cannot
    // hold the 12-byte head and leave the last error alone.
    DWORD lastError;            // after a miss
  } cases[] = {
      {"after the public part", sizeof(DEVMODEW), 8268, {4}, 4, 0},
      {"an older, shorter public part", 156, 8268, {0}, 0, 0},
      {"at an odd position", sizeof(DEVMODEW), 8268, {7}, 7, 0},
      {"the first of two", sizeof(DEVMODEW), 8400, {9, 40}, 9, 0},
      {"a head in the public part does not count", 156, 8268, {}, -1, ERROR_INVALID_DATA},
      {"no head", sizeof(DEVMODEW), 8268, {}, -1, ERROR_INVALID_DATA},
      {"a section running past the driver extra", sizeof(DEVMODEW), 8268, {13}, -1, ERROR_INVALID_DATA},
      {"11 driver-extra bytes", sizeof(DEVMODEW), 11, {}, -1, kUntouched},
      {"no driver extra", sizeof(DEVMODEW), 0, {}, -1, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer is zeroed so that no stray head can appear, and is sized from the full DEVMODEW
    // even when a case declares a shorter public part.
    std::vector<BYTE> buf(sizeof(DEVMODEW) + c.extra + 16, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(buf.data());
    dm->dmSize = c.publicSize;
    dm->dmDriverExtra = c.extra;
    // The head is three DWORDs, 12 bytes in all, beginning with the section size of 8256.
    const DWORD head[3] = {8256, 0x584C5053 /* "SPLX" */, 1};
    // Copied bytewise because positions such as 7 and 9 are not aligned for a DWORD.
    for (size_t at : c.heads) std::memcpy(buf.data() + c.publicSize + at, head, sizeof head);
    // Picks out the one case with a short public part and no heads. The head goes to 156 - 12 =
    // 144 and ends exactly where the driver-extra bytes begin, so a scan that started too early
    // would find it and fail the test.
    if (c.publicSize < sizeof(DEVMODEW) && c.heads.empty())
      std::memcpy(buf.data() + c.publicSize - 12, head, sizeof head);  // in the public part only
    SetLastError(kUntouched);
    void* part = reinterpret_cast<void*>(find(dm));
    if (c.found >= 0) {
      // The result must point at the head itself, inside the caller's buffer, and not at a copy.
      EXPECT_EQ(part, buf.data() + c.publicSize + c.found);
    } else {
      EXPECT_EQ(part, nullptr);
      EXPECT_EQ(GetLastError(), c.lastError);
    }
  }
  // A null DEVMODE is reported as a bad parameter, which keeps it apart from data without a
  // section.
  SetLastError(kUntouched);
  EXPECT_EQ(find(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Gives null for a name that is not exported, so callers assert on the result before they call
// through it.
template <class Fn>
Fn Bind(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Returns the size of the printer's InitDataBackup value. Passing no buffer makes GetPrinterDataW
// report the size needed, and needed starts at 0, so a printer without the value gives 0.
DWORD Material(HANDLE printer) {
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, const_cast<LPWSTR>(u"InitDataBackup"), &type, nullptr, 0, &needed);
  return needed;
}

TEST_F(VordexU, SampleModelsUseTableKeysAndGetNoKeyMaterial) {
  auto setKey = Bind<DWORD(WINAPI*)(HANDLE)>(module_, "SetUIAesKeyInfo");
  ASSERT_NE(setKey, nullptr);
  char16_t out[291];
  // Each call works on the model the call before it selected; both sample
  // models have a key id (one written, one the context's), so the table
  // decides and no per-printer material is made.
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030"}) {
    HANDLE p = Printer(model, model);
    // The read comes first because it selects the printer's model, and setKey then works on that
    // selection.
    ASSERT_EQ(read_(module_, "Property_1", "prop_basic", out, 4, p), 1);
    EXPECT_EQ(setKey(p), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Material(p), 0u);
  }
}

TEST_F(VordexU, FaxEntriesOnlySelectTheModel) {
  auto fax = Bind<int(WINAPI*)(FaxSendToParam*)>(module_, "Popup_FaxSendToDlg");
  auto abbr = Bind<int(WINAPI*)(void*, void*, void*, void*)>(module_, "FPB_Request_Abbr");
  ASSERT_NE(fax, nullptr);
  ASSERT_NE(abbr, nullptr);
  HANDLE p = Printer(u"Fax", u"VX-C4030");
  // The fifth pointer holds the address of the printer handle, not the handle itself. The other
  // four stay null, so the entry must get by without them.
  void* block[5] = {nullptr, nullptr, nullptr, nullptr, &p};
  EXPECT_EQ(fax(reinterpret_cast<FaxSendToParam*>(block)), 2);
  char16_t model[64] = {};
  // Reading the model name back shows the effect of the fax call: the model was selected although
  // no dialog was opened.
  name_(model, 64);
  EXPECT_EQ(std::u16string(model), u"VX-C4030");
  EXPECT_EQ(abbr(nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace

namespace {

typedef int(WINAPI* DoConstraintsFn)(int, HWND, HWND, WORD, int, void*);

// The constraint run is exported; a window that is no page (nothing in its
// DWLP_USER) is not run, in any mode.
TEST_F(VordexU, DoConstraintsAnswersZeroWithoutPageContext) {
  auto run = reinterpret_cast<DoConstraintsFn>(reinterpret_cast<void*>(GetProcAddress(module_, "DoConstraints")));
  ASSERT_NE(run, nullptr);
  // #32770 is the system dialog class, so the window does have a DWLP_USER slot, and it stays zero
  // because nothing stores a page context there.
  HWND w = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  for (int mode : {0, 1, 2}) EXPECT_EQ(run(mode, w, nullptr, 0, -1, nullptr), 0) << mode;
  // A null window must be answered with 0 too, here together with a control id.
  EXPECT_EQ(run(0, nullptr, nullptr, 1026, -1, nullptr), 0);
  DestroyWindow(w);
}

}  // namespace

namespace {

// Every user binds the module's services by plain name.
TEST_F(VordexU, EveryExportResolvesByPlainName) {
  static const char* const kNames[] = {
      "Prc_DocPaper1Proc", "Prc_DocPaper2Proc", "Prc_DocQualityProc", "Prc_DocQualityMonoProc",
      "Prc_DocQualityPrnMonoProc", "Prc_DocCoverPageProc", "Prc_DocCoverPageProc_T2", "Prc_DocCoverPageProc_T3",
      "Prc_DocFinishingProc_T1", "Prc_DocFinishingProc_T2", "Prc_DocWOProc", "Prc_DocOtherProc",
      "Prc_DocVersionProc", "Prc_DocMyTabProc", "Prc_PrnDeviceOptionProc", "Prc_PrnSettingsProc",
      "Prc_DocInitializeProc", "Prc_DocMyTabChildProc", "Prc_DocMyTabWaitingProc", "Prc_DocFaxProc",
      "Popup_UserAuthenticDlg", "Popup_MiddleServerAuthenticDlg", "Popup_UserSettingSecurityDlg",
      "Popup_UserSettingDlgT2", "Popup_ChkBlankRatioDlg", "GetFormFileName", "CheckFormFile",
      "DispHintControl", "StoreStopIconRectExp", "CreateToolWnd2", "ReqDrawStopInfoIconExp",
      "IsInstalledDLManager", "MyDialogBox", "Prc_TBLimit_CheckString", "Prc_TBLimit_CheckMinMaxFromString",
      "SetDispStringSingle", "ZUDEROV_SettingExport", "ZUDEROV_SettingImport", "ZUDEROV_PersonalInfoImport",
      "ZUDEROV_DefaultSetting", "ZUDEROV_FixSetting", "ZUDEROV_GetErrorMsg", "FindOEMDevPtr", "Prc_RegDefWMarkA",
      "Prc_RegDefWMarkW", "SetEasySetPreset", "SetEasySetPresetByHandle", "SetUIAesKeyInfo", "Prc_ResetDevOption",
      "RLVA_Sizeof_HeaderFooter", "RLVA_Sizeof_OverlayList", "RLVACom_Create", "RLVACom_Delete",
      "Bidi_PrnterEvent_Initialize", "Bidi_WakeOnCall", "Bidi_DocumentPropertySheets_Init",
      "Bidi_DevicePropertySheets_Init", "Bidi_DocumentEvent_CreateDC", "Bidi_PrintStart_GetAuthCapability",
      "Bidi_PrintStart_VerifyAndEncryptKey", "Bidi_PrintStart_GetEncryptionKey", "Bidi_PrintStart_IsCommunicate",
      "Bidi_PrintStart_SSO", "CopyDriverName", "SetChildInfo", "FaxCoverSheet_PopupDialog", "Popup_FaxSendToDlg",
      "FPB_Request_Abbr", "DoConstraints"};
  // Pins the length of the list, so a name dropped from it by accident fails here instead of going
  // untested.
  EXPECT_EQ(std::size(kNames), 69u);
  for (const char* name : kNames) EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  // Decorated or misspelt names are not offered.
  EXPECT_EQ(GetProcAddress(module_, "Bidi_PrinterEvent_Initialize"), nullptr);

  // Fixed answers of the placeholders and the sizes the UI core allocates by.
  using IntFn = int(WINAPI*)();
  using PtrFn = INT_PTR(WINAPI*)();
  using PageFn = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
  // Looks an export up and calls it at once with no arguments, which suits just the exports that
  // take none.
  auto intOf = [&](const char* n) { return reinterpret_cast<IntFn>(reinterpret_cast<void*>(GetProcAddress(module_, n)))(); };
  EXPECT_EQ(intOf("RLVA_Sizeof_HeaderFooter"), 20004);
  EXPECT_EQ(intOf("RLVA_Sizeof_OverlayList"), 18404);
  EXPECT_EQ(intOf("SetChildInfo"), 0);
  EXPECT_EQ(reinterpret_cast<PtrFn>(reinterpret_cast<void*>(GetProcAddress(module_, "FaxCoverSheet_PopupDialog")))(),
            -1);
  auto fax = reinterpret_cast<PageFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Prc_DocFaxProc")));
  // The fax page procedure is called with a null window and must answer 0 without needing one.
  EXPECT_EQ(fax(nullptr, WM_INITDIALOG, 0, 0), 0);
  using ErrFn = LPCSTR(WINAPI*)(int);
  // The test asks for one message number and checks that a string comes back, not what it says.
  LPCSTR err = reinterpret_cast<ErrFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ZUDEROV_GetErrorMsg")))(3);
  ASSERT_NE(err, nullptr);
}

// The blank-page question is in its slot once the module is loaded: with no
// template module to make it from, it answers -1 (print), not the 2 of an
// empty slot; without its block it is not shown at all.
TEST_F(VordexU, BlankPageQuestionWithoutTemplatesAnswersNotShown) {
  using PopupFn = int(WINAPI*)(void*);
  auto popup = reinterpret_cast<PopupFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Popup_ChkBlankRatioDlg")));
  ASSERT_NE(popup, nullptr);
  HANDLE printer = nullptr;
  const char16_t pages[] = u"1,2";
  unsigned char oem[8256] = {};  // a whole private part, never read here
  // The block holds three pointers in this order: the private section, the address of the printer
  // handle, and the page list text. The handle itself is null here.
  void* block[3] = {oem, &printer, const_cast<char16_t*>(pages)};
  EXPECT_EQ(popup(block), -1);
  EXPECT_EQ(popup(nullptr), -1);
}

}  // namespace

namespace {

// The colour-profile download tool is reported installed only with its
// program registration and its file.
TEST_F(VordexU, IsInstalledDLManagerNeedsRegistrationAndFile) {
  auto installed = Bind<int(WINAPI*)(HANDLE)>(module_, "IsInstalledDLManager");
  ASSERT_NE(installed, nullptr);
  HANDLE p = Printer(u"Colour", u"VX-C4030");
  // The three calls walk through the states in turn: nothing present gives 0, the registration
  // alone gives 0, and registration plus file gives 1.
  EXPECT_EQ(installed(p), 0);
  const std::string folder = root_->path() + "/Profile Tool";
  std::filesystem::create_directories(folder);
  const std::u16string path = vx::WindowsPath(folder);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VXPROFDL.EXE", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The Path value names the folder, and the tool's file is created in that folder below. The byte
  // count includes the terminator.
  RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>((path.size() + 1) * 2));
  RegCloseKey(key);
  EXPECT_EQ(installed(p), 0) << "registered, but no file";
  std::ofstream(folder + "/VXPROFDL.EXE") << "tool";
  EXPECT_EQ(installed(p), 1);
}

TEST_F(VordexU, ResetDevOptionCopiesTheModelsDefaultOptions) {
  auto reset = Bind<void(WINAPI*)(void*, HANDLE)>(module_, "Prc_ResetDevOption");
  ASSERT_NE(reset, nullptr);
  HANDLE p = Printer(u"Options", u"VX-C4030");
  // Filled with 0xAB so that a write can be seen. If the call copied nothing, the count of 0xAB
  // bytes would still be 6680 and the check below would fail.
  std::vector<BYTE> options(6680, 0xAB);
  reset(options.data(), p);
  EXPECT_NE(std::count(options.begin(), options.end(), BYTE{0xAB}), static_cast<long>(options.size()));
  reset(nullptr, p);  // nothing to fill
}

}  // namespace
