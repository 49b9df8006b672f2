// Builds dialog template bytes for tests, in the classic or extended form.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace vx::test {

// One control as Add stores it; nothing is checked or encoded until Build writes it out.
struct DlgItem {
  DWORD style;
  short x, y, cx, cy;
  DWORD id;
  // Used only when ordinal is zero.
  std::u16string cls;  // a class name, or "#0x80".."#0x85" style ordinals below
  WORD ordinal = 0;    // 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox, 0x85 ComboBox
  std::u16string text;
  DWORD exstyle = 0;
};

class DlgBuilder {
 public:
  // DS_SETFONT is forced on because Build always writes a point size and typeface, which a
  // template reader expects only with that flag.
  DlgBuilder(DWORD style, short cx, short cy, std::u16string title, bool extended = false)
      : style_(style | DS_SETFONT), cx_(cx), cy_(cy), title_(std::move(title)), ex_(extended) {}
  // The point size of the template's font (8 unless set).
  DlgBuilder& PointSize(WORD points) {
    points_ = points;
    return *this;
  }
  // Takes the item as given: unlike the helpers below, it adds no WS_VISIBLE or WS_CHILD.
  DlgBuilder& Add(DlgItem it) {
    items_.push_back(std::move(it));
    return *this;
  }
  // WS_TABSTOP is not added here, so a caller that wants it passes it in style.
  DlgBuilder& Button(WORD id, DWORD style, short x, short y, short cx, short cy, std::u16string text) {
    return Add({style | WS_VISIBLE | WS_CHILD, x, y, cx, cy, id, u"", 0x80, std::move(text)});
  }
  DlgBuilder& Edit(WORD id, DWORD style, short x, short y, short cx, short cy) {
    return Add({style | WS_VISIBLE | WS_CHILD | WS_TABSTOP, x, y, cx, cy, id, u"", 0x81, u"", WS_EX_CLIENTEDGE});
  }
  DlgBuilder& Static(WORD id, DWORD style, short x, short y, short cx, short cy, std::u16string text) {
    return Add({style | WS_VISIBLE | WS_CHILD, x, y, cx, cy, id, u"", 0x82, std::move(text)});
  }
  DlgBuilder& List(WORD id, DWORD style, short x, short y, short cx, short cy) {
    return Add({style | WS_VISIBLE | WS_CHILD | WS_TABSTOP, x, y, cx, cy, id, u"", 0x83, u"", WS_EX_CLIENTEDGE});
  }
  DlgBuilder& Combo(WORD id, DWORD style, short x, short y, short cx, short cy) {
    return Add({style | WS_VISIBLE | WS_CHILD | WS_TABSTOP, x, y, cx, cy, id, u"", 0x85, u""});
  }
  // The zero ordinal makes Build write cls as a string.
  DlgBuilder& Control(WORD id, std::u16string cls, DWORD style, short x, short y, short cx, short cy,
                      std::u16string text = u"") {
    return Add({style | WS_VISIBLE | WS_CHILD, x, y, cx, cy, id, std::move(cls), 0, std::move(text)});
  }

  // The template bytes; the vector keeps them DWORD-aligned.
  const DLGTEMPLATE* Build() {
    // Starting afresh lets Build run again after more Add calls; it also invalidates the pointer
    // returned earlier.
    words_.clear();
    if (ex_) {
      W(1);
      W(0xFFFF);
      D(0);  // help id
      D(0);  // extended style
      D(style_);
    } else {
      D(style_);
      D(0);
    }
    W(static_cast<WORD>(items_.size()));
    W(0);
    W(0);
    W(static_cast<WORD>(cx_));
    W(static_cast<WORD>(cy_));
    // Two zero words: no menu, and the default dialog class.
    W(0);
    W(0);
    S(title_);
    W(points_);
    if (ex_) {
      W(FW_NORMAL);
      W(0);  // italic, charset
    }
    S(u"MS Shell Dlg");
    for (auto& it : items_) {
      // Each item must start on a DWORD boundary. A classic template titled "A" reaches 27 words
      // after the font name, so one zero word makes it 28.
      if (words_.size() % 2) W(0);
      if (ex_) {
        D(0x1234);  // help id
        D(it.exstyle);
        D(it.style);
      } else {
        // The classic form puts the style before the extended style, the reverse of the extended
        // form.
        D(it.style);
        D(it.exstyle);
      }
      W(static_cast<WORD>(it.x));
      W(static_cast<WORD>(it.y));
      W(static_cast<WORD>(it.cx));
      W(static_cast<WORD>(it.cy));
      // The classic form has only 16 bits for the id, so 0x12345 would be stored as 0x2345.
      if (ex_)
        D(it.id);
      else
        W(static_cast<WORD>(it.id));
      if (it.ordinal) {
        // 0xFFFF tells the reader that a class ordinal follows instead of a name.
        W(0xFFFF);
        W(it.ordinal);
      } else {
        S(it.cls);
      }
      S(it.text);
      // No creation data follows the item.
      W(0);
    }
    if (words_.size() % 2) W(0);
    return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
  }
  // Bytes of the last Build().
  size_t Size() const { return words_.size() * sizeof(WORD); }

 private:
  void W(WORD w) { words_.push_back(w); }
  // Low word first, matching a little-endian DWORD in memory.
  void D(DWORD d) {
    W(LOWORD(d));
    W(HIWORD(d));
  }
  // An empty string still writes its terminator, one zero word.
  void S(const std::u16string& s) {
    for (char16_t c : s) W(c);
    W(0);
  }
  DWORD style_;
  WORD points_ = 8;
  short cx_, cy_;
  std::u16string title_;
  bool ex_;
  std::vector<DlgItem> items_;
  std::vector<WORD> words_;
};

}  // namespace vx::test
