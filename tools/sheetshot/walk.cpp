#include "walk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "commctrl.h"
#include "prsht.h"
#include "per_page/per_page_records.h"
#include "records/sheet_state.h"
#include "vx/gdi_surface.h"
#include "vx/shell.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "winspool.h"

namespace vx::sheetwalk {
namespace {

// ---------------------------------------------------------------------------
// What the walk knows it finds and has not mended yet: a finding that holds
// both texts of an entry is reported as known instead of as a fault.  Keep
// this list short and name each entry's reason.
struct KnownFault {
  const char* where;  // part of the window's name
  const char* what;   // part of the finding
};
// None at present.
const std::vector<KnownFault> kKnownFaults = {};

// Push buttons that act in place, opening nothing: each does its work on
// the dialog it sits on, and may find nothing to do on a dialog as the walk
// leaves it.
struct InPlaceButton {
  int id;
  const char* why;
};
constexpr InPlaceButton kInPlaceButtons[] = {
    {9, "Help opens the help viewer, which stands outside the system"},
    {813, "More Information (My Tab's notice) opens its help topic"},
    {1032, "Default(s) puts the dialog's defaults back"},
    {1034, "Select All ticks every restore item of the Easy Set dialogs"},
    {1130, "Printer Figure switches the header picture between printer and paper"},
    {827, "Edit My Tab: Left moves the chosen item"},
    {828, "Edit My Tab: Right moves the chosen item"},
    {830, "Edit My Tab: Up moves the chosen item"},
    {831, "Edit My Tab: Down moves the chosen item"},
    {838, "Edit My Tab: Move takes the chosen item to the other column"},
    {829, "Edit My Tab: Delete takes the chosen item off My Tab"},
    {1908, "Edit Easy Set: Up moves the chosen set"},
    {1909, "Edit Easy Set: Down moves the chosen set"},
    {1914, "Edit Easy Set: Show Settings widens the dialog to the settings list"},
    {1679, "Watermark Setting: Up moves the chosen watermark"},
    {1680, "Watermark Setting: Down moves the chosen watermark"},
    {1602, "Watermark Setting: New Add adds a watermark to the list"},
    {1342, "Watermark Setting: Center puts the watermark's position at the centre"},
    {1549, "Custom Paper Setting: Add adds the size to the list"},
    {1540, "Color Profile Management: New adds an empty row to the driver's list"},
    {1569, "Overlay Form File Management: New adds an empty registration to the driver's list"},
    {1102, "Per Page Setting: Add... adds an entry to the list"},
    {1098, "Per Page Setting: Delete... deletes the chosen entry"},
    {1899, "Paper Setting: DevStatus Copy copies the device's tray media into the list"},
    {2265, "Version Information: Close ends the dialog"},
    {3567, "Delete Overlay Forms: Close ends the dialog"},
    {1782, "Consumables: Refresh asks the device again and shows its answer in place"},
};

bool ActsInPlace(int id) {
  for (const InPlaceButton& b : kInPlaceButtons)
    if (b.id == id) return true;
  return false;
}

bool IsKnown(const std::string& finding) {
  for (const KnownFault& k : kKnownFaults)
    if (finding.find(k.where) != std::string::npos && finding.find(k.what) != std::string::npos) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Windows and controls.

// The hint panel of the pages and popups: the bulb and the text it stands
// for.
constexpr int kHintBulb = 1015, kHintText = 1016;

std::string U8(std::u16string_view s) { return vx::ToUtf8(std::u16string(s)); }

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

// The window's rectangle in `parent`'s client coordinates.
RECT RectIn(HWND h, HWND parent) {
  RECT r{};
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

std::string Quoted(std::u16string text) {
  if (text.size() > 40) text = text.substr(0, 38) + u"..";
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  return "\"" + U8(text) + "\"";
}

// "control 1305 (combo box "Blank")".
std::string Describe(HWND h) {
  const std::u16string cls = ClassOf(h);
  std::string kind = U8(cls);
  if (cls == u"static") kind = "static";
  else if (cls == u"button") {
    const DWORD t = StyleOf(h) & BS_TYPEMASK;
    kind = t == BS_GROUPBOX ? "group box" : (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE) ? "check box"
           : (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) ? "radio button" : "button";
  } else if (cls == u"combobox") kind = "list";
  else if (cls == u"syslistview32") kind = "list view";
  else if (cls == u"systabcontrol32") kind = "tabs";
  std::string s = "control " + std::to_string(GetDlgCtrlID(h)) + " (" + kind;
  const std::u16string text = cls == u"combobox" || cls == u"edit" ? std::u16string() : TextOf(h);
  if (!text.empty()) s += " " + Quoted(text);
  return s + ")";
}

bool IsDialog(HWND h) { return ClassOf(h) == u"#32770"; }

// A control's font selected into a memory DC, for measuring its texts.
class Measure {
 public:
  explicit Measure(HWND control) : dc_(CreateCompatibleDC(nullptr)) {
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    old_ = SelectObject(dc_, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~Measure() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  // The size of `text` on one line (a lone "&" marks a mnemonic unless
  // `noPrefix`).
  SIZE Line(const std::u16string& text, bool noPrefix = false) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | (noPrefix ? DT_NOPREFIX : 0));
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // The room `text` takes broken into lines `width` wide.
  SIZE Wrapped(const std::u16string& text, int width, UINT format) {
    RECT r{0, 0, width, 0};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | format);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

std::string Needs(SIZE need, int width, int height) {
  return "needs " + std::to_string(need.cx) + "x" + std::to_string(need.cy) + " px, has " + std::to_string(width) +
         "x" + std::to_string(height);
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

bool Shown(HWND h) { return IsWindowVisible(h) != FALSE; }

bool IsPushButton(HWND h) {
  if (ClassOf(h) != u"button") return false;
  const DWORD t = StyleOf(h) & BS_TYPEMASK;
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}


// What a control is, for the overlap rules.
// kHint: an information icon, which its page places beside or over the
// control it speaks of (never over a button a person presses).
enum class Kind { kOther, kText, kPicture, kFrame, kGroup, kTabs, kDialog, kUpDown, kHint };

Kind KindOf(HWND h) {
  const std::u16string cls = ClassOf(h);
  const DWORD style = StyleOf(h);
  if (cls == u"#32770") return Kind::kDialog;
  if (cls == u"systabcontrol32") return Kind::kTabs;
  if (cls == u"msctls_updown32") return Kind::kUpDown;
  if (cls == u"static") {
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
      case SS_SIMPLE:
      case SS_LEFTNOWORDWRAP: return GetWindowTextLengthW(h) > 0 ? Kind::kText : Kind::kFrame;
      case SS_ICON:
      case SS_BITMAP:
      case SS_OWNERDRAW:
      case SS_ENHMETAFILE: return Kind::kPicture;
      default: return Kind::kFrame;
    }
  }
  if (cls == u"button") {
    const DWORD t = style & BS_TYPEMASK;
    if (t == BS_GROUPBOX) return Kind::kGroup;
    if (t == BS_OWNERDRAW && GetWindowTextLengthW(h) == 0) {
      RECT r{};
      GetWindowRect(h, &r);
      if (Width(r) <= 26 && Height(r) <= 26) return Kind::kHint;
    }
    if (t == BS_OWNERDRAW) return Kind::kPicture;
  }
  return Kind::kOther;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// ---------------------------------------------------------------------------
// The layout checks.

class LayoutCheck {
 public:
  LayoutCheck(std::string where, std::vector<std::string>& out) : where_(std::move(where)), out_(out) {}

  void Window(HWND window) {
    if (!(StyleOf(window) & WS_CHILD)) Caption(window);
    Parent(window);
  }

 private:
  void Add(HWND control, const std::string& what) {
    out_.push_back(where_ + ": " + (control ? Describe(control) + " " : std::string()) + what);
  }

  // A caption is a text a person reads, not the name of a template.
  void Caption(HWND window) {
    const std::u16string text = TextOf(window);
    bool name = !text.empty() && text.find(u' ') == std::u16string::npos && text.find(u'_') != std::u16string::npos;
    if (text.empty() || name) out_.push_back(where_ + ": the caption " + Quoted(text) + " is no text a person reads");
  }

  void Parent(HWND parent) {
    RECT client{};
    GetClientRect(parent, &client);
    std::vector<HWND> shown;
    for (HWND c : Children(parent)) {
      if (!Shown(c)) continue;
      const RECT r = RectIn(c, parent);
      if (Width(r) <= 0 || Height(r) <= 0) continue;
      shown.push_back(c);
      if (!Contains(client, r))
        Add(c, "sticks out of its parent (at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                   std::to_string(Width(r)) + "x" + std::to_string(Height(r)) + " in " + std::to_string(client.right) +
                   "x" + std::to_string(client.bottom) + ")");
      Text(c);
      LiveArrows(c);
      ValueInRange(c);
      if (ClassOf(c) == u"scrollbar") Painted(c);
      if (IsDialog(c)) Parent(c);
    }
    Overlaps(parent, shown);
    for (HWND icon : shown)
      if (KindOf(icon) == Kind::kHint) Orphan(parent, icon);
    Bulb(parent);
  }

  // The hint bulb (1015) stands for the hint beside it (1016): shown, it has
  // a hint a person can read.
  void Bulb(HWND parent) {
    HWND bulb = GetDlgItem(parent, kHintBulb);
    if (!bulb || GetParent(bulb) != parent || !Shown(bulb)) return;
    const RECT at = RectIn(bulb, parent);
    if (Width(at) <= 0 || Height(at) <= 0) return;  // moved out of sight
    HWND hint = GetDlgItem(parent, kHintText);
    std::u16string text = hint && Shown(hint) ? TextOf(hint) : std::u16string();
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
    if (text.empty()) Add(bulb, "is a hint bulb shown without a hint");
  }

  // An information icon speaks of the control nearest to it; shown beside
  // a hidden control it speaks of nothing a person sees.
  void Orphan(HWND parent, HWND icon) {
    const RECT ri = RectIn(icon, parent);
    HWND nearest = nullptr;
    long best = 0;
    for (HWND c : Children(parent)) {
      const Kind k = KindOf(c);
      if (c == icon || k == Kind::kGroup || k == Kind::kFrame || k == Kind::kHint || k == Kind::kDialog ||
          k == Kind::kTabs || k == Kind::kPicture)
        continue;
      const RECT r = RectIn(c, parent);
      if (Width(r) <= 0 || Height(r) <= 0) continue;
      const long dx = std::max<long>(0, std::max(r.left - ri.right, ri.left - r.right));
      const long dy = std::max<long>(0, std::max(r.top - ri.bottom, ri.top - r.bottom));
      const long gap = dx + dy;
      // Of two as near, the one shown.
      if (!nearest || gap < best || (gap == best && Shown(c) && !Shown(nearest))) {
        nearest = c;
        best = gap;
      }
    }
    if (nearest && !Shown(nearest)) Add(icon, "is shown beside " + Describe(nearest) + ", which is hidden");
  }

  // A scroll bar that shows is painted: its arrows and track are more than
  // one colour where it lies.
  void Painted(HWND bar) {
    vx::gdi::Image whole;
    HWND top = GetAncestor(bar, GA_ROOT);
    if (!vx::gdi::Snapshot(vx::ui::PaintWindow(top), whole)) return;
    RECT frame{}, r{};
    GetWindowRect(top, &frame);
    GetWindowRect(bar, &r);
    bool seen = false, varied = false;
    uint32_t first = 0;
    for (int y = r.top - frame.top; y < r.bottom - frame.top && !varied; ++y)
      for (int x = r.left - frame.left; x < r.right - frame.left; ++x) {
        if (x < 0 || y < 0 || x >= whole.width || y >= whole.height) continue;
        const uint32_t p = whole.pixels[size_t(y) * size_t(whole.width) + size_t(x)] & 0xFFFFFF;
        if (!seen) {
          first = p;
          seen = true;
        } else if (p != first) {
          varied = true;
          break;
        }
      }
    if (seen && !varied) Add(bar, "shows but is not painted (no arrows, no track)");
  }

  // Arrows a person can press beside a greyed value still change it.
  void LiveArrows(HWND c) {
    if (KindOf(c) != Kind::kUpDown || !IsWindowEnabled(c)) return;
    HWND buddy = reinterpret_cast<HWND>(SendMessageW(c, UDM_GETBUDDY, 0, 0));
    if (buddy && IsWindow(buddy) && Shown(buddy) && !IsWindowEnabled(buddy))
      Add(buddy, "is greyed while its arrows, " + Describe(c) + ", still change it");
  }

  // A number shown beside arrows lies in the arrows' range: the arrows
  // step the number in the units its last digit shows (tenths for one
  // decimal), so a number outside that range is one the dialog itself will
  // refuse, though the person never typed it.
  void ValueInRange(HWND c) {
    if (KindOf(c) != Kind::kUpDown) return;
    HWND buddy = reinterpret_cast<HWND>(SendMessageW(c, UDM_GETBUDDY, 0, 0));
    if (!buddy || !IsWindow(buddy) || !Shown(buddy) || ClassOf(buddy) != u"edit") return;
    const std::u16string text = TextOf(buddy);
    long long v = 0;
    bool negative = false, digits = false, point = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t ch = text[i];
      if (ch == u'-' && i == 0) negative = true;
      else if (ch == u'.' && !point) point = true;
      else if (ch >= u'0' && ch <= u'9' && v < 100000000) v = v * 10 + (ch - u'0'), digits = true;
      else return;  // no plain number
    }
    if (!digits) return;
    if (negative) v = -v;
    INT lo = 0, hi = 0;
    SendMessageW(c, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi || (v >= lo && v <= hi)) return;
    Add(buddy, "shows " + Quoted(text) + ", outside the range of its arrows (" + std::to_string(lo) + " to " +
                   std::to_string(hi) + ")");
  }

  void Overlaps(HWND parent, const std::vector<HWND>& shown) {
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        HWND a = shown[i], b = shown[j];
        const RECT ra = RectIn(a, parent), rb = RectIn(b, parent);
        RECT both{};
        if (!IntersectRect(&both, &ra, &rb)) continue;
        const Kind ka = KindOf(a), kb = KindOf(b);
        if (ka == Kind::kGroup || kb == Kind::kGroup) continue;
        // Frames, tab controls and pictures hold what lies wholly inside them.
        auto holds = [](Kind k) { return k == Kind::kFrame || k == Kind::kTabs || k == Kind::kPicture; };
        if ((holds(ka) && Contains(ra, rb)) || (holds(kb) && Contains(rb, ra))) continue;
        // An information icon sits beside the control it speaks of, never
        // on another one.
        if (ka == Kind::kHint || kb == Kind::kHint) {
          HWND icon = ka == Kind::kHint ? a : b, other = icon == a ? b : a;
          Add(icon, "sits on " + Describe(other) + " (" + std::to_string(Width(both)) + "x" +
                        std::to_string(Height(both)) + " px)");
          continue;
        }
        // A picture under its label.
        if ((ka == Kind::kPicture && kb == Kind::kText) || (kb == Kind::kPicture && ka == Kind::kText)) continue;
        // An up-down control sits on its buddy.
        if ((ka == Kind::kUpDown && reinterpret_cast<HWND>(SendMessageW(a, UDM_GETBUDDY, 0, 0)) == b) ||
            (kb == Kind::kUpDown && reinterpret_cast<HWND>(SendMessageW(b, UDM_GETBUDDY, 0, 0)) == a))
          continue;
        Add(a, "and " + Describe(b) + " overlap (" + std::to_string(Width(both)) + "x" +
                   std::to_string(Height(both)) + " px)");
      }
  }

  void Text(HWND c) {
    const std::u16string cls = ClassOf(c);
    if (cls == u"static") Static(c);
    else if (cls == u"button") Button(c);
    else if (cls == u"combobox") Combo(c);
    else if (cls == u"listbox") ListBox(c);
    else if (cls == u"syslistview32") ListView(c);
    else if (cls == u"systabcontrol32") Tabs(c);
    else if (cls == u"edit") ReadOnlyEdit(c);
  }

  // A read-only text (a hint line, a summary) a person cannot scroll.
  void ReadOnlyEdit(HWND c) {
    const DWORD style = StyleOf(c);
    if (!(style & ES_READONLY) || (style & (WS_VSCROLL | ES_AUTOVSCROLL))) return;
    const std::u16string text = TextOf(c);
    if (text.empty()) return;
    RECT client{};
    GetClientRect(c, &client);
    Measure m(c);
    const SIZE need = (style & ES_MULTILINE) ? m.Wrapped(text, client.right, DT_NOPREFIX | DT_EXPANDTABS)
                                             : m.Line(text, true);
    if (need.cx > client.right || need.cy > client.bottom) Add(c, "is cut: " + Needs(need, client.right, client.bottom));
  }

  void Static(HWND c) {
    const DWORD style = StyleOf(c);
    const DWORD type = style & SS_TYPEMASK;
    if (KindOf(c) != Kind::kText || (style & SS_ELLIPSISMASK)) return;
    const std::u16string text = TextOf(c);
    if (text.empty()) return;
    RECT client{};
    GetClientRect(c, &client);
    Measure m(c);
    const bool noPrefix = (style & SS_NOPREFIX) != 0;
    SIZE need;
    if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE))
      need = m.Line(text, noPrefix);
    else
      need = m.Wrapped(text, client.right, DT_EXPANDTABS | (noPrefix ? DT_NOPREFIX : 0));
    if (need.cx > client.right || need.cy > client.bottom) Add(c, "is cut: " + Needs(need, client.right, client.bottom));
  }

  void Button(HWND c) {
    const DWORD style = StyleOf(c);
    const DWORD type = style & BS_TYPEMASK;
    const std::u16string text = TextOf(c);
    if (text.empty() || type == BS_OWNERDRAW) return;
    RECT client{};
    GetClientRect(c, &client);
    Measure m(c);
    int room = client.right;
    if (type == BS_GROUPBOX) {
      room -= 16;
    } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) {
      room -= 4;
    } else {
      room -= 17;
    }
    const SIZE need = (style & BS_MULTILINE) && type != BS_GROUPBOX ? m.Wrapped(text, std::max(room, 1), 0)
                                                                     : m.Line(text);
    if (need.cx > room || need.cy > client.bottom) Add(c, "is cut: " + Needs(need, room, client.bottom));
  }

  // The items of a list, each against the room a row gives its text.
  template <typename Get>
  void Items(HWND c, int count, int room, const char* what, Get text) {
    Measure m(c);
    for (int i = 0; i < count; ++i) {
      const std::u16string t = text(i);
      if (t.empty()) continue;
      const SIZE need = m.Line(t, true);
      if (need.cx > room) {
        Add(c, std::string(what) + " " + Quoted(t) + " is cut: needs " + std::to_string(need.cx) + " px, has " +
                   std::to_string(room));
        return;  // one per control
      }
    }
  }

  // Owner-drawn items: each row drawn afresh by its owner into a recording
  // DC as wide as the row shows, and every text it draws measured: a text
  // must fit the row (or the cell it is clipped to) and keep apart from the
  // row's other texts.  `type`: ODT_COMBOBOX, ODT_LISTBOX or ODT_LISTVIEW
  // (whose rows may be wider than the list, which scrolls sideways).
  void OwnerDrawn(HWND c, UINT type, int count, int width) {
    HWND owner = GetParent(c);
    const bool combo = type == ODT_COMBOBOX, view = type == ODT_LISTVIEW;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
    for (int i = 0; i < count && i < 64 && width > 0; ++i) {
      RECT item{0, 0, width, 1};
      if (view) {
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        SendMessageW(c, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&bounds));
        item = RECT{0, 0, std::max<LONG>(width, bounds.right - bounds.left), std::max<LONG>(1, Height(bounds))};
      } else {
        item.bottom = std::max<int>(1, static_cast<int>(SendMessageW(c, combo ? CB_GETITEMHEIGHT : LB_GETITEMHEIGHT,
                                                                     static_cast<WPARAM>(i), 0)));
      }
      const int height = item.bottom;
      HBITMAP surface = vx::gdi::CreateSurface(item.right, height);
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ oldBitmap = SelectObject(dc, surface);
      HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
      auto recorder = vx::gdi::StartRecording(dc);
      DRAWITEMSTRUCT di{};
      di.CtlType = type;
      di.CtlID = static_cast<UINT>(GetDlgCtrlID(c));
      di.itemID = static_cast<UINT>(i);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = combo ? ODS_COMBOBOXEDIT : 0;
      di.hwndItem = c;
      di.hDC = dc;
      di.rcItem = item;
      if (view) {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        SendMessageW(c, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        di.itemData = static_cast<ULONG_PTR>(it.lParam);
      } else {
        di.itemData = static_cast<ULONG_PTR>(
            SendMessageW(c, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      }
      SendMessageW(owner, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      const char* what = combo ? "item " : "row ";
      // The spans the row's texts take.
      std::vector<std::pair<std::pair<LONG, LONG>, std::u16string>> spans;
      bool reported = false;
      for (const vx::gdi::Call& call : recorder->calls) {
        if (call.text.empty() || reported) continue;
        SIZE need{};
        const UINT format = call.op == "DrawTextW" && call.args.size() >= 5 ? static_cast<UINT>(call.args[4]) : 0;
        if (call.op == "DrawTextW" && (format & DT_CALCRECT)) continue;
        if (call.op == "DrawTextW" && (format & DT_WORDBREAK)) {
          // A text on several lines: every line fits the width and all of
          // them the row's height below the text's top.
          const RECT r{call.args[0], call.args[1], call.args[2], call.args[3]};
          RECT calc{0, 0, Width(r), 0};
          DrawTextW(dc, call.text.c_str(), static_cast<int>(call.text.size()), &calc,
                    DT_CALCRECT | DT_WORDBREAK | (format & DT_NOPREFIX));
          if (Width(calc) > Width(r) || calc.bottom > std::min<LONG>(Height(r), height - r.top)) {
            Add(c, what + Quoted(call.text) + " is cut: needs " + std::to_string(Width(calc)) +
                       "x" + std::to_string(calc.bottom) + " px, has " + std::to_string(Width(r)) + "x" +
                       std::to_string(std::min<LONG>(Height(r), height - r.top)));
            reported = true;
          }
          spans.push_back({{r.left, std::min(r.left + Width(calc), r.right)}, call.text});
          continue;
        }
        RECT calc{0, 0, 0, 0};
        DrawTextW(dc, call.text.c_str(), static_cast<int>(call.text.size()), &calc,
                  DT_CALCRECT | DT_SINGLELINE | (call.op == "DrawTextW" ? (format & DT_NOPREFIX) : DT_NOPREFIX));
        need.cx = calc.right;
        LONG left = 0, right = 0;
        if (call.op == "DrawTextW") {
          const RECT r{call.args[0], call.args[1], call.args[2], call.args[3]};
          left = (format & DT_RIGHT) ? r.right - need.cx : (format & DT_CENTER) ? (r.left + r.right - need.cx) / 2 : r.left;
          right = left + need.cx;
          if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) == 0 && need.cx > Width(r)) {
            Add(c, (combo ? "item " : "row ") + Quoted(call.text) + " is cut: needs " + std::to_string(need.cx) +
                       " px, has " + std::to_string(Width(r)));
            reported = true;
          }
          right = std::min(right, r.right);
        } else if (!call.args.empty()) {
          left = call.args[0];
          right = left + need.cx;
          // A text clipped to a cell must fit the cell.
          if (call.op == "ExtTextOutW" && call.args.size() >= 7 && (call.args[2] & ETO_CLIPPED) && right > call.args[5]) {
            Add(c, what + Quoted(call.text) + " is cut: needs " + std::to_string(need.cx) + " px, has " +
                       std::to_string(std::max<LONG>(0, call.args[5] - left)));
            reported = true;
          }
        }
        if (!reported && !view && right > width) {
          Add(c, what + Quoted(call.text) + " is cut: needs " + std::to_string(right) + " px, has " +
                     std::to_string(width));
          reported = true;
        }
        for (const auto& [span, text] : spans)
          if (!reported && left < span.second + 3 && span.first < right + 3) {
            Add(c, what + Quoted(text) + " and " + Quoted(call.text) + " run together");
            reported = true;
          }
        spans.push_back({{left, right}, call.text});
      }
      SelectObject(dc, oldFont);
      SelectObject(dc, oldBitmap);
      DeleteDC(dc);
      DeleteObject(surface);
      if (reported) return;  // one per control
    }
  }

  void Combo(HWND c) {
    const DWORD style = StyleOf(c);
    RECT client{};
    GetClientRect(c, &client);
    const int count = static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0));
    if ((style & 3) == CBS_DROPDOWNLIST && count > 0 && SendMessageW(c, CB_GETCURSEL, 0, 0) < 0)
      Add(c, "shows none of its " + std::to_string(count) + " items");
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      OwnerDrawn(c, ODT_COMBOBOX, count, client.right - GetSystemMetrics(SM_CXVSCROLL) - 6);
      return;
    }
    Items(c, count, client.right - GetSystemMetrics(SM_CXVSCROLL) - 8, "item", [c](int i) {
      const LRESULT n = SendMessageW(c, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      std::u16string t(n > 0 ? static_cast<size_t>(n) + 1 : 1, u'\0');
      if (n > 0) SendMessageW(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
      t.resize(std::max<LRESULT>(n, 0));
      return t;
    });
  }

  void ListBox(HWND c) {
    const DWORD style = StyleOf(c);
    RECT client{};
    GetClientRect(c, &client);
    const int count = static_cast<int>(SendMessageW(c, LB_GETCOUNT, 0, 0));
    const int row = std::max<int>(1, static_cast<int>(SendMessageW(c, LB_GETITEMHEIGHT, 0, 0)));
    if (count * row > client.bottom && !(style & WS_VSCROLL))
      Add(c, "shows " + std::to_string(client.bottom / row) + " of " + std::to_string(count) +
                 " rows and has no scroll bar");
    // The driver's owner-drawn list boxes keep their selected row on the
    // selection colour, with its text in the selection's text colour, also
    // while disabled: the row chosen stays plain to see.
    const bool ownerDrawn = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    if (!IsWindowEnabled(c) && !ownerDrawn)
      DisabledSelection(c, static_cast<int>(SendMessageW(c, LB_GETCURSEL, 0, 0)), [c](int i) {
        RECT r{};
        SendMessageW(c, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
      });
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
      OwnerDrawn(c, ODT_LISTBOX, count, client.right);
      return;
    }
    auto rowText = [c](int i) {
      const LRESULT n = SendMessageW(c, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      std::u16string t(n > 0 ? static_cast<size_t>(n) + 1 : 1, u'\0');
      if (n > 0) SendMessageW(c, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
      t.resize(std::max<LRESULT>(n, 0));
      return t;
    };
    if (style & LBS_USETABSTOPS) {
      TabbedRows(c, count, client.right - 2, rowText);
      return;
    }
    Items(c, count, client.right - 2, "row", [&rowText](int i) {
      const std::u16string t = rowText(i);
      return t.find(u'\t') == std::u16string::npos ? t : std::u16string();
    });
  }

  // The rows of a list with tab stops: each cell of a row begins at the stop
  // its tab reaches and must end before the next stop (the row's last cell
  // before the row's end), else the cells after it leave their column.
  template <typename RowText>
  void TabbedRows(HWND c, int count, int room, RowText row) {
    const std::vector<int> stops = vx::ui::ListTabStops(c, 64);
    Measure m(c);
    for (int i = 0; i < count && !stops.empty(); ++i) {
      const std::u16string t = row(i);
      int x = 0;
      size_t stop = 0, from = 0;
      for (;;) {
        const size_t tab = t.find(u'\t', from);
        const std::u16string cell = t.substr(from, tab == std::u16string::npos ? std::u16string::npos : tab - from);
        while (stop < stops.size() && stops[stop] <= x) ++stop;
        const bool last = tab == std::u16string::npos;
        const int end = last || stop >= stops.size() ? room : stops[stop] - 2;
        const int need = cell.empty() ? 0 : static_cast<int>(m.Line(cell, true).cx);
        if (x + need > end) {
          Add(c, "row " + Quoted(t) + " cell " + Quoted(cell) + " is cut: needs " + std::to_string(need) +
                     " px, has " + std::to_string(std::max(0, end - x)) +
                     (last ? std::string(" to the row's end") : std::string(" to its tab stop")));
          return;  // one per control
        }
        if (last) break;
        x += need;
        while (stop < stops.size() && stops[stop] <= x) ++stop;
        x = stop < stops.size() ? stops[stop] : x;
        from = tab + 1;
      }
    }
  }

  // A disabled list's selected row: grey text on a light background, not on
  // the selection colour.
  template <typename RowRect>
  void DisabledSelection(HWND c, int selected, RowRect rowRect) {
    if (selected < 0) return;
    const RECT row = rowRect(selected);
    vx::gdi::Image whole;
    HWND top = GetAncestor(c, GA_ROOT);
    if (Height(row) <= 0 || !vx::gdi::Snapshot(vx::ui::PaintWindow(top), whole)) return;
    RECT frame{};
    GetWindowRect(top, &frame);
    POINT at{row.left, row.top};
    ClientToScreen(c, &at);
    const COLORREF sel = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t rgb = (GetRValue(sel) << 16) | (GetGValue(sel) << 8) | GetBValue(sel);
    size_t on = 0, all = 0;
    for (int y = at.y - frame.top; y < at.y - frame.top + Height(row); ++y)
      for (int x = at.x - frame.left; x < at.x - frame.left + Width(row); ++x) {
        if (x < 0 || y < 0 || x >= whole.width || y >= whole.height) continue;
        ++all;
        on += whole.pixels[static_cast<size_t>(y) * whole.width + x] == rgb;
      }
    if (all && on * 2 > all) Add(c, "is disabled and shows its selected row on the selection colour");
  }

  void ListView(HWND c) {
    const DWORD style = StyleOf(c);
    if ((style & LVS_TYPEMASK) != LVS_REPORT) return;
    const int rows = static_cast<int>(SendMessageW(c, LVM_GETITEMCOUNT, 0, 0));
    const int perPage = static_cast<int>(SendMessageW(c, LVM_GETCOUNTPERPAGE, 0, 0));
    if (rows > perPage && !(style & WS_VSCROLL) && !(style & LVS_NOSCROLL))
      Add(c, "shows " + std::to_string(perPage) + " of " + std::to_string(rows) + " rows and has no scroll bar");
    if (!IsWindowEnabled(c))
      DisabledSelection(c, static_cast<int>(SendMessageW(c, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)),
                        [c](int i) {
                          RECT r{};
                          r.left = LVIR_BOUNDS;
                          SendMessageW(c, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
                          return r;
                        });
    HWND header = reinterpret_cast<HWND>(SendMessageW(c, LVM_GETHEADER, 0, 0));
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    const bool images = SendMessageW(c, LVM_GETIMAGELIST, LVSIL_SMALL, 0) != 0;
    // Columns past the right edge can only be seen by scrolling sideways.
    RECT client{};
    GetClientRect(c, &client);
    if (!(style & WS_HSCROLL)) {
      int left = 0;
      for (int col = 0; col < columns; ++col) {
        const int width = static_cast<int>(SendMessageW(c, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col), 0));
        if (width > 0 && left + width > client.right) {
          Add(c, "column " + std::to_string(col + 1) + (left >= client.right ? " starts past" : " ends past") +
                     " the right edge (at " + std::to_string(left) + "-" + std::to_string(left + width) + " px of " +
                     std::to_string(client.right) + ") and the list has no horizontal scroll bar");
          break;
        }
        left += width;
      }
    }
    if (style & LVS_OWNERDRAWFIXED) OwnerDrawn(c, ODT_LISTVIEW, rows, client.right);
    Measure m(c);
    for (int col = 0; col < columns; ++col) {
      const int width = static_cast<int>(SendMessageW(c, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col), 0));
      WCHAR title[260] = {};
      HDITEMW hd{};
      hd.mask = HDI_TEXT;
      hd.pszText = title;
      hd.cchTextMax = 260;
      SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hd));
      const std::u16string head(title);
      if (!head.empty() && width > 0) {
        const SIZE need = m.Line(head, true);
        if (need.cx > width - 8)
          Add(c, "column " + std::to_string(col + 1) + " title " + Quoted(head) + " is cut: needs " +
                     std::to_string(need.cx) + " px, has " + std::to_string(width - 8));
      }
      int room = width - 4;
      if (col == 0 && images) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(c, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), &cx,
                              &cy);
        room -= cx + 2;
      }
      for (int row = 0; row < rows && width > 0; ++row) {
        WCHAR cell[520] = {};
        LVITEMW it{};
        it.iSubItem = col;
        it.pszText = cell;
        it.cchTextMax = 520;
        SendMessageW(c, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        const std::u16string text(cell);
        if (text.empty()) continue;
        const SIZE need = m.Line(text, true);
        if (need.cx > room) {
          Add(c, "row " + std::to_string(row + 1) + " column " + std::to_string(col + 1) + " " + Quoted(text) +
                     " is cut: needs " + std::to_string(need.cx) + " px, has " + std::to_string(room));
          break;  // one per column
        }
      }
    }
  }

