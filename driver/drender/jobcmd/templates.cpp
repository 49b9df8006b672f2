// Expanding and writing one command template.
#include "../job_sink.h"
#include "templates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cipher/cipher_keys.h"
#include "lists/jobcmd_internal.h"
#include "lookup_misses/lookup_misses.h"
#include "output/out_buffer.h"
#include "params/param_per_page.h"

namespace vx::render {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

bool StartsNoCase(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    char a = *text, b = *word;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;  // also stops at the text's NUL
  }
  return true;
}

// The maximum field: at most three characters of blanks, a sign and digits.
int32_t ParseMaximum(const char* p, size_t length) {
  size_t i = 0;
  while (i < length && p[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  int32_t v = 0;
  bool digits = false;
  while (i < length && p[i] >= '0' && p[i] <= '9') {
    v = v * 10 + (p[i++] - '0');
    digits = true;
  }
  if (!digits) return 0;
  if (negative) return static_cast<int32_t>(kTplCommandSize);
  return std::min<int32_t>(v, kTplCommandSize);
}

// Wipes and frees a work buffer that may have held a secret.
struct WorkBuffer {
  explicit WorkBuffer(size_t n) : size(n), p(static_cast<char*>(std::calloc(n, 1))) {}
  ~WorkBuffer() {
    if (p) Cipher_Wipe(p, size);
    std::free(p);
  }
  size_t size;
  char* p;
};

}  // namespace

uint32_t Tpl_UnescapeCommandText(const char* text, char* out, uint32_t outSize) {
  if (!text || !out || outSize == 0) return 0;
  const uint32_t limit = std::min<uint32_t>(outSize, kTplTextSize) - 1;
  const char* p = text;
  if (*p == '"') ++p;
  uint32_t n = 0;
  while (n < limit && *p && *p != '"') {
    if (*p != '\\') {
      out[n++] = *p++;
      continue;
    }
    ++p;
    const char c = *p;
    if (!c) break;  // a trailing backslash ends the body
    ++p;
    switch (c) {
      case 'n': out[n++] = '\n'; break;
      case 'r': out[n++] = '\r'; break;
      case 'x': {
        // Two digits, but never past the end of the text.
        int v = 0;
        for (int k = 0; k < 2 && *p; ++k) v = v * 16 + HexDigit(*p++);
        out[n++] = static_cast<char>(v);
        break;
      }
      default: out[n++] = c; break;  // \" \\ and any other character as it stands
    }
  }
  return n;
}

int JobCmd_Write(PDEV* pdev, const void* bytes, uint32_t length) {
  JobCommandState* s = JobCmd_State(pdev);
  if (s && s->capturing) {
    if (s->captureLength + length > s->captureCapacity) {
      size_t cap = std::max<size_t>(s->captureCapacity * 2, 4096);
      while (cap < s->captureLength + length) cap *= 2;
      auto* grown = static_cast<uint8_t*>(std::calloc(cap, 1));
      if (!grown) return 0;
      if (s->capture) {
        std::memcpy(grown, s->capture, s->captureLength);
        Cipher_Wipe(s->capture, s->captureCapacity);
        std::free(s->capture);
      }
      s->capture = grown;
      s->captureCapacity = cap;
    }
    std::memcpy(s->capture + s->captureLength, bytes, length);
    s->captureLength += length;
    return 1;
  }
  return XL_Write(pdev, bytes, length);
}

int Tpl_ExpandParam(PDEV* pdev, const char* text, char* value, uint32_t size, uint32_t* valueLength,
                    uint8_t* cipherKind) {
  *valueLength = 0;
  if (size) value[0] = 0;
  const char* pct = std::strchr(text, '%');
  if (!pct || std::strncmp(pct, "%s{", 3) != 0) return 1;
  const char* src = pct + 3;
  const bool api = StartsNoCase(src, "API");
  const char* open = std::strchr(src, '(');
  if (!open) return 0;
  const char* close = std::strchr(open + 1, ')');
  if (!close) return 0;
  const size_t nameLength = static_cast<size_t>(close - open - 1);
  if (nameLength < 1 || nameLength > 31) return 0;
  char name[32] = {};
  std::memcpy(name, open + 1, nameLength);
  const char* c1 = std::strchr(close, ',');
  if (!c1) return 0;
  const char* c2 = std::strchr(c1 + 1, ',');
  if (!c2 || c2 - c1 - 1 > 3) return 0;
  const int32_t maximum = ParseMaximum(c1 + 1, static_cast<size_t>(c2 - c1 - 1));
  const char* c3 = std::strchr(c2 + 1, ',');
  if (!c3) return 0;
  const bool utf8 = StartsNoCase(c2 + 1, "UTF8");
  if (!std::strchr(c3 + 1, '}')) return 0;
  const uint8_t kind = StartsNoCase(c3 + 1, "DES") ? 1 : StartsNoCase(c3 + 1, "AES") ? 2 : 0;
  *cipherKind = kind;
  const uint32_t effective = kind == 1 ? 72u : static_cast<uint32_t>(maximum);
  const uint32_t n = std::min(effective, size - 1);

  const TplParam* param = Tpl_FindParam(name);
  // A name that begins with "PPSIndex" and is no other parameter counts on
  // from the per-page entry being written.
  static constexpr TplParam kIndexFamily{"PPSIndex", nullptr, kTplModel};
  int result;
  if (param) {
    result = param->writer(pdev, api, utf8, kind, value, n);
  } else if (std::strncmp(name, "PPSIndex", 8) == 0) {
    param = &kIndexFamily;
    result = Tpl_PpsIndexFrom(pdev, name + 8, utf8, value, n);
  } else {
    return 1;  // no such parameter: an empty value
  }
  if (!result) {
    Cipher_Wipe(value, size);
    return 0;
  }
  uint32_t length = static_cast<uint32_t>(strnlen(value, size));

  if (kind != 0 && length > 0) {
    // The placeholder asks for encryption: a model that has no cipher, or an
    // encryption that fails, leaves the command out rather than sending the
    // value in clear or empty.
    const int model = Tpl_ModelCipherKind();
    if (model == 0 && param->kind == kTplSecret) return 0;
    const int enc = Tpl_EncryptParamValue(pdev->printer, JobDevOption(pdev), ModelOptions(),
                                          reinterpret_cast<uint8_t*>(value), n);
    if (enc <= 0) {
      Cipher_Wipe(value, size);
      return 0;
    }
    length = static_cast<uint32_t>(enc);
    // The header is text: enciphered bytes go out as hexadecimal digits,
    // never raw (a quote, CR, LF or NUL among them would end the command).
    // A DES value is a fixed block set whose maximum counts its bytes, so
    // it is cut before it is written out, never its digits.
    const bool bytesCounted = model == 2;
    if (bytesCounted && effective < size && length > effective) length = effective;
    if (model != 0) {
      if (uint64_t{length} * 2 + 1 > size) {
        Cipher_Wipe(value, size);
        return 0;
      }
      WorkBuffer hex(size);
      if (!hex.p) return 0;
      for (uint32_t i = 0; i < length; ++i)
        std::snprintf(hex.p + 2 * i, 3, "%02X", static_cast<uint8_t>(value[i]));
      length *= 2;
      std::memcpy(value, hex.p, length + 1);
    }
    if (bytesCounted) {
      *valueLength = length;
      return result;
    }
  } else if (param->kind == kTplSecret && length > 0) {
    // A secret the model's command takes as it stands: it is still a value
    // from a user and must not end the command.
    length = static_cast<uint32_t>(Tpl_NeutraliseValue(value, length, kTplOutsideValueMax, utf8));
  }
  if (effective < size && length > effective) {
    value[effective] = 0;
    length = effective;
  }
  *valueLength = length;
  return result;
}

int Tpl_EmitCommand(PDEV* pdev, const char* text) {
  if (!text) return 0;
  if (!*text) return 1;
  WorkBuffer body(kTplTextSize), value(kTplTextSize), command(kTplCommandSize);
  if (!body.p || !value.p || !command.p) return 0;
  Tpl_UnescapeCommandText(text, body.p, kTplTextSize);

  // "/OMIT" behind the closing quote of the raw text.
  bool omit = false;
  {
    const char* p = text;
    if (*p == '"') ++p;
    while (*p && *p != '"') {
      if (*p == '\\' && p[1]) ++p;
      ++p;
    }
    if (*p == '"') {
      const char* slash = std::strchr(p + 1, '/');
      omit = slash && std::strncmp(slash, "/OMIT", 5) == 0;
    }
  }

  // The body holds escaped bytes, so it is measured by the unescaped length.
  const uint32_t bodyLength = static_cast<uint32_t>(strnlen(body.p, kTplTextSize));
  uint32_t used = 0;  // bytes of the command so far
  uint32_t at = 0;
  auto append = [&](const char* bytes, uint32_t n) -> bool {
    if (uint64_t{used} + n >= kTplCommandSize) return false;
    std::memcpy(command.p + used, bytes, n);
    used += n;
    return true;
  };
  while (at < bodyLength) {
    const char* pct = static_cast<const char*>(std::memchr(body.p + at, '%', bodyLength - at));
    if (!pct || std::strncmp(pct, "%s{", 3) != 0) break;
    if (!append(body.p + at, static_cast<uint32_t>(pct - (body.p + at)))) return 0;
    std::memset(value.p, 0, kTplTextSize);
    uint32_t valueLength = 0;
    uint8_t kind = 0;
    const int r = Tpl_ExpandParam(pdev, pct, value.p, kTplTextSize, &valueLength, &kind);
    if (!r) return 0;
    if (omit && value.p[0] == 0) return r;
    if (!append(value.p, valueLength)) return 0;
    const char* brace = std::strchr(pct, '}');
    at = static_cast<uint32_t>(brace - body.p) + 1;
  }
  if (!append(body.p + at, bodyLength - at)) return 0;

  const uint32_t length = static_cast<uint32_t>(strnlen(command.p, used));
  return JobCmd_Write(pdev, command.p, length) ? 1 : 0;
}

const CommandRecord* JobCmd_EntryRecords(JobCommandEntry* list, uint32_t index) {
  return list ? static_cast<const CommandRecord*>(list[index].pRecords) : nullptr;
}

namespace {

// The index of record `name` in a list that ends with an unnamed record (the
// end record's index when missing, 0 without a list).
template <typename Record>
uint32_t FindNamed(const Record* records, const char* name) {
  if (!records) return 0;
  uint32_t i = 0;
  for (; records[i].szName[0]; ++i)
    if (std::strncmp(records[i].szName, name, 32) == 0) break;
  return i;
}

}  // namespace

uint32_t Tpl_FindCommandRecord(const CommandRecord* records, const char* name) { return FindNamed(records, name); }

uint32_t Tpl_FindName64(const ColorSettingRecord* records, const char* name) { return FindNamed(records, name); }

const char* JobCmd_CommandText(const CommandRecord* records, const char* entry, const char* name,
                               const CodePlace& where) {
  const CommandRecord* r = records ? &records[Tpl_FindCommandRecord(records, name)] : nullptr;
  if (r && r->szName[0]) return r->szText;
  Lookup_Miss(entry, name, where);
  return "";
}

const char* JobCmd_RecordText(PDEV* pdev, uint32_t entryIndex, const char* name, const CodePlace& where) {
  JobCommandState* s = JobCmd_State(pdev);
  if (!s || !s->startCommands) return "";
  return JobCmd_CommandText(JobCmd_EntryRecords(s->startCommands, entryIndex), s->startCommands[entryIndex].szName,
                            name, where);
}

int JobCmd_EmitRecord(PDEV* pdev, uint32_t entryIndex, const char* name, const CodePlace& where) {
  return Tpl_EmitCommand(pdev, JobCmd_RecordText(pdev, entryIndex, name, where));
}

}  // namespace vx::render
