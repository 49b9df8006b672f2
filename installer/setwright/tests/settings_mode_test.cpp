// The installer program run as a process on printers of the sample driver:
// settings moved between printers through the driver's settings exports,
// the printer text's escapes, the failures and their log lines, the
// parameter file, and the start-up of the other modes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"
#include "file/inst_file.h"
#include "utils/inst_utils.h"
#include "sample_printer.h"
#include "transfer/document/settings_doc.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

using DocMap = std::map<std::u16string, std::map<std::u16string, std::u16string>>;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Setwright : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    for (const char16_t* p : {u"Office A", u"Office B", u"50%Grey"}) ASSERT_NE(env_->Add(p), nullptr);
    // The program and its key file, installed side by side.
    programs_ = env_->root().path() + "/programs";
    work_ = env_->root().path() + "/work";
    mkdir(programs_.c_str(), 0755);
    mkdir(work_.c_str(), 0755);
    const std::string copy = "cp '" SETWRIGHT_PROGRAM "' '" + programs_ + "/setwright64' && install -m 600 '" +
                             VX_INSTALLER_KEY + "' '" + programs_ + "/QVKey.dat'";
    ASSERT_EQ(system(copy.c_str()), 0);
  }
  static std::string Win(const std::string& linuxPath) { return vx::ToAnsi(vx::WindowsPath(linuxPath)); }
  std::string WorkFile(const std::string& name) const { return Win(work_ + "/" + name); }
  std::string Log() const { return Bytes(work_ + "/log.txt"); }
  std::string LogSwitch() const { return " /log=\"" + WorkFile("log.txt") + "\""; }

  // Runs the program with `args` in the work folder; answers its exit code.
  DWORD Run(const std::string& args) {
    std::u16string cmd = u"\"" + vx::WindowsPath(programs_ + "/setwright64") + u".exe\" " + vx::FromAnsi(args);
    const std::u16string dir = vx::WindowsPath(work_);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi))
      return 1000;
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 1001;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
  }
  DWORD Settings(const std::string& function, const std::string& printer, const std::string& file,
                 const std::string& dll = "VORDEX_U.DLL") {
    return Run("/S " + function + " /SDLL=" + dll + " /SPRT=\"" + printer + "\" /SPATH=\"" + WorkFile(file) + "\"" +
               LogSwitch());
  }
  DocMap Read(const std::string& file) {
    DocMap out;
    SettingsDoc* doc = SetDoc_Load(vx::WindowsPath(work_ + "/" + file).c_str());
    EXPECT_NE(doc, nullptr) << file;
    if (!doc) return out;
    for (const SettingsSection* s = doc->first; s; s = s->next)
      for (const SettingsEntry* e = s->first; e; e = e->next)
        if (e->kind == kSetDocKeyValue)
          out[std::u16string(s->name, s->nameLen)][std::u16string(e->key, e->keyLen)] =
              std::u16string(e->value, e->valueLen);
    SetDoc_Free(doc);
    return out;
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  std::string programs_, work_;
};

