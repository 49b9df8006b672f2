// The "OEMDEV" section serializer over the key table.
#include "transfer/sections/oemdev_section.h"

#include <errhandlingapi.h>
#include <stringapiset.h>
#include <winerror.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "records/bounds.h"
#include "records/oemdev_keys.h"
#include "records/packed_field.h"

namespace {

constexpr size_t kMaxKeyChars = 64;

// One key of the section in write order: a table row and an element index.
struct PlanItem {
  const OemDevKey* row;
  uint8_t index;
  bool secret;
  char name[kMaxKeyChars];
  WCHAR wide[kMaxKeyChars];
};

// The part of an array key up to its "]": rows that share it are fields of
// one record array and are written element by element.
size_t ArrayPrefix(const char* key) {
  const char* close = strchr(key, ']');
  return close ? size_t(close - key) + 1 : 0;
}

bool SameRecordArray(const OemDevKey& a, const OemDevKey& b) {
  size_t n = ArrayPrefix(a.key);
  return n && a.count > 1 && a.count == b.count && a.stride == b.stride && n == ArrayPrefix(b.key) &&
         memcmp(a.key, b.key, n) == 0;
}

std::vector<PlanItem> BuildPlan() {
  std::vector<PlanItem> plan;
  auto add = [&plan](const OemDevKey& row, int index) {
    PlanItem it{};
    it.row = &row;
    it.index = uint8_t(index);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (row.count > 1)
      snprintf(it.name, sizeof it.name, row.key, index);
    else
      snprintf(it.name, sizeof it.name, "%s", row.key);
#pragma GCC diagnostic pop
    for (size_t i = 0; i < kMaxKeyChars && it.name[i]; ++i) it.wide[i] = WCHAR(uint8_t(it.name[i]));
    it.secret = SetIO_IsSecretKey(it.name);
    plan.push_back(it);
  };
  const std::span<const OemDevKey> rows = OemDev_KeyTable();
  for (size_t i = 0; i < rows.size();) {
    const OemDevKey& row = rows[i];
    if (row.count <= 1) {
      add(row, 0);
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < rows.size() && SameRecordArray(row, rows[end])) ++end;
    for (int n = 0; n < row.count; ++n)
      for (size_t r = i; r < end; ++r) add(rows[r], n);
    i = end;
  }
  return plan;
}

const std::vector<PlanItem>& Plan() {
  static const std::vector<PlanItem> plan = BuildPlan();
  return plan;
}

// The model switches the gates and rules consult, read afresh for each call.
struct ModelSwitches {
  bool colorAdjType2 = false;
  int copyProtectKind = 0;
  bool trayLink = false;  // "MediaTypeDetail" off and "PaperSourceTraySetting" on
  bool haveAutoTray = false;
  int16_t autoTray = 0;
};

ModelSwitches CurrentSwitches() {
  ModelSwitches s;
  const ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (cap) {
    s.colorAdjType2 = cap->bCapDlg_ColorAdjust && cap->nCapDlg_ColorAdjustType == 2;
    s.copyProtectKind = cap->nCapCopyProtect;
    s.trayLink = !cap->bCapMediaTypeDetail && cap->bCapPaperSourceTraySetting;
  }
  if (ctx && ctx->trayRecords) {
    s.haveAutoTray = true;
    s.autoTray = ctx->trayRecords[0].value;
  }
  return s;
}

// Whether the full-file and colour-adjustment gates let the key through; these
// apply to both directions.
bool Passes(const OemDevKey& k, int fullFile, const ModelSwitches& sw) {
  if ((k.tags & kGateFullFile0) && fullFile != 0) return false;
  if ((k.tags & kGateFullFile1) && fullFile != 1) return false;
  if ((k.tags & kGateColorAdjType2) && !sw.colorAdjType2) return false;
  return true;
}

uint8_t* FieldOf(OEMDEV* dev, const PlanItem& it) {
  return reinterpret_cast<uint8_t*>(dev) + OemDevKey_Offset(*it.row, it.index);
}

// The width of an integer field of the type in bytes.
size_t IntWidth(OemKeyType type) {
  switch (type) {
    case OemKeyType::U8:
    case OemKeyType::I8: return 1;
    case OemKeyType::I16:
    case OemKeyType::U16: return 2;
    default: return 4;
  }
}

LONG IntValue(const uint8_t* p, OemKeyType type) {
  return PackedGetInt(p, IntWidth(type), type == OemKeyType::I8 || type == OemKeyType::I16);
}

// Stores the low-order bytes of the value in the field.
void StoreInt(uint8_t* p, OemKeyType type, LONG value) { PackedSetInt(p, IntWidth(type), value); }

bool IsKey(const PlanItem& it, const char* name) { return strcmp(it.row->key, name) == 0; }

// The values a field of the type holds.
void TypeRange(OemKeyType type, LONG* lo, LONG* hi) {
  switch (type) {
    case OemKeyType::U8: *lo = 0, *hi = 255; break;
    case OemKeyType::I8: *lo = -128, *hi = 127; break;
    case OemKeyType::I16: *lo = -32768, *hi = 32767; break;
    case OemKeyType::U16: *lo = 0, *hi = 65535; break;
    default: *lo = INT32_MIN, *hi = INT32_MAX; break;
  }
}

bool IsInteger(OemKeyType type) { return type != OemKeyType::Char && type != OemKeyType::WChar; }

void NameValue(const PlanItem& it, LONG value, OemDevValue* out) {
  memset(out, 0, sizeof *out);
  snprintf(out->key, sizeof out->key, "%s", it.name);
  out->value = value;
  TypeRange(it.row->type, &out->min, &out->max);
}

// The slot (0 to 9) of the paper-type table whose source id is `source`, or
// -1 when none holds it.
int TraySlot(const OEMDEV* dev, int16_t source) {
  for (int n = 0; n < kPaperTypeSlots; ++n) {
    const PaperTypeInfo* p = OEMDev_PaperTypeSlot(*dev, n);
    LONG v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(p) + offsetof(PaperTypeInfo, nValue), sizeof v);
    if (v == LONG(source)) return n;
  }
  return -1;
}

