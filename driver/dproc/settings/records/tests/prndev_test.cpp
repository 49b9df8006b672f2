// The printer settings block stored as printer data through the spooler:
// round trip, chunk layout, and missing, short and oversized chunks.
#include <gtest/gtest.h>
#include <string.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "records/prndev.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"

namespace {

// A printer on a fresh system root, with a driver made of placeholder files.
class PrinterDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = root_.path() + "/driverfiles";
    std::filesystem::create_directories(dir);
    std::u16string files[3] = {u"VXTEST_D.DLL", u"VXTEST_U.DLL", u"VXTEST_M.QMD"};
    std::u16string wdir = vx::WindowsPath(dir);
    std::u16string paths[3];
    for (int i = 0; i < 3; ++i) {
      std::ofstream(dir + "/" + vx::ToUtf8(files[i])) << "placeholder";
      paths[i] = wdir + u"\\" + files[i];
    }
    std::u16string driver = u"Records Test Driver";
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = driver.data();
    di.pDriverPath = paths[0].data();
    di.pConfigFile = paths[1].data();
    di.pDataFile = paths[2].data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di))) << GetLastError();
    std::u16string name = u"Records Test Printer", port = u"NUL";
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = name.data();
    pi.pDriverName = driver.data();
    pi.pPortName = port.data();
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
  }

  // Stores `bytes` as chunk `n` as they stand (any length).
  void PutChunk(int n, const std::vector<BYTE> &bytes) {
    WCHAR name[20];
    PrnDev_ChunkValueName(n, name);
    std::vector<BYTE> copy = bytes;
    ASSERT_EQ(SetPrinterDataW(printer_, name, REG_BINARY, copy.data(), DWORD(copy.size())), DWORD(ERROR_SUCCESS));
  }
  void DropChunk(int n) {
    WCHAR name[20];
    PrnDev_ChunkValueName(n, name);
    ASSERT_EQ(DeletePrinterDataW(printer_, name), DWORD(ERROR_SUCCESS));
  }
  // Size of the stored chunk `n`, or -1 when it is absent.
  long ChunkSize(int n) {
    WCHAR name[20];
    PrnDev_ChunkValueName(n, name);
    DWORD type = 0, needed = 0;
    BYTE probe[1];
    DWORD rc = GetPrinterDataW(printer_, name, &type, probe, 0, &needed);
    if (rc == ERROR_FILE_NOT_FOUND) return -1;
    return long(needed);
  }

  vx::test::TempSysRoot root_;
  HANDLE printer_ = nullptr;
};

std::unique_ptr<DevDMode> Patterned(BYTE seed) {
  auto b = std::make_unique<DevDMode>();
  BYTE *p = reinterpret_cast<BYTE *>(b.get());
  for (size_t i = 0; i < sizeof(DevDMode); ++i) p[i] = BYTE(i * 7 + seed + i / 251);
  return b;
}