  void Tabs(HWND c) {
    RECT client{};
    GetClientRect(c, &client);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(c, TCM_GETIMAGELIST, 0, 0));
    const int count = static_cast<int>(SendMessageW(c, TCM_GETITEMCOUNT, 0, 0));
    Measure m(c);
    for (int i = 0; i < count; ++i) {
      WCHAR text[128] = {};
      TCITEMW it{};
      it.mask = TCIF_TEXT | TCIF_IMAGE;
      it.pszText = text;
      it.cchTextMax = 128;
      SendMessageW(c, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
      RECT r{};
      SendMessageW(c, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
      int image = 0;
      if (images && it.iImage >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        image = cx + 3;
      }
      const std::u16string label(text);
      const SIZE need = m.Line(label);
      if (need.cx + 12 + image > Width(r))
        Add(c, "tab " + Quoted(label) + " is cut: needs " + std::to_string(need.cx + 12 + image) + " px, has " +
                   std::to_string(Width(r)));
      const bool name = label.find(u' ') == std::u16string::npos && label.find(u'_') != std::u16string::npos;
      if (name) Add(c, "tab " + Quoted(label) + " is no text a person reads");
    }
    // Tabs past the strip's right edge are reached only by its scroll
    // arrows (an up-down control of the strip) or on further rows.
    RECT last{};
    if (count > 0 && !(StyleOf(c) & TCS_MULTILINE) &&
        SendMessageW(c, TCM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last)) &&
        last.right > client.right) {
      bool arrows = false;
      for (HWND child : Children(c)) arrows = arrows || (Shown(child) && KindOf(child) == Kind::kUpDown);
      if (!arrows)
        Add(c, "has tabs to " + std::to_string(last.right) + " px in " + std::to_string(client.right) +
                   " px and no scroll arrows");
    }
  }

