#include "dialog_helpers/text_fit.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

int WidthOf(HDC dc, const WCHAR *text, int length) {
  SIZE size{};
  return length > 0 && GetTextExtentPoint32W(dc, text, length, &size) ? size.cx : 0;
}

}  // namespace

void Text_FitWithEllipsis(HDC dc, WCHAR *text, int length, int width, int available) {
  if (!text || length <= 0) return;
  // The dots as the ANSI code page writes ".".
  WCHAR dot = u'.';
  char ansiDot = '.';
  MultiByteToWideChar(CP_ACP, 0, &ansiDot, 1, &dot, 1);
  const WCHAR dots[4] = {dot, dot, dot, 0};
  const int room = available - WidthOf(dc, dots, 3);
  std::unique_ptr<WCHAR[]> copy(new (std::nothrow) WCHAR[static_cast<size_t>(length) + 1]);
  if (!copy) return;
  std::memcpy(copy.get(), text, sizeof(WCHAR) * static_cast<size_t>(length));
  copy[static_cast<size_t>(length)] = 0;
  // First guess from the average character width; a text too narrow to
  // give one starts from its whole length.
  const long perChar = static_cast<long>(width) * 100 / length;
  long n = room <= 0 ? 0 : perChar > 0 ? static_cast<long>(room) * 100 / perChar : length;
  if (n > length) n = length;
  if (n < 0) n = 0;
  for (; n > 0; --n)
    if (WidthOf(dc, copy.get(), static_cast<int>(n)) <= room) break;
  std::memcpy(text, copy.get(), sizeof(WCHAR) * static_cast<size_t>(n));
  std::memcpy(text + n, dots, sizeof dots);
}
