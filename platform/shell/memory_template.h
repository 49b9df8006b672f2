// A dialog template built in memory, for the system's own common dialogs
// (folder browser, colour chooser): a caption and items of the predefined
// classes.
#pragma once
#include <string_view>
#include <vector>

#include "winuser.h"

namespace vx::shell {

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083, kComboBox = 0x0085;

// What CommDlgExtendedError answers on this thread.
extern thread_local DWORD g_lastError;

class Template {
 public:
  Template(DWORD style, std::u16string_view caption, WORD items, short cx = 260, short cy = 120) {
    DLGTEMPLATE t{style, 0, items, 0, 0, cx, cy};
    Append(&t, sizeof t);
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    Word(9);
    Text(u"Segoe UI");
  }
  void Item(WORD cls, DWORD style, short x, short y, short cx, short cy, WORD id, std::u16string_view text) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    DLGITEMTEMPLATE i{style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
    Append(&i, sizeof i);
    Word(0xFFFF);
    Word(cls);
    Text(text);
    Word(0);  // no creation data
  }
  LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }

 private:
  void Append(const void* p, size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Word(WORD w) { Append(&w, sizeof w); }
  void Text(std::u16string_view s) {
    Append(s.data(), s.size() * sizeof(char16_t));
    Word(0);
  }
  std::vector<BYTE> bytes_;
};

}  // namespace vx::shell