  std::string where_;
  std::vector<std::string>& out_;
};

// ---------------------------------------------------------------------------
// What must stay as it was.

struct Snapshot {
  std::vector<uint8_t> settings;    // the sheet's working settings
  std::u16string easySet;           // the Easy Set list's text on the current page
  int saveEnabled = -1;             // its Save button
  std::map<std::string, std::string> stored;  // the printer's and the user's stored values
};

std::string Hex(const BYTE* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}

void PrinterKeys(HANDLE printer, const std::u16string& key, std::map<std::string, std::string>& out, int depth) {
  DWORD need = 0, count = 0;
  EnumPrinterDataExW(printer, key.c_str(), nullptr, 0, &need, &count);
  if (need) {
    std::vector<BYTE> buf(need);
    if (EnumPrinterDataExW(printer, key.c_str(), buf.data(), need, &need, &count) == ERROR_SUCCESS) {
      const auto* v = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buf.data());
      for (DWORD i = 0; i < count; ++i)
        out["printer data " + U8(key) + "\\" + U8(v[i].pValueName ? std::u16string(v[i].pValueName) : u"")] =
            Hex(v[i].pData, v[i].cbData);
    }
  }
  if (depth > 8) return;
  need = 0;
  EnumPrinterKeyW(printer, key.c_str(), nullptr, 0, &need);
  if (!need) return;
  std::vector<WCHAR> subs(need / sizeof(WCHAR) + 1, 0);
  if (EnumPrinterKeyW(printer, key.c_str(), subs.data(), need, &need) != ERROR_SUCCESS) return;
  for (const WCHAR* s = subs.data(); *s; s += std::char_traits<char16_t>::length(s) + 1)
    PrinterKeys(printer, key.empty() ? std::u16string(s) : key + u"\\" + s, out, depth + 1);
}