bool AllZero(const void *p, size_t n) {
  const BYTE *b = static_cast<const BYTE *>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST(PrnDevChunks, NamesAndSizes) {
  WCHAR name[20];
  PrnDev_ChunkValueName(7, name);
  EXPECT_EQ(std::u16string(name), u"Private DevMode07");
  PrnDev_ChunkValueName(1, name);
  EXPECT_EQ(std::u16string(name), u"Private DevMode01");
  DWORD total = 0;
  for (int n = 1; n <= kDevDModeChunkCount; ++n) total += PrnDev_ChunkSize(n);
  EXPECT_EQ(total, DWORD(sizeof(DevDMode)));
  EXPECT_EQ(PrnDev_ChunkSize(6), 1024u);
  EXPECT_EQ(PrnDev_ChunkSize(7), 812u);
}

TEST_F(PrinterDataTest, BlockRoundTripsInSevenChunks) {
  auto block = Patterned(3);
  ASSERT_EQ(PrnDev_WriteBlock(printer_, block.get()), kPrnDevOk);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(ChunkSize(n), long(PrnDev_ChunkSize(n))) << n;
  EXPECT_EQ(ChunkSize(8), -1);

  auto back = std::make_unique<DevDMode>();
  DWORD error = 0xFFFF;
  ASSERT_EQ(PrnDev_ReadBlock(printer_, back.get(), &error), kPrnDevOk);
  EXPECT_EQ(memcmp(back.get(), block.get(), sizeof(DevDMode)), 0);

  // The device-option record is the block's bytes 132 to 6811.
  auto opt = std::make_unique<DevOption>();
  auto defaults = std::make_unique<DevOption>();
  memset(defaults.get(), 0x5A, sizeof(DevOption));
  defaults->OptionCount = block->devOption.OptionCount;  // the model the block was stored for
  ASSERT_EQ(PrnDev_GetDevOption(printer_, opt.get(), defaults.get()), kPrnDevOk);
  EXPECT_EQ(memcmp(opt.get(), reinterpret_cast<BYTE *>(block.get()) + 132, sizeof(DevOption)), 0);

  // Replacing it keeps the head and the rest of the block.
  auto changed = Patterned(99);
  ASSERT_EQ(PrnDev_SetDevOption(printer_, &changed->devOption), kPrnDevOk);
  ASSERT_EQ(PrnDev_ReadBlock(printer_, back.get(), &error), kPrnDevOk);
  EXPECT_EQ(memcmp(back->adwHead, block->adwHead, sizeof block->adwHead), 0);
  EXPECT_EQ(memcmp(&back->devOption, &changed->devOption, sizeof(DevOption)), 0);
  EXPECT_EQ(memcmp(back->abRest, block->abRest, sizeof block->abRest), 0);

  auto work = std::make_unique<WorkDevMode>();
  memcpy(&work->devDMode, Patterned(41).get(), sizeof(DevDMode));
  EXPECT_TRUE(Udc_WritePrivateDevModeData(work.get(), printer_, u"Records Test Printer"));
  ASSERT_EQ(PrnDev_ReadBlock(printer_, back.get(), &error), kPrnDevOk);
  EXPECT_EQ(memcmp(back.get(), &work->devDMode, sizeof(DevDMode)), 0);
}

TEST_F(PrinterDataTest, MissingOrTornBlockIsNeverTakenAsValid) {
  struct Case {
    const char *what;
    int chunk;    // the chunk spoiled
    long length;  // its new length, -1 to remove it
    DWORD error;
    bool defaults;  // the device options fall back to the model's
  };
  const Case cases[] = {
      {"first chunk absent", 1, -1, ERROR_FILE_NOT_FOUND, true},
      {"last chunk absent", 7, -1, ERROR_FILE_NOT_FOUND, true},
      {"middle chunk short", 3, 1000, ERROR_INVALID_DATA, true},
      {"last chunk short", 7, 811, ERROR_INVALID_DATA, true},
      {"empty chunk", 5, 0, ERROR_INVALID_DATA, true},
      {"last chunk too long", 7, 900, ERROR_MORE_DATA, false},
      {"first chunk too long", 1, 1100, ERROR_MORE_DATA, false},
  };
  auto defaults = std::make_unique<DevOption>();
  memset(defaults.get(), 0x5A, sizeof(DevOption));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto block = Patterned(11);
    ASSERT_EQ(PrnDev_WriteBlock(printer_, block.get()), kPrnDevOk);
    if (c.length < 0) {
      DropChunk(c.chunk);
    } else {
      std::vector<BYTE> bytes(size_t(c.length), 0xEE);
      PutChunk(c.chunk, bytes);
    }

    auto back = Patterned(1);
    DWORD error = 0;
    EXPECT_EQ(PrnDev_ReadBlock(printer_, back.get(), &error), kPrnDevNotRead);
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(AllZero(back.get(), sizeof(DevDMode)));  // nothing half-read is handed out

    auto opt = std::make_unique<DevOption>();
    memset(opt.get(), 0x11, sizeof(DevOption));
    int rc = PrnDev_GetDevOption(printer_, opt.get(), defaults.get());
    if (c.defaults) {
      EXPECT_EQ(rc, kPrnDevOk);
      EXPECT_EQ(memcmp(opt.get(), defaults.get(), sizeof(DevOption)), 0);
    } else {
      EXPECT_EQ(rc, kPrnDevNotRead);
      BYTE untouched[sizeof(DevOption)];
      memset(untouched, 0x11, sizeof untouched);
      EXPECT_EQ(memcmp(opt.get(), untouched, sizeof untouched), 0);
    }

    // A damaged block is not patched up by writing the device options into it.
    EXPECT_EQ(PrnDev_SetDevOption(printer_, &block->devOption), kPrnDevNotWritten);
    EXPECT_EQ(ChunkSize(c.chunk), c.length);
  }
}

