// The spooler calls the driver's configuration module: events when drivers
// and printers come and go, upgrades, document properties and device
// capabilities, with the arguments the module expects.
#include "spl_fixture.h"

using namespace spltest;

// The events are checked as exact lists, each Take being expected to give only what was recorded
// since the one before. A call that records something must therefore be followed by a Take before
// the next comparison.
TEST_F(SpoolerTest, ConfigModuleReceivesEvents) {
  InstallDriver();
  EXPECT_EQ(Rec().Take(), (std::vector<std::string>{"driver-event 1 level=3 Test Driver"}));

  HANDLE h = AddTestPrinter(u"Office", u"NUL:");
  // The printer is complete when the module sets it up: it could open it
  // and store its data.
  EXPECT_EQ(Rec().Take(), (std::vector<std::string>{"printer-event 3 Office flags=0", "convert 4 Office",
                                                    "convert 4 Office"}));
  // The value starts at 0, so the 1 expected below has to come from the printer's stored data and
  // cannot be left over from the variable.
  DWORD v = 0, need = 0;
  EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"InitializeData"), nullptr, reinterpret_cast<BYTE*>(&v), 4,
                            &need),
            0u);
  EXPECT_EQ(v, 1u);

  // Installing the driver again upgrades the printers that use it.
  InstallDriver();
  // The driver event comes first and the upgrade second, and the upgrade names Office because that
  // printer is still there. Installing before the printer existed gave the driver event alone.
  EXPECT_EQ(Rec().Take(),
            (std::vector<std::string>{"driver-event 1 level=3 Test Driver", "upgrade 1 Office"}));

  // The connection and the printer go before the driver, since Windows refuses to delete a driver
  // that a printer still uses. The list below follows the same order: connection added (1),
  // connection removed (2), printer deleted (4), driver deleted (driver event 2).
  ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\SRV\\Office")));
  ASSERT_TRUE(DeletePrinterConnectionW(const_cast<LPWSTR>(u"\\\\SRV\\Office")));
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, const_cast<LPWSTR>(u"Test Driver"), 0, 0));
  EXPECT_EQ(Rec().Take(),
            (std::vector<std::string>{"printer-event 1 \\\\SRV\\Office flags=0", "printer-event 2 \\\\SRV\\Office flags=0",
                                      "printer-event 4 Office flags=0", "driver-event 2 level=3 Test Driver"}));
}

TEST_F(SpoolerTest, DocumentPropertiesAndCapabilitiesGoThroughTheModule) {
  InstallDriver();
  HANDLE h = AddTestPrinter(u"Office", u"NUL:");
  // Drops the events of the setup, so that the next comparison sees only the document property
  // calls.
  Rec().Take();

  // With no buffers and mode 0 the call answers the size needed: 220 bytes of DEVMODEW and 16
  // private bytes, 236 in all. The same number returns as cbOut once a buffer is passed.
  LONG size = DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Office"), nullptr, nullptr, 0);
  EXPECT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW) + 16));
  EXPECT_EQ(Rec().Take(),
            (std::vector<std::string>{"sheets info=null cbSize=48 fMode=0 in=0 out=0 cbOut=0 name=Office"}));

  std::vector<BYTE> out(static_cast<size_t>(size));
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Office"), dm, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
  auto calls = Rec().Take();
  // One call with an output buffer reaches the module twice. Only the second entry, the one that
  // carries the buffer, is compared.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "sheets info=null cbSize=48 fMode=2 in=0 out=1 cbOut=236 name=Office");

  // Without a handle the printer is opened by its name.
  std::vector<BYTE> out2(out.size());
  // The input record is the one filled above, as dm points into out. Comparing the whole vectors
  // covers the private bytes too.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Office"),
                                reinterpret_cast<DEVMODEW*>(out2.data()), dm, DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  EXPECT_EQ(out2, out);
  Rec().Take();

  WORD papers[4] = {};
  dm->dmPaperSize = DMPAPER_LETTER;
  // The DEVMODE asks for Letter but the answer is A4, so the list comes from the module and is not
  // copied from the input. The return value is the number of papers, not a size.
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"NUL:", DC_PAPERS, reinterpret_cast<LPWSTR>(papers), dm), 1);
  EXPECT_EQ(papers[0], DMPAPER_A4);
  EXPECT_EQ(Rec().Take(), (std::vector<std::string>{"caps 2 Office handle=ok dm=1"}));
  EXPECT_EQ(DeviceCapabilitiesW(u"Nope", nullptr, DC_PAPERS, nullptr, nullptr), -1);

  // A driver whose configuration module cannot be loaded answers -1.
  vx::MarkModuleAbsent(u"TESTUI.DLL");
  config_.reset();
  // This is an EXPECT, which does not leave the function when it fails, so the absent mark is
  // still taken back on the next line.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Office"), nullptr, nullptr, 0), -1);
  vx::MarkModuleAbsent(u"TESTUI.DLL", false);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, DeviceQueryHoldsJobsTheDriverRefuses) {
  InstallDriver();
  std::string out = root_->path() + "/out.prn";
  HANDLE h = AddTestPrinter(u"Checked", vx::WindowsPath(out));
  std::vector<BYTE> buf(4096);
  DWORD need = 0;
  ASSERT_TRUE(GetPrinterW(h, 5, buf.data(), 4096, &need));
  auto* p5 = reinterpret_cast<PRINTER_INFO_5W*>(buf.data());
  // The whole level 5 record is read, one bit is added and the record is written back, which keeps
  // the other settings. Its strings lie in buf, so buf must not be reused before SetPrinterW.
  p5->Attributes |= PRINTER_ATTRIBUTE_ENABLE_DEVQ;
  ASSERT_TRUE(SetPrinterW(h, 5, buf.data(), 0));
  Rec().Take();

  // Only the size and the paper are set. As the default DEVMODE of the second handle it marks that
  // handle's jobs as Letter, while jobs from the first handle keep the printer's own A4.
  DEVMODEW letter{};
  letter.dmSize = sizeof letter;
  letter.dmPaperSize = DMPAPER_LETTER;
  PRINTER_DEFAULTSW d{nullptr, &letter, PRINTER_ACCESS_USE};
  HANDLE lh = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Checked"), &lh, &d));
  // The job to be refused goes first, so the later one can only print if a held job does not block
  // the queue.
  DWORD held = PrintRaw(lh, "letter job");
  PrintRaw(h, "a4 job");
  EXPECT_EQ(Rec().Take(), (std::vector<std::string>{"devquery level=1 cb=40 paper=1", "devquery level=1 cb=40 paper=9"}));
  // The accepted job prints; the refused one waits, marked as held.
  for (int i = 0; i < 500 && ReadAll(out).empty(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above waits at most 500 times 10 ms, about 5 seconds, for the first output. The exact
  // comparison also shows that no text of the Letter job reached the file.
  EXPECT_EQ(ReadAll(out), "a4 job");
  ASSERT_TRUE(GetJobW(h, held, 1, buf.data(), 4096, &need));
  EXPECT_TRUE(reinterpret_cast<JOB_INFO_1W*>(buf.data())->Status & JOB_STATUS_BLOCKED_DEVQ);
  // The held job would stay in the queue, so it has to be deleted before the wait for an empty
  // queue can succeed.
  ASSERT_TRUE(SetJobW(h, held, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_TRUE(WaitQueueEmpty(h));
  ClosePrinter(lh);
  ClosePrinter(h);
}