void RegistryKeys(HKEY key, const std::string& path, std::map<std::string, std::string>& out, int depth) {
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD n = 256, type = 0, size = 0;
    if (RegEnumValueW(key, i, name, &n, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(size + 2);
    n = 256;
    DWORD got = size;
    if (RegEnumValueW(key, i, name, &n, nullptr, &type, data.data(), &got) != ERROR_SUCCESS) break;
    out["user " + path + "\\" + U8(name)] = Hex(data.data(), got);
  }
  if (depth > 8) return;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD n = 256;
    if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    RegistryKeys(sub, path + "\\" + U8(name), out, depth + 1);
    RegCloseKey(sub);
  }
}

// ---------------------------------------------------------------------------
// The walk.

constexpr int kEasySetCombo = 1132;
constexpr int kDefaults = 1032;
constexpr int kEasySetSave = 1133;
// The items of one list the walk chooses at most.
constexpr int kItemsChosen = 60;

// The dialog template a sheet page was made from; 0 when unknown.
int PageTemplate(HWND page) {
  const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  if (!psp || !IS_INTRESOURCE(psp->pszTemplate)) return 0;
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(psp->pszTemplate));
}

SheetState* StateOfPage(HWND page) {
  const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  auto* s = psp ? reinterpret_cast<SheetState*>(psp->lParam) : nullptr;
  return s && s->pSelf == s && s->pSelfEnd == s && s->pWorkDevMode ? s : nullptr;
}

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }


// Every control of `dialog`, looking into the child dialogs it holds.
void Controls(HWND dialog, std::vector<HWND>& out) {
  for (HWND c : Children(dialog)) {
    if (IsDialog(c))
      Controls(c, out);
    else
      out.push_back(c);
  }
}

bool IsCheckBox(HWND h) {
  if (ClassOf(h) != u"button") return false;
  const DWORD t = StyleOf(h) & BS_TYPEMASK;
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX;
}

bool Reachable(HWND h) { return IsWindow(h) && IsWindowVisible(h) && IsWindowEnabled(h); }

// What every page of a sheet shows (each page shown in turn, the first one
// last), keyed "page title: control N".
std::map<std::string, std::string> SheetShows(HWND sheet) {
  std::map<std::string, std::string> out;
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const int pages = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 1; i <= pages; ++i) {
    if (!vx::ui::ClickTab(tabs, i % pages) || static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) != i % pages)
      continue;
    if (HWND page = CurrentPage(sheet)) ShownValues(page, TabText(tabs, i % pages), out);
  }
  return out;
}

class Walker {
 public:
  // What a button hands the shell (a web page to open, a file) is taken
  // down, not carried out: the browser stands outside the system.
  Walker(HANDLE printer, const Options& options, Findings& out) : printer_(printer), options_(options), out_(out) {
    vx::SetShellExecuteHandler([this](const vx::ShellRequest& r) -> INT_PTR {
      shellRequests_.push_back(U8(r.verb) + " " + U8(r.file));
      return 42;
    });
  }
  ~Walker() { vx::SetShellExecuteHandler(nullptr); }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  // What the printer and the user have stored before a sheet opens.
  void TakeStored() { storedBefore_ = Take().stored; }
  // The walk of a sheet opened with settings made for it: they are kept.
  void SecondPass() { secondPass_ = true; }