TEST_F(Setwright, SettingsMoveFromOnePrinterToAnother) {
  // Change printer A through the program, then move its settings to B.
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office A", "start.ini"), 0u);
  SettingsDoc* doc = SetDoc_Load(vx::WindowsPath(work_ + "/start.ini").c_str());
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(SetDoc_SetRaw(doc, u"OEMDEV", u"nCopies", u"3"));
  ASSERT_TRUE(SetDoc_SetRaw(doc, u"CustomPaper", u"PaperCount", u"1"));
  ASSERT_TRUE(SetDoc_SetRaw(doc, u"CustomPaper", u"name1", u"\"Poster\""));
  // An A4-sized custom paper whose imageable area is 4.23 mm inside it.
  for (const auto& [key, value] : std::map<std::u16string, std::u16string>{{u"width1", u"210000"},
                                                                             {u"length1", u"297000"},
                                                                             {u"image1.left", u"4230"},
                                                                             {u"image1.top", u"4230"},
                                                                             {u"image1.right", u"205770"},
                                                                             {u"image1.bottom", u"292770"},
                                                                             {u"paper1", u"512"},
                                                                             {u"unit1", u"0"}})
    ASSERT_TRUE(SetDoc_SetRaw(doc, u"CustomPaper", key.c_str(), value.c_str()));
  // Installed options and the initial settings travel alike.
  const std::map<std::u16string, std::u16string> options = {{u"DevHardDisk", u"\"DevHardDisk_On\""},
                                                            {u"OpInTray5", u"\"EnaOpInTray5\""},
                                                            {u"DevUserAuthentication", u"\"DevUserAuthentic_Engin\""}};
  for (const auto& [key, value] : options) ASSERT_TRUE(SetDoc_SetRaw(doc, u"DeviceOption", key.c_str(), value.c_str()));
  ASSERT_TRUE(SetDoc_SetRaw(doc, u"InitialSetting", u"EMFSpool", u"1"));
  ASSERT_TRUE(SetDoc_Save(doc, vx::WindowsPath(work_ + "/changed.ini").c_str()));
  SetDoc_Free(doc);
  ASSERT_EQ(Settings("ZUDEROV_SettingImport", "Office A", "changed.ini"), 0u);

  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office A", "a.ini"), 0u);
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office B", "b-before.ini"), 0u);
  const DocMap a = Read("a.ini");
  ASSERT_EQ(a.at(u"OEMDEV").at(u"nCopies"), u"3");
  for (const auto& [key, value] : options) EXPECT_EQ(a.at(u"DeviceOption").at(key), value);
  EXPECT_EQ(a.at(u"InitialSetting").at(u"EMFSpool"), u"1");
  EXPECT_NE(Read("b-before.ini"), a);
  ASSERT_EQ(Settings("ZUDEROV_SettingImport", "Office B", "a.ini"), 0u);
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office B", "b.ini"), 0u);
  EXPECT_EQ(Read("b.ini"), a);
  // Success writes nothing; the developer line never reaches the log.
  EXPECT_EQ(Log(), "");
}

TEST_F(Setwright, EachFunctionNameReachesItsExport) {
  auto hasData = [](const char16_t* printer, const char16_t* value) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) return false;
    DWORD type = 0, need = 0;
    GetPrinterDataW(h, const_cast<LPWSTR>(value), &type, nullptr, 0, &need);
    ClosePrinter(h);
    return need > 0;
  };
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office A", "a.ini"), 0u);
  EXPECT_FALSE(hasData(u"Office B", u"DefaultOEMDEV"));
  EXPECT_EQ(Settings("ZUDEROV_DefaultSetting", "Office B", "a.ini"), 0u);
  EXPECT_TRUE(hasData(u"Office B", u"DefaultOEMDEV"));
  std::ofstream(work_ + "/fix.ini") << "[FixSetting]\r\nChkFixUserName=ON\r\n";
  EXPECT_EQ(Settings("ZUDEROV_FixSetting", "Office B", "fix.ini"), 0u);
  EXPECT_TRUE(hasData(u"Office B", u"DD-FixSetting"));
  std::ofstream(work_ + "/me.ini") << "[PersonalInfo]\r\nQVUserN=Public\r\n";
  EXPECT_EQ(Settings("ZUDEROV_PersonalInfoImport", "Office B", "me.ini"), 0u);
  // The personal-data file is no settings document: as an import it fails.
  EXPECT_EQ(Settings("ZUDEROV_SettingImport", "Office B", "me.ini"), 255u);
  EXPECT_EQ(Log().substr(0, 18), "ERROR: [Office B] ");
}

