// Device capabilities: the answers that depend on installed options (trays,
// staple, media types) and those that come from the model, the printer's
// papers and the private settings.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "context/instances.h"
#include "dd_internal.h"
#include "devmode_rules/paper_rules.h"
#include "records/bounds.h"

namespace {

constexpr DWORD kDcttDownload = 2;
constexpr DWORD kDcttSubdev = 4;

// A string that ends before the prefix does not match, since its terminator fails the test. Only
// ASCII letters are folded.
bool StartsWithNoCase(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix) {
    char a = *s, b = *prefix;
    if (a >= 'a' && a <= 'z') a = char(a - 32);
    if (b >= 'a' && b <= 'z') b = char(b - 32);
    if (!a || a != b) return false;
  }
  return true;
}

// Copies at most `max` characters and a terminator into a slot.
void PutName(char16_t* slot, size_t slotChars, const char16_t* name, size_t nameChars) {
  // Clearing the whole slot supplies the terminator and leaves no old text behind the name. With
  // slotChars 24, at most 23 characters are copied.
  memset(slot, 0, slotChars * sizeof(char16_t));
  size_t n = 0;
  while (n < nameChars && n + 1 < slotChars && name[n]) ++n;
  memcpy(slot, name, n * sizeof(char16_t));
}

// A tray counts unless its installable option ("Op" + keyword) selects a
// value that does not enable it.
bool TrayInstalled(const DevCapInTray& t, const DevOption* opt) {
  char name[40] = "Op";
  // Two characters, up to 32 more and the terminator need 35 of the 40 bytes.
  strncat(name, t.h.szKeyword, 32);
  bool found = false;
  const char* sel = DD_SelectedOptionKeyword(opt, name, &found);
  // A tray with no such option counts. Once the option is found, a missing selection or one that
  // does not begin with EnaOpInTray removes the tray.
  if (!found) return true;
  return sel && StartsWithNoCase(sel, "EnaOpInTray");
}

// Media usability: ids up to 1020 always; a side-2 custom media (1021 to
// 1040) only when its base media has a side-2 text or is not listed.
bool MediaUsable(const CmnDevCap* cap, const DevCapMediaType& m, const DevOption* opt) {
  const long id = m.h.nValue;
  if (id <= 1020) return true;
  const long k = id - 1021;
  // Id 1021 maps to slot 0. Without options no custom slot can be looked up, so the media is not
  // listed.
  if (k < 0 || k >= kCustomMediaSlots || !opt) return false;
  const WORD base = opt->CustomMedia[k].wMediaValue;
  for (const DevCapMediaType* b = cap->pMediaType2; b->h.szKeyword[0]; ++b)
    if (b->h.nValue == base) return b->szExtra[0] != 0;
  return true;
}

// Puts the printer's custom media names on the media list entries they name.
void ApplyCustomMediaNames(CmnDevCap* cap, const DevOption* opt) {
  if (!cap || !cap->bCapCustomMediaType || !opt || !cap->pMediaType2) return;
  const ModelContext* ctx = Ctx_Current();
  for (int k = 0; k < kCustomMediaSlots; ++k) {
    const CustomMediaSlot& s = opt->CustomMedia[k];
    if (!s.szName[0]) continue;
    // The names go into the capability list itself, not into a copy. Slot 0 names id 1001 directly
    // and id 1021 with the suffix. The suffixed text is rebuilt from the slot each time, so
    // repeated calls do not add the suffix twice.
    for (DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m) {
      if (m->h.nValue == 1001 + k) {
        PutName(m->szDisplay, 32, s.szName, 32);
      } else if (m->h.nValue == 1021 + k) {
        char16_t name[64] = {};
        PutName(name, 64, s.szName, 32);
        size_t n = wcsnlen(name, 63);
        const char16_t* suffix = ctx->secondNameSuffix[0] ? ctx->secondNameSuffix : u"(Side2)";
        for (size_t i = 0; suffix[i] && n < 63; ++i) name[n++] = suffix[i];
        // The slot takes 31 characters, so a long name loses part of its suffix: 28 characters
        // plus (Side2) make 35, and only (Si remains of it.
        PutName(m->szDisplay, 32, name, 63);
      }
    }
  }
}

int32_t ParseInt(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  // The limit is tested before each digit is added, so at most nine significant digits get in and
  // the result fits 32 bits: 1234567890 gives 123456789. Text without digits gives 0.
  long v = 0;
  while (*s >= '0' && *s <= '9' && v < 100000000) v = v * 10 + (*s++ - '0');
  return static_cast<int32_t>(neg ? -v : v);
}

struct PrintRate {
  int32_t rate, unit, ppm;
};

