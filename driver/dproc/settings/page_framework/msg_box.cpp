/*
 * Turns numbered entries of the current model's text block into captions, messages and yes/no
 * answers. The box functions load caption and format through LoadTexts, fill the format with
 * Msg_Format and hand the result to MessageBoxW. The block is looked up through Ctx_Current at
 * each call, so MsgText_Alloc must have run for that model; without a block the texts are empty,
 * and a box still opens.
 */
#include "page_framework/msg_box.h"

#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "text_blocks/text_block.h"

namespace {
constexpr size_t kTextUnits = 290;
// 22 more than an entry: two 32-bit values take at most 11 characters each, as in -2147483648.
constexpr size_t kIntOutputUnits = 312;

size_t Length(const WCHAR *s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

// Entry `entry` into `dest`; an empty entry is noted as a miss at `where`.
void LoadEntry(int entry, WCHAR *dest, size_t capacity, const CodePlace &where) {
  if (!dest || capacity == 0) return;
  std::memset(dest, 0, capacity * sizeof(WCHAR));
  ModelContext *model = Ctx_Current();
  HGLOBAL block = model ? model->messageStrBlock : nullptr;
  auto *texts = block && entry >= 0 ? static_cast<LPCWSTR>(GlobalLock(block)) : nullptr;
  if (!texts) return;
  const WCHAR *text = Ctx_TextEntry(texts, static_cast<DWORD>(entry), where);
  // Stops at the entry size too, so a text that fills its entry without a terminator does not run
  // into the next one. The cleared buffer supplies the terminator.
  for (size_t i = 0; text && i + 1 < capacity && i < kTextUnits && text[i]; ++i) dest[i] = text[i];
  GlobalUnlock(block);
  // The pair is replaced in place by two characters, so nothing has to shift.
  for (size_t i = 0; dest[i]; ++i)
    if (dest[i] == u'\\' && dest[i + 1] == u'n') dest[i] = u' ', dest[i + 1] = u'\n', ++i;
}

// Caption and format (entry textId, then text2Id) of a box.
void LoadTexts(int captionId, int textId, int text2Id, WCHAR *caption, WCHAR *format,
               const CodePlace &where) {
  LoadEntry(captionId, caption, kTextUnits, where);
  LoadEntry(textId, format, kTextUnits, where);
  if (text2Id > 0) {
    // The second text starts on the first one's terminator, with no separator. After 200
    // characters, 90 places remain: 89 characters and the terminator.
    const size_t used = Length(format);
    LoadEntry(text2Id, format + used, kTextUnits - used, where);
  }
}
}  // namespace

void MsgText_Load(int entry, WCHAR *dest, size_t capacity, const CodePlace &where) {
  LoadEntry(entry, dest, capacity, where);
}

void Msg_Format(WCHAR *out, size_t capacity, const WCHAR *format, const vx::FmtArg &a, const vx::FmtArg &b) {
  if (!out || capacity == 0) return;
  const vx::FmtArg args[2] = {a, b};
  // A negative answer means the format does not fit this many arguments, so one fewer is tried,
  // down to none.
  for (int count = 2; count >= 0; --count)
    if (vx::FormatChecked(out, capacity, format, args, static_cast<size_t>(count)) >= 0) return;
  // Not a format for these values: the text as it stands.
  size_t i = 0;
  for (; format && format[i] && i + 1 < capacity; ++i) out[i] = format[i];
  out[i] = 0;
}

int Msg_BoxInt(HWND owner, int captionId, int textId, int text2Id, UINT type, int a, int b,
               const CodePlace &where) {
  std::vector<WCHAR> caption(kTextUnits), format(kTextUnits), output(kIntOutputUnits);
  LoadTexts(captionId, textId, text2Id, caption.data(), format.data(), where);
  Msg_Format(output.data(), output.size(), format.data(), a, b);
  return MessageBoxW(owner, output.data(), caption.data(), type);
}

int Msg_BoxStr(HWND owner, int captionId, int textId, int text2Id, UINT type, const WCHAR *a, const WCHAR *b,
               const CodePlace &where) {
  if (!a) a = u"";
  if (!b) b = u"";
  // Room for both texts inserted once: lengths 10 and 20 give 320 characters.
  std::vector<WCHAR> caption(kTextUnits), format(kTextUnits), output(kTextUnits + Length(a) + Length(b));
  LoadTexts(captionId, textId, text2Id, caption.data(), format.data(), where);
  Msg_Format(output.data(), output.size(), format.data(), a, b);
  return MessageBoxW(owner, output.data(), caption.data(), type);
}

HGLOBAL MsgText_Alloc() {
  ModelContext *model = Ctx_Current();
  return model ? TextBlock_Alloc(&model->messageStrBlock) : nullptr;
}

void MsgText_Free() {
  if (ModelContext *model = Ctx_Current()) TextBlock_Free(&model->messageStrBlock);
}

HGLOBAL MsgText_GetBlock() {
  ModelContext *model = Ctx_Current();
  return model ? model->messageStrBlock : nullptr;
}

int MsgText_HasText(int entry, const CodePlace &where) {
  WCHAR first[2] = {};
  LoadEntry(entry, first, 2, where);
  return first[0] ? 1 : 0;
}

int MsgText_HasNumberField(int entry) {
  // One place more than an entry, so that its last character is not lost to the terminator.
  std::vector<WCHAR> text(kTextUnits + 1);
  MsgText_Load(entry, text.data(), text.size());
  for (size_t i = 0; i + 1 < kTextUnits && text[i]; ++i)
    if (text[i] == u'%' && text[i + 1] == u'd') return 1;
  return 0;
}