  // Walks every page of `sheet`, then leaves it with Cancel; with `shown`,
  // records what every page shows there and leaves it with OK instead.
  void Sheet(HWND sheet, const std::string& name, std::map<std::string, std::string>* shown = nullptr) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    state_ = StateOfPage(CurrentPage(sheet));
    step_ = name + ": open";
    open_ = {Level{sheet, name + " > " + TabText(tabs, 0), {}, false}};
    open_.back().base = Take();
    // Opening the sheet stores nothing either: the stored values are those
    // from before it opened.
    open_.back().base.stored = storedBefore_;
    Check("the sheet opens", true);
    const int pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    // First a tour of the pages as they opened: merely looking changes nothing.
    for (int i = 1; i <= pages && IsWindow(sheet); ++i) {
      const std::string title = TabText(tabs, i % pages);
      open_.back().name = name + " > " + title;
      Run("look at page \"" + title + "\"", [&] { vx::ui::ClickTab(tabs, i % pages); }, true);
    }
    for (int i = 0; i < pages && IsWindow(sheet); ++i) {
      const std::string title = TabText(tabs, i);
      open_.back().name = name + " > " + title;
      Run("show page \"" + title + "\"", [&] { vx::ui::ClickTab(tabs, i); }, true);
      HWND page = CurrentPage(sheet);
      const int shown = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
      if (shown != i) {
        Fault(open_.back().name + ": the page does not show; the sheet stays on page \"" + TabText(tabs, shown) + "\"");
        continue;
      }
      if (!page) continue;
      ++out_.figures.pages;
      Dialog(page, std::to_string(PageTemplate(page)));
      if (pages > 1)
        Run("switch to another page and back", [&] {
          vx::ui::ClickTab(tabs, (i + 1) % pages);
          vx::ui::ClickTab(tabs, i);
        }, true);
    }
    open_.back().name = name;
    if (shown && IsWindow(sheet)) {
      *shown = SheetShows(sheet);
      Run("leave the sheet with OK", [&] { vx::ui::Press(IDOK)(sheet); }, false);
      if (IsWindow(sheet) && IsWindowVisible(sheet)) Fault(name + ": OK does not close the sheet");
    } else {
      Run("leave the sheet with Cancel", [&] { vx::ui::Press(IDCANCEL)(sheet); }, false);
    }
    open_.clear();
    state_ = nullptr;
  }

  // What was shown before the sheet was left with OK against what it shows
  // opened again with the settings it answered.
  void CompareReopened(const std::string& name, const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
    step_ = name + ": open again with the settings OK answered";
    for (const auto& [key, value] : before) {
      auto it = after.find(key);
      const std::string now = it == after.end() ? "(not shown)" : it->second;
      if (now != value) Fault(name + " > " + key + " showed " + value + " before OK and shows " + now + " opened again");
    }
  }

  // Walks one dialog shown on its own, as a page of a sheet is walked.
  void Alone(HWND dialog, const std::string& name) {
    open_ = {Level{dialog, name, {}, false}};
    open_.back().base = Take();
    step_ = name + ": shown";
    Check("shown", true);
    Dialog(dialog, name);
    open_.clear();
  }

 private:
  // A window the walk has open: the sheet, then the popups over it.
  struct Level {
    HWND window;
    std::string name;
    Snapshot base;  // as it must stay
    bool acted;     // something was changed on purpose while it was open
  };

  Snapshot Take() const {
    Snapshot s;
    if (state_) {
      const auto* p = reinterpret_cast<const uint8_t*>(state_->pWorkDevMode);
      s.settings.assign(p, p + sizeof(WorkDevMode));
    }
    if (!open_.empty()) {
      HWND page = CurrentPage(open_.front().window);
      if (HWND combo = page ? GetDlgItem(page, kEasySetCombo) : nullptr) {
        const int i = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        WCHAR text[260] = {};
        if (i >= 0 && SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 260)
          SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        s.easySet = i >= 0 ? std::u16string(text) : u"(none)";
      }
      if (HWND save = page ? GetDlgItem(page, kEasySetSave) : nullptr) s.saveEnabled = IsWindowEnabled(save) ? 1 : 0;
    }
    if (!printer_) return s;
    PrinterKeys(printer_, u"", s.stored, 0);
    // The printer sheet finds out whether the user may change the printer by
    // storing this value as it opens.
    s.stored.erase("printer data PrinterDriverData\\Permission");
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &software) == ERROR_SUCCESS) {
      RegistryKeys(software, "Software", s.stored, 0);
      RegCloseKey(software);
    }
    DWORD need = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need);
    if (need && GetPrinterW(printer_, 2, info.data(), need, &need)) {
      const auto* pi = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
      if (pi->pDevMode)
        s.stored["printer settings"] =
            Hex(reinterpret_cast<const BYTE*>(pi->pDevMode), pi->pDevMode->dmSize + pi->pDevMode->dmDriverExtra);
    }
    return s;
  }

  // What differs between `was` and `now`, one line each.
  static std::vector<std::string> Differences(const Snapshot& was, const Snapshot& now) {
    std::vector<std::string> out;
    if (was.settings != now.settings && was.settings.size() == now.settings.size()) {
      // The device's tray records hold what the device reported of its
      // trays; a paper dialog takes the report over and keeps it: not a
      // setting the person changed.
      constexpr size_t kTrays =
          offsetof(WorkDevMode, devDMode) + offsetof(DevDMode, devOption) + offsetof(DevOption, TrayMedia);
      constexpr size_t kTraysEnd = kTrays + sizeof(DevOption::TrayMedia);
      size_t first = 0, last = 0, n = 0;
      for (size_t i = 0; i < now.settings.size(); ++i)
        if (was.settings[i] != now.settings[i] && (i < kTrays || i >= kTraysEnd)) {
          if (!n++) first = i;
          last = i;
        }
      constexpr size_t kPrivate = offsetof(WorkDevMode, docDMode) + offsetof(DocDMode, oemDev);
      constexpr size_t kPrinter = offsetof(WorkDevMode, devDMode);
      std::string at = first >= kPrinter    ? "printer settings byte " + std::to_string(first - kPrinter)
                       : first >= kPrivate ? "private section byte " + std::to_string(first - kPrivate)
                                           : "public section byte " + std::to_string(first);
      if (n)
        out.push_back("the settings changed (" + std::to_string(n) + " bytes, from " + at + " to byte " +
                      std::to_string(last - (first >= kPrinter ? kPrinter : first >= kPrivate ? kPrivate : 0)) + ")");
    }
    if (was.easySet != now.easySet)
      out.push_back("Easy Set changed from " + Quoted(was.easySet) + " to " + Quoted(now.easySet));
    if (was.saveEnabled != now.saveEnabled && was.saveEnabled >= 0 && now.saveEnabled >= 0)
      out.push_back(std::string("Easy Set's Save button became ") + (now.saveEnabled ? "enabled" : "disabled"));
    for (const auto& [key, value] : now.stored) {
      auto it = was.stored.find(key);
      if (it == was.stored.end())
        out.push_back("stored value " + key + " was added");
      else if (it->second != value)
        out.push_back("stored value " + key + " changed");
    }
    for (const auto& [key, value] : was.stored)
      if (!now.stored.count(key)) out.push_back("stored value " + key + " was removed");
    return out;
  }

  // The same fault found again, in the same popup opened from another page
  // or with other figures, is reported once.
  static std::string Sameness(const std::string& finding) {
    std::string where = finding.substr(0, finding.find(": "));
    const size_t popup = where.rfind(" > \"");
    if (popup != std::string::npos) where = where.substr(popup, where.find(" (", popup) - popup);
    std::string what, rest = finding.substr(std::min(finding.size(), finding.find(": ") + 2));
    for (size_t i = 0; i < rest.size(); ++i) {
      const bool digit = rest[i] >= '0' && rest[i] <= '9';
      const bool id = i >= 8 && rest.compare(i - 8, 8, "control ") == 0;
      if (digit && !id) {
        while (i + 1 < rest.size() && rest[i + 1] >= '0' && rest[i + 1] <= '9') ++i;
        what += '#';
      } else if (digit) {
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') what += rest[i++];
        --i;
      } else {
        what += rest[i];
      }
    }
    return where + ": " + what;
  }

  void Fault(const std::string& finding) {
    if (!seen_.insert(Sameness(finding)).second) return;
    const std::string line = finding + " [step " + std::to_string(out_.figures.steps) + ": " + step_ + "]";
    (IsKnown(finding) ? out_.known : out_.faults).push_back(line);
    if (options_.log) options_.log((IsKnown(finding) ? "  known: " : "  FAULT: ") + line);
  }

  // The checks after a step.  `keep`: the step must leave everything as it
  // was; otherwise what it changed becomes what must stay.
  // The message boxes shown since the last look: each says something, and
  // one that announces a list ("...:") lists something after it.
  void LookAtMessageBoxes() {
    const std::vector<vx::ui::MessageBoxRecord>& boxes = vx::ui::MessageBoxes();
    if (boxes.size() < boxesSeen_) boxesSeen_ = 0;
    for (size_t i = boxesSeen_; i < boxes.size(); ++i) {
      std::u16string text = boxes[i].text;
      while (!text.empty() && (text.back() == u' ' || text.back() == u'\r' || text.back() == u'\n' || text.back() == u'\t'))
        text.pop_back();
      const std::string where = open_.empty() ? std::string("the walk") : open_.back().name;
      if (text.empty())
        Fault(where + ": a message box " + Quoted(boxes[i].caption) + " says nothing");
      else if (text.back() == u':')
        Fault(where + ": a message box ends with " + Quoted(text.substr(text.find_last_of(u'\n') + 1)) +
              " and lists nothing after it");
    }
    boxesSeen_ = boxes.size();
  }

  void Check(const std::string& what, bool keep) {
    ++out_.figures.steps;
    LookAtMessageBoxes();
    Level& level = open_.back();
    // No window is left open behind the walk.
    for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top; top = GetWindow(top, GW_HWNDNEXT)) {
      if (!IsWindowVisible(top)) continue;
      bool ours = false;
      for (const Level& l : open_) ours = ours || l.window == top;
      const std::u16string cls = ClassOf(top);
      if (ours || cls == u"tooltips_class32") continue;
      Fault(level.name + ": " + (cls == u"combolbox" ? std::string("a dropped list") : "window " + Quoted(TextOf(top))) +
            " is left open");
    }
    if (keep) {
      const Snapshot now = Take();
      for (const std::string& d : Differences(level.base, now)) Fault(level.name + ": " + d);
      level.base = now;
    } else {
      level.base = Take();
      for (Level& l : open_) l.acted = true;
    }
    if (IsWindow(level.window)) {
      std::vector<std::string> layout;
      LayoutCheck(level.name, layout).Window(level.window);
      for (const std::string& f : layout) Fault(f);
    }
    Picture(level.window, what);
  }

  void Picture(HWND window, const std::string& what) {
    if (options_.picturePrefix.empty() || !IsWindow(window)) return;
    char number[16];
    std::snprintf(number, sizeof number, "%05d", ++pictures_);
    const std::string file = options_.picturePrefix + "-" + number + ".png";
    HBITMAP picture = vx::ui::PaintWindow(window);
    if (picture && vx::gdi::WritePng(picture, file) && options_.log) options_.log("  picture " + file + ": " + what);
  }

  void Run(const std::string& what, const std::function<void()>& act, bool keep) {
    step_ = open_.back().name + ": " + what;
    if (options_.log) options_.log(step_);
    act();
    Check(what, keep);
  }

  // Opens the list, checks the dropped list, and closes it without a choice.
  void OpenList(HWND combo) {
    const std::string name = Describe(combo);
    Run("open list " + name, [&] {
      if (!vx::ui::Click(combo) && !Reachable(combo)) return;
      SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
      if (info.hwndList && IsWindowVisible(info.hwndList)) DroppedList(combo, info.hwndList);
      if (IsWindow(combo)) vx::ui::PressKey(combo, VK_ESCAPE);
    }, true);
  }

  void DroppedList(HWND combo, HWND list) {
    const std::string where = open_.back().name + ": " + Describe(combo);
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const int row = std::max<int>(1, static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)));
    RECT client{};
    GetClientRect(list, &client);
    int rows = 0;
    for (int i = 0; i < count; ++i)
      rows += std::max<int>(1, static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0)));
    if (rows > client.bottom && !(StyleOf(list) & WS_VSCROLL))
      Fault(where + " dropped shows " + std::to_string(client.bottom / row) + " of " + std::to_string(count) +
            " rows and has no scroll bar");
    if (rows + row <= client.bottom)
      Fault(where + " drops a list taller than its " + std::to_string(count) + " items (" +
            std::to_string(client.bottom) + " px for " + std::to_string(rows) + ")");
    if (rows <= client.bottom && (StyleOf(list) & WS_VSCROLL))
      Fault(where + " drops a list with a scroll bar it does not need");
    // On top of every other window.
    for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top && top != list; top = GetWindow(top, GW_HWNDNEXT)) {
      RECT a{}, b{}, both{};
      GetWindowRect(top, &a);
      GetWindowRect(list, &b);
      if (IsWindowVisible(top) && IntersectRect(&both, &a, &b))
        Fault(where + " drops its list under window " + Quoted(TextOf(top)));
    }
    if (options_.picturePrefix.empty()) return;
    char number[16];
    std::snprintf(number, sizeof number, "%05d", ++pictures_);
    const std::string file = options_.picturePrefix + "-" + number + ".png";
    HBITMAP picture = PictureWithDroppedList(GetAncestor(combo, GA_ROOT), combo);
    if (picture && vx::gdi::WritePng(picture, file) && options_.log)
      options_.log("  picture " + file + ": list " + Describe(combo) + " dropped");
    if (picture) DeleteObject(picture);
  }

  // Walks a page or a popup: its lists, a right click and its push buttons,
  // then the same for what each tab of a tab control it holds shows.
  // Whether all of `c` lies inside the view its parents give it, up to
  // `dialog`.
  static bool InView(HWND c, HWND dialog) {
    RECT r{};
    GetWindowRect(c, &r);
    for (HWND p = GetParent(c); p; p = GetParent(p)) {
      RECT client{};
      GetClientRect(p, &client);
      MapWindowPoints(p, nullptr, reinterpret_cast<POINT*>(&client), 2);
      if (!Contains(client, r)) return false;
      if (p == dialog) break;
    }
    return true;
  }

  // Every scroll bar a person sees is dragged from one end to the other, a
  // line at a time: each shown, enabled control must lie wholly inside the
  // view at one position at least, or a person can never reach it.
  void ScrollReach(HWND dialog, const std::string& name) {
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND bar : all) {
      if (ClassOf(bar) != u"scrollbar" || !Shown(bar) || !IsWindowEnabled(bar)) continue;
      const UINT message = (StyleOf(bar) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
      HWND owner = GetParent(bar);
      auto scroll = [&](int code) {
        SendMessageW(owner, message, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar));
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(bar, SB_CTL, &info);
        return info.nPos;
      };
      std::set<HWND> inside;
      std::vector<HWND> wanted;
      auto look = [&] {
        std::vector<HWND> now;
        Controls(dialog, now);
        for (HWND c : now) {
          const Kind k = KindOf(c);
          if (c == bar || !Shown(c) || !IsWindowEnabled(c) || k == Kind::kGroup || k == Kind::kFrame ||
              k == Kind::kDialog || k == Kind::kTabs || ClassOf(c) == u"scrollbar")
            continue;
          if (std::find(wanted.begin(), wanted.end(), c) == wanted.end()) wanted.push_back(c);
          if (InView(c, dialog)) inside.insert(c);
        }
      };
      int at = scroll(SB_TOP);
      look();
      for (int step = 0; step < 1000; ++step) {
        const int next = scroll(SB_LINEDOWN);
        if (next == at) break;
        at = next;
        look();
      }
      scroll(SB_BOTTOM);
      look();
      ++out_.figures.steps;
      for (HWND c : wanted)
        if (!inside.count(c) && IsWindow(c))
          Fault(name + ": " + Describe(c) + " never lies inside the view, wherever " + Describe(bar) +
                " scrolls to");
      scroll(SB_TOP);
    }
  }

  void Dialog(HWND dialog, const std::string& key) {
    if (!open_.empty()) ScrollReach(dialog, open_.back().name);
    std::set<HWND> done, chosen, typed;
    std::set<HWND>* outer = chosen_;
    std::set<HWND>* outerTyped = typed_;
    chosen_ = &chosen;
    typed_ = &typed;
    bool rightClicked = false;
    WalkReachable(dialog, key, done, rightClicked);
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND c : all) {
      if (ClassOf(c) != u"systabcontrol32" || !Reachable(c)) continue;
      const int n = static_cast<int>(SendMessageW(c, TCM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < n && IsWindow(dialog) && IsWindowVisible(dialog) && Reachable(c); ++i) {
        Run("show tab \"" + TabText(c, i) + "\"", [&] { vx::ui::ClickTab(c, i); }, true);
        ScrollReach(dialog, open_.back().name);
        WalkReachable(dialog, key, done, rightClicked);
      }
    }
    chosen_ = outer;
    typed_ = outerTyped;
  }

  // The lists and push buttons of `dialog` a person can reach now and the
  // walk has not yet walked.
  void WalkReachable(HWND dialog, const std::string& key, std::set<HWND>& done, bool& rightClicked) {
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND c : all)
      if (!done.count(c) && ClassOf(c) == u"combobox" && Reachable(c) && (StyleOf(c) & 3) != CBS_SIMPLE &&
          SendMessageW(c, CB_GETCOUNT, 0, 0) > 0) {
        done.insert(c);
        OpenList(c);
      }
    for (HWND c : all)
      if (!rightClicked && Reachable(c) && ClassOf(c) != u"static") {
        rightClicked = true;
        RECT r{};
        GetWindowRect(c, &r);
        Run("right-click " + Describe(c), [&] {
          vx::ui::RightClick(c, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }, true);
      }
    const bool popup = open_.size() > 1 && open_.back().window == dialog;
    std::vector<int> buttons;
    for (HWND c : all) {
      const int id = GetDlgCtrlID(c);
      if (!done.count(c) && IsPushButton(c) && Reachable(c) && !(popup && (id == IDOK || id == IDCANCEL))) {
        done.insert(c);
        buttons.push_back(id);
      }
    }
    for (int id : buttons) {
      if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
      HWND b = nullptr;
      std::vector<HWND> now;
      Controls(dialog, now);
      for (HWND c : now)
        if (GetDlgCtrlID(c) == id && IsPushButton(c)) b = c;
      // Once settings are made for a second pass, a page's Defaults would
      // take them back; it was pressed in the first.
      if (secondPass_ && !popup && id == kDefaults) continue;
      if (b && Reachable(b)) Press(b, key + (popup ? ">" : ":") + std::to_string(id));
    }
    if (open_.size() == 1) CheckBoxes(dialog, key, all, done, rightClicked);
    ChooseItems(dialog, key, done, rightClicked);
  }

  // What a check box of a page offers: each unchecked one is checked, as a
  // person turns a feature on, and what that makes reachable is walked too
  // (a popup the box opens as well).  Then each is cleared again, last
  // first, as a person leaves a feature off after looking at it: a feature
  // left on without its details (a page list, a name) may keep the page
  // from being left.  A box an earlier one greyed is walked in a further
  // round once that one is cleared.
  void CheckBoxes(HWND dialog, const std::string& key, const std::vector<HWND>& all, std::set<HWND>& done,
                  bool& rightClicked) {
    std::vector<int> boxes;
    for (HWND c : all)
      if (!done.count(c) && IsCheckBox(c) && IsWindowVisible(c) && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_UNCHECKED) {
        done.insert(c);
        boxes.push_back(GetDlgCtrlID(c));
      }
    std::set<int> walked;
    for (bool progress = true; progress;) {
      progress = false;
      std::vector<int> checked;
      for (int id : boxes) {
        if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
        if (walked.count(id)) continue;
        std::vector<HWND> now;
        Controls(dialog, now);
        for (HWND c : now)
          if (GetDlgCtrlID(c) == id && IsCheckBox(c) && Reachable(c) &&
              SendMessageW(c, BM_GETCHECK, 0, 0) == BST_UNCHECKED) {
            const std::string name = Describe(c);
            step_ = open_.back().name + ": check " + name;
            if (options_.log) options_.log(step_);
            const size_t depth = open_.size();
            WalkingPopup(name, key + ":" + std::to_string(id), [&] { vx::ui::Click(c); });
            if (open_.size() > depth) open_.resize(depth);
            Check("check " + name, false);
            walked.insert(id);
            checked.push_back(id);
            progress = true;
            WalkReachable(dialog, key, done, rightClicked);
            break;
          }
      }
      for (auto id = checked.rbegin(); id != checked.rend(); ++id) {
        if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
        std::vector<HWND> now;
        Controls(dialog, now);
        for (HWND c : now)
          if (GetDlgCtrlID(c) == *id && IsCheckBox(c) && Reachable(c) &&
              SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            Run("clear " + Describe(c), [&] { vx::ui::Click(c); }, false);
            break;
          }
      }
    }
  }

  // The text of item `i` of a list, for naming a step.
  static std::u16string ItemText(HWND list, const std::u16string& cls, int i) {
    WCHAR text[260] = {};
    if (cls == u"syslistview32") {
      LVITEMW it{};
      it.pszText = text;
      it.cchTextMax = 260;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    } else {
      const bool combo = cls == u"combobox";
      const DWORD style = StyleOf(list);
      const bool strings = combo ? !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS)
                                 : !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
      const LRESULT n = SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      if (strings && n >= 0 && n < 260)
        SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    }
    return text[0] ? std::u16string(text) : u"item " + vx::FromUtf8(std::to_string(i + 1));
  }

  // Whether `dialog` has a push button a person can reach that the walk has
  // not pressed.
  bool NewButtons(HWND dialog, const std::set<HWND>& done) const {
    const bool popup = open_.size() > 1 && open_.back().window == dialog;
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND c : all) {
      const int id = GetDlgCtrlID(c);
      if (!done.count(c) && IsPushButton(c) && Reachable(c) && !(popup && (id == IDOK || id == IDCANCEL))) return true;
    }
    return false;
  }

  // After a choice: when a push button the walk has not pressed became
  // reachable, the choice is a step and what it made reachable is walked.
  // Else a text typed into an empty field the choice offers may enable a
  // button (a caption's Detail): each such field once gets a text, which is
  // taken back when it enables nothing.
  void Uncover(HWND dialog, const std::string& key, std::set<HWND>& done, bool& rightClicked, const std::string& what,
               const std::set<HWND>& shownBefore) {
    if (NewButtons(dialog, done)) {
      Check(what, false);
      WalkReachable(dialog, key, done, rightClicked);
      return;
    }
    if (PressAgainWhereItOpensAnew(dialog, key, shownBefore, what)) return;
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND c : all) {
      const DWORD style = StyleOf(c);
      if (ClassOf(c) != u"edit" || !Reachable(c) || (style & (ES_READONLY | ES_NUMBER | ES_PASSWORD)) ||
          GetWindowTextLengthW(c) > 0 || !typed_ || !typed_->insert(c).second)
        continue;
      const std::string typing = what + ", type \"Walk\" into " + Describe(c);
      step_ = open_.back().name + ": " + typing;
      if (options_.log) options_.log(step_);
      vx::ui::Type(c, u"Walk");
      if (NewButtons(dialog, done)) {
        Check(typing, false);
        WalkReachable(dialog, key, done, rightClicked);
        return;
      }
      if (IsWindow(c) && Reachable(c)) vx::ui::Type(c, u"");
    }
  }

  // The push buttons of `dialog` a person can reach now.
  static std::set<HWND> ReachableButtons(HWND dialog) {
    std::set<HWND> out;
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND c : all)
      if (IsPushButton(c) && Reachable(c)) out.insert(c);
    return out;
  }

  // What tells one popup from another: its caption and the ids of all its
  // controls.
  static std::string PopupLook(HWND popup) {
    std::vector<HWND> all;
    Controls(popup, all);
    std::vector<int> ids;
    for (HWND c : all) ids.push_back(GetDlgCtrlID(c));
    std::sort(ids.begin(), ids.end());
    std::string look = U8(TextOf(popup));
    for (int id : ids) look += " " + std::to_string(id);
    return look;
  }

  // A choice may give a button already pressed under another choice a
  // popup of its own (a colour-matching choice picks which settings dialog
  // Setting... opens).  Each button the choice made reachable (it was not
  // at the list's first choice) is opened and cancelled to see what it
  // opens now; one that opens a popup the walk has not met is pressed
  // again, as a step of its own.  Whether one was.
  bool PressAgainWhereItOpensAnew(HWND dialog, const std::string& key, const std::set<HWND>& shownBefore,
                                  const std::string& what) {
    const bool popup = open_.size() > 1 && open_.back().window == dialog;
    bool pressed = false;
    for (HWND b : ReachableButtons(dialog)) {
      const int id = GetDlgCtrlID(b);
      if (shownBefore.count(b) || (popup && (id == IDOK || id == IDCANCEL)) || ActsInPlace(id)) continue;
      const std::string by = key + (popup ? ">" : ":") + std::to_string(id);
      if (!out_.pressed.count(by)) continue;
      std::string look;
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND opened) {
        look = PopupLook(opened);
        vx::ui::Press(IDCANCEL)(opened);
      })});
      vx::ui::Click(b);
      vx::ui::ResetScript();
      if (look.empty() || popupLooks_.count(look) || !IsWindow(dialog) || !IsWindowVisible(dialog) || !Reachable(b))
        continue;
      if (!pressed) Check(what, false);
      pressed = true;
      Press(b, by);
    }
    return pressed;
  }

  // What choosing in a list makes reachable: every item of a drop-down list
  // and every row of a list box or list view is chosen in turn, as a person
  // would; a choice that makes a push button reachable the walk has not yet
  // pressed is a step of its own and what it made reachable is walked.  Then
  // the list's first choice is chosen again.
  void ChooseItems(HWND dialog, const std::string& key, std::set<HWND>& done, bool& rightClicked) {
    std::vector<HWND> all;
    Controls(dialog, all);
    for (HWND c : all) {
      if (!chosen_ || chosen_->count(c) || !Reachable(c)) continue;
      // An Easy Set chosen again brings its own settings back.
      if (secondPass_ && GetDlgCtrlID(c) == kEasySetCombo) continue;
      const std::u16string cls = ClassOf(c);
      const DWORD style = StyleOf(c);
      int count = 0, was = -1;
      if (cls == u"combobox" && (style & 3) == CBS_DROPDOWNLIST) {
        count = static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0));
        was = static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0));
      } else if (cls == u"listbox" && !(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_NOSEL))) {
        count = static_cast<int>(SendMessageW(c, LB_GETCOUNT, 0, 0));
        was = static_cast<int>(SendMessageW(c, LB_GETCURSEL, 0, 0));
      } else if (cls == u"syslistview32") {
        count = static_cast<int>(SendMessageW(c, LVM_GETITEMCOUNT, 0, 0));
        was = static_cast<int>(SendMessageW(c, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      }
      chosen_->insert(c);
      if (count < 2 && !(count == 1 && was < 0)) continue;
      auto choose = [&](int i) { return cls == u"syslistview32" ? vx::ui::ClickRow(c, i) : vx::ui::Pick(c, i); };
      const std::string name = Describe(c);
      const std::set<HWND> shownBefore = ReachableButtons(dialog);
      bool chose = false;
      for (int i = 0; i < count && i < kItemsChosen; ++i) {
        if (i == was) continue;
        if (!IsWindow(dialog) || !IsWindowVisible(dialog) || !Reachable(c)) break;
        const std::string what = "choose " + Quoted(ItemText(c, cls, i)) + " in " + name;
        step_ = open_.back().name + ": " + what;
        if (options_.log) options_.log(step_);
        if (!choose(i)) continue;
        chose = true;
        Uncover(dialog, key, done, rightClicked, what, shownBefore);
        if (secondPass_) Revisit(what);
      }
      if (!chose || !IsWindow(dialog) || !IsWindowVisible(dialog) || !Reachable(c)) continue;
      // On a page the choices are done once the page is left: a page writes
      // some of what it shows into the settings as it is left.
      HWND sheet = open_.size() == 1 ? open_.front().window : nullptr;
      HWND tabs = sheet ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) : nullptr;
      const int pages = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
      const int page = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) : -1;
      Run((was >= 0 ? "choose " + Quoted(ItemText(c, cls, was)) + " in " + name + " again" : "after choosing in " + name) +
              (pages > 1 && page >= 0 ? ", leave the page and come back" : ""),
          [&] {
            if (was >= 0) choose(was);
            if (pages > 1 && page >= 0) {
              vx::ui::ClickTab(tabs, (page + 1) % pages);
              vx::ui::ClickTab(tabs, page);
            }
          },
          false);
    }
  }

  // Runs `act` (a click on a control named `by`): a popup it opens is
  // walked and left with Cancel, its level left on `open_` for the caller.
  // Whether a popup opened; `told`, whether a message box was shown.
  bool WalkingPopup(const std::string& by, const std::string& key, const std::function<void()>& act,
                    bool* told = nullptr) {
    const size_t boxes = vx::ui::MessageBoxes().size();
    bool opened = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
      opened = true;
      ++out_.figures.popups;
      const std::string title = U8(TextOf(popup));
      popupLooks_.insert(PopupLook(popup));
      open_.push_back(Level{popup, open_.back().name + " > \"" + title + "\" (" + key + ")", {}, false});
      open_.back().base = Take();
      Check("opened by " + by, true);
      // The second pass looks at a popup as its page's settings show it;
      // what is inside was walked in the first.
      if (!secondPass_) Dialog(popup, key);
      if (IsWindow(popup) && IsWindowVisible(popup)) {
        step_ = open_.back().name + ": leave with Cancel";
        if (options_.log) options_.log(step_);
        vx::ui::Press(IDCANCEL)(popup);
      }
    })});
    act();
    if (told) *told = vx::ui::MessageBoxes().size() > boxes;
    if (!opened) {
      LookAtMessageBoxes();
      vx::ui::ResetScript();
      boxesSeen_ = 0;
    }
    return opened;
  }

  // In the second pass, each choice on a page is followed by leaving the
  // page and coming back: a page that will not be left says why, and what
  // it shows again is checked.
  void Revisit(const std::string& what) {
    if (open_.size() != 1) return;
    HWND sheet = open_.front().window;
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    const int pages = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
    const int page = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) : -1;
    if (pages < 2 || page < 0) return;
    step_ = open_.back().name + ": " + what + ", leave the page and come back";
    if (options_.log) options_.log(step_);
    const size_t boxes = vx::ui::MessageBoxes().size();
    vx::ui::ClickTab(tabs, (page + 1) % pages);
    if (static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) == page) {
      if (vx::ui::MessageBoxes().size() <= boxes)
        Fault(open_.back().name + ": after \"" + what + "\" the page cannot be left and says nothing");
    } else {
      vx::ui::ClickTab(tabs, page);
    }
    Check(what + ", leave the page and come back", false);
  }

  // Presses a button: a popup it opens is walked and left with Cancel, then
  // opened again and left with OK, and once more left with OK after its
  // Default button; a button that opens nothing has acted on its own.
  void Press(HWND button, const std::string& key) {
    const std::string name = Describe(button);
    HWND owner = GetParent(button);
    const int id = GetDlgCtrlID(button);
    auto again = [&]() -> HWND {
      if (!IsWindow(owner)) return nullptr;
      HWND b = GetDlgItem(owner, id);
      return Reachable(b) ? b : nullptr;
    };
    // Save of the Easy Set area first has the page check what it shows, as
    // leaving the page does, and the sheet then brings the public fields up
    // to date with what the page holds: that is the page's own writing, so
    // the page is left and shown again first and the popup answers only for
    // its own.
    if (id == kEasySetSave && open_.size() == 1) {
      Revisit("before " + name);
      button = again();
      if (!button) return;
    }
    step_ = open_.back().name + ": press " + name;
    if (options_.log) options_.log(step_);
    out_.pressed.insert(key);
    const size_t depth = open_.size();
    bool told = false;
    const size_t requests = shellRequests_.size();
    const bool opened = WalkingPopup(name, key, [&] { vx::ui::Click(button); }, &told);
    if (!opened) {
      // A button that opens nothing here may hand the shell a page or file
      // to open outside the system, or act in place; one that does neither
      // nor says why leaves the person waiting.
      for (size_t i = requests; i < shellRequests_.size(); ++i) out_.shellOpened[key].push_back(shellRequests_[i]);
      const bool handedOut = shellRequests_.size() > requests;
      if (!told && !handedOut && !ActsInPlace(id))
        Fault(open_.back().name + ": " + name + " opens nothing and says nothing");
      Check("press " + name, false);
      return;
    }
    const bool acted = open_.size() > depth && open_.back().acted;
    if (open_.size() > depth) open_.resize(depth);
    Check("leave the popup of " + name + " with Cancel", !acted);
    for (int pass = 0; pass < 2 && !secondPass_; ++pass) {
      HWND b = again();
      if (!b) return;
      const bool withDefault = pass == 1;
      bool shown = false;
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
                              shown = true;
                              ++out_.figures.popups;
                              if (!withDefault) return;
                              std::vector<HWND> all;
                              Controls(popup, all);
                              for (HWND c : all)
                                if (IsPushButton(c) && Reachable(c) && TextOf(c).find(u"Default") != std::u16string::npos) {
                                  vx::ui::Click(c);
                                  break;
                                }
                            }),
                            vx::ui::Press(IDOK)});
      step_ = open_.back().name + ": press " + name + (withDefault ? ", Default, then OK" : ", then OK");
      if (options_.log) options_.log(step_);
      vx::ui::Click(b);
      if (!shown) {
        LookAtMessageBoxes();
        vx::ui::ResetScript();
        boxesSeen_ = 0;
      }
      Check(withDefault ? "leave the popup of " + name + " with OK after Default"
                        : "leave the popup of " + name + " with OK",
            false);
    }
  }

  HANDLE printer_;
  const Options& options_;
  Findings& out_;
  std::vector<std::string> shellRequests_;  // "verb file" of every request, in order
  SheetState* state_ = nullptr;
  std::vector<Level> open_;
  std::set<std::string> seen_;
  std::set<std::string> popupLooks_;  // PopupLook of every popup opened
  std::set<HWND>* chosen_ = nullptr;  // the lists of the dialog being walked already chosen in
  std::set<HWND>* typed_ = nullptr;   // its fields already typed into
  std::string step_;
  int pictures_ = 0;
  std::map<std::string, std::string> storedBefore_;
  bool secondPass_ = false;
  size_t boxesSeen_ = 0;  // the message boxes already looked at
};

}  // namespace