// The DEVMODE the spooler holds at `level` (8 everyone's, 9 the user's), or
// an empty vector.
std::vector<BYTE> StoredDevMode(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  if (!needed || !GetPrinterW(printer, level, buf.data(), needed, &needed)) return {};
  const DEVMODEW *dm = reinterpret_cast<PRINTER_INFO_9W *>(buf.data())->pDevMode;  // same shape as level 8
  if (!dm) return {};
  const BYTE *p = reinterpret_cast<const BYTE *>(dm);
  return std::vector<BYTE>(p, p + dm->dmSize + dm->dmDriverExtra);
}

TEST_F(PrinterDataTest, DefaultDevModeIsStoredWithARenewedChecksum) {
  auto doc = std::make_unique<DocDMode>();
  memset(doc.get(), 0, sizeof(DocDMode));
  doc->dmPublic.dmSpecVersion = kDocDModeSpecVersion;
  doc->dmPublic.dmDriverVersion = kDocDModeDriverVersion;
  doc->dmPublic.dmSize = sizeof(DEVMODEW);
  doc->dmPublic.dmDriverExtra = kDocDModeDriverExtra;
  OEMDev_InitHeader(&doc->oemDev, "VX-C3530", "PCLXL");
  doc->oemDev.nCopies = 7;  // changed after the last checksum
  doc->dwMagic = kDocDModeMagic;
  const std::vector<BYTE> globalBefore = StoredDevMode(printer_, 8);

  ASSERT_EQ(ZUDEROV_WriteDevMode(printer_, 0, &doc->dmPublic), kPrnDevOk);
  EXPECT_TRUE(OEMDev_ChecksumValid(&doc->oemDev));
  std::vector<BYTE> user = StoredDevMode(printer_, 9);
  ASSERT_EQ(user.size(), sizeof(DocDMode));
  EXPECT_EQ(memcmp(user.data(), doc.get(), sizeof(DocDMode)), 0);
  EXPECT_EQ(StoredDevMode(printer_, 8), globalBefore);  // without the flag the global default stays

  doc->oemDev.nCopies = 9;
  ASSERT_EQ(ZUDEROV_WriteDevMode(printer_, 1, &doc->dmPublic), kPrnDevOk);
  std::vector<BYTE> global = StoredDevMode(printer_, 8);
  ASSERT_EQ(global.size(), sizeof(DocDMode));
  EXPECT_EQ(memcmp(global.data(), doc.get(), sizeof(DocDMode)), 0);
  EXPECT_TRUE(OEMDev_ChecksumValid(&reinterpret_cast<DocDMode *>(global.data())->oemDev));

  EXPECT_EQ(ZUDEROV_WriteDevMode(printer_, 1, nullptr), kPrnDevDefaultNotStored);
}

TEST_F(PrinterDataTest, WritesFailOnAClosedPrinter) {
  auto block = Patterned(5);
  ASSERT_TRUE(ClosePrinter(printer_));
  HANDLE closed = printer_;
  printer_ = nullptr;
  EXPECT_EQ(PrnDev_WriteBlock(closed, block.get()), kPrnDevNotWritten);
  DWORD error = 0;
  EXPECT_EQ(PrnDev_ReadBlock(closed, block.get(), &error), kPrnDevNotRead);
  EXPECT_NE(error, DWORD(ERROR_SUCCESS));
  EXPECT_FALSE(Udc_WritePrivateDevModeData(nullptr, closed, nullptr));
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  EXPECT_EQ(ZUDEROV_WriteDevMode(closed, 0, &dm), kPrnDevDefaultNotStored);
}

// A set whose chunks come from two writes is never read as a block.
TEST_F(PrinterDataTest, MixedSetReadsAsAbsent) {
  auto a = Patterned(21), b = Patterned(99);
  ASSERT_EQ(PrnDev_WriteBlock(printer_, a.get()), kPrnDevOk);
  // Chunk 3 of another block, of the right size.
  const BYTE *other = reinterpret_cast<const BYTE *>(b.get()) + 2 * kDevDModeChunkSize;
  PutChunk(3, std::vector<BYTE>(other, other + kDevDModeChunkSize));
  auto back = Patterned(1);
  DWORD error = 0;
  EXPECT_EQ(PrnDev_ReadBlock(printer_, back.get(), &error), kPrnDevNotRead);
  EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA));
  EXPECT_TRUE(AllZero(back.get(), sizeof(DevDMode)));

  // A set stored without a check, as an older driver left it, reads as it is.
  WCHAR check[] = u"Private DevModeCheck";
  ASSERT_EQ(PrnDev_WriteBlock(printer_, b.get()), kPrnDevOk);
  ASSERT_EQ(DeletePrinterDataW(printer_, check), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(PrnDev_ReadBlock(printer_, back.get(), nullptr), kPrnDevOk);
  EXPECT_EQ(memcmp(back.get(), b.get(), sizeof(DevDMode)), 0);
}