TEST_F(Setwright, PrinterTextsAndFailures) {
  // "\A" and the escapes of the printer text: 50%%Grey is 50%Grey.
  EXPECT_EQ(Settings("ZUDEROV_SettingExport", "\\A50%%Grey", "grey1.ini"), 0u);
  EXPECT_EQ(Settings("ZUDEROV_SettingExport", "50%%Grey", "grey2.ini"), 0u);
  EXPECT_EQ(Read("grey1.ini"), Read("grey2.ini"));
  EXPECT_EQ(Log(), "");

  struct Case {
    std::string function, printer, dll;
    DWORD code;
    std::string line;
  } cases[] = {
      {"ZUDEROV_Unknown", "Office A", "VORDEX_U.DLL", 255, "ERROR: Not Found [ZUDEROV_Unknown]\r\n"},
      {"zuderov_settingexport", "Office A", "VORDEX_U.DLL", 255, "ERROR: Not Found [zuderov_settingexport]\r\n"},
      {"ZUDEROV_SettingExport", "Nobody", "VORDEX_U.DLL", 0, "Update: Printer Skip [Nobody]\r\n"},
      {"ZUDEROV_SettingExport", "office a", "VORDEX_U.DLL", 0, "Update: Printer Skip [office a]\r\n"},
      // The settings DLL is taken only from the driver's folder by a plain
      // file name; one that does not load fails the run.
      {"ZUDEROV_SettingExport", "Office A", "..\\3\\VORDEX_U.DLL", 255,
       "ERROR: [Office A] Not found DrvApi DLL\r\n"},
      {"ZUDEROV_SettingExport", "Office A", "MISSING.DLL", 255, "ERROR: [Office A] Not found DrvApi DLL\r\n"},
      {"ZUDEROV_SettingExport", "Office A", "VORDEX_F.DLL", 255, "ERROR: [Office A] Not found DrvApi Funciton\r\n"},
      // The settings interface's own failure, with its text.
      {"ZUDEROV_SettingImport", "Office A", "VORDEX_U.DLL", 255, "ERROR: [Office A] "},
  };
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(Settings(c.function, c.printer, "missing.ini", c.dll), c.code) << c.function << " " << c.dll;
    const std::string log = Log();
    ASSERT_GE(log.size(), expected.size());
    const std::string added = log.substr(expected.size());
    EXPECT_EQ(added.substr(0, c.line.size()), c.line) << c.function << " " << c.dll;
    EXPECT_EQ(added.substr(added.size() - 2), "\r\n");
    EXPECT_EQ(added.find('\n'), added.size() - 1) << "one line";
    expected = log;
  }
  EXPECT_EQ(expected.find("DEBUG"), std::string::npos);
  // A sub-DLL is tried when the DLL itself does not load.
  EXPECT_EQ(Run("/S ZUDEROV_SettingExport /SDLL=MISSING.DLL /SSDLL=NONE.DLL /SSDLL=VORDEX_U.DLL /SPRT=\"Office A\""
                " /SPATH=\"" + WorkFile("sub.ini") + "\"" + LogSwitch()),
            0u);
  EXPECT_EQ(Log(), expected);
}

