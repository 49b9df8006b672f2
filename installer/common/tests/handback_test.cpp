// The files the elevated runner hands back, byte for byte, and the
// settings document's cipher round trip with its plain file kept private.
#include <sys/stat.h>

#include "exec/exec_inst.h"
#include "handback/handback_files.h"
#include "inst_fixture.h"
#include "log/install_log.h"
#include "settings/settings_steps.h"

namespace {

class HandBack : public InstTest {
 protected:
  void SetUp() override {
    InstTest::SetUp();
    exec_.SetPackageFolder(WinDir());
  }
  void TearDown() override {
    inst::Log().SetFile("");
    InstTest::TearDown();
  }
  std::string WinDir() const { return Win(dir_); }
  inst::ExecInstC exec_;
};

TEST_F(HandBack, FilesOfAFixtureRun) {
  // Progress: every code but 13 before it is posted; 1 and 2 are not kept.
  exec_.SetScreenRecord(true);
  for (auto [code, index] : {std::pair{0, 0}, {7, 0}, {15, 0}, {3, 1}, {4, 1}, {13, 0}, {1, 0}, {2, 0}})
    exec_.PostProgress(code, index);
  EXPECT_EQ(Bytes(Path("QVScreen.ini")),
            "[PARAM]\r\nPPARAM_1=0\r\nWPARAM_1=0\r\nPPARAM_2=7\r\nWPARAM_2=0\r\nPPARAM_3=15\r\nWPARAM_3=0\r\n"
            "PPARAM_4=3\r\nWPARAM_4=1\r\nPPARAM_5=4\r\nWPARAM_5=1\r\n");

  // A settings record and a personal-information record per operation.
  inst::OprMangC record;
  record.kind = inst::kOprAdd;
  record.printerName = "Office";
  record.driverName = "VX-C Series";
  record.propertyFile = WinDir() + "\\AOffice\\QVprtPrp.ini";
  record.interfaceDllName = "VORDEX_U.DLL";
  record.subDllNames = {"VORDEX_A.DLL", "VORDEX_B.DLL"};
  inst::threadSettingImport(exec_, record, "Office (2)");
  exec_.SetNewPrinterName("Office (2)");
  inst::threadImportPersonalInfo_All(exec_, record);  // no individual settings: nothing
  record.userIndividualSetting = 1;
  inst::threadImportPersonalInfo_All(exec_, record);
  // The default printer and the log file, at the end of the run.
  inst::Log().SetFile(WinPath("log.txt").c_str());
  inst::RecordDefaultPrinter(exec_, "Office (2)");
  inst::WriteRebootFlag(WinDir());

  EXPECT_EQ(Bytes(Path("QVprtPrp2.ini")),
            "[MODEL_1]\r\nNEW_PRINTER_NAME=Office (2)\r\nINFO_PATH=" + WinDir() +
                "\\AOffice\\QVprtPrp.ini\r\nDLL_NAME=VORDEX_U.DLL\r\nSUBDLL_NAME0=VORDEX_A.DLL\r\n"
                "SUBDLL_NAME1=VORDEX_B.DLL\r\nPACKAGE_DIR=" +
                WinDir() + "\r\n[DEFAULT_PRINTER]\r\nPRINTER_NAME=Office (2)\r\n[LOG_FILE]\r\nLOG_FILE_NAME=" +
                WinPath("log.txt") + "\r\n");
  EXPECT_EQ(Bytes(Path("QVpsnInfo2.ini")),
            "[MODEL_1]\r\nNEW_PRINTER_NAME=Office (2)\r\nPRINTER_NAME=Office\r\nDRIVER_NAME=VX-C Series\r\n"
            "PACKAGE_DIR=" +
                WinDir() +
                "\r\nOPRKIND=0\r\nIF_DLL=VORDEX_U.DLL\r\nIF_SUBDLL0=VORDEX_A.DLL\r\nIF_SUBDLL1=VORDEX_B.DLL\r\n");
  EXPECT_EQ(Bytes(Path("Parcelor2.ini")), "[Reboot]\r\nReboot=1\r\n");
}

TEST_F(HandBack, FullRecordsOverwriteTheirLastEntry) {
  // 999 progress pairs and 100 sections at most: the last one is taken
  // again, as the setup program reads no further.
  std::string screen = "[PARAM]\r\n", models;
  for (int n = 1; n <= 999; ++n)
    screen += "PPARAM_" + std::to_string(n) + "=3\r\nWPARAM_" + std::to_string(n) + "=0\r\n";
  for (int n = 1; n <= 100; ++n) models += "[MODEL_" + std::to_string(n) + "]\r\nNEW_PRINTER_NAME=P" + std::to_string(n) + "\r\nDRIVER_NAME=D\r\n";
  Put(Path("QVScreen.ini"), screen);
  Put(Path("QVprtPrp2.ini"), models);
  Put(Path("QVpsnInfo2.ini"), models);
  exec_.RecordScreen(12, 4);
  inst::OprMangC record;
  record.userIndividualSetting = 1;
  record.driverName = "D";
  inst::threadSettingImport(exec_, record, "Last");
  inst::threadImportPersonalInfo_All(exec_, record);
  const std::string last = "PPARAM_999=3\r\nWPARAM_999=0\r\n";
  EXPECT_EQ(Bytes(Path("QVScreen.ini")),
            screen.substr(0, screen.size() - last.size()) + "PPARAM_999=12\r\nWPARAM_999=4\r\n");
  const std::string settings = Bytes(Path("QVprtPrp2.ini")), personal = Bytes(Path("QVpsnInfo2.ini"));
  EXPECT_NE(settings.find("[MODEL_100]\r\nNEW_PRINTER_NAME=Last\r\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[MODEL_99]\r\nNEW_PRINTER_NAME=P99\r\n"), std::string::npos);
  EXPECT_NE(personal.find("[MODEL_100]\r\nNEW_PRINTER_NAME=\r\n"), std::string::npos) << personal;
  for (const std::string& file : {settings, personal}) EXPECT_EQ(file.find("[MODEL_101]"), std::string::npos);
}

TEST_F(HandBack, SettingsDocumentCipherRoundTrip) {
  const std::string doc = "[SettingsHeader]\r\nKind=DD-SETTING\r\nPassword=s3cret\r\n";
  Put(Path("in.ini"), doc);
  ASSERT_TRUE(inst::EncryptPropertyFile(WinPath("in.ini"), WinPath("QVprtPrp.dat")));
  EXPECT_EQ(Bytes(Path("QVprtPrp.dat")).find("s3cret"), std::string::npos);
  // A stale document of an earlier run is replaced, readable by its owner only.
  Put(Path("out.ini"), "stale");
  chmod(Path("out.ini").c_str(), 0644);
  ASSERT_TRUE(inst::DecryptPropertyFile(WinPath("QVprtPrp.dat"), WinPath("out.ini")));
  EXPECT_EQ(Bytes(Path("out.ini")), doc);
  struct stat st {};
  ASSERT_EQ(stat(Path("out.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A data file that is no cipher text, or none at all, gives no document.
  Put(Path("bad.dat"), "plain text, not enciphered");
  EXPECT_FALSE(inst::DecryptPropertyFile(WinPath("bad.dat"), WinPath("out2.ini")));
  EXPECT_FALSE(inst::DecryptPropertyFile(WinPath("missing.dat"), WinPath("out2.ini")));
  EXPECT_FALSE(inst::EncryptPropertyFile(WinPath("missing.ini"), WinPath("x.dat")));
}

}  // namespace
