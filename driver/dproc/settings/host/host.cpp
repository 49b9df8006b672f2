/*
 * Tells which executable the driver is loaded into and shows a page's change notice. The host
 * questions share one chain: the path of the process image goes into a local buffer, is cut down
 * to file name and extension, and is compared with a fixed name. The notice stands apart: it
 * rewrites the caller's text in place and takes its caption from the current model context, whose
 * text block stays locked while the box is open.
 */
#include "host/host.h"

#include <cstring>

#include "context/model_context.h"
#include "heapapi.h"
#include "libloaderapi.h"
#include "text_blocks/text_block.h"
#include "winuser.h"

namespace {

// Folds only a to z, so the user's locale has no influence. One end test is enough, because both
// units have just compared equal.
bool EqualsNoCase(const WCHAR* a, const char* b) {
  auto fold = [](unsigned c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  for (size_t i = 0;; ++i) {
    if (fold(a[i]) != fold(static_cast<unsigned char>(b[i]))) return false;
    if (!a[i]) return true;
  }
}

bool HostIs(const char* name) {
  WCHAR buf[256];
  Cmn_GetHostExeName(buf, 256);
  return EqualsNoCase(buf, name);
}

}  // namespace

void Cmn_GetHostExePath(WCHAR* buffer, size_t count) {
  if (!buffer || !count) return;
  memset(buffer, 0, count * sizeof(WCHAR));
  GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(count > 0xFFFFFFFFu ? 0xFFFFFFFFu : count));
  buffer[count - 1] = 0;
}

void Cmn_GetHostExeName(WCHAR* name, size_t count) {
  if (!name || !count) return;
  WCHAR path[520];
  Cmn_GetHostExePath(path, 520);
  // The file part: after the last separator or drive colon.
  size_t start = 0, end = 0;
  while (end < 520 && path[end]) {
    if (path[end] == u'\\' || path[end] == u'/' || path[end] == u':') start = end + 1;
    ++end;
  }
  // Without a dot the extension stays empty.
  size_t dot = end;
  for (size_t i = end; i > start; --i)
    if (path[i - 1] == u'.') {
      dot = i - 1;
      break;
    }
  const size_t stem = dot - start < 256 ? dot - start : 255;
  const size_t ext = end - dot < 256 ? end - dot : 255;
  memset(name, 0, count * sizeof(WCHAR));
  // The stem has first claim on the space: a count of 11 holds the 8 units of SPLWOW64 and then
  // only ".E".
  size_t n = stem < count - 1 ? stem : count - 1;
  memcpy(name, path + start, n * sizeof(WCHAR));
  const size_t room = count - 1 - n;
  const size_t e = ext < room ? ext : room;
  memcpy(name + n, path + dot, e * sizeof(WCHAR));
  name[n + e] = 0;
}

int Cmn_IsHostSplwow64() { return HostIs("SPLWOW64.EXE"); }
int Cmn_IsHostExplorer() { return HostIs("Explorer.EXE"); }
int IsHostExcel() { return HostIs("EXCEL.EXE"); }

void Cmn_ShowChangeNotice(HWND, WCHAR* text) {
  if (!text) return;
  HGLOBAL block = Ctx_Current()->chgMessageStrBlock;
  auto* locked = block ? static_cast<LPCWSTR>(GlobalLock(block)) : nullptr;
  // Two units replace two, so the text keeps its length and needs no other buffer.
  for (size_t i = 0; text[i]; ++i)
    if (text[i] == u'\\' && text[i + 1] == u'n') text[i] = u' ', text[i + 1] = u'\n', ++i;
  // The box is modal and its caption may point into the locked block, so the unlock has to follow
  // it.
  MessageBoxW(GetActiveWindow(), text, locked ? Ctx_TextEntry(locked, 0) : u"", MB_ICONINFORMATION);
  if (locked) GlobalUnlock(block);
}
