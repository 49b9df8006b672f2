// Reading and writing the printer settings block in printer data.
#include "records/prndev.h"

#include <string.h>
#include <winerror.h>
#include <winspool.h>

#include <memory>
#include <mutex>

namespace {

// Behind the seven chunks the writer stores a check of the whole block, so
// that a set whose chunks come from two writes (two processes storing at
// once, or a write that stopped half-way) reads as absent instead of as a
// block of mixed settings.  A set stored without a check (by an older
// driver) reads as it is.
const char16_t kCheckValue[] = u"Private DevModeCheck";
constexpr uint32_t kCheckMagic = 0x4B434456;  // "VDCK"

struct BlockCheck {
  uint32_t magic;
  uint32_t hash;
};
static_assert(sizeof(BlockCheck) == 8);

uint32_t BlockHash(const DevDMode &block) {
  uint32_t h = 2166136261u;  // FNV-1a
  const BYTE *p = reinterpret_cast<const BYTE *>(&block);
  for (size_t i = 0; i < sizeof block; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Writers of this process store one block at a time.
std::mutex g_writeLock;

}  // namespace

void PrnDev_ChunkValueName(int n, WCHAR *name) {
  static const char16_t kPrefix[] = u"Private DevMode";
  size_t len = sizeof(kPrefix) / sizeof(kPrefix[0]) - 1;
  memcpy(name, kPrefix, len * sizeof(WCHAR));
  name[len] = WCHAR(u'0' + (n / 10) % 10);
  name[len + 1] = WCHAR(u'0' + n % 10);
  name[len + 2] = 0;
}

int PrnDev_ReadBlock(HANDLE printer, DevDMode *dst, DWORD *error) {
  if (!dst) {
    if (error) *error = ERROR_INVALID_PARAMETER;
    return kPrnDevNotRead;
  }
  memset(dst, 0, sizeof *dst);
  BYTE *out = reinterpret_cast<BYTE *>(dst);
  DWORD at = 0;
  DWORD failure = ERROR_SUCCESS;
  for (int n = 1; n <= kDevDModeChunkCount; ++n) {
    WCHAR name[20];
    PrnDev_ChunkValueName(n, name);
    const DWORD want = PrnDev_ChunkSize(n);
    DWORD type = 0, got = 0;
    DWORD rc = GetPrinterDataW(printer, name, &type, out + at, want, &got);
    if (rc != ERROR_SUCCESS) {
      failure = rc;
      break;
    }
    // A short chunk would shift every later byte of the block.
    if (got != want) {
      failure = ERROR_INVALID_DATA;
      break;
    }
    at += got;
  }
  if (failure == ERROR_SUCCESS) {
    BlockCheck check{};
    DWORD type = 0, got = 0;
    WCHAR name[sizeof kCheckValue / sizeof kCheckValue[0]];
    memcpy(name, kCheckValue, sizeof kCheckValue);
    const DWORD rc = GetPrinterDataW(printer, name, &type, reinterpret_cast<BYTE *>(&check), sizeof check, &got);
    if (rc == ERROR_SUCCESS && (got != sizeof check || check.magic != kCheckMagic || check.hash != BlockHash(*dst)))
      failure = ERROR_INVALID_DATA;
  }
  if (failure != ERROR_SUCCESS) {
    memset(dst, 0, sizeof *dst);
    if (error) *error = failure;
    return kPrnDevNotRead;
  }
  return kPrnDevOk;
}

int PrnDev_WriteBlock(HANDLE printer, const DevDMode *src) {
  if (!src) return kPrnDevNotWritten;
  // The spooler call takes a writable buffer; give it a copy.
  auto copy = std::make_unique<DevDMode>(*src);
  BYTE *in = reinterpret_cast<BYTE *>(copy.get());
  BlockCheck check{kCheckMagic, BlockHash(*copy)};
  std::lock_guard<std::mutex> hold(g_writeLock);
  for (int n = 1; n <= kDevDModeChunkCount; ++n) {
    WCHAR name[20];
    PrnDev_ChunkValueName(n, name);
    DWORD rc = SetPrinterDataW(printer, name, REG_BINARY, in + DWORD(n - 1) * kDevDModeChunkSize,
                               PrnDev_ChunkSize(n));
    if (rc != ERROR_SUCCESS) return kPrnDevNotWritten;
  }
  WCHAR name[sizeof kCheckValue / sizeof kCheckValue[0]];
  memcpy(name, kCheckValue, sizeof kCheckValue);
  if (SetPrinterDataW(printer, name, REG_BINARY, reinterpret_cast<BYTE *>(&check), sizeof check) != ERROR_SUCCESS)
    return kPrnDevNotWritten;
  return kPrnDevOk;
}

int PrnDev_GetDevOption(HANDLE printer, DevOption *dst, const DevOption *modelDefault) {
  if (!dst) return kPrnDevNotRead;
  auto block = std::make_unique<DevDMode>();
  DWORD error = ERROR_SUCCESS;
  if (PrnDev_ReadBlock(printer, block.get(), &error) == kPrnDevOk) {
    PrnDev_FitOptionChoices(&block->devOption, modelDefault);
    memcpy(dst, &block->devOption, sizeof *dst);
    return kPrnDevOk;
  }
  // No block yet, or one that is not whole: the model's defaults stand in.
  if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_DATA) && modelDefault) {
    memcpy(dst, modelDefault, sizeof *dst);
    return kPrnDevOk;
  }
  return kPrnDevNotRead;
}

void PrnDev_FitOptionChoices(DevOption *stored, const DevOption *modelDefault) {
  if (!stored || !modelDefault || !modelDefault->OptionCount || !stored->OptionCount) return;
  if (stored->OptionCount == modelDefault->OptionCount) return;
  stored->OptionCount = modelDefault->OptionCount;
  memcpy(stored->nOptionChoice, modelDefault->nOptionChoice, sizeof stored->nOptionChoice);
}

int PrnDev_SetDevOption(HANDLE printer, const DevOption *src) {
  if (!src) return kPrnDevNotWritten;
  auto block = std::make_unique<DevDMode>();
  DWORD error = ERROR_SUCCESS;
  if (PrnDev_ReadBlock(printer, block.get(), &error) != kPrnDevOk) return kPrnDevNotWritten;
  memcpy(&block->devOption, src, sizeof *src);
  return PrnDev_WriteBlock(printer, block.get());
}

BOOL Udc_WritePrivateDevModeData(const WorkDevMode *w, HANDLE printer, const WCHAR *printerName) {
  (void)printerName;
  if (!w) return FALSE;
  return PrnDev_WriteBlock(printer, &w->devDMode) == kPrnDevOk ? TRUE : FALSE;
}

int ZUDEROV_WriteDevMode(HANDLE printer, int alsoGlobal, DEVMODEW *dm) {
  if (!dm) return kPrnDevDefaultNotStored;
  // The caller hands a whole DEVMODE: its own sizes tell how far it reaches.
  if (OEMDEV *oem = OEMDev_FindInDevMode(dm, size_t(dm->dmSize) + dm->dmDriverExtra)) OEMDev_SetChecksum(oem);
  PRINTER_INFO_9W user{dm};
  if (!SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&user), 0)) return kPrnDevDefaultNotStored;
  if (alsoGlobal) {
    PRINTER_INFO_8W global{dm};
    if (!SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&global), 0)) return kPrnDevDefaultNotStored;
  }
  return kPrnDevOk;
}