// An export onto something that is no file (a device node, a pipe) leaves
// it as it was and nothing beside it, and the run fails with the log line.
TEST_F(Setwright, ExportOntoADeviceOrPipeIsRefused) {
  ASSERT_EQ(mkfifo((work_ + "/pipe").c_str(), 0666), 0);
  std::vector<std::string> targets = {"pipe"};
  // A node like the system's "full" device, where the test may make one.
  if (mknod((work_ + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) targets.push_back("full");
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const std::string before = Log();
    EXPECT_EQ(Settings("ZUDEROV_SettingExport", "Office A", target), 255u);
    struct stat st {};
    ASSERT_EQ(lstat((work_ + "/" + target).c_str(), &st), 0);
    EXPECT_EQ(target == "pipe" ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode), true);
    EXPECT_EQ(Log().substr(before.size(), 18), "ERROR: [Office A] ");
  }
  // Nothing left beside the targets.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(work_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = targets;
  expected.push_back("log.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

// Without a usable system root there is no log: the run says why on its
// standard error and fails.
TEST_F(Setwright, UnusableSystemRootIsReportedOnStandardError) {
  std::ofstream(work_ + "/plain") << "";
  const std::string err = work_ + "/err.txt";
  const int rc = std::system(("VX_SYSROOT='" + work_ + "/plain/root' '" + programs_ + "/setwright64' /D \"VX-C Series\" 2>'" +
                              err + "'")
                                 .c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 255);
  EXPECT_EQ(Bytes(err).rfind("setwright64: the system root cannot be used: ", 0), 0u) << Bytes(err);
  EXPECT_NE(Bytes(err).find(work_ + "/plain"), std::string::npos) << Bytes(err);
}

TEST_F(Setwright, StartUpOfTheOtherModes) {
  // No arguments: no mode, 255, no log.
  EXPECT_EQ(Run(""), 255u);
  struct stat st;
  EXPECT_NE(stat((work_ + "/log.txt").c_str(), &st), 0);

  // /A without its operation file says so and fails.
  EXPECT_EQ(Run("/a \"Office %dX%d\" /parwnd=0012ab34" + LogSwitch()), 255u);
  EXPECT_EQ(Log(), "ERROR: The operation file [" + Win(work_) + "\\AOffice %dX%d\\QVoprCnf.ini] cannot be read.\r\n");

  // A file that holds no record (empty, garbled bytes, a pipe) says the
  // same, not which part of a record it lacks.
  const struct {
    const char* name;
    std::string bytes;  // empty: a pipe when `pipe`
    bool pipe;
  } unreadable[] = {
      {"Empty", "", false},
      {"Garbled", std::string("\x93\x0f\xa7\x00\xfe=\x11Kind\x80\n\x01\x9c[", 16), false},
      {"Pipe", "", true},
  };
  for (const auto& u : unreadable) {
    const std::string folder = work_ + "/A" + u.name;
    mkdir(folder.c_str(), 0755);
    if (u.pipe)
      ASSERT_EQ(mkfifo((folder + "/QVoprCnf.ini").c_str(), 0644), 0);
    else
      std::ofstream(folder + "/QVoprCnf.ini", std::ios::binary) << u.bytes;
    const std::string before = Log();
    EXPECT_EQ(Run(std::string("/A ") + u.name + LogSwitch()), 255u) << u.name;
    EXPECT_EQ(Log(), before + "ERROR: The operation file [" + Win(folder) + "\\QVoprCnf.ini] cannot be read.\r\n")
        << u.name;
  }

  // With the file, /MON=P2P reads it and ends with 0; /A of a record
  // without a port type fails with 80 before anything is installed. /D of a
  // driver installed without a driver-information file fails with 130
  // before it deletes anything.  Each failure says what failed.
  mkdir((work_ + "/AOffice %dX%d").c_str(), 0755);
  std::ofstream(work_ + "/AOffice %dX%d/QVoprCnf.ini") << "[Operation]\r\nKind=0\r\n[Printer]\r\nName=Office \"X\"\r\n";
  const std::string before = Log();
  EXPECT_EQ(Run("/A \"Office %dX%d\" /MON=P2P" + LogSwitch()), 0u);
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(Run("/A \"Office %dX%d\"" + LogSwitch()), 80u);
  EXPECT_EQ(Run("/D \"VX-C Series\"" + LogSwitch()), 130u);
  EXPECT_EQ(Log(), before +
                       "ERROR: The operation's port type [-1] cannot be installed.\r\n"
                       "ERROR: The driver-information file of the printer driver [VX-C Series] cannot be read; nothing "
                       "was deleted.\r\n");
  for (const char16_t* name : {u"Office A", u"Office B", u"50%Grey"}) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr));
    if (h) ClosePrinter(h);
  }
}

