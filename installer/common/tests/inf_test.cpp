// Reading a driver's description from its INF: models section and model
// line, install-section decoration, monitor and print processor, version,
// the copy lists, and INFs that try to reach out of their folder or
// overflow the record.
#include <gtest/gtest.h>

#include "inf/driver_data.h"
#include "inst_fixture.h"
#include "jxlib/jx_lib.h"
#include "sysinfoapi.h"

namespace {

class Inf : public InstTest {
 protected:
  std::unique_ptr<inst::DriverData> Read(const std::string& text, const std::string& model = "M1",
                                         int targetClass = 9) {
    Put(Path("t.inf"), "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n" + text);
    return inst::GetDriverData(WinPath("t.inf"), model, targetClass, 2);
  }
};

TEST_F(Inf, ModelsSectionDecorationByTargetClass) {
  struct Case {
    const char* manufacturer;
    int targetClass;
    const char* models;
  } cases[] = {
      {"V=M,NTx86,NTamd64", 7, "M.NTamd64"},
      {"V=M,NTx86,NTamd64", 8, "M.NTamd64"},
      {"V=M,NTx86,NTamd64", 9, "M.NTamd64"},
      {"V=M,NTx86,NTamd64,NTamd64.6.0", 9, "M.NTamd64.6.0"},
      {"V=M,NTAMD64.5.2,ntamd64", 7, "M.NTAMD64.5.2"},
      {"V=M,NTx86", 9, "M"},
      {"V", 9, "V"},
  };
  for (const Case& c : cases) {
    const std::string models = c.models;
    auto d = Read(std::string("[Manufacturer]\n") + c.manufacturer + "\n[" + models + "]\nM1=S\n[S]\n", "M1",
                  c.targetClass);
    ASSERT_NE(d, nullptr) << c.manufacturer;
    EXPECT_EQ(d->modelsSection, models) << c.manufacturer << " " << c.targetClass;
  }
  EXPECT_EQ(Read("[Strings]\n"), nullptr);  // no [Manufacturer] line
}

TEST_F(Inf, ModelLineAndInstallSection) {
  // The LPTENUM line wins over an earlier one; without ids the first.
  auto d = Read("[Manufacturer]\nV=M\n[M]\n\"m1\"=A,USBPRINT\\X-1\nM1=B,LPTENUM\\Y-2\nM1=C\n[A]\n[B]\n[B.NT]\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->modelName, "M1");
  EXPECT_EQ(d->hardwareId, "lptenum\\y-2");
  EXPECT_EQ(d->installSection, "B.NT");
  EXPECT_EQ(d->copyFolderName, "y_2");
  d = Read("[Manufacturer]\nV=M\n[M]\nM1=A\nM1=B\n[A]\n[A.NTx86]\n[A.NT]\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->installSection, "A.NTx86");
  EXPECT_EQ(d->hardwareId, "");
  EXPECT_EQ(d->copyFolderName.compare(0, 14, "__MountelTemp_"), 0);
  EXPECT_EQ(Read("[Manufacturer]\nV=M\n[M]\nM2=A\n[A]\n"), nullptr);  // no such model
}

TEST_F(Inf, DriverFilesMonitorAndPrintProcessor) {
  const std::string head = "[Manufacturer]\nV=M\n[M]\nM1=S\n[S]\n";
  // Defaults: the install section's name, WinPrint, no monitor.
  auto d = Read(head);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->driverFile, "S");
  EXPECT_EQ(d->dataFile, "S");
  EXPECT_EQ(d->configFile, "S");
  EXPECT_EQ(d->printProcessor, "WinPrint");
  EXPECT_EQ(d->printProcessorDll, "");
  EXPECT_EQ(d->monitorName, "");
  EXPECT_EQ(d->environment, "Windows x64");
  EXPECT_EQ(d->cVersion, 3u);
  // Values from the data section first, then the install section.
  d = Read("[Manufacturer]\nV=M\n[M]\nM1=S\n[S]\nDataSection=D\nDriverFile=S.DLL\nHelpFile=H.HLP\n"
           "LanguageMonitor=\"Mon,MON.DLL\"\nPrintProcessor=PP,PP.DLL\n[D]\nDriverFile=D.DLL\nDataFile=D.QMD\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->driverFile, "D.DLL");
  EXPECT_EQ(d->dataFile, "D.QMD");
  EXPECT_EQ(d->configFile, "D.DLL");
  EXPECT_EQ(d->helpFile, "H.HLP");
  EXPECT_EQ(d->monitorName, "Mon");
  EXPECT_EQ(d->driverMonitorName, "Mon");
  EXPECT_EQ(d->monitorDll, "MON.DLL");
  EXPECT_EQ(d->monitorEnvironment, "Windows x64");
  EXPECT_EQ(d->printProcessor, "PP");
  EXPECT_EQ(d->printProcessorDll, "PP.DLL");
  // A monitor value with neither a second field nor a comma names no monitor.
  d = Read(head + "LanguageMonitor=Mon\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->monitorName, "");
  EXPECT_EQ(d->driverMonitorName, "Mon");
}

TEST_F(Inf, VersionAndOemUrl) {
  auto d = Read("Provider=Vx\nDriverVer=07/10/2015,2.7.0.0\n[Manufacturer]\nV=M\n[M]\nM1=S\n[S]\n"
                "[OEM URLS]\nvx=http://a\nVX=http://b\nother=http://c\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->provider, "Vx");
  EXPECT_EQ(d->driverVersion, 0x0002000700000000ull);
  EXPECT_EQ(d->oemUrl, "http://b");
  SYSTEMTIME st{};
  ASSERT_TRUE(FileTimeToSystemTime(&d->driverDate, &st));
  EXPECT_EQ(st.wYear, 2015);
  EXPECT_EQ(st.wMonth, 7);
  EXPECT_EQ(st.wDay, 10);
  EXPECT_EQ(st.wHour, 0);
  // A version that is not four numbers leaves the version 0.
  d = Read("DriverVer=07/10/2015,2.7\n[Manufacturer]\nV=M\n[M]\nM1=S\n[S]\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->driverVersion, 0u);
}

TEST_F(Inf, ColourProfilesAndDependentFiles) {
  struct Case {
    const char* name;
    const char* dirs;
    std::vector<std::string> profiles, dependents;
  } cases[] = {
      {"profiles by id", "DefaultDestDir=66003\nP=66003\n", {"ONE.ICM", "TWO.ICM", "THREE.ICM"}, {}},
      {"driver folder", "DefaultDestDir=66000\nP=66000\n", {}, {"ONE.ICM", "TWO.ICM", "THREE.ICM"}},
      {"split", "DefaultDestDir=66000\nP=23\n", {"TWO.ICM", "THREE.ICM"}, {"ONE.ICM"}},
      {"no default", "P=66000\n", {}, {"TWO.ICM", "THREE.ICM"}},
  };
  for (const Case& c : cases) {
    auto d = Read(std::string("[Manufacturer]\nV=M\n[M]\nM1=S\n[S]\nCopyFiles=@ONE.ICM,P,NOSUCH\n[P]\nTWO.ICM\n"
                              "THREE.ICM\n[DestinationDirs]\n") +
                  c.dirs);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->colorProfiles, c.profiles) << c.name;
    EXPECT_EQ(d->dependentFiles, c.dependents) << c.name;
  }
  EXPECT_EQ(inst::MultiString({}), std::string(1, '\0'));
  EXPECT_EQ(inst::MultiString({"a", "b"}), std::string("a\0b\0\0", 5));
}

TEST_F(Inf, HostileDescriptionsStayWithinBounds) {
  // A hardware id that climbs out of the driver folder names one plain folder.
  auto d = Read("[Manufacturer]\nV=M\n[M]\nM1=S,USB\\..\\..\\x\n[S]\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->copyFolderName, "______x");
  d = Read("[Manufacturer]\nV=M\n[M]\nM1=S,*a:b/c-d\n[S]\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->copyFolderName, "a_b_c_d");
  // Thirty Needs lines of ten sections each all count.
  std::string needs;
  for (int i = 0; i < 30; ++i) needs += "Needs=N,N,N,N,N,N,N,N,N,N,N,N\n";
  d = Read("[Manufacturer]\nV=M\n[M]\nM1=S\n[S]\n" + needs + "[N]\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->needs.size(), 300u);
  // Fields longer than the record takes are not read: a model key of 600
  // characters takes no part, a long driver file falls back to the default.
  const std::string longName(600, 'm');
  EXPECT_EQ(Read("[Manufacturer]\nV=M\n[M]\n" + longName + "=S\n[S]\n", longName), nullptr);
  d = Read("[Manufacturer]\nV=M\n[M]\nM1=S\n[S]\nDriverFile=" + std::string(300, 'f') + "\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->driverFile, "S");
}

TEST_F(Inf, FindsThePrinterInfOfAFolder) {
  Put(Path("a.inf"), "[Version]\nSignature=\"$Windows NT$\"\nClass=Net\n");
  Put(Path("b.inf"), "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n");
  std::string inf;
  ASSERT_EQ(inst::JXGetInfFile(Win(dir_), "Printer", inf), 1);
  EXPECT_EQ(inf, Win(dir_) + "\\b.inf");
  ASSERT_EQ(inst::JXGetInfFile(WinPath("a.inf"), "Printer", inf), 1);  // a file is the INF itself
  EXPECT_EQ(inf, WinPath("a.inf"));
  EXPECT_EQ(inst::JXGetInfFile(Win(dir_) + "\\none", "Printer", inf), 0);
}

}  // namespace
