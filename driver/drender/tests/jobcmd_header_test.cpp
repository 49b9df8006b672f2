// The job header of the sample model for several settings profiles, byte
// for byte, the trailer, and jobs that must not go out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder.h"
#include "jobcmd_fixture.h"
#include "pxl.h"
#include "sysinfoapi.h"
#include "test_printer.h"
#include "winspool.h"

namespace jobcmd_test {
namespace {

class JobHeader : public SampleJob {
 protected:
  void SetUp() override {
    SampleJob::SetUp();
    SetWide(pdev()->documentName, u"Quarterly report");
    oem().nCopies = 2;
    oem().bCollate = 0;
  }

  static std::string Today() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    return b;
  }

  // The header's lines from the job name to the language switch.
  static std::string Opening() {
    return "\x1B%-12345X@PJL\r\n"
           "@PJL COMMENT VX-C Series PCL XL driver\r\n"
           "@PJL SET USERNAME=\"alice\"\r\n"
           "@PJL SET QVCOE=ON\r\n"
           "@PJL SET STRINGCODESET=UTF8\r\n"
           "@PJL SET JOBDATE=" + Today() + "\r\n"
           "@PJL SET JOBNAME=\"Quarterly report\"\r\n"
           "@PJL SET QVDRIVER=ON\r\n";
  }
  static std::string Closing() {
    return "@PJL SET OSTYPE=64BIT\r\n"
           "@PJL SET DRIVERVERSION=\"1.3.0\"\r\n"
           "@PJL SET DRIVERLANGUAGE=ENGLISHUSA\r\n"
           "@PJL ENTER LANGUAGE=PCLXL\r\n";
  }
  static std::string Paper(const std::string& custom = "2100,2970,M", const std::string& paper = "A4") {
    return "@PJL SET NOTIFY=OFF\r\n"
           "@PJL SET ORIENTATION=PORTRAIT\r\n" +
           (paper.empty() ? std::string() : "@PJL SET PAPER=" + paper + "\r\n") +
           "@PJL SET CUSTOMPAPER0=" + custom + "\r\n"
           "@PJL SET MEDIASOURCE=\"Auto\"\r\n"
           "@PJL SET TRAYCHAIN=ON\r\n@PJL SET TRAYMAPPING=OFF\r\n"
           "@PJL SET MEDIAWEIGHT=\"NORMAL\"\r\n@PJL SET MEDIATYPE=PLAIN\r\n"
           "@PJL SET MEDIACOLOR=\"WHITE\"\r\n@PJL SET PREPUNCHED=OFF\r\n"
           "@PJL SET OUTBIN=\"Center tray\"\r\n";
  }
  // The model's Color Setting dialog shows a gray treatment for text only,
  // so of the colour-setting set's lines only the text's is printed.
  static std::string Colour(const std::string& textGray = "BLACKANDGRAY", const std::string& setting = "AUTO") {
    return "@PJL SET RENDERMODE=COLOR\r\n"
           "@PJL SET RESOLUTION=600\r\n"
           "@PJL SET COLORSETTING=" + setting + "\r\n"
           "@PJL SET TEXTGRAY=" + textGray + "\r\n";
  }
  static std::string WholePageAdjustment() {
    return "@PJL SET COLORADJUST=SIMPLE\r\n"
           "@PJL SET BRIGHTNESS=0\r\n@PJL SET CONTRAST=0\r\n@PJL SET SATURATION=0\r\n"
           "@PJL SET BALANCECYAN=0\r\n@PJL SET BALANCEMAGENTA=0\r\n@PJL SET BALANCEYELLOW=0\r\n"
           "@PJL SET BALANCEBLACK=0\r\n"
           "@PJL SET COLORMATCH=AUTO\r\n@PJL SET PUREBLACK=AUTO\r\n@PJL SET SCREEN=AUTO\r\n"
           "@PJL SET SMOOTHING=AUTO\r\n" +
           Quality();
  }
  static std::string Quality() {
    return "@PJL SET TONERSAVE=OFF\r\n@PJL SET EDGESMOOTH=OFF\r\n@PJL SET LOWDENSITY=6\r\n@PJL SET GLOSSY=OFF\r\n"
           "@PJL SET COLORSEPARATION=OFF\r\n@PJL SET SMALLTEXT=NORMAL\r\n@PJL SET BARCODE=NORMAL\r\n"
           "@PJL SET TRAPPING=OFF\r\n@PJL SET RECTOUTPUT=ON\r\n";
  }
  // The layout commands after the binding edge, as the defaults give them.
  static std::string Shifts() {
    return "@PJL SET IMAGESHIFT=OFF\r\n@PJL SET TABIMAGESHIFT=OFF\r\n@PJL SET PRINTPOSITION=TOPEDGE\r\n";
  }
  // The finishing, cover and stamp commands after the output order, as the
  // defaults give them.
  static std::string Trailing() {
    return "@PJL SET FOLD=OFF\r\n@PJL SET TRIM=OFF\r\n@PJL SET JOBOFFSET=OFF\r\n"
           "@PJL SET PILEMODE=OFF\r\n@PJL SET CENTERERASE=OFF\r\n@PJL SET TANDEM=OFF\r\n@PJL SET ARRANGE=OFF\r\n"
           "@PJL SET FRONTCOVER=OFF\r\n@PJL SET BACKCOVER=OFF\r\n@PJL SET PIFRONTCOVER=OFF\r\n"
           "@PJL SET PIBACKCOVER=OFF\r\n@PJL SET OHPINTERLEAVE=OFF\r\n@PJL SET PERFECTBIND=OFF\r\n"
           "@PJL SET DATETIME=OFF\r\n@PJL SET HEADERFOOTER=OFF\r\n@PJL SET PAGESTAMP=OFF\r\n"
           "@PJL SET COPYPROTECT=OFF\r\n";
  }
  static std::string PlainFinishing() {
    return "@PJL SET DUPLEX=OFF\r\n"
           "@PJL SET BINDING=LEFTEDGE\r\n" +
           Shifts() +
           "@PJL SET LAYOUT=NORMAL\r\n@PJL SET CHAPTER=OFF\r\n"
           "@PJL SET STAPLE=OFF\r\n"
           "@PJL SET FINISH=NONE\r\n"
           "@PJL SET PUNCH=OFF\r\n"
           "@PJL SET OUTPUTORDER=FACEDOWN\r\n" +
           Trailing();
  }
  static std::string Plain(const std::string& handling) {
    return Opening() + "@PJL SET QTY=1\r\n" + handling + Paper() + Colour() + WholePageAdjustment() +
           PlainFinishing() + Closing();
  }
  // The enciphered form of a password as the device receives it.
  std::string Enciphered(const std::string& plain) {
    char value[1024] = {};
    std::memcpy(value, plain.data(), plain.size());
    const int n = Tpl_EncryptParamValue(nullptr, &devOption(), static_cast<const DeviceOptionEntry*>(
                                                                   ctx()->deviceOptionTable),
                                        reinterpret_cast<uint8_t*>(value), 96);
    std::string hex;
    char b[3];
    for (int i = 0; i < n; ++i) {
      std::snprintf(b, sizeof b, "%02X", static_cast<uint8_t>(value[i]));
      hex += b;
    }
    return hex;
  }
};

TEST_F(JobHeader, Plain) {
  EXPECT_EQ(Header(), Plain("@PJL SET HOLD=OFF\r\n@PJL SET USERAUTH=OFF\r\n"));
  EXPECT_FALSE(Job_HeaderFailed(pdev()));
  EXPECT_EQ(Job_PageCopiesOverride(pdev(), nullptr), 0);
}

// With collate the device makes the sets from the header's count, so each
// page is sent once; without, the pages carry the copies.
TEST_F(JobHeader, CollateAsksTheDeviceForCopies) {
  oem().bCollate = 1;
  const std::string h = Header();
  EXPECT_NE(h.find("@PJL SET HOLD=OFF\r\n"), std::string::npos);
  EXPECT_NE(h.find("@PJL SET JOBNAME=\"Quarterly report\"\r\n@PJL SET QVDRIVER=ON\r\n@PJL SET QTY=2\r\n"),
            std::string::npos);
  uint16_t copies = 0;
  EXPECT_EQ(Job_PageCopiesOverride(pdev(), &copies), 1);
  EXPECT_EQ(copies, 1);
}

TEST_F(JobHeader, SecurePrint) {
  oem().nOutputMethod = 3;
  SetWide(oem().szSecurePrintID, u"J1234");
  StorePassword(oem().bySecurePrintPass, sizeof oem().bySecurePrintPass, &oem().wSecurePrintPassLen, u"4321");
  const std::string key = Enciphered("4321");
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(Header(), Plain("@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n"
                            "@PJL SET HOLDKEYID=\"J1234\"\r\n"
                            "@PJL SET HOLDKEY=\"" + key + "\"\r\n"));
  EXPECT_EQ(key, "BD06CD9471F7058FDF15122EFA5B465A");  // the device holds key 7 of the key file
}

// A device that fixes secure print on: the job is held as the settings'
// rule says, so not where the model's kind does not force it nor where
// the administrator fixed the output method.
TEST_F(JobHeader, FixedSecurePrintFollowsTheModelKindAndTheAdministrator) {
  vx::test::AddTestDriver(std::string(std::getenv("VX_SYSROOT")) + "/drv", u"Test Driver");
  pdev()->printer = vx::test::AddTestPrinter(u"Office", u"Test Driver");
  ASSERT_NE(pdev()->printer, nullptr);
  struct Case {
    int32_t kind;
    SHORT device;
    const char* fixed;  // the administrator's fixed setting, or none
    bool held;
  } cases[] = {
      {1, 1, nullptr, true},        {2, 1, nullptr, true},    {3, 1, nullptr, false},
      {1, 0, nullptr, false},       {1, 1, "Copies", true},   {1, 1, "OutputMethod", false},
  };
  oem().nOutputMethod = 0;
  SetWide(oem().szSecurePrintID, u"J1234");
  StorePassword(oem().bySecurePrintPass, sizeof oem().bySecurePrintPass, &oem().wSecurePrintPassLen, u"4321");
  const OEMDEV settings = oem();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.device << "/" << (c.fixed ? c.fixed : "-"));
    DeletePrinterDataW(pdev()->printer, const_cast<LPWSTR>(u"DD-FixSetting"));
    if (c.fixed) {
      FixSettingRecord record{};
      record.count = 1;
      std::memcpy(record.entries[0].key, c.fixed, std::strlen(c.fixed));
      ASSERT_EQ(SetPrinterDataW(pdev()->printer, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY,
                                reinterpret_cast<BYTE*>(&record), sizeof record),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    ctx()->devCap->nCapFixSecurePrint = c.kind;
    devOption().FixSecurePrint = c.device;
    oem() = settings;
    EXPECT_EQ(Header().find("@PJL SET HOLD=STORE") != std::string::npos, c.held);
  }
}

TEST_F(JobHeader, AccountTrack) {
  Select("DevAccountTrack", "DevAccountTrack_Ena");
  SetWide(oem().szDepartmentNameW, u"Sales");
  StorePassword(oem().byDepartmentPass, sizeof oem().byDepartmentPass, &oem().wDepartmentPassLen, u"9999");
  EXPECT_EQ(Header(), Plain("@PJL SET HOLD=OFF\r\n@PJL SET USERAUTH=OFF\r\n"
                            "@PJL SET DEPARTMENT=\"Sales\"\r\n"
                            "@PJL SET DEPARTMENTPASSWORD=\"" + Enciphered("9999") + "\"\r\n"));
}

TEST_F(JobHeader, UserAuthentication) {
  Select("DevUserAuthentication", "DevUserAuthentic_Engin");
  oem().nUserType = 1;
  SetWide(oem().szUserNameW, u"a.walker");
  StorePassword(oem().byUserPass, sizeof oem().byUserPass, &oem().wUserPassLen, u"pa55word");
  EXPECT_EQ(Header(), Plain("@PJL SET HOLD=OFF\r\n@PJL SET USERAUTH=ON\r\n"
                            "@PJL SET AUTHUSER=\"a.walker\"\r\n"
                            "@PJL SET AUTHPASSWORD=\"" + Enciphered("pa55word") + "\"\r\n"
                            "@PJL SET AUTHSERVER=NONE\r\n"));
  // A device that admits no public user takes every job as a registered user's.
  Select("DevPublicUser", "DevPublicUserAccess_NG");
  oem().nUserType = 0;
  EXPECT_NE(Header().find("@PJL SET AUTHUSER=\"a.walker\"\r\n"), std::string::npos);
  // The public user.
  Select("DevPublicUser", "DevPublicUserAccess_OK");
  oem().nUserType = 0;
  EXPECT_NE(Header().find("@PJL SET HOLD=OFF\r\n@PJL SET AUTHUSER=\"Public\"\r\n@PJL SET AUTHSERVER=NONE\r\n"),
            std::string::npos);
}

TEST_F(JobHeader, CustomPaper) {
  oem().nPaperSize = 256;
  oem().sizInUserDefPaperMM.cx = 1500;
  oem().sizInUserDefPaperMM.cy = 2500;
  EXPECT_EQ(Header(), Opening() + "@PJL SET QTY=1\r\n@PJL SET HOLD=OFF\r\n@PJL SET USERAUTH=OFF\r\n" +
                          Paper("1500,2500,M", "") + Colour() + WholePageAdjustment() + PlainFinishing() + Closing());
  // Inch sizes are in the unit of the settings.
  oem().byUnitInUserDefPaper = 1;
  LONG w = 590, h = 984;
  std::memcpy(&oem().sizInUserDefPaperIN.cx, &w, 4);
  std::memcpy(&oem().sizInUserDefPaperIN.cy, &h, 4);
  EXPECT_NE(Header().find("@PJL SET CUSTOMPAPER0=590,984,I\r\n"), std::string::npos);
}

TEST_F(JobHeader, Finishing) {
  oem().nDuplex = 2;
  oem().nBinding = 2;
  oem().bStaple = 1;
  oem().nStapleMode = 5;  // "TwoStaplesLeft"
  oem().bPunch = 1;
  oem().nPunchNum = 2;
  oem().bNup = 1;
  oem().nNup = 2;
  oem().nOutputMode = 2;
  EXPECT_EQ(Header(), Opening() + "@PJL SET QTY=1\r\n@PJL SET HOLD=OFF\r\n@PJL SET USERAUTH=OFF\r\n" + Paper() +
                          Colour() + WholePageAdjustment() +
                          "@PJL SET DUPLEX=ON\r\n"
                          "@PJL SET BINDING=TOPEDGE\r\n" +
                          Shifts() +
                          "@PJL SET NUP=4\r\n"
                          "@PJL SET LAYOUT=NORMAL\r\n@PJL SET CHAPTER=OFF\r\n"
                          "@PJL SET STAPLE=LEFT2POINTS\r\n"
                          "@PJL SET FINISH=2POINTS\r\n"
                          "@PJL SET PUNCH=3\r\n"
                          "@PJL SET OUTPUTORDER=FACEUPREVERSE\r\n" +
                          Trailing() + Closing());
}

TEST_F(JobHeader, ColourAdjustment) {
  OemColorAdjustMFP& c = oem().ColorAdjustMFP;
  c.nMatchSettings = 1;
  c.EachText.Match.nBrightness = -3;
  c.EachPhoto.Match.nBrightness = 2;
  c.EachEtcType2.Match.nContrast = 1;
  c.EachPhoto.Balance.nCyan = -2;
  c.EachText.Match.nType = 1;
  c.EachPhoto.Match.nType = 2;
  c.EachPhoto.Others.nPureBlack = 2;
  c.EachText.Others.nScreen = 3;
  c.EachText.Others.nScreen2 = 3;
  c.EachEtc.nMatchBalance = 3;
  oem().nColorMatch = 2;  // photographs: the colour-setting set of that name
  EXPECT_EQ(Header(),
            Opening() + "@PJL SET QTY=1\r\n@PJL SET HOLD=OFF\r\n@PJL SET USERAUTH=OFF\r\n" + Paper() +
                Colour("FOURCOLOR", "PHOTO") +
                "@PJL SET COLORADJUST=DETAIL\r\n"
                "@PJL SET MATCHBALANCE=PHOTO\r\n@PJL SET SCREENSMOOTH=AUTO\r\n"
                "@PJL SET BRIGHTNESSTEXT=-3\r\n@PJL SET BRIGHTNESSPHOTO=2\r\n@PJL SET BRIGHTNESSGRAPH=0\r\n"
                "@PJL SET CONTRASTTEXT=0\r\n@PJL SET CONTRASTPHOTO=0\r\n@PJL SET CONTRASTGRAPH=1\r\n"
                "@PJL SET SATURATIONTEXT=0\r\n@PJL SET SATURATIONPHOTO=0\r\n@PJL SET SATURATIONGRAPH=0\r\n"
                "@PJL SET BALANCECYANTEXT=0\r\n@PJL SET BALANCECYANPHOTO=-2\r\n@PJL SET BALANCECYANGRAPH=0\r\n"
                "@PJL SET BALANCEMAGENTATEXT=0\r\n@PJL SET BALANCEMAGENTAPHOTO=0\r\n@PJL SET BALANCEMAGENTAGRAPH=0\r\n"
                "@PJL SET BALANCEYELLOWTEXT=0\r\n@PJL SET BALANCEYELLOWPHOTO=0\r\n@PJL SET BALANCEYELLOWGRAPH=0\r\n"
                "@PJL SET BALANCEBLACKTEXT=0\r\n@PJL SET BALANCEBLACKPHOTO=0\r\n@PJL SET BALANCEBLACKGRAPH=0\r\n"
                "@PJL SET COLORMATCH1=VIVID\r\n@PJL SET COLORMATCH2=PHOTO\r\n@PJL SET COLORMATCH3=AUTO\r\n"
                "@PJL SET PUREBLACK1=AUTO\r\n@PJL SET PUREBLACK2=ON\r\n@PJL SET PUREBLACK3=AUTO\r\n"
                // The text group's second screen is no second value of the
                // photograph and graphics screens here (no dialog of type 3).
                "@PJL SET SCREEN1=HIRES\r\n@PJL SET SCREEN2=AUTO\r\n@PJL SET SCREEN3=AUTO\r\n"
                "@PJL SET SMOOTHING2=AUTO\r\n@PJL SET SMOOTHING3=AUTO\r\n" +
                Quality() + PlainFinishing() + Closing());

  // With the dialog of type 3 the text group's second screen stands for the
  // other two groups, each set once.
  const auto type = ctx()->devCap->nCapDlg_ColorAdjustType;
  ctx()->devCap->nCapDlg_ColorAdjustType = 3;
  const std::string three = Header();
  ctx()->devCap->nCapDlg_ColorAdjustType = type;
  EXPECT_NE(three.find("@PJL SET SCREEN1=HIRES\r\n@PJL SET SCREEN2=HIRES\r\n@PJL SET SCREEN3=HIRES\r\n"),
            std::string::npos);
  EXPECT_EQ(three.find("SCREEN2=AUTO"), std::string::npos);

  // Mode 2: brightness, contrast and saturation per object, balances for the
  // whole page (empty there, so /OMIT leaves them out), the rest not at all.
  c.nMatchSettings = 2;
  const std::string h = Header();
  EXPECT_NE(h.find("@PJL SET BRIGHTNESSTEXT=-3\r\n"), std::string::npos);
  EXPECT_EQ(h.find("BALANCE"), std::string::npos);
  EXPECT_EQ(h.find("COLORMATCH"), std::string::npos);
  EXPECT_EQ(h.find("SMOOTHING"), std::string::npos);
}

// The image intent follows a coloured copy-protect pattern only where the
// driver draws the pattern from its own editor of the first kind: the
// model's copy protect is the driver's, and its editor type is the driver's
// type 1, not the device's.
TEST_F(JobHeader, CopyProtectColourTakesTheImageIntentOnlyForTheDriversOwnEditor) {
  CmnDevCap& cap = *ctx()->devCap;
  cap.nCapCopyProtect = 256;
  cap.nCapCopyProtect_DlgType = 1;
  oem().bCopyProtect = 1;
  oem().nCPE_CP_Color = 6;  // magenta
  struct Case {
    int32_t driverEditor;
    bool vivid;
  } cases[] = {{1, true}, {0, false}};
  for (const Case& c : cases) {
    cap.bCapCopyProtect_DlgDriver = c.driverEditor;
    const std::string h = Header();
    EXPECT_EQ(h.find("@PJL SET IMAGEINTENT=VIVID\r\n") != std::string::npos, c.vivid) << c.driverEditor << h;
    EXPECT_EQ(h.find("IMAGEINTENT"), h.rfind("IMAGEINTENT"));
  }
}

TEST_F(JobHeader, CustomMediaWithoutASecondSideFallsBackToTheDefault) {
  ASSERT_TRUE(ctx()->devCap->bCapCustomMediaType);
  oem().nMediaType = 1021;
  const SHORT plain = 257;
  std::memcpy(&devOption().CustomMedia[0].wMediaValue, &plain, 2);
  Header();
  EXPECT_EQ(oem().nMediaType, 1021);  // "Plain" names its second side
  ctx()->devCap->pMediaType2[0].szMediaName[0] = 0;
  Header();
  EXPECT_EQ(oem().nMediaType, ctx()->defaultOEMDEV.nMediaType);
}

TEST_F(JobHeader, HeaderThatCannotCarryItsSecretStopsTheJob) {
  oem().nOutputMethod = 3;
  SetWide(oem().szSecurePrintID, u"J1234");
  StorePassword(oem().bySecurePrintPass, sizeof oem().bySecurePrintPass, &oem().wSecurePrintPassLen, u"4321");
  std::memset(oem().bySecurePrintPass, 0xEE, 16);  // no longer deciphers
  EXPECT_EQ(Header(), "");
  EXPECT_TRUE(Job_HeaderFailed(pdev()));
  EXPECT_TRUE(pdev()->jobFlags & kJobOutputStopped);
}

TEST_F(JobHeader, EntriesFollowTheModelOrder) {
  // The same entry twice writes its commands twice; unknown and per-page
  // entries write nothing.
  JobCommandState* s = JobCmd_State(pdev());
  JobCommandEntry* list = s->startCommands;
  ASSERT_NE(list, nullptr);
  size_t n = 0;
  while (list[n].szName[0]) ++n;
  std::vector<JobCommandEntry> entries(list, list + n);
  auto find = [&](const char* name) {
    for (const JobCommandEntry& e : entries)
      if (std::strcmp(e.szName, name) == 0) return e;
    return JobCommandEntry{};
  };
  JobCommandEntry collate = find("Collate"), start = find("NonUI1"), unknown{}, embedded{};
  std::snprintf(unknown.szName, 32, "NoSuchFeature");
  std::snprintf(embedded.szName, 32, "Embeded_3");
  unknown.pRecords = embedded.pRecords = start.pRecords;
  JobCommandEntry order[] = {collate, unknown, start, embedded, collate, JobCommandEntry{}};
  s->startCommands = order;
  const std::string h = Header();
  s->startCommands = list;
  EXPECT_EQ(h, "@PJL SET QTY=1\r\n" + Opening().substr(0, Opening().find("@PJL SET JOBNAME")) +
                   "@PJL SET QTY=1\r\n");
}

TEST_F(JobHeader, TrailerAndStreamReadAsOneJob) {
  Tpl_WriteJobHeader(pdev());
  XL_OutFlush(pdev());
  pxl::Builder b;
  b.Raw(") HP-PCL XL;2;1;\n").Session(600).Page(2, 1).EndPage();
  b.Op(pxl::op::CloseDataSource).Op(pxl::op::EndSession);
  XL_OutWrite(pdev(), b.bytes.data(), static_cast<uint32_t>(b.bytes.size()));
  Tpl_WriteJobTrailer(pdev());
  const std::string job = Written();
  EXPECT_EQ(job.substr(job.size() - 28), "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X");
  struct Lines : pxl::JobVisitor {
    std::vector<std::string> lines;
    size_t ops = 0;
    void Line(size_t, std::string_view l) override { lines.emplace_back(l); }
    bool Op(const pxl::Operator&) override { return ++ops, true; }
  } v;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob({reinterpret_cast<const uint8_t*>(job.data()), job.size()}, v, err)) << err.reason;
  EXPECT_EQ(v.ops, 6u);
  EXPECT_EQ(v.lines.size(), 81u);  // every command of the header, the trailer included
}

TEST_F(JobHeader, NoListsWriteNothing) {
  Job_FreeCommandLists(pdev());
  EXPECT_EQ(Header(), "");
  Tpl_WriteJobTrailer(pdev());
  EXPECT_EQ(Written(), "");
  EXPECT_FALSE(Job_HeaderFailed(pdev()));
}

}  // namespace
}  // namespace jobcmd_test