std::string TabText(HWND tab, int i) {
  WCHAR text[128] = {};
  TCITEMW it{};
  it.mask = TCIF_TEXT;
  it.pszText = text;
  it.cchTextMax = 128;
  SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  return vx::ToUtf8(std::u16string(text));
}

void ShownValues(HWND dialog, const std::string& where, std::map<std::string, std::string>& out) {
  std::map<int, int> seen;
  for (HWND c : Children(dialog)) {
    if (!Shown(c)) continue;
    const std::u16string cls = ClassOf(c);
    if (cls == u"#32770") {
      ShownValues(c, where, out);
      continue;
    }
    const int id = GetDlgCtrlID(c);
    std::string value;
    if (cls == u"combobox") {
      const int i = static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0));
      const LRESULT n = i < 0 ? -1 : SendMessageW(c, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      std::u16string text(n > 0 ? static_cast<size_t>(n) + 1 : 1, u'\0');
      if (n > 0) SendMessageW(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
      text.resize(n > 0 ? static_cast<size_t>(n) : 0);
      value = i < 0 ? "(none)" : n >= 0 ? Quoted(text) : "item " + std::to_string(i + 1);
    } else if (IsCheckBox(c) || (cls == u"button" && ((StyleOf(c) & BS_TYPEMASK) == BS_RADIOBUTTON ||
                                                      (StyleOf(c) & BS_TYPEMASK) == BS_AUTORADIOBUTTON))) {
      value = SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "clear";
    } else if (cls == u"edit") {
      // The hint panel names the last change made, not a setting.
      if (id == 1016) continue;
      value = Quoted(TextOf(c));
    } else if (cls == u"msctls_trackbar32") {
      value = std::to_string(SendMessageW(c, TBM_GETPOS, 0, 0));
    } else if (cls == u"listbox") {
      value = "row " + std::to_string(SendMessageW(c, LB_GETCURSEL, 0, 0) + 1);
    } else {
      continue;
    }
    if (!IsWindowEnabled(c)) value += " (greyed)";
    const int n = ++seen[id];
    out[where + ": control " + std::to_string(id) + (n > 1 ? "#" + std::to_string(n) : "")] = value;
  }
}

