// What the parts of the device-dependent module share: the binding of the
// calling thread to its model, the combined paper list, and the bodies of the
// DEVMODE and capability exports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "page_framework/page_framework.h"
#include "sheet/sheet.h"
#include "records/devmode.h"
#include "windows.h"

// ---- Binding and model load.
int32_t DD_BindCurrentDriver(ModelContext* ctx);
int32_t DD_LoadResources(ModelContext* ctx);
int32_t DD_ReleaseInstance();
void DD_Attach(HINSTANCE instance);
void DD_Detach();

// ---- The dialog hook's dispatch by template id.
INT_PTR DD_DialogHook(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled);

// ---- Installed device options.
// The keyword of the selected value of the device option named `keyword`
// (ASCII case ignored), or null when no such option exists or its stored
// selection lies outside the option's values.  *found tells whether the
// option exists.
const char* DD_SelectedOptionKeyword(const DevOption* opt, const char* keyword, bool* found);

// ---- The combined paper list: the model's papers, the printer's custom
// papers and, when the printer allows them, the spooler's forms.
struct DDPaperEntry {
  int32_t id;
  char16_t name[64];
  int32_t width;   // 0.1 mm
  int32_t length;  // 0.1 mm
  int32_t margins[4];
  bool model;      // from the model's paper list
};

class PaperList {
 public:
  // `printer` is the export's argument, else the handle slot of `priv`;
  // `dev` (may be null) gives the printer's form permission.
  PaperList(const OEMDEV* priv, const DevDMode* dev, HANDLE printer);
  size_t Count() const { return entries_.size(); }
  const DDPaperEntry& At(size_t i) const { return entries_[i]; }
  // Position of a paper id, or -1.
  long IndexOf(int32_t id) const;
  // The first model paper within 3 (0.1 mm) of both dimensions, or -1.
  long IndexBySize(int32_t width, int32_t length) const;
  size_t ModelCount() const { return model_count_; }

 private:
  std::vector<DDPaperEntry> entries_;
  size_t model_count_ = 0;
};

// The printer's custom papers from printer data "CustomPaperData".
struct CustomPaper {
  char16_t name[37];
  int32_t width;   // 0.001 mm
  int32_t length;  // 0.001 mm
  int32_t id;
};
std::vector<CustomPaper> DD_ReadCustomPapers(HANDLE printer);

// ---- DEVMODE bodies.
int32_t DD_ResetDocDMode(DEVMODEW* dm, OEMDEV* priv, const char16_t* printerName);
int32_t DD_ResetDevDMode(DevDMode* dev, const char16_t* printerName);
int32_t DD_UpdateCmnDModeArea(DEVMODEW* dm, OEMDEV* priv, const DevDMode* dev, const char16_t* printerName);
int32_t DD_MergeDMode(DEVMODEW* dm, OEMDEV* priv, const DEVMODEW* src, const char16_t* printerName,
                      const DevOption* opt);

// ---- Capabilities.
int32_t DD_DeviceCapabilitiesFirst(CmnDevCap* cap, void* optionTable, OEMDEV* priv, DevOption* opt, WORD capability,
                                   void* output, int32_t* count);
int32_t DD_DeviceCapabilities(DEVMODEW* dm, OEMDEV* priv, DevDMode* dev, WORD capability, void* output,
                              HANDLE printer);

// ---- Model-data services.
// The path of VORDEX_U in this module's folder: this module's file name with
// its file part replaced.  The characters are copied without a terminator
// (callers pass a zero-filled buffer of MAX_PATH characters).
WCHAR* DD_GetUModulePath(WCHAR* out);
// Enciphers a NUL-terminated text in place (AES) under `keyText` (20 bytes)
// or, when null, the installation's key text.  The cipher length, or 0 when
// the text is 64 characters or longer, `bufferSize` cannot hold the padded
// text, or no key is available.
int32_t DD_EncryptText(char* text, unsigned bufferSize, const uint8_t* keyText, int32_t keyId, int32_t modelId);
// The list a colour dialog's combo shows for a page (null: no page), of
// the driver's model: the RGB sources' short list on the UI core's own
// sheet, else the full list.
const OptionRecord* DD_ColorListOf(uint16_t control, const PageContext* page);
// VORDEX_D.QMD opened for the driver of the first loaded sibling (the
// printer interface module, the rendering core, the web client) that tells
// its name; null when none does or the file does not open.  The caller
// closes it.
QmdFile* DD_OpenModelDataForCaller();