struct Outcome {
  int ok = 1;
  DWORD error = 0;
  void Fail() {
    ok = 0;
    error = GetLastError();
  }
};

// Writes one key with the value of its field at `p` (`cleared`: 0 in place
// of an integer's value).
BOOL WriteKey(SettingsDoc* doc, const PlanItem& it, const uint8_t* p, bool cleared) {
  const OemDevKey& k = *it.row;
  if (k.type == OemKeyType::Char) {
    char text[1024];
    memcpy(text, p, k.length);
    text[k.length - 1] = 0;  // never past the field, terminated or not
    return SetDoc_WriteStringA(doc, kOemDevSection, it.wide, text);
  }
  if (k.type == OemKeyType::WChar) {
    WCHAR text[1024];
    memcpy(text, p, size_t(k.length) * sizeof(WCHAR));
    text[k.length - 1] = 0;
    return SetDoc_WriteString(doc, kOemDevSection, it.wide, text);
  }
  return SetDoc_WriteInt(doc, kOemDevSection, it.wide, cleared ? 0 : IntValue(p, k.type));
}

void WriteKeys(SettingsDoc* doc, int fullFile, const OEMDEV* dev, const ModelSwitches& sw, Outcome* out) {
  // A copy-protected job that the device itself would refuse to copy leaves
  // the document with copy protection off; the caller's part is not touched.
  const bool clearCopyProtect =
      (sw.copyProtectKind == 2 || sw.copyProtectKind == 3) && dev->bCopyProtect != 0 && dev->nCSE_CopyProtectOp == 2;
  OEMDEV* src = const_cast<OEMDEV*>(dev);  // read only below
  for (const PlanItem& it : Plan()) {
    const OemDevKey& k = *it.row;
    if (it.secret || !Passes(k, fullFile, sw)) continue;
    const bool cleared = clearCopyProtect && IsKey(it, "bCopyProtect");
    if (!WriteKey(doc, it, FieldOf(src, it), cleared)) out->Fail();
  }
}

// Whether a read with these switches takes the key from the document.
bool Reads(const OemDevKey& k, int fullFile, const RestoreItems* restore, bool colorFixed, const ModelSwitches& sw) {
  auto restoring = [restore](int item) { return restore && restore->item[item] != 0; };
  if (!Passes(k, fullFile, sw)) return false;
  if ((k.tags & kGateRestore0) && !restoring(kRestorePaperSize)) return false;
  if ((k.tags & kGateRestore1) && !restoring(kRestoreCopies)) return false;
  if ((k.tags & kGateRestore2) && !restoring(kRestorePaperTypes)) return false;
  return !((k.tags & kGateFixedColor) && colorFixed);
}