HBITMAP PictureWithDroppedList(HWND window, HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!info.hwndList) return nullptr;
  HBITMAP under = vx::ui::PaintWindow(window);
  HBITMAP list = vx::ui::PaintWindow(info.hwndList);
  RECT s{}, l{};
  GetWindowRect(window, &s);
  GetWindowRect(info.hwndList, &l);
  if (!under || !list) return nullptr;
  const int width = std::max(s.right, l.right) - s.left, height = std::max(s.bottom, l.bottom) - s.top;
  HBITMAP canvas = vx::gdi::CreateSurface(width, height);
  HDC to = CreateCompatibleDC(nullptr), from = CreateCompatibleDC(nullptr);
  HGDIOBJ oldTo = SelectObject(to, canvas);
  RECT all{0, 0, width, height};
  FillRect(to, &all, GetSysColorBrush(COLOR_APPWORKSPACE));
  HGDIOBJ oldFrom = SelectObject(from, under);
  BitBlt(to, 0, 0, s.right - s.left, s.bottom - s.top, from, 0, 0, SRCCOPY);
  SelectObject(from, list);
  BitBlt(to, l.left - s.left, l.top - s.top, l.right - l.left, l.bottom - l.top, from, 0, 0, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  return canvas;
}

std::vector<std::string> CheckLayout(HWND window, const std::string& where) {
  std::vector<std::string> out;
  LayoutCheck(where, out).Window(window);
  return out;
}

