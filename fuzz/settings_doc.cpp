// Arbitrary bytes as a settings document: the file form (optional mark, then
// UTF-8) or, when the first byte says so, the UTF-16 text form of an EasySet
// record.  The document is read by the header and "OEMDEV" section readers
// under every gate combination the first byte selects, written back, and its
// text form must be stable after one round.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <stringapiset.h>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_doc.h"
#include "transfer/document/settings_header.h"

namespace {

struct Model {
  ModelInstanceSlot slot{};
  CmnDevCap cap{};
  Model() {
    slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Ctx_InitDefaults(&slot);
    slot.context->devCap = &cap;
    Ctx_SetCurrent(slot.context);
  }
};

std::vector<WCHAR> TextOf(const SettingsDoc* doc) {
  DWORD cb = 0;
  WCHAR* t = SetDoc_ToText(doc, &cb);
  if (!t) return {};
  std::vector<WCHAR> v(t, t + cb / 2);
  SetDoc_FreeText(t);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Model* model = new Model;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  model->cap.bCapDlg_ColorAdjust = 1;
  model->cap.nCapDlg_ColorAdjustType = (mode & 1) ? 2 : 1;
  model->cap.bCapPaperSourceTraySetting = (mode >> 1) & 1;
  model->cap.nCapCopyProtect = (mode >> 2) & 3;

  SettingsDoc* doc = nullptr;
  if (mode & 0x80) {
    doc = SetDoc_ParseBuffer(data, DWORD(size));
  } else {
    if (size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) data += 3, size -= 3;
    if (size == 0 || size > (1u << 20)) return 0;
    std::vector<WCHAR> wide(size + 1);
    int n = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), int(size), wide.data(),
                                int(wide.size()));
    DWORD len = 0;
    while (n > 0 && len < DWORD(n) && wide[len]) ++len;
    doc = SetDoc_ParseText(wide.data(), len);
  }
  if (!doc) return 0;

  // One round of writing settles the separators; after it the text is stable.
  std::vector<WCHAR> first = TextOf(doc);
  if (!first.empty()) {
    SettingsDoc* again = SetDoc_ParseText(first.data(), DWORD(first.size()));
    if (!again || TextOf(again) != first) __builtin_trap();
    SetDoc_Free(again);
  }

  SettingsHeader header{};
  SettingsHeaderFallback fallback{};
  fallback.name[0] = u'F';
  BOOL used;
  SetIO_ReadHeader(doc, (mode & 0x10) ? &fallback : nullptr, &header, &used);

  auto dev = std::make_unique<OEMDEV>();
  RestoreItems restore{};
  memset(restore.item, (mode >> 5) & 1, sizeof restore.item);
  FixSettingRecord fixed{};
  fixed.count = 1;
  memcpy(fixed.entries[0].key, "SelectColor", 12);
  SetIO_OEMDEV(0, doc, (mode >> 6) & 1, dev.get(), &restore, (mode & 0x08) ? &fixed : nullptr);

  // Write the part read back over the document's own lines.
  SetIO_OEMDEV(1, doc, (mode >> 6) & 1, dev.get(), nullptr, nullptr);
  SetIO_WriteHeader(doc, &header);
  TextOf(doc);
  SetDoc_Free(doc);
  return 0;
}