TEST_F(Setwright, ParameterFileIsReadAndDeleted) {
  const std::string prof = programs_ + "/QVSwqProf.ini";
  std::ofstream(prof) << "[PARAMETER]\r\nINIFILE=" << WorkFile("w.ini") << "\r\nLOGFILE=" << WorkFile("wlog.txt")
                      << "\r\n";
  // The values of the file stand; the command line's path and log do not.
  EXPECT_EQ(Run("/S ZUDEROV_SettingExport /SDLL=VORDEX_U.DLL /SPRT=\"Nobody\" /W /SPATH=\"C:\\other.ini\""), 0u);
  EXPECT_EQ(Bytes(work_ + "/wlog.txt"), "Update: Printer Skip [Nobody]\r\n");
  struct stat st;
  EXPECT_NE(stat(prof.c_str(), &st), 0);
  // With the file gone the run has no settings path (and no log): the
  // export has nowhere to go.
  EXPECT_EQ(Run("/S ZUDEROV_SettingExport /SDLL=VORDEX_U.DLL /SPRT=\"Office A\" /W /SPATH=\"" + WorkFile("w.ini") + "\""),
            255u);
  EXPECT_NE(stat((work_ + "/w.ini").c_str(), &st), 0);
}

TEST_F(Setwright, ParameterFileThatCannotBeDeletedIsEmptied) {
  // Run through the entry function: the parameter file is beside this
  // program, held open by it without delete sharing.
  const std::string prof = inst::OwnProgramFolder() + "\\" + setwright::kParameterFileName;
  ASSERT_TRUE(inst::WriteWholeFile(prof.c_str(), "[PARAMETER]\r\nINIFILE=" + WorkFile("held.ini") +
                                                     "\r\nLOGFILE=" + WorkFile("held.txt") + "\r\n"));
  HANDLE held = CreateFileA(prof.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(setwright::SetwrightMain({"/S", "ZUDEROV_SettingExport", "/SDLL=VORDEX_U.DLL", "/SPRT=Office A", "/W"}), 0);
  CloseHandle(held);
  std::string left;
  ASSERT_TRUE(inst::ReadWholeFile(prof.c_str(), left));
  EXPECT_EQ(left, "[PARAMETER]\r\nINIFILE=\r\nLOGFILE=\r\n");
  DeleteFileA(prof.c_str());
  // The run went on with the values read.
  EXPECT_FALSE(Read("held.ini").empty());
  EXPECT_EQ(Bytes(work_ + "/held.txt"), "");
}

}  // namespace

