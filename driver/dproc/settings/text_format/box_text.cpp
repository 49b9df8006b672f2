// Box texts: line appending and newline escapes.
#include "text_format/box_text.h"

#include <initializer_list>

size_t Text_Length(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// A text that does not fit is cut: "abcd" with capacity 6 has room for one more unit and becomes
// "abcd" and CR, without the LF.
void Text_AppendLine(WCHAR* text, size_t capacity, const WCHAR* line) {
  if (!text || capacity == 0 || !line) return;
  size_t n = Text_Length(text, capacity - 1);
  if (n > 0) {
    for (const WCHAR c : {u'\r', u'\n'})
      if (n < capacity - 1) text[n++] = c;
  }
  for (size_t i = 0; line[i] && n < capacity - 1; ++i) text[n++] = line[i];
  text[n] = 0;
}

void Cmn_ExpandNewlineEscapes(WCHAR* text) {
  // Reading text[i + 1] stays within the string, as text[i] is not its terminator.
  for (size_t i = 0; text && text[i]; ++i)
    if (text[i] == u'\\' && text[i + 1] == u'n') text[i] = u' ', text[i + 1] = u'\n', ++i;
}