PrintRate PrintRateOf(const CmnDevCap* cap, const DevDMode* dev) {
  PrintRate r{cap->nDevInfo_PrintRate, 1, cap->nDevInfo_PrintRatePPM};
  const int u = cap->byDevInfo_PrintRateUnit;
  // Units are 1 for PPM, 2 for CPS, 3 for LPM and 4 for IPM; any other model value counts as 1.
  if (u == 2 || u == 3 || u == 4) r.unit = u;
  if (!dev || !cap->pMachineInfo) return r;
  const char* machine = DD_SelectedOptionKeyword(&dev->devOption, "OpMachine", nullptr);
  if (!machine) return r;
  bool have_rate = false, have_ppm = false;
  for (int32_t i = 0; i < cap->nMachineInfoCount; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    // Names are compared over the shorter length, so AB1 matches AB12; setting bit 0x20 makes
    // letters compare without case.
    const size_t ln = strnlen(m.name, 32), lk = strnlen(machine, 32);
    const size_t n = ln < lk ? ln : lk;
    bool same = true;
    for (size_t c = 0; c < n && same; ++c) same = (m.name[c] | 0x20) == (machine[c] | 0x20);
    if (!same || !m.values) continue;
    for (LONG j = 0; j < m.valueCount; ++j) {
      // The extra zeroed byte terminates a key or text that fills its fixed-width field.
      char key[33] = {}, text[129] = {};
      memcpy(key, m.values[j].key, 32);
      memcpy(text, m.values[j].text, 128);
      // have_rate is not set in this loop, so one entry can give the rate and its unit in either
      // order.
      if (!have_rate && DevCap_Equal(key, "PrintRate")) r.rate = ParseInt(text);
      if (!have_rate && DevCap_Equal(key, "PrintRateUnit")) {
        if (DevCap_Equal(text, "CPS")) r.unit = 2;
        else if (DevCap_Equal(text, "LPM")) r.unit = 3;
        else if (DevCap_Equal(text, "IPM")) r.unit = 4;
        else if (DevCap_Equal(text, "PPM")) r.unit = 1;
      }
      if (!have_ppm && DevCap_Equal(key, "PrintRatePPM")) {
        r.ppm = ParseInt(text);
        have_ppm = true;
      }
    }
    for (LONG j = 0; j < m.valueCount; ++j) {
      char key[33] = {};
      memcpy(key, m.values[j].key, 32);
      // Either key closes both values. If this entry has only PrintRate, the unit stays as it was
      // and later entries cannot change it, so a rate is not paired with another entry's unit.
      if (DevCap_Equal(key, "PrintRate") || DevCap_Equal(key, "PrintRateUnit")) have_rate = true;
    }
    if (have_rate && have_ppm) break;
  }
  return r;
}

}  // namespace

// Returns 1 when it has answered, with the number in count, and 0 to let the caller go on. With a
// null output it only counts; otherwise the buffer must already hold that many items, as no size
// is passed in.
int32_t DD_DeviceCapabilitiesFirst(CmnDevCap* cap, void* optionTable, OEMDEV* priv, DevOption* opt, WORD capability,
                                   void* output, int32_t* count) {
  (void)priv;
  DD_BindCurrentDriver(nullptr);
  if (!cap || !count) return 0;
  switch (capability) {
    case DC_BINS:
    case DC_BINNAMES: {
      int32_t n = 0;
      // n advances for counted trays only, so ids and names fill matching positions without gaps.
      for (const DevCapInTray* t = cap->pInTray; t && t->h.szKeyword[0]; ++t) {
        if (!TrayInstalled(*t, opt)) continue;
        if (output) {
          if (capability == DC_BINS) {
            static_cast<WORD*>(output)[n] = static_cast<WORD>(t->h.nValue);
          } else {
            PutName(static_cast<char16_t*>(output) + n * 24, 24, t->szDisplay, 32);
          }
        }
        ++n;
      }
      *count = n;
      return 1;
    }
    case DC_DUPLEX:
      *count = 1;
      return 1;
    case DC_STAPLE: {
      // Without an option table this stays unanswered, and DD_DeviceCapabilities then ends at -1,
      // not 0.
      if (!optionTable || !static_cast<DeviceOptionEntry*>(optionTable)[0].head.keyword[0]) return 0;
      bool found = false;
      const char* sel = DD_SelectedOptionKeyword(opt, "OpOutTrayUnit", &found);
      *count = (found && sel && !DevCap_Equal(sel, "DisOpOutTrayUnit")) ? 1 : 0;
      return 1;
    }
    case DC_MEDIATYPENAMES:
    case DC_MEDIATYPES: {
      // Has to run before the loop, which copies szDisplay. A plain count does not depend on the
      // names.
      if (output && capability == DC_MEDIATYPENAMES) ApplyCustomMediaNames(cap, opt);
      int32_t n = 0;
      for (const DevCapMediaType* m = cap->pMediaType2; m && m->h.szKeyword[0]; ++m) {
        if (!MediaUsable(cap, *m, opt)) continue;
        if (output) {
          if (capability == DC_MEDIATYPENAMES) PutName(static_cast<char16_t*>(output) + n * 64, 64, m->szDisplay, 32);
          else static_cast<DWORD*>(output)[n] = static_cast<DWORD>(m->h.nValue);
        }
        ++n;
      }
      *count = n;
      return 1;
    }
    default:
      return 0;
  }
}

