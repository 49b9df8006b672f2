// Overlay form files: the header format, writing the body at job end,
// loading a registered form and executing it on replayed pages.
#include "overlay_form.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/state/gfx_state.h"
#include "jobinfo/job_state.h"
#include "output/xl_encoder.h"
#include "context/model_context.h"
#include "jobinfo/geometry.h"
#include "overlay_forms/overlay_forms.h"
#include "page/layout.h"
#include "stringapiset.h"
#include "user_helpers/user_helpers.h"

namespace vx::render {

namespace {

// Bodies are read and written in pieces of this size. A body at the 64 MiB limit of kMaxFormBody
// is 1024 full pieces.
constexpr DWORD kPiece = 64 * 1024;

// Other readers may hold the file at the same time, but not a writer. Failure comes back as
// INVALID_HANDLE_VALUE, not null, and that is what the callers test for.
HANDLE OpenForReading(const char16_t* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The captured bytes of a spool buffer as a stream definition's source.
class SpoolSource : public XlChunkSource {
 public:
  explicit SpoolSource(SpoolBuffer* b) : b_(b) {}
  uint32_t Size() const override { return b_->highWater; }
  bool Read(uint32_t offset, void* out, uint32_t length) override {
    uint32_t got = 0;
    // A short read is a failure even when Spool_ReadAt itself succeeds, so a partly filled piece
    // is not taken for stream data.
    return Spool_ReadAt(b_, offset, out, length, &got) && got == length;
  }

 private:
  SpoolBuffer* b_;
};

// Defining and executing both build the name here, so they agree: position 0 gives "O0".
std::string StreamName(int32_t position) { return "O" + std::to_string(position); }

// Loads form `position` + 1 into `work` and defines it as "O<position>".
bool DefineForm(PDEV* pdev, SpoolBuffer* work, int32_t position) {
  // A form with an empty body is defined all the same: its pages print no form.
  if (position < 0 || !Stamp_LoadOverlayForm(pdev, work, position)) return false;
  // The source holds just the pointer, so `work` must keep the body until XL_DefineStream has
  // returned. The reset comes after it, whether or not the definition succeeded, and leaves the
  // buffer empty for the next form.
  SpoolSource source(work);
  GfxOut out(pdev);
  const bool ok = XL_DefineStream(out, StreamName(position), source);
  Spool_Reset(work, true);
  return ok;
}

}  // namespace

bool Stamp_IsFormFileHandle(HANDLE file) {
  if (!file || file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK) return false;
  // Moving by zero from the current place changes nothing and returns the position. The disk file
  // test stands before it because pipes and consoles have no such position.
  const DWORD at = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  LARGE_INTEGER size{};
  if (at == INVALID_SET_FILE_POINTER || !GetFileSizeEx(file, &size)) return false;
  // The position alone would not do, since a pointer can stand beyond the end of a file. Position
  // 224 in a file of 224 bytes passes, in a file of 200 bytes it does not.
  return (at == kFormHeaderV1 || at == kFormHeaderV2) && size.QuadPart >= at;
}

int32_t Stamp_WriteOverlayFormFile(PDEV* pdev, const SpooledPageRecord* record) {
  if (!pdev || pdev->noOutput) return 0;
  HANDLE file = pdev->formFile;
  if (!file || file == INVALID_HANDLE_VALUE) return 0;
  // A missing record or an unfit handle only clears `ok`. The loop is then skipped and control
  // still reaches CloseHandle.
  bool ok = record && record->buffer && Stamp_IsFormFileHandle(file);
  std::vector<uint8_t> piece(ok ? kPiece : 0);
  for (uint32_t done = 0; ok && done < record->length;) {
    // With a length of 150000 the pieces are 65536, 65536 and 18928 bytes.
    const uint32_t want = record->length - done < kPiece ? record->length - done : kPiece;
    uint32_t got = 0;
    if (!Spool_ReadAt(record->buffer, record->start + done, piece.data(), want, &got) || got != want) {
      ok = false;
      break;
    }
    // A short write goes on with the rest of the piece; nothing written fails.
    for (uint32_t at = 0; at < want;) {
      DWORD wrote = 0;
      if (!WriteFile(file, piece.data() + at, want - at, &wrote, nullptr) || wrote == 0) {
        ok = false;
        break;
      }
      at += wrote;
    }
    done += want;
  }
  CloseHandle(file);
  // The closed handle is forgotten at once, so a second call returns 0 at the top instead of using
  // it again.
  pdev->formFile = INVALID_HANDLE_VALUE;
  return ok ? 1 : 0;
}

// One ReadFile may deliver less than was asked, hence the loop. Reaching the end of the file early
// still returns 1, so a caller that needs all the bytes must compare `*read` with `count`.
int32_t Stamp_ReadExact(HANDLE file, void* buffer, DWORD count, DWORD* read) {
  DWORD total = 0;
  while (total < count) {
    DWORD got = 0;
    if (!ReadFile(file, static_cast<uint8_t*>(buffer) + total, count - total, &got, nullptr)) {
      if (read) *read = total;
      return 0;
    }
    if (got == 0) break;
    total += got;
  }
  if (read) *read = total;
  return 1;
}

int32_t Stamp_ReadFormHeader(const char16_t* path, OverlayFormHeader* out) {
  if (!path || !out) return 0;
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return 0;
  OverlayFormHeader h{};
  DWORD got = 0;
  // The first 8 bytes hold the magic, the version and the header size, which is enough to know how
  // much more to read.
  bool ok = Stamp_ReadExact(file, &h, 8, &got) && got == 8 && std::memcmp(h.magic, "VFM1", 4) == 0 &&
            Form_HeaderSizeFits(h.version, h.headerSize);
  if (ok) {
    // The size must be checked before this read: 96 leaves 88 bytes and 224 leaves 216, which just
    // fills the struct. After a version 1 header the wide name stays zero from the initialisation
    // of `h`.
    const DWORD rest = h.headerSize - 8u;
    ok = Stamp_ReadExact(file, reinterpret_cast<uint8_t*>(&h) + 8, rest, &got) && got == rest;
  }
  CloseHandle(file);
  // The caller's struct is written only once the whole header was read, so a failed call leaves it
  // unchanged.
  if (!ok) return 0;
  // Names are terminated within their fields.
  h.name[63] = 0;
  h.wideName[63] = 0;
  *out = h;
  return 1;
}

int32_t Stamp_ReadFormBody(const char16_t* path, uint32_t headerSize, SpoolBuffer* buffer) {
  if (!path || !buffer) return 0;
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // Seeking past the end is no error. The first read then returns no bytes, and the result is an
  // empty body with success.
  if (SetFilePointer(file, static_cast<LONG>(headerSize), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    CloseHandle(file);
    return 0;
  }
  std::vector<uint8_t> piece(kPiece);
  uint32_t offset = 0;
  int32_t ok = 1;
  for (;;) {
    DWORD got = 0;
    if (!Stamp_ReadExact(file, piece.data(), kPiece, &got)) {
      ok = 0;
      break;
    }
    // The sum is made in 64 bits so it cannot wrap. A body of exactly 64 MiB passes and one more
    // byte fails.
    if (got && (offset + uint64_t{got} > kMaxFormBody)) {
      // A form is one page: a body this large is not loaded at all.
      Spool_Reset(buffer, true);
      ok = 0;
      break;
    }
    if (got && !Spool_WriteAt(buffer, offset, piece.data(), got)) {
      ok = 0;
      break;
    }
    offset += got;
    // Stamp_ReadExact comes back short only at the end of the file, so a short piece is the last
    // one. A body that is an exact multiple of 64 KiB takes one more read, which returns 0 bytes.
    if (got < kPiece) break;
  }
  CloseHandle(file);
  return ok;
}

std::u16string Stamp_FormListKey(const char16_t* vendor, const char16_t* driver, const char16_t* printerName) {
  if (!vendor || !*vendor || !driver || !*driver || !printerName) return {};
  while (*printerName == u'\\') ++printerName;
  // This test follows the stripping, so a name made of backslashes alone counts as missing too.
  if (!*printerName) return {};
  // The interface module registers the forms under the resolved name.
  WCHAR resolved[260];
  // If the name cannot be resolved, or resolves to nothing, the stripped name is used as it is.
  const char16_t* name = Prn_NormalizePrinterName(printerName, nullptr, resolved, 260) == ERROR_SUCCESS && *resolved
                             ? resolved
                             : printerName;
  return u"Software\\" + std::u16string(vendor) + u"\\" + driver + u"\\" + name;
}

int32_t Stamp_GetFormPath(HANDLE printer, const char16_t* vendor, int32_t number, char16_t* path, size_t capacity) {
  if (!path || capacity == 0) return 0;
  // The output is emptied first, so a failed call with a usable buffer leaves an empty string
  // there.
  path[0] = 0;
  WCHAR printerName[260], driverName[260];
  if (!printer || !vendor || !Cmn_GetPrinterName(printer, printerName, 260) ||
      !Cmn_GetDriverName(printer, driverName, 260))
    return 0;
  const std::u16string key = Stamp_FormListKey(vendor, driverName, printerName);
  HKEY h = nullptr;
  if (key.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
  char name[24];
  std::snprintf(name, sizeof name, "Form%d", number);
  char16_t value[24] = {};
  for (size_t i = 0; name[i]; ++i) value[i] = static_cast<char16_t>(name[i]);
  char16_t text[261] = {};
  // 520 bytes are 260 characters, which leaves text[260] free for a terminator. Registry strings
  // may be stored without one.
  DWORD type = 0, bytes = 520;
  const LONG r = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return 0;
  text[260] = 0;
  // `bytes` now holds the size of the value: 30 bytes put the terminator at text[15].
  text[bytes / 2 < 260 ? bytes / 2 : 260] = 0;
  size_t n = 0;
  while (text[n] && n < 259) ++n;
  // A path that does not fit with its terminator is refused, not cut: 259 characters need a
  // capacity of 260.
  if (n == 0 || n + 1 > capacity) return 0;
  std::memcpy(path, text, n * sizeof(char16_t));
  path[n] = 0;
  return 1;
}

int32_t Stamp_LoadOverlayForm(PDEV* pdev, SpoolBuffer* buffer, int32_t index) {
  if (!pdev || !buffer || index < 0) return 0;
  ModelContext* ctx = Ctx_Current();
  char16_t path[260];
  OverlayFormHeader header;
  if (!ctx || !Stamp_GetFormPath(pdev->printer, ctx->vendorKeyName, index + 1, path, 260) ||
      !Stamp_ReadFormHeader(path, &header))
    return 0;
  // The old contents go only after the path and the header have proved good. Index 0 loads the
  // value "Form1".
  Spool_Reset(buffer, true);
  return Stamp_ReadFormBody(path, header.headerSize, buffer);
}

int32_t Stamp_DefineOverlayStreams(PDEV* pdev, SpoolBuffer* work) {
  if (!pdev || !work) return 0;
  OEMDEV& s = pdev->settings.docDMode.oemDev;
  // Each form on its own: the pages of a form that could not be loaded get
  // none, the others still get theirs.
  if (DefineForm(pdev, work, s.nFormListPos)) pdev->decor.overlayStreams |= kFirstFormDefined;
  // When both positions are equal, one stream serves both and only the first flag is set. The
  // first test in Stamp_ExecOverlayStream then accepts the position.
  if (s.bEnable2p && s.nFormListPos2p != s.nFormListPos) {
    if (DefineForm(pdev, work, s.nFormListPos2p)) pdev->decor.overlayStreams |= kSecondFormDefined;
    else s.bEnable2p = 0;
  }
  return pdev->decor.overlayStreams ? 1 : 0;
}

// A page that takes no form is a success and returns 1. 0 means a null device or a stream that was
// not defined.
int32_t Stamp_ExecPageOverlay(PDEV* pdev) {
  if (!pdev) return 0;
  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  if (s.nFormListPos == -1) return 1;
  // With nDuplex 1 the side counter moves two per sheet: side 4 is page 4 / 2 + 1 = 3. Otherwise
  // each side is a page, and side 4 is page 5.
  int32_t page = static_cast<int32_t>(s.nDuplex == 1 ? pdev->pageSide / 2 : pdev->pageSide) + 1;
  // A front cover in mode 1 is left out of the count. With nDuplex 1 the first sheet gives 1 - 1 =
  // 0 and gets no form, and the next one is page 1.
  if (Job_IsFrontCover(pdev) && s.nFrontCoverMode == 1) page -= s.nDuplex == 1 ? 1 : 2;
  if (page <= 0) return 1;
  int32_t position = -1;
  switch (s.nOverlay) {
    // If the second form failed to load, bEnable2p was cleared when the streams were defined, and
    // the first form goes on every page.
    case 2: position = page >= 2 && s.bEnable2p ? s.nFormListPos2p : s.nFormListPos; break;
    case 3: position = page == 1 ? s.nFormListPos : -1; break;
    case 4: position = page % 2 == 0 ? s.nFormListPos : -1; break;
    case 5: position = page % 2 == 1 ? s.nFormListPos : -1; break;
    default: break;
  }
  return position < 0 ? 1 : Stamp_ExecOverlayStream(pdev, position);
}

int32_t Stamp_ExecOverlayStream(PDEV* pdev, int32_t position) {
  if (!pdev || position < 0) return 0;
  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  const uint8_t defined = pdev->decor.overlayStreams;
  // Each position is checked against its own flag, so a stream that was not defined is refused
  // before any operator is written.
  if (!((position == s.nFormListPos && (defined & kFirstFormDefined)) ||
        (position == s.nFormListPos2p && (defined & kSecondFormDefined))))
    return 0;
  GfxOut out(pdev);
  // The transform, clip, origin and scale set below hold only until PopGS, so the page's own
  // drawing is not shifted by the form.
  XL_WriteOperator(out, xlop::PushGS);
  XL_WriteOperator(out, xlop::SetPageDefaultCTM);
  if (s.nFormLaying == 1) XL_WriteOperator(out, xlop::SetClipToPage);
  // The form stands where the page's own drawing stands.
  int16_t x, y;
  // logicalPage may still be 0, and subtracting 1 from it would wrap to a huge index.
  Job_GetPlainPageOrigin(pdev, pdev->logicalPage ? pdev->logicalPage - 1u : 0u, &x, &y);
  XL_SetPageOrigin(out, x, y);
  if (s.nBindingMode == 1) {
    const int32_t b = Job_GetBindingScale(pdev);
    XL_SetPageScale(out, b, b);
  }
  XL_ExecStream(out, StreamName(position));
  XL_PopGS(out);
  return 1;
}

}  // namespace vx::render
