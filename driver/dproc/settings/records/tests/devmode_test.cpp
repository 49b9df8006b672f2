// Checksum of the private section, the search for it inside a DEVMODE and the
// validity test of the driver's own DEVMODE.
#include <errhandlingapi.h>
#include <gtest/gtest.h>
#include <string.h>
#include <winerror.h>

#include <memory>
#include <string>
#include <vector>

#include "records/devmode.h"

namespace {

// Builds settings sections and whole DEVMODE buffers in memory, damages them one property at a
// time, and checks how the header, checksum, validity and search functions respond. ModelDefault
// supplies a section with a correct checksum, GoodDocDMode wraps it in a complete document, and
// DevModeWithHeaderAt makes raw buffers that hold just enough of a header to be found. A change to
// a summed byte makes the stored checksum stale, so a case that wants to test something else must
// call OEMDev_SetChecksum after its edit.
void PutU32(void *p, DWORD v) { memcpy(p, &v, 4); }

// The checksum is set last because it covers the header, nCopies and nScale; a field assigned
// after it would leave the section invalid.
OEMDEV ModelDefault() {
  OEMDEV oem{};
  OEMDev_InitHeader(&oem, "VX-C3530", "PCLXL");
  oem.nCopies = 3;
  oem.nScale = 100;
  OEMDev_SetChecksum(&oem);
  return oem;
}

// A complete, valid DocDMode for the model of ModelDefault().
std::unique_ptr<DocDMode> GoodDocDMode() {
  auto doc = std::make_unique<DocDMode>();
  memset(doc.get(), 0, sizeof(DocDMode));
  doc->dmPublic.dmSpecVersion = kDocDModeSpecVersion;
  doc->dmPublic.dmDriverVersion = kDocDModeDriverVersion;
  doc->dmPublic.dmSize = sizeof(DEVMODEW);
  doc->dmPublic.dmDriverExtra = kDocDModeDriverExtra;
  doc->dmPublic.dmFields = kDocDModeFieldsBase;
  // The section arrives with its checksum already set, so the document is valid as it stands.
  doc->oemDev = ModelDefault();
  doc->dwMagic = kDocDModeMagic;
  return doc;
}

TEST(OemDevHeader, HeaderWordsAndNamesCutToTheirFields) {
  OEMDEV oem;
  // The 0xCC fill makes bytes that OEMDev_InitHeader writes distinguishable from those it leaves
  // alone.
  memset(&oem, 0xCC, sizeof oem);
  OEMDev_InitHeader(&oem, "A-MODEL-NAME-LONGER-THAN-16", "PCLXL");
  const BYTE *raw = reinterpret_cast<const BYTE *>(&oem);
  // Little-endian words: the size 0x2040 (8256) stands at offset 0 and again at 12, around the
  // signature and the version 1.
  const BYTE head[16] = {0x40, 0x20, 0, 0, 'S', 'P', 'L', 'X', 1, 0, 0, 0, 0x40, 0x20, 0, 0};
  EXPECT_EQ(memcmp(raw, head, sizeof head), 0);
  // Each name field has 16 bytes, so 15 characters and the terminator remain.
  EXPECT_EQ(std::string(oem.szModelName), "A-MODEL-NAME-LO");
  EXPECT_EQ(std::string(oem.szPDLName), "PCLXL");
  // "PCLXL" fills five bytes; a zero in the last byte of its field shows that the rest is cleared
  // rather than left at 0xCC.
  EXPECT_EQ(raw[32 + 15], 0);
  EXPECT_EQ(raw[48], 0xCC);  // nothing past the header
  OEMDev_InitHeader(nullptr, "x", "y");
}

TEST(OemDevChecksum, SumsTheWordsBeforeTheChecksumField) {
  auto oem = std::make_unique<OEMDEV>();
  memset(oem.get(), 0, sizeof(OEMDEV));
  BYTE *raw = reinterpret_cast<BYTE *>(oem.get());
  // The checksum field at 8248 must not enter its own sum, or storing the result would change the
  // next calculation.
  PutU32(raw + 8248, 0xDEADBEEF);
  EXPECT_EQ(OEMDev_CalcChecksum(oem.get()), 0u);
  raw[8252] = 0x7F;  // the reserved bytes after the checksum are not summed
  EXPECT_EQ(OEMDev_CalcChecksum(oem.get()), 0u);

  // Words are little-endian and the sum wraps around.
  PutU32(raw + 0, 0xFFFFFFFF);
  // The last summed word: 0xFFFFFFFF + 2 wraps to 1, and the 0x100 added below makes 0x101.
  PutU32(raw + 8244, 2);
  raw[1001] = 0x01;  // word at 1000, byte 1: adds 0x100
  EXPECT_EQ(OEMDev_CalcChecksum(oem.get()), 0x101u);
  EXPECT_EQ(OEMDev_CalcChecksum(nullptr), 0u);
}

TEST(OemDevChecksum, AnyChangedByteFailsAndARenewedChecksumPasses) {
  OEMDEV oem = ModelDefault();
  ASSERT_TRUE(OEMDev_ChecksumValid(&oem));
  BYTE *raw = reinterpret_cast<BYTE *>(&oem);
  // Covers the first byte, one inside the header, one in the middle and the last byte before the
  // checksum field. Flipping one bit changes a single word, so the 32-bit sum must differ.
  for (size_t at : {size_t(0), size_t(13), size_t(4001), size_t(8247)}) {
    SCOPED_TRACE(at);
    OEMDEV changed = oem;
    reinterpret_cast<BYTE *>(&changed)[at] ^= 0x40;
    EXPECT_FALSE(OEMDev_ChecksumValid(&changed));
    OEMDev_SetChecksum(&changed);
    EXPECT_TRUE(OEMDev_ChecksumValid(&changed));
  }
  // Bytes 8252 to 8255 follow the checksum and are not summed, so the old checksum still holds.
  raw[8253] ^= 0xFF;
  EXPECT_TRUE(OEMDev_ChecksumValid(&oem));
  OEMDev_SetChecksum(nullptr);  // no effect, no crash
  EXPECT_FALSE(OEMDev_ChecksumValid(nullptr));
}

TEST(UdcCheckDevMode, TellsTheDriversOwnDevModeFromOthers) {
  const OEMDEV model = ModelDefault();
  struct Case {
    const char *what;
    void (*spoil)(DocDMode &);
    size_t shortBy;
    bool valid;
  };
  // Cases that edit oemDev renew the checksum unless the stale checksum is itself the subject, so
  // that a rejection comes from the named property and not from the sum.
  const Case cases[] = {
      {"intact", [](DocDMode &) {}, 0, true},
      {"spec version", [](DocDMode &d) { d.dmPublic.dmSpecVersion = 0x0400; }, 0, false},
      {"driver version", [](DocDMode &d) { d.dmPublic.dmDriverVersion = 0x0200; }, 0, false},
      {"public size", [](DocDMode &d) { d.dmPublic.dmSize = 156; }, 0, false},
      {"driver extra", [](DocDMode &d) { d.dmPublic.dmDriverExtra = 8264; }, 0, false},
      {"magic", [](DocDMode &d) { d.dwMagic = 0x28116118; }, 0, false},
      {"section size", [](DocDMode &d) { d.oemDev.dwSize2 = 8252; OEMDev_SetChecksum(&d.oemDev); }, 0, false},
      {"another model", [](DocDMode &d) { strcpy(d.oemDev.szModelName, "VX-C3531"); OEMDev_SetChecksum(&d.oemDev); }, 0, false},
      {"model name prefix", [](DocDMode &d) { d.oemDev.szModelName[7] = 0; OEMDev_SetChecksum(&d.oemDev); }, 0, false},
      {"another language", [](DocDMode &d) { strcpy(d.oemDev.szPDLName, "PS"); OEMDev_SetChecksum(&d.oemDev); }, 0, false},
      {"changed setting, old checksum", [](DocDMode &d) { d.oemDev.nCopies = 4; }, 0, false},
      {"changed setting, new checksum", [](DocDMode &d) { d.oemDev.nCopies = 4; OEMDev_SetChecksum(&d.oemDev); }, 0, true},
      {"signature is not tested", [](DocDMode &d) { d.oemDev.dwSignature = 0; OEMDev_SetChecksum(&d.oemDev); }, 0, true},
      {"short buffer", [](DocDMode &) {}, 1, false},
      {"public part only", [](DocDMode &) {}, sizeof(DocDMode) - sizeof(DEVMODEW), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spoils a fresh document, so no damage carries over to the next one.
    auto doc = GoodDocDMode();
    c.spoil(*doc);
    EXPECT_EQ(Udc_CheckDevMode(&doc->dmPublic, sizeof(DocDMode) - c.shortBy, &model), c.valid);
  }
  auto doc = GoodDocDMode();
  EXPECT_FALSE(Udc_CheckDevMode(nullptr, sizeof(DocDMode), &model));
  EXPECT_FALSE(Udc_CheckDevMode(&doc->dmPublic, sizeof(DocDMode), nullptr));
}

// A DEVMODE of `extra` driver-extra bytes with a section header at `at`.
std::vector<BYTE> DevModeWithHeaderAt(size_t extra, std::vector<size_t> at) {
  // The buffer starts zeroed and each header gets only its first three words, which is enough for
  // the search to match. Positions count from the end of the public part, and a position needs 12
  // bytes of driver extra behind it.
  std::vector<BYTE> buf(sizeof(DEVMODEW) + extra, 0);
  auto *dm = reinterpret_cast<DEVMODEW *>(buf.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = WORD(extra);
  for (size_t a : at) {
    BYTE *p = buf.data() + sizeof(DEVMODEW) + a;
    PutU32(p, kOemDevSize);
    PutU32(p + 4, kOemDevSignature);
    PutU32(p + 8, kOemDevVersion);
  }
  return buf;
}

TEST(OemDevFind, FindsTheFirstWholeSectionInsideTheDriverExtraBytes) {
  struct Case {
    const char *what;
    size_t extra;
    std::vector<size_t> at;
    size_t cutBuffer;    // bytes missing from the readable buffer
    long found;          // position, or -1
    DWORD lastError;     // after a miss (0x1234 = untouched)
  };
  // A hit needs 8256 bytes from its position to the end of the driver extra. At 4 the section ends
  // at 8260 of 8268 and fits; at 20 only 8248 bytes are left, so it is refused. Fewer than 12
  // bytes of driver extra give a miss that leaves the last error alone.
  const Case cases[] = {
      {"at the start", 8268, {4}, 0, 4, 0},
      {"unaligned", 8268, {1}, 0, 1, 0},
      {"first of two", 8300, {3, 30}, 0, 3, 0},
      {"none", 8268, {}, 0, -1, ERROR_INVALID_DATA},
      {"11 bytes of driver extra", 11, {}, 0, -1, 0x1234},
      {"12 bytes of driver extra", 12, {0}, 0, -1, ERROR_INVALID_DATA},
      {"section would run past the driver extra", 8268, {20}, 0, -1, ERROR_INVALID_DATA},
      {"sizes larger than the buffer", 8268, {4}, 100, -1, ERROR_INVALID_DATA},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto buf = DevModeWithHeaderAt(c.extra, c.at);
    // The marker 0x1234 shows whether a miss wrote the last error; on a hit the last error is not
    // compared.
    SetLastError(0x1234);
    if (c.found >= 0) SetLastError(0);
    auto *dm = reinterpret_cast<DEVMODEW *>(buf.data());
    // The size passed may be smaller than what dmSize and dmDriverExtra claim, which is how the
    // case with 100 missing bytes is made.
    OEMDEV *oem = OEMDev_FindInDevMode(dm, buf.size() - c.cutBuffer);
    if (c.found < 0) {
      EXPECT_EQ(oem, nullptr);
      EXPECT_EQ(GetLastError(), c.lastError);
    } else {
      EXPECT_EQ(reinterpret_cast<BYTE *>(oem), buf.data() + sizeof(DEVMODEW) + c.found);
    }
  }
  SetLastError(0);
  EXPECT_EQ(OEMDev_FindInDevMode(static_cast<DEVMODEW *>(nullptr), 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
