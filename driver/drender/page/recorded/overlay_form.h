// Overlay form files: a page kept in a file that later jobs print beneath or
// over their own pages.  The interface module writes a new file's header and
// hands over the open file; at the end of the job the recorded form page
// becomes the file's body.  A job that prints with forms loads each form's
// body and defines it as the stream "O<position>", which its pages execute.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdev.h"
#include "output/spool.h"
#include "windows.h"

namespace vx::render {

#pragma pack(push, 1)
struct OverlayFormHeader {
  char magic[4];          // "VFM1"
  uint16_t version;       // 1 or 2
  uint16_t headerSize;    // 96 (version 1) or 224 (version 2)
  uint8_t zero8[8];
  char name[64];          // ANSI, empty when only the wide name can hold it
  int32_t paperWidth;     // the making job's output paper (0.1 mm)
  int32_t paperHeight;
  uint16_t colour;        // 1 monochrome, 2 colour
  uint16_t orientation;   // 1 portrait, 2 landscape
  uint16_t resolution;    // dots per inch
  uint16_t zero94;
  char16_t wideName[64];  // version 2 only
};
#pragma pack(pop)
static_assert(sizeof(OverlayFormHeader) == 224);
static_assert(offsetof(OverlayFormHeader, name) == 16 && offsetof(OverlayFormHeader, paperWidth) == 80);
static_assert(offsetof(OverlayFormHeader, colour) == 88 && offsetof(OverlayFormHeader, wideName) == 96);

constexpr uint16_t kFormHeaderV1 = 96, kFormHeaderV2 = 224;
// The largest form body a job loads (a form is one page).
constexpr uint32_t kMaxFormBody = 64u << 20;

// A handle the job may write a form body into: a disk file standing right
// after a form header (at byte 96 or 224 of a file at least that long).
bool Stamp_IsFormFileHandle(HANDLE file);

// At job end: the recorded form page into the form file after its header,
// in pieces of at most 64 KiB; the file is closed in every case once writing
// was tried, and the PDEV holds no form file after it.  0 when output is
// cancelled, no form file was handed over, or a read or write fails.
int32_t Stamp_WriteOverlayFormFile(PDEV* pdev, const SpooledPageRecord* record);

// ReadFile until `count` bytes are read or the file ends; 0 when a read fails.
int32_t Stamp_ReadExact(HANDLE file, void* buffer, DWORD count, DWORD* read);
// The header of a form file, checked (magic, version 1/96 or 2/224).
int32_t Stamp_ReadFormHeader(const char16_t* path, OverlayFormHeader* out);
// The body after the header into the spool buffer from offset 0; 0 on a
// read error (what was read stays) or a body beyond kMaxFormBody (nothing
// stays).
int32_t Stamp_ReadFormBody(const char16_t* path, uint32_t headerSize, SpoolBuffer* buffer);
// The user's key of the form list for a printer name: Software, the vendor,
// the driver and the printer's name without its leading backslashes (a
// client-side-rendering name resolved to the server and name the forms are
// registered under).  Empty when a part is missing.
std::u16string Stamp_FormListKey(const char16_t* vendor, const char16_t* driver, const char16_t* printerName);
// The file of the user's form `number` (value "Form<number>" of the printer's
// user key under the vendor's name), at most 259 characters.
int32_t Stamp_GetFormPath(HANDLE printer, const char16_t* vendor, int32_t number, char16_t* path, size_t capacity);
// Replaces the buffer's contents with the body of form index + 1; on any
// failure before the body the buffer is left as it was.
int32_t Stamp_LoadOverlayForm(PDEV* pdev, SpoolBuffer* buffer, int32_t index);

// The replay of a job that prints with forms: after the job's prologue,
// defines "O<nFormListPos>" (and the second form's stream when it is
// enabled and differs; a second form that cannot be loaded switches it off)
// through the memory buffer `work`.  1 when the overlay streams are defined.
int32_t Stamp_DefineOverlayStreams(PDEV* pdev, SpoolBuffer* work);
// On a replayed sheet: the form its page number asks for (every page, the
// first only, even or odd pages), executed by Stamp_ExecOverlayStream.  The
// replay calls it after BeginPage when nFormLaying is 0 (the form under the
// page) and before EndPage when it is 1 (over the page).
int32_t Stamp_ExecPageOverlay(PDEV* pdev);
// ExecStream of "O<position>" in a graphics state of its own, at the page's
// printable origin; nothing before the streams are defined.
int32_t Stamp_ExecOverlayStream(PDEV* pdev, int32_t position);

}  // namespace vx::render
