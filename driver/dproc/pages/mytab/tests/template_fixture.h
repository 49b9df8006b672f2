// Small classic dialog templates for the My Tab tests, built item by item.
#pragma once
#include <cstring>
#include <vector>

#include "windows.h"

namespace vx::test {

struct Template {
  std::vector<BYTE> bytes;
  size_t countAt = 8;
  WORD items = 0;

  Template() {
    Dword(DS_SETFONT | WS_CHILD);
    Dword(0);
    Word(0);  // item count, set as items are added
    for (int i = 0; i < 4; ++i) Word(0);
    Word(0), Word(0), Word(0);  // no menu, class, title
    Word(9);
    Text(u"MS Shell Dlg");
  }
  void Word(WORD w) { bytes.insert(bytes.end(), reinterpret_cast<BYTE *>(&w), reinterpret_cast<BYTE *>(&w) + 2); }
  void Dword(DWORD d) { bytes.insert(bytes.end(), reinterpret_cast<BYTE *>(&d), reinterpret_cast<BYTE *>(&d) + 4); }
  void Text(const char16_t *t) {
    for (; *t; ++t) Word(*t);
    Word(0);
  }
  void Align() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  // An item of an ordinal class (0x80..) or a string class.
  void Item(WORD id, WORD ordinal, SHORT x, SHORT y, SHORT cx, SHORT cy, DWORD style = 0,
            const char16_t *className = nullptr, WORD extra = 0) {
    Align();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (SHORT v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Word(id);
    if (className) {
      Text(className);
    } else {
      Word(0xFFFF);
      Word(ordinal);
    }
    Text(u"caption");
    Word(extra);
    for (WORD i = 0; i < extra; ++i) bytes.push_back(0xAB);
    ++items;
    std::memcpy(bytes.data() + countAt, &items, 2);
  }
};

}  // namespace vx::test
