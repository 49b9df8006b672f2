/*
 * Builds and keeps a sheet's list of font families as a singly linked list that owns its nodes.
 * The first request for a sheet enumerates the fonts, filters them by type and first character and
 * adds each name once; later requests get the stored pointer. Dropping the list clears that
 * pointer, so the next request enumerates again.
 */
#include "font_faces/font_list.h"

#include <cstring>
#include <new>

#include "records/sheet_state.h"

FontList::~FontList() { FontList_Clear(this); }

// Overwrites the head without freeing anything, so it suits only a list that holds no nodes.
FontList *FontList_Construct(FontList *list) {
  if (list) list->head = nullptr;
  return list;
}

void FontList_Add(FontList *list, const WCHAR *name, const LOGFONTW *logFont) {
  if (!list || !name) return;
  WCHAR cut[65] = {};
  for (int i = 0; i < 64 && name[i]; ++i) cut[i] = name[i];
  // Points at the link rather than the node: the walk ends on the null link where the new node
  // goes, and an empty list needs no case of its own.
  FontListNode **tail = &list->head;
  for (; *tail; tail = &(*tail)->next)
    if (lstrcmpW((*tail)->name, cut) == 0) return;
  auto *node = new (std::nothrow) FontListNode;
  if (!node) return;
  // Without a `logFont` the node's font stays all zero.
  std::memset(node, 0, sizeof *node);
  std::memcpy(node->name, cut, sizeof cut);
  if (logFont) node->logFont = *logFont;
  *tail = node;
}

void FontList_Clear(FontList *list) {
  if (!list) return;
  while (FontListNode *node = list->head) {
    // The head moves on first, because the link is gone once the node is deleted.
    list->head = node->next;
    delete node;
  }
}

FontList *FontList_Destroy(FontList *list, unsigned flags) {
  if (!list) return nullptr;
  FontList_Clear(list);
  if (flags & 1) {
    delete list;
    return nullptr;
  }
  return list;
}

bool FontList_Offers(const LOGFONTW *logFont, DWORD fontType) {
  if (!logFont || !(fontType & TRUETYPE_FONTTYPE) || (fontType & DEVICE_FONTTYPE)) return false;
  const WCHAR first = logFont->lfFaceName[0];
  return first != u'@' && first != u'&' && first != u'$';
}

FontList *FontList_OfSheet(const PageContext *page, HWND window) {
  PageWorkArea *work = Sheet_GetWorkArea(page);
  if (!work) return nullptr;
  auto *fonts = static_cast<FontList *>(work->watermarks.pFontList);
  if (!fonts) {
    fonts = FontList_Construct(new FontList);
    // Stored before the enumeration, so even a list that stays empty is not enumerated again.
    work->watermarks.pFontList = fonts;
    HDC dc = GetDC(window);
    EnumFontFamiliesW(
        dc, nullptr,
        [](const LOGFONTW *logFont, const TEXTMETRICW *, DWORD fontType, LPARAM list) -> int {
          if (FontList_Offers(logFont, fontType))
            FontList_Add(reinterpret_cast<FontList *>(list),
                         reinterpret_cast<const ENUMLOGFONTW *>(logFont)->elfFullName, logFont);
          return 1;
        },
        reinterpret_cast<LPARAM>(fonts));
    ReleaseDC(window, dc);
  }
  return fonts;
}

void FontList_DropSheet(const PageContext *page) {
  PageWorkArea *work = Sheet_GetWorkArea(page);
  if (!work || !work->watermarks.pFontList) return;
  FontList_Destroy(static_cast<FontList *>(work->watermarks.pFontList), 1);
  work->watermarks.pFontList = nullptr;
}