int32_t DD_DeviceCapabilities(DEVMODEW* dm, OEMDEV* priv, DevDMode* dev, WORD capability, void* output,
                              HANDLE printer) {
  // Done before Ctx_Current, so that the context read below belongs to the printer asked about.
  Inst_SelectByPrinterHandle(printer ? printer : (priv ? priv->hPrinter : nullptr));
  if (!dm || !priv) return -1;
  ModelContext* ctx = Ctx_Current();
  CmnDevCap* cap = ctx->devCap;
  int32_t first = 0;
  // A count of 0 is a full answer too, so it is kept apart from the return value that says whether
  // there was one.
  if (DD_DeviceCapabilitiesFirst(cap, ctx->deviceOptionTable, priv, dev ? &dev->devOption : nullptr, capability,
                                 output, &first))
    return first;
  switch (capability) {
    case DC_FIELDS:
      return static_cast<int32_t>(dm->dmFields);
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: {
      if (capability == DC_MEDIAREADY && output && dev) ApplyCustomMediaNames(cap, &dev->devOption);
      const PaperList papers(priv, dev, printer);
      if (output)
        for (size_t i = 0; i < papers.Count(); ++i) {
          const DDPaperEntry& e = papers.At(i);
          if (capability == DC_PAPERS) static_cast<WORD*>(output)[i] = static_cast<WORD>(e.id);
          else if (capability == DC_PAPERSIZE) {
            // Each paper takes two LONGs, width then length: index 3 fills elements 6 and 7.
            static_cast<LONG*>(output)[2 * i] = e.width;
            static_cast<LONG*>(output)[2 * i + 1] = e.length;
          } else {
            PutName(static_cast<char16_t*>(output) + i * 64, 64, e.name, 63);
          }
        }
      return static_cast<int32_t>(papers.Count());
    }
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      const CustomSizeRange r = Paper_GetCustomSizeRange(cap);
      const int32_t w = capability == DC_MINEXTENT ? r.minWidth : r.maxWidth;
      const int32_t l = capability == DC_MINEXTENT ? r.minLength : r.maxLength;
      if (output) {
        static_cast<LONG*>(output)[0] = w;
        static_cast<LONG*>(output)[1] = l;
      }
      // Packs length into the high word and width into the low one: 2100 by 2970 gives 2970 *
      // 65536 + 2100 = 194644020. Sizes above 65535 lose their upper bits here, while output
      // receives them whole.
      return static_cast<int32_t>((static_cast<uint32_t>(l & 0xFFFF) << 16) | static_cast<uint32_t>(w & 0xFFFF));
    }
    case DC_SIZE:
      return dm->dmSize;
    case DC_EXTRA:
      return dm->dmDriverExtra;
    case DC_VERSION:
      return dm->dmSpecVersion;
    case DC_DRIVER:
      return dm->dmDriverVersion;
    case DC_ENUMRESOLUTIONS: {
      int32_t n = 0;
      if (!cap) return 0;
      for (const DevCapResolution* r = cap->pResolution; r && r->h.szKeyword[0]; ++r) {
        bool seen = false;
        // Looks back through the earlier entries, so each X and Y pair is reported once, at its
        // first place. The output index is therefore n, not the list position.
        for (const DevCapResolution* q = cap->pResolution; q != r && !seen; ++q)
          seen = q->wResolutionX == r->wResolutionX && q->wResolutionY == r->wResolutionY;
        if (seen) continue;
        if (output) {
          static_cast<LONG*>(output)[2 * n] = r->wResolutionX;
          static_cast<LONG*>(output)[2 * n + 1] = r->wResolutionY;
        }
        ++n;
      }
      return n;
    }
    case DC_TRUETYPE:
      return priv->nTTFont == 0 ? kDcttSubdev : priv->nTTFont == 1 ? kDcttDownload : 0;
    case DC_ORIENTATION:
      return priv->bLandscape270 ? 270 : 90;
    case DC_COPIES:
      return cap ? cap->wCopiesMax : 1;
    case DC_COLLATE:
      return 1;
    case DC_PRINTRATE:
    case DC_PRINTRATEUNIT:
    case DC_PRINTRATEPPM: {
      if (!cap) return -1;
      const PrintRate r = PrintRateOf(cap, dev);
      return capability == DC_PRINTRATE ? r.rate : capability == DC_PRINTRATEUNIT ? r.unit : r.ppm;
    }
    case DC_COLORDEVICE:
      return cap && cap->bDevInfo_ColorDevice ? 1 : 0;
    default:
      return -1;
  }
}
