#include "font_faces/font_list.h"

#include <cstring>
#include <new>

FontList::~FontList() { FontList_Clear(this); }

FontList *FontList_Construct(FontList *list) {
  if (list) list->head = nullptr;
  return list;
}

void FontList_Add(FontList *list, const WCHAR *name, const LOGFONTW *logFont) {
  if (!list || !name) return;
  WCHAR cut[65] = {};
  for (int i = 0; i < 64 && name[i]; ++i) cut[i] = name[i];
  FontListNode **tail = &list->head;
  for (; *tail; tail = &(*tail)->next)
    if (lstrcmpW((*tail)->name, cut) == 0) return;
  auto *node = new (std::nothrow) FontListNode;
  if (!node) return;
  std::memset(node, 0, sizeof *node);
  std::memcpy(node->name, cut, sizeof cut);
  if (logFont) node->logFont = *logFont;
  *tail = node;
}

void FontList_Clear(FontList *list) {
  if (!list) return;
  while (FontListNode *node = list->head) {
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