// The second writer of the test below, run as a process of its own: stores
// one block again and again on the printer the environment names.
TEST(PrinterDataWriter, WriterProcess) {
  const char* seed = getenv("VX_PRNDEV_WRITER_SEED");
  if (!seed) GTEST_SKIP() << "run by ConcurrentWritersNeverHandOutAMix";
  auto block = Patterned(BYTE(atoi(seed)));
  std::u16string name = u"Records Test Printer";
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE mine = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &mine, &all));
  // A write may fail while the other process holds the store; it must then
  // leave nothing that reads as a block.
  int stored = 0;
  for (int i = 0; i < 150; ++i) stored += PrnDev_WriteBlock(mine, block.get()) == kPrnDevOk;
  ClosePrinter(mine);
  EXPECT_GT(stored, 0);
}

// Two processes storing blocks of one printer at once: every read gives one
// writer's block whole, or nothing.
TEST_F(PrinterDataTest, ConcurrentWritersNeverHandOutAMix) {
  auto a = Patterned(21), b = Patterned(99);
  ASSERT_EQ(PrnDev_WriteBlock(printer_, a.get()), kPrnDevOk);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A fresh program, not a copy of this one's threads and locks.
    setenv("VX_PRNDEV_WRITER_SEED", "21", 1);
    execl("/proc/self/exe", "prndev_writer", "--gtest_filter=PrinterDataWriter.WriterProcess", static_cast<char*>(nullptr));
    _exit(127);
  }
  int whole = 0;
  int status = 0;
  bool done = false;
  for (int i = 0; i < 150 || !done; ++i) {
    if (!done) done = waitpid(child, &status, WNOHANG) == child;
    if (i > 3000) break;  // the writer hangs: give up below
    PrnDev_WriteBlock(printer_, b.get());
    auto back = std::make_unique<DevDMode>();
    if (PrnDev_ReadBlock(printer_, back.get(), nullptr) != kPrnDevOk) continue;
    ++whole;
    const bool isA = memcmp(back.get(), a.get(), sizeof(DevDMode)) == 0;
    const bool isB = memcmp(back.get(), b.get(), sizeof(DevDMode)) == 0;
    ASSERT_TRUE(isA || isB) << "read " << i << " mixes the two blocks";
  }
  if (!done) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the second writer did not finish";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GT(whole, 0);
  // Once the writers are done, the last block stored reads back whole.
  ASSERT_EQ(PrnDev_WriteBlock(printer_, b.get()), kPrnDevOk);
  auto back = std::make_unique<DevDMode>();
  ASSERT_EQ(PrnDev_ReadBlock(printer_, back.get(), nullptr), kPrnDevOk);
  EXPECT_EQ(memcmp(back.get(), b.get(), sizeof(DevDMode)), 0);
}

// Option choices are kept by position in the model's option table: a record
// counted for another table takes the model's choices, one counted for this
// table or naming no count keeps its own, and nothing else of it changes.
TEST(PrnDevFit, OptionChoicesOfAnotherTableGiveWayToTheModels) {
  auto model = std::make_unique<DevOption>();
  model->OptionCount = 16;
  for (int i = 0; i < 16; ++i) model->nOptionChoice[i] = 0;
  struct Case {
    DWORD count;
    bool replaced;
  } cases[] = {{16, false}, {18, true}, {15, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto stored = std::make_unique<DevOption>();
    stored->OptionCount = c.count;
    for (int i = 0; i < 18; ++i) stored->nOptionChoice[i] = 1;
    stored->FixSecurePrint = 1;
    auto before = std::make_unique<DevOption>(*stored);
    PrnDev_FitOptionChoices(stored.get(), model.get());
    EXPECT_EQ(stored->OptionCount, c.replaced ? 16u : c.count);
    EXPECT_EQ(stored->nOptionChoice[15], c.replaced ? 0 : 1);
    EXPECT_EQ(stored->nOptionChoice[17], c.replaced ? 0 : 1);
    EXPECT_EQ(stored->FixSecurePrint, 1);
    before->OptionCount = stored->OptionCount;
    std::memcpy(before->nOptionChoice, stored->nOptionChoice, sizeof before->nOptionChoice);
    EXPECT_EQ(std::memcmp(before.get(), stored.get(), sizeof(DevOption)), 0);
  }
}

}  // namespace