void ReadKeys(SettingsDoc* doc, int fullFile, OEMDEV* dev, const RestoreItems* restore,
              const FixSettingRecord* fixed, const ModelSwitches& sw, Outcome* out) {
  const bool colorFixed = fixed && FixSetting_IsFixed(fixed, "SelectColor");
  auto restoring = [restore](int item) { return restore && restore->item[item] != 0; };
  for (const PlanItem& it : Plan()) {
    const OemDevKey& k = *it.row;
    if (!Reads(k, fullFile, restore, colorFixed, sw)) continue;
    if (IsKey(it, "nMediaType") && !restoring(kRestorePaperTypes) && sw.trayLink && sw.haveAutoTray &&
        dev->nDefaultSource != sw.autoTray) {
      // The media type follows the paper type the target's own tray table
      // gives the chosen tray; the document's value is not read.
      const int slot = TraySlot(dev, dev->nDefaultSource);
      if (slot >= 0) dev->nMediaType = dev->PTInfoEach[slot].nPaperType2;
      continue;
    }
    // The account keys of older documents are taken only enciphered
    // (SetIO_ImportLegacyAccountKeys), never into their clear fields.
    if (it.secret) continue;
    if (!SetDoc_HasValue(doc, kOemDevSection, it.wide)) continue;
    uint8_t* p = FieldOf(dev, it);
    if (k.type == OemKeyType::Char) {
      if (!SetDoc_ReadStringA(doc, kOemDevSection, it.wide, reinterpret_cast<char*>(p), k.length)) out->Fail();
    } else if (k.type == OemKeyType::WChar) {
      WCHAR text[1024];
      memcpy(text, p, size_t(k.length) * sizeof(WCHAR));
      if (SetDoc_ReadString(doc, kOemDevSection, it.wide, text, k.length))
        memcpy(p, text, size_t(k.length) * sizeof(WCHAR));
      else
        out->Fail();
    } else {
      LONG v = 0;
      if (!SetDoc_ReadInt(doc, kOemDevSection, it.wide, &v)) {
        out->Fail();
        continue;
      }
      StoreInt(p, k.type, v);
      // The substitute-font table has 27 rows; a larger row count from a
      // document would send its users past the arrays.
      if (IsKey(it, "SubFontEntryNum") && dev->SubFontEntryNum > kSubFontRows) dev->SubFontEntryNum = kSubFontRows;
    }
  }
  // An output paper of the same size as the document's takes the paper size.
  if (dev->nOutPaperSize == 356 || dev->nOutPaperSize == 357) {
    dev->sizOutPaper.cx = dev->sizPaper.cx;
    dev->sizOutPaper.cy = dev->sizPaper.cy;
  }
}

}  // namespace

bool SetIO_IsSecretKey(const char* key) {
  return key && (strcmp(key, "szQVUserKey") == 0 || strcmp(key, "szQVSectionKey") == 0);
}