bool StoreSampleUserData(const std::u16string& printer) {
  // The sample driver's folder of its users' settings.
  static const char16_t kVendor[] = u"QUENTAR VELISSO";
  std::u16string name = printer;
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, nullptr)) return false;
  DWORD need = 0;
  GetPrinterW(handle, 2, nullptr, 0, &need);
  std::vector<BYTE> info(need);
  const bool got = need && GetPrinterW(handle, 2, info.data(), need, &need);
  ClosePrinter(handle);
  if (!got) return false;
  const std::u16string driver = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDriverName;
  HKEY key = nullptr;
  const std::u16string path = std::u16string(u"Software\\") + kVendor + u"\\" + driver + u"\\" + printer;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  bool ok = true;
  const DWORD count = 2;
  for (DWORD i = 0; i < count; ++i) {
    // A form file's header: its mark, version 2 and the resolution it was made at.
    std::vector<uint8_t> data(224, 0);
    std::memcpy(data.data(), "VFM1", 4);
    data[4] = 2, data[6] = 224;
    data[92] = 600 & 0xFF;
    data[93] = 600 >> 8;
    const std::u16string file = u"C:\\walk-form" + vx::FromUtf8(std::to_string(i + 1)) + u".vfm";
    HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD wrote = 0;
    ok = ok && f != INVALID_HANDLE_VALUE && WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &wrote, nullptr) &&
         wrote == data.size();
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    const std::u16string value = u"Form" + vx::FromUtf8(std::to_string(i + 1));
    ok = ok && RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                              static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
  }
  // None of them in a shared folder.
  const DWORD shared = 0;
  ok = ok && RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) ==
                 ERROR_SUCCESS;
  ok = ok && RegSetValueExW(key, u"SharedFormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&shared),
                            sizeof shared) == ERROR_SUCCESS;
  // Per-page list 1 (unnamed: it keeps the model's name and tab paper).
  HKEY list = nullptr;
  ok = ok && RegCreateKeyExW(key, u"InterSheetList1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list, nullptr) ==
                 ERROR_SUCCESS;
  if (list) {
    PerPageEntry entry{};
    std::char_traits<char16_t>::copy(entry.szPageNumber, u"2", 2);
    entry.nPrintType = kPpsTypeOneSided;
    entry.nPaperSource = kPpsPaperSourceAsJob;
    entry.nStaple = kPpsAsJob;
    entry.nHolePunch = kPpsAsJob;
    entry.fgUseTabPaper = 1;
    std::char_traits<char16_t>::copy(entry.tabText.szText, u"Chapter 1", 10);
    std::char_traits<char16_t>::copy(entry.tabText.szFontName, u"Arial", 6);
    entry.tabText.dwSize = 12;
    entry.nIndex = 1;
    const DWORD one = 1;
    ok = ok && RegSetValueExW(list, u"ISPageListData1", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&entry),
                              sizeof entry) == ERROR_SUCCESS;
    ok = ok && RegSetValueExW(list, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) ==
                   ERROR_SUCCESS;
    RegCloseKey(list);
  }
  RegCloseKey(key);
  return ok;
}

namespace {

// Opens the printer sheet's Configure page and hands `change` its option
// list and the list of the chosen option's choices; the sheet is left with
// OK when `change` says it changed something, else with Cancel.
void OnConfigurePage(HANDLE printer, const std::function<bool(HWND list, HWND choices)>& change) {
  constexpr int kConfigure = 156, kOptionList = 1078, kChoices = 1081;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    const int pages = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
    HWND page = nullptr;
    for (int i = 0; i < pages && !page; ++i)
      if (vx::ui::ClickTab(tabs, i) && PageTemplate(CurrentPage(sheet)) == kConfigure) page = CurrentPage(sheet);
    HWND list = page ? GetDlgItem(page, kOptionList) : nullptr, choices = page ? GetDlgItem(page, kChoices) : nullptr;
    const bool changed = list && choices && change(list, choices);
    vx::ui::Press(changed ? IDOK : IDCANCEL)(sheet);
  })});
  PrinterProperties(nullptr, printer);
  vx::ui::ResetScript();
}

// The text of row `row` of list box `list` ("" when there is none).
std::u16string ListRow(HWND list, int row) {
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (n <= 0 || n > 255) return {};
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace

std::string InstallOptions(HANDLE printer) {
  static const std::u16string kNotInstalled = u"\tNot Installed";
  std::string set;
  OnConfigurePage(printer, [&](HWND list, HWND choices) {
    const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      const std::u16string text = ListRow(list, row);
      if (text.size() <= kNotInstalled.size() ||
          text.compare(text.size() - kNotInstalled.size(), kNotInstalled.size(), kNotInstalled) != 0 ||
          !vx::ui::Pick(list, row))
        continue;
      const int count = static_cast<int>(SendMessageW(choices, CB_GETCOUNT, 0, 0));
      if (count > 1 && vx::ui::Pick(choices, count - 1))
        set += (set.empty() ? "" : ", ") + U8(text.substr(0, text.size() - kNotInstalled.size()));
    }
    return !set.empty();
  });
  return set;
}

bool SetOption(HANDLE printer, const std::u16string& option, const std::u16string& choice) {
  bool set = false;
  OnConfigurePage(printer, [&](HWND list, HWND choices) {
    const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows && !set; ++row) {
      const std::u16string text = ListRow(list, row);
      if (text.rfind(option + u"\t", 0) != 0 || !vx::ui::Pick(list, row)) continue;
      const int count = static_cast<int>(SendMessageW(choices, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count && !set; ++i) {
        const LRESULT n = SendMessageW(choices, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n <= 0 || n > 255) continue;
        std::u16string item(static_cast<size_t>(n) + 1, u'\0');
        SendMessageW(choices, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<size_t>(n));
        set = item == choice && vx::ui::Pick(choices, i) && ListRow(list, row) == option + u"\t" + choice;
      }
    }
    return set;
  });
  return set;
}

const std::vector<GivenButton>& GivenButtons() {
  // Quality's Setting... opens the ICM Setting or Color Setting dialog of
  // the colour-matching choice.
  static const std::vector<GivenButton> given = {{"105", 1007, "Quality's Setting... of Color Matching"}};
  return given;
}

std::vector<std::string> UnpressedButtons(const std::vector<Findings>& walks, const std::vector<GivenButton>& given) {
  std::vector<std::string> out;
  for (const GivenButton& b : given) {
    const std::string key = b.where + ":" + std::to_string(b.id);
    bool pressed = false;
    for (const Findings& f : walks) pressed = pressed || f.pressed.count(key) || f.pressed.count(b.where + ">" +
                                                                                                    std::to_string(b.id));
    if (!pressed) out.push_back(b.what + " (control " + std::to_string(b.id) + " of " + b.where +
                                ") is given to a person, but no walk could press it");
  }
  return out;
}

Findings WalkDialog(HWND dialog, const std::string& name, const Options& options) {
  Findings out;
  Walker walker(nullptr, options, out);
  walker.Alone(dialog, name);
  out.opened = true;
  return out;
}

Findings WalkPrinter(const std::u16string& printerName, const Options& options) {
  Findings out;
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  // As the printer folder opens it: with all rights when the user holds
  // them (an administrator changes the printer's settings), else to use it.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &printer, &all) && !OpenPrinterW(name.data(), &printer, nullptr)) {
    out.faults.push_back("no printer " + U8(printerName));
    return out;
  }
  Walker walker(printer, options, out);
  bool document = false, device = false;
  // The document sheet, as an application's print dialog opens it.
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size > 0) {
    std::vector<BYTE> dm(static_cast<size_t>(size));
    walker.TakeStored();
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      document = true;
      walker.Sheet(sheet, "document sheet");
    })});
    DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
  }
  // The printer sheet, as the printer folder opens it.
  walker.TakeStored();
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    device = true;
    walker.Sheet(sheet, "printer sheet");
  })});
  PrinterProperties(nullptr, printer);
  vx::ui::ResetScript();
  if (options.secondPass && size > 0) {
    const std::string installed = InstallOptions(printer);
    std::vector<BYTE> dm(static_cast<size_t>(size)), chosen(static_cast<size_t>(size)), again(static_cast<size_t>(size));
    auto* in = reinterpret_cast<DEVMODEW*>(dm.data());
    if (DocumentPropertiesW(nullptr, printer, name.data(), in, nullptr, DM_OUT_BUFFER) == IDOK) {
      in->dmOrientation = DMORIENT_LANDSCAPE;
      in->dmFields |= DM_ORIENTATION;
      const std::string pass = "document sheet in landscape" + (installed.empty() ? "" : " with " + installed);
      std::map<std::string, std::string> before, after;
      bool walked = false;
      walker.TakeStored();
      walker.SecondPass();
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
        walked = true;
        walker.Sheet(sheet, pass, &before);
      })});
      const LONG left = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(chosen.data()),
                                            in, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
      vx::ui::ResetScript();
      if (!walked) out.faults.push_back("the " + pass + " did not open");
      if (walked && left == IDOK) {
        vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
          after = SheetShows(sheet);
          vx::ui::Press(IDCANCEL)(sheet);
        })});
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(again.data()),
                            reinterpret_cast<DEVMODEW*>(chosen.data()), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
        vx::ui::ResetScript();
        walker.CompareReopened(pass, before, after);
      }
    }
  }
  ClosePrinter(printer);
  out.opened = document && device;
  if (!document) out.faults.push_back("the document sheet did not open");
  if (!device) out.faults.push_back("the printer sheet did not open");
  return out;
}

std::u16string ClassOf(HWND h) {
  WCHAR c[64] = {};
  GetClassNameW(h, c, 64);
  std::u16string s(c);
  for (char16_t& ch : s)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
  return s;
}

std::u16string TextOf(HWND h) {
  const int n = GetWindowTextLengthW(h);
  if (n <= 0) return {};
  std::u16string t(static_cast<size_t>(n) + 1, u'\0');
  t.resize(static_cast<size_t>(GetWindowTextW(h, t.data(), n + 1)));
  return t;
}

}  // namespace vx::sheetwalk