namespace {

// A settings file takes on a printer only the values its sheet would let a
// user choose: a value outside a bounded field's range, one that no list of
// the model offers, or one that would wrap in its field is refused, the log
// names the key and the value, and the printer keeps its settings.
TEST_F(Setwright, ImportRefusesEveryValueTheSheetWouldNotTake) {
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office A", "base.ini"), 0u);
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office B", "before.ini"), 0u);
  struct Case {
    const char16_t *key, *value;
    const char* said;  // the log names the value so
  } const cases[] = {
      // Numbers of the Basics page: copies and a manual scale.
      {u"nCopies", u"-1", "nCopies=-1"},
      {u"nCopies", u"0", "nCopies=0"},
      {u"nCopies", u"10000", "nCopies=10000"},
      {u"nCopies", u"65537", "nCopies=65537"},  // would wrap to 1
      {u"nScale", u"100000", "nScale=100000"},
      {u"nScale", u"401", "nScale=401"},
      {u"nScale", u"24", "nScale=24"},
      // Numbers of the Layout and Finishing dialogs.
      {u"nBindingUp", u"51", "nBindingUp=51"},
      {u"nBindingDown", u"-1", "nBindingDown=-1"},
      {u"nBindingUp_Inch", u"197", "nBindingUp_Inch=197"},  // past 50 mm, whichever unit is shown
      {u"nPageLoopNum", u"1000", "nPageLoopNum=1000"},
      {u"nNumberingStartNum", u"0", "nNumberingStartNum=0"},
      {u"DateTimePageNo.nPN_StartPage", u"0", "DateTimePageNo.nPN_StartPage=0"},
      // Settings chosen from a list: values no list of the model offers.
      {u"nPaperSize", u"65535", "nPaperSize=65535"},
      {u"nPaperSize", u"12345", "nPaperSize=12345"},
      {u"nColorMode", u"42", "nColorMode=42"},
      {u"nOutputMethod", u"99", "nOutputMethod=99"},
      {u"nDuplex", u"7", "nDuplex=7"},
      {u"nOrientation", u"99", "nOrientation=99"},
      {u"nDefaultSource", u"99", "nDefaultSource=99"},
      {u"nOutBin", u"99", "nOutBin=99"},
      {u"nStapleMode", u"99", "nStapleMode=99"},
      {u"nPunchNum", u"99", "nPunchNum=99"},
      // Any field: a value beyond its width never wraps.
      {u"bCollate", u"300", "bCollate=300"},
      {u"wBookletSheets", u"-1", "wBookletSheets=-1"},
  };
  std::string logged;
  for (const Case& c : cases) {
    const std::string name = vx::ToUtf8(c.key) + "=" + vx::ToUtf8(c.value);
    SCOPED_TRACE(name);
    SettingsDoc* doc = SetDoc_Load(vx::WindowsPath(work_ + "/base.ini").c_str());
    ASSERT_NE(doc, nullptr);
    // A manual scale is what the sheet bounds; an automatic one it works out.
    ASSERT_TRUE(SetDoc_SetRaw(doc, u"OEMDEV", u"bScaleAuto", u"0"));
    ASSERT_TRUE(SetDoc_SetRaw(doc, u"OEMDEV", c.key, c.value));
    ASSERT_TRUE(SetDoc_Save(doc, vx::WindowsPath(work_ + "/case.ini").c_str()));
    SetDoc_Free(doc);
    EXPECT_EQ(Settings("ZUDEROV_SettingImport", "Office B", "case.ini"), 255u);
    const std::string log = Log();
    const std::string line = log.substr(std::min(logged.size(), log.size()));
    logged = log;
    EXPECT_EQ(line.substr(0, 18), "ERROR: [Office B] ") << line;
    EXPECT_NE(line.find(std::string(c.said) + ","), std::string::npos) << line;
  }
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office B", "after.ini"), 0u);
  EXPECT_EQ(Read("after.ini"), Read("before.ini"));
  // The same file with values the sheet takes goes through.
  SettingsDoc* doc = SetDoc_Load(vx::WindowsPath(work_ + "/base.ini").c_str());
  ASSERT_NE(doc, nullptr);
  for (const auto& [key, value] : std::map<std::u16string, std::u16string>{
           {u"bScaleAuto", u"0"}, {u"nScale", u"400"}, {u"nCopies", u"9999"}, {u"nDuplex", u"2"}})
    ASSERT_TRUE(SetDoc_SetRaw(doc, u"OEMDEV", key.c_str(), value.c_str()));
  ASSERT_TRUE(SetDoc_Save(doc, vx::WindowsPath(work_ + "/good.ini").c_str()));
  SetDoc_Free(doc);
  EXPECT_EQ(Settings("ZUDEROV_SettingImport", "Office B", "good.ini"), 0u);
  ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office B", "good-after.ini"), 0u);
  EXPECT_EQ(Read("good-after.ini").at(u"OEMDEV").at(u"nScale"), u"400");
  EXPECT_EQ(Read("good-after.ini").at(u"OEMDEV").at(u"nCopies"), u"9999");
  // Papers the sheet adds to the model's list are taken: the custom size, a
  // custom paper of the printer and a form of the spooler.
  for (const char16_t* paper : {u"256", u"512", u"521", u"4097"}) {
    SCOPED_TRACE(vx::ToUtf8(paper));
    SettingsDoc* own = SetDoc_Load(vx::WindowsPath(work_ + "/base.ini").c_str());
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(SetDoc_SetRaw(own, u"OEMDEV", u"nPaperSize", paper));
    ASSERT_TRUE(SetDoc_Save(own, vx::WindowsPath(work_ + "/paper.ini").c_str()));
    SetDoc_Free(own);
    EXPECT_EQ(Settings("ZUDEROV_SettingImport", "Office B", "paper.ini"), 0u);
    ASSERT_EQ(Settings("ZUDEROV_SettingExport", "Office B", "paper-after.ini"), 0u);
    EXPECT_EQ(Read("paper-after.ini").at(u"OEMDEV").at(u"nPaperSize"), paper);
  }
}

}  // namespace