int SetIO_OEMDEV(int direction, SettingsDoc* doc, int fullFile, OEMDEV* dev, const RestoreItems* restore,
                 const FixSettingRecord* fixed) {
  if (!doc || !dev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const ModelSwitches sw = CurrentSwitches();
  Outcome out;
  if (direction)
    WriteKeys(doc, fullFile, dev, sw, &out);
  else
    ReadKeys(doc, fullFile, dev, restore, fixed, sw, &out);
  if (!out.ok) SetLastError(out.error);
  return out.ok;
}

bool SetIO_FindOEMDEVOverflow(SettingsDoc* doc, int fullFile, const RestoreItems* restore, OemDevValue* out) {
  if (!doc || !out) return false;
  const ModelSwitches sw = CurrentSwitches();
  for (const PlanItem& it : Plan()) {
    const OemDevKey& k = *it.row;
    if (!IsInteger(k.type) || it.secret || !Reads(k, fullFile, restore, false, sw)) continue;
    LONG v = 0, lo = 0, hi = 0;
    if (!SetDoc_HasValue(doc, kOemDevSection, it.wide) || !SetDoc_ReadInt(doc, kOemDevSection, it.wide, &v)) continue;
    TypeRange(k.type, &lo, &hi);
    // The substitute-font table has no more rows than its arrays.
    if (IsKey(it, "SubFontEntryNum")) hi = kSubFontRows;
    if (v >= lo && v <= hi) continue;
    NameValue(it, v, out);
    out->max = hi;
    return true;
  }
  return false;
}

bool SetIO_FindOEMDEVLongText(SettingsDoc* doc, int fullFile, const RestoreItems* restore, OemDevValue* out) {
  if (!doc || !out) return false;
  const ModelSwitches sw = CurrentSwitches();
  for (const PlanItem& it : Plan()) {
    const OemDevKey& k = *it.row;
    if (IsInteger(k.type) || it.secret || !Reads(k, fullFile, restore, false, sw)) continue;
    if (!SetDoc_HasValue(doc, kOemDevSection, it.wide)) continue;
    // A text longer than the largest field is longer than this one too.
    WCHAR text[1024] = {};
    if (!SetDoc_ReadString(doc, kOemDevSection, it.wide, text, 1024)) continue;
    const LONG room = LONG(k.length) - 1;
    LONG held = 0;
    while (held < 1023 && text[held]) ++held;
    if (k.type == OemKeyType::Char) {
      held = held ? WideCharToMultiByte(CP_ACP, 0, text, int(held), nullptr, 0, nullptr, nullptr) : 0;
      if (held <= 0 && text[0]) held = room + 1;  // a text the code page cannot hold at all
    }
    if (held <= room) continue;
    memset(out, 0, sizeof *out);
    snprintf(out->key, sizeof out->key, "%s", it.name);
    out->value = held;
    out->max = room;
    return true;
  }
  return false;
}

std::vector<OemDevValue> SetIO_FindOEMDEVAdjusted(SettingsDoc* doc, int fullFile, const RestoreItems* restore,
                                                   const OEMDEV* dev) {
  std::vector<OemDevValue> out;
  if (!doc || !dev) return out;
  const ModelSwitches sw = CurrentSwitches();
  for (const PlanItem& it : Plan()) {
    const OemDevKey& k = *it.row;
    if (!IsInteger(k.type) || it.secret || !Reads(k, fullFile, restore, false, sw)) continue;
    LONG v = 0;
    if (!SetDoc_HasValue(doc, kOemDevSection, it.wide) || !SetDoc_ReadInt(doc, kOemDevSection, it.wide, &v)) continue;
    uint8_t fitted[4] = {};
    StoreInt(fitted, k.type, v);
    const LONG held = IntValue(FieldOf(const_cast<OEMDEV*>(dev), it), k.type);
    if (IntValue(fitted, k.type) == held) continue;
    OemDevValue one{};
    NameValue(it, v, &one);
    one.min = one.max = held;
    out.push_back(one);
  }
  return out;
}

bool SetIO_OEMDEVKeyAt(const OEMDEV* dev, size_t offset, OemDevValue* out) {
  if (!dev || !out) return false;
  for (const PlanItem& it : Plan()) {
    if (OemDevKey_Offset(*it.row, it.index) != offset || !IsInteger(it.row->type)) continue;
    NameValue(it, IntValue(FieldOf(const_cast<OEMDEV*>(dev), it), it.row->type), out);
    return true;
  }
  return false;
}

int SetIO_WriteChangedOEMDEV(SettingsDoc* doc, const OEMDEV* before, const OEMDEV* after) {
  if (!doc || !before || !after) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int ok = 1;
  for (const PlanItem& it : Plan()) {
    const OemDevKey& k = *it.row;
    if (it.secret) continue;
    const uint8_t* was = FieldOf(const_cast<OEMDEV*>(before), it);
    const uint8_t* now = FieldOf(const_cast<OEMDEV*>(after), it);
    if (memcmp(was, now, OemDevKey_Width(k)) == 0) continue;
    if (!WriteKey(doc, it, now, false)) ok = 0;
  }
  return ok;
}

int SetIO_ReadOEMDEV(SettingsDoc* doc, OEMDEV* dev, const RestoreItems* restore, const FixSettingRecord* fixed) {
  if (!doc || !dev || !restore) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return SetIO_OEMDEV(0, doc, 0, dev, restore, fixed);
}

int SetIO_WriteOEMDEV(SettingsDoc* doc, const OEMDEV* dev) {
  if (!doc || !dev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return SetIO_OEMDEV(1, doc, 0, const_cast<OEMDEV*>(dev), nullptr, nullptr);
}
