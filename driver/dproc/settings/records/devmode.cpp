// Checksum of the private section, the search for it inside a DEVMODE and the
// test that tells the driver's own DEVMODE from any other.
#include "records/devmode.h"

#include <errhandlingapi.h>
#include <string.h>
#include <winerror.h>

namespace {

DWORD ReadU32(const void *p) {
  DWORD v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Compares two zero-terminated byte strings held in fixed fields of `n`
// bytes; a field without a terminator counts up to its end.
bool SameFixedText(const CHAR *a, const CHAR *b, size_t n) {
  size_t la = strnlen(a, n), lb = strnlen(b, n);
  return la == lb && memcmp(a, b, la) == 0;
}

// Copies a name into a fixed field of `n` bytes: at most n - 1 bytes, the
// rest zero.
void PutFixedText(CHAR *field, size_t n, const char *text) {
  memset(field, 0, n);
  if (text) memcpy(field, text, strnlen(text, n - 1));
}

}  // namespace

void OEMDev_InitHeader(OEMDEV *oem, const char *modelName, const char *pdlName) {
  if (!oem) return;
  oem->dwSize = kOemDevSize;
  oem->dwSignature = kOemDevSignature;
  oem->dwVersion = kOemDevVersion;
  oem->dwSize2 = kOemDevSize;
  PutFixedText(oem->szModelName, sizeof oem->szModelName, modelName);
  PutFixedText(oem->szPDLName, sizeof oem->szPDLName, pdlName);
}

DWORD OEMDev_CalcChecksum(const OEMDEV *oem) {
  if (!oem) return 0;
  const BYTE *p = reinterpret_cast<const BYTE *>(oem);
  DWORD sum = 0;  // unsigned: wraps around by definition
  for (size_t i = 0; i < kOemDevChecksumWords; ++i) sum += ReadU32(p + 4 * i);
  return sum;
}

void OEMDev_SetChecksum(OEMDEV *oem) {
  if (!oem) return;
  DWORD sum = OEMDev_CalcChecksum(oem);
  memcpy(reinterpret_cast<BYTE *>(oem) + kOemDevChecksumOffset, &sum, sizeof sum);
}

bool OEMDev_ChecksumValid(const OEMDEV *oem) {
  if (!oem) return false;
  return ReadU32(reinterpret_cast<const BYTE *>(oem) + kOemDevChecksumOffset) ==
         OEMDev_CalcChecksum(oem);
}

bool CarbonCopy_LacksTray(const OemCarbonCopyTBL &cc) {
  return cc.bCarbonCopy && !(cc.bCopyTray1 || cc.bCopyTray2 || cc.bCopyTray3 || cc.bCopyTray4 || cc.bCopyTray5 ||
                             cc.bCopyTrayLCT || cc.bCopyTrayManual);
}

void CarbonCopy_SwitchOff(OemCarbonCopyTBL &cc, const OemCarbonCopyTBL &defaults) {
  cc.bCarbonCopy = 0;
  cc.nCopyOrder = defaults.nCopyOrder;
  cc.bCopyTray1 = defaults.bCopyTray1, cc.bCopyTray2 = defaults.bCopyTray2, cc.bCopyTray3 = defaults.bCopyTray3;
  cc.bCopyTray4 = defaults.bCopyTray4, cc.bCopyTray5 = defaults.bCopyTray5;
  cc.bCopyTrayLCT = defaults.bCopyTrayLCT, cc.bCopyTrayManual = defaults.bCopyTrayManual;
}

const OEMDEV *OEMDev_FindInDevMode(const DEVMODEW *dm, size_t cbAvail) {
  if (!dm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (cbAvail < offsetof(DEVMODEW, dmFields)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const size_t pub = dm->dmSize, extra = dm->dmDriverExtra;
  if (extra < 12) return nullptr;
  // The header and the driver-extra bytes it names must lie in the buffer.
  if (pub < offsetof(DEVMODEW, dmFields) || pub + extra > cbAvail) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const BYTE *base = reinterpret_cast<const BYTE *>(dm) + pub;
  // Only positions where the whole section fits inside the driver-extra
  // bytes can hold it.
  for (size_t pos = 0; pos < extra - 12 && pos + sizeof(OEMDEV) <= extra; ++pos) {
    if (ReadU32(base + pos) == kOemDevSize && ReadU32(base + pos + 4) == kOemDevSignature &&
        ReadU32(base + pos + 8) == kOemDevVersion)
      return reinterpret_cast<const OEMDEV *>(base + pos);
  }
  SetLastError(ERROR_INVALID_DATA);
  return nullptr;
}

OEMDEV *OEMDev_FindInDevMode(DEVMODEW *dm, size_t cbAvail) {
  return const_cast<OEMDEV *>(OEMDev_FindInDevMode(static_cast<const DEVMODEW *>(dm), cbAvail));
}

OEMDEV *FindOEMDevPtr_Impl(DEVMODEW *dm) {
  if (!dm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (dm->dmDriverExtra < 12) return nullptr;
  return OEMDev_FindInDevMode(dm, size_t(dm->dmSize) + dm->dmDriverExtra);
}

bool Udc_CheckDevMode(const DEVMODEW *dm, size_t cbAvail, const OEMDEV *modelDefault) {
  if (!dm || !modelDefault || cbAvail < sizeof(DocDMode)) return false;
  const DocDMode *doc = reinterpret_cast<const DocDMode *>(dm);
  if (dm->dmSpecVersion != kDocDModeSpecVersion) return false;
  if (dm->dmDriverVersion != kDocDModeDriverVersion) return false;
  if (dm->dmSize != sizeof(DEVMODEW)) return false;
  if (dm->dmDriverExtra != kDocDModeDriverExtra) return false;
  if (ReadU32(&doc->dwMagic) != kDocDModeMagic) return false;
  const OEMDEV &oem = doc->oemDev;
  if (ReadU32(&oem.dwSize2) != kOemDevSize) return false;
  if (!SameFixedText(oem.szModelName, modelDefault->szModelName, sizeof oem.szModelName)) return false;
  if (!SameFixedText(oem.szPDLName, modelDefault->szPDLName, sizeof oem.szPDLName)) return false;
  return OEMDev_ChecksumValid(&oem);
}
