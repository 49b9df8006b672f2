// Dialogs: templates, creation, the dialog manager's default handling,
// modal dialogs answered from the script, message boxes and the dialog-item
// calls that go through a window's messages.
#include <algorithm>
#include <climits>
#include <deque>
#include <optional>

#include "errhandlingapi.h"
#include "../wm/user_internal.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "resourceapi.h"
#include "synchapi.h"
#include "wingdi.h"
#include "winerror.h"

namespace vx::user {
namespace {

// ---------------------------------------------------------------------------
// Template bytes.

struct NameOrOrd {
  // When isOrd is set, ord counts and text stays empty. When it is clear, an empty text means the
  // template gave nothing.
  bool isOrd = false;
  WORD ord = 0;
  std::u16string text;
};

// Position and size are in dialog units here and in DialogTemplate; CreateFromTemplate turns them
// into pixels.
struct ItemTemplate {
  DWORD style = 0, exstyle = 0, helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrOrd cls, title;
  std::vector<BYTE> data;  // creation data, with its leading size word
};

// Holds both template layouts in one form. Fields that the plain layout lacks, such as weight and
// charset, keep the defaults given here.
struct DialogTemplate {
  bool ex = false;
  DWORD style = 0, exstyle = 0, helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrd menu, cls;
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 0, weight = FW_NORMAL;
  BYTE italic = 0, charset = DEFAULT_CHARSET;
  std::u16string face;
  std::vector<ItemTemplate> items;
};

// Bounded little-endian reader.
class Reader {
 public:
  // The bytes are borrowed and must outlive the reader. A failure sticks: after the first read
  // that does not fit, later reads give zero or empty values, so a caller can read a run of fields
  // and test ok() once.
  Reader(const BYTE* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  WORD U16() {
    WORD v = 0;
    if (Need(2)) v = static_cast<WORD>(p_[off_] | (p_[off_ + 1] << 8)), off_ += 2;
    return v;
  }
  DWORD U32() {
    // The low word is read in a statement of its own because the operands of | have no fixed
    // order, and the two reads must happen in sequence.
    DWORD lo = U16();
    return lo | (static_cast<DWORD>(U16()) << 16);
  }
  short S16() { return static_cast<short>(U16()); }
  BYTE U8() {
    BYTE v = 0;
    if (Need(1)) v = p_[off_++];
    return v;
  }
  std::u16string Str() {
    std::u16string s;
    for (;;) {
      WORD c = U16();
      // Running out of bytes ends the string too, so a missing terminator cannot carry the loop
      // past the template.
      if (!ok_ || c == 0) break;
      s.push_back(static_cast<char16_t>(c));
    }
    return s;
  }
  NameOrOrd NameOrd() {
    NameOrOrd r;
    // Three forms share the first word: 0xFFFF announces an ordinal in the next word, 0 means
    // nothing was given, and any other value is already the first character of a string.
    WORD first = U16();
    if (first == 0xFFFF) {
      r.isOrd = true;
      r.ord = U16();
    } else if (first != 0) {
      r.text.push_back(static_cast<char16_t>(first));
      r.text += Str();
    }
    return r;
  }
  void Align4() {
    // Rounds up from the start of the template, not from the memory address: offset 38 becomes 40,
    // and 40 stays 40.
    size_t a = (off_ + 3) & ~size_t{3};
    if (a > n_)
      ok_ = false;
    else
      off_ = a;
  }
  std::vector<BYTE> Bytes(size_t n) {
    std::vector<BYTE> v;
    if (Need(n)) {
      v.assign(p_ + off_, p_ + off_ + n);
      off_ += n;
    }
    return v;
  }

 private:
  bool Need(size_t k) {
    // off_ never passes n_, so the subtraction cannot wrap, whereas off_ + k could for a huge k.
    if (!ok_ || n_ - off_ < k) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const BYTE* p_;
  size_t n_;
  size_t off_ = 0;
  bool ok_ = true;
};

// Reads either layout into a DialogTemplate, field by field in the order they are stored. Nothing
// can be skipped or swapped, as the place of each field follows from the lengths before it. A
// template that ends early is refused as a whole.
std::optional<DialogTemplate> ParseTemplate(const BYTE* p, size_t n) {
  if (!p) return std::nullopt;
  Reader r(p, n);
  DialogTemplate t;
  WORD ver = r.U16(), sig = r.U16();
  WORD count;
  // An extended template opens with the words 1 and 0xFFFF. In a plain one these four bytes are
  // the style, so a fresh reader starts again from the beginning and then hands its position to r.
  if (ver == 1 && sig == 0xFFFF) {
    t.ex = true;
    t.helpId = r.U32();
    t.exstyle = r.U32();
    t.style = r.U32();
  } else {
    Reader h(p, n);
    t.style = h.U32();
    t.exstyle = h.U32();
    r = h;
  }
  count = r.U16();
  t.x = r.S16();
  t.y = r.S16();
  t.cx = r.S16();
  t.cy = r.S16();
  t.menu = r.NameOrd();
  t.cls = r.NameOrd();
  t.title = r.Str();
  // The font fields are present just when the style says so. Reading them otherwise would shift
  // the items that follow.
  if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
    t.hasFont = true;
    t.pointSize = r.U16();
    if (t.ex) {
      t.weight = r.U16();
      t.italic = r.U8();
      t.charset = r.U8();
    }
    t.face = r.Str();
  }
  // One test covers the whole header, since a failed read sticks. It also comes before count is
  // trusted to drive the loop.
  if (!r.ok()) return std::nullopt;
  for (WORD i = 0; i < count; ++i) {
    ItemTemplate it;
    // Items start on four-byte boundaries, so the padding after the previous item or the header is
    // skipped.
    r.Align4();
    if (t.ex) {
      // The two layouts store the styles in opposite order, and the extended one has a 32-bit id
      // where the plain one has 16 bits.
      it.helpId = r.U32();
      it.exstyle = r.U32();
      it.style = r.U32();
    } else {
      it.style = r.U32();
      it.exstyle = r.U32();
    }
    it.x = r.S16();
    it.y = r.S16();
    it.cx = r.S16();
    it.cy = r.S16();
    it.id = t.ex ? r.U32() : r.U16();
    it.cls = r.NameOrd();
    it.title = r.NameOrd();
    WORD extra = r.U16();
    if (extra) {
      // The creation data starts with its own size word.
      std::vector<BYTE> d = r.Bytes(extra);
      // The size word is put back in front, low byte first: extra = 5 gives seven bytes starting
      // 05 00. If the bytes ran short, the ok() test below throws the item away.
      it.data.resize(2 + d.size());
      it.data[0] = static_cast<BYTE>(extra & 0xFF);
      it.data[1] = static_cast<BYTE>(extra >> 8);
      std::copy(d.begin(), d.end(), it.data.begin() + 2);
    }
    if (!r.ok()) return std::nullopt;
    t.items.push_back(std::move(it));
  }
  return t;
}

// Null means the ordinal is not one of these built-in controls; CreateFromTemplate then passes the
// number itself on as a class atom.
const char16_t* OrdinalClass(WORD ord) {
  switch (ord) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Fonts and dialog units.

void FontUnits(HFONT font, int pointSize, int* bx, int* by) {
  *bx = std::max(1, 6 * pointSize / 8);
  *by = std::max(1, 13 * pointSize / 8);
  // The estimate above stands when there is no font or it cannot be measured: 8 points give 6 by
  // 13.
  if (!font) return;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  SIZE sz{};
  static const char16_t alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Dividing the width of 52 letters by 26 gives twice the average, and (x + 1) / 2 then rounds
  // it. A width of 310 gives 11, then 12 / 2 = 6.
  if (GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, alphabet, 52, &sz) && sz.cx > 0 && tm.tmHeight > 0) {
    *bx = (sz.cx / 26 + 1) / 2;
    *by = tm.tmHeight;
  }
  // The font is taken out of the DC before the DC goes; it still belongs to the caller.
  SelectObject(dc, old);
  DeleteDC(dc);
}

// Answers wait in the two queues and are used first in, first out. The records tell what was
// shown, and the one counter ended orders dialogs and message boxes against each other.
struct Script {
  std::deque<std::vector<vx::ui::Step>> dialogs;
  std::deque<int> boxes;
  std::vector<vx::ui::DialogRecord> dialogRecords;
  std::vector<vx::ui::MessageBoxRecord> boxRecords;
  unsigned long ended = 0;  // dialogs and message boxes ended so far
};

// The object is never replaced, just assigned to by ResetScript, so references to it remain valid.
Script& Sc() {
  static Script s;
  return s;
}

struct DialogExtra {
  HFONT ownFont = nullptr;
  HWND disabledOwner = nullptr;
};

// Windows the tab order visits: tab stops that are visible and enabled,
// looking inside child dialogs that hold controls of their own.
void TabCandidates(HWND parent, std::vector<HWND>& out, bool tabOnly) {
  // Walks the children in list order, which is thereby the tab order. With tabOnly false, controls
  // without a tab stop are collected too.
  auto p = Get(parent);
  if (!p) return;
  for (HWND c : p->children) {
    auto w = Get(c);
    // A hidden or disabled container is dropped here with its contents, before the descent below.
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
    // The container itself is no candidate; what it holds takes its place in the order.
    if (w->exstyle & WS_EX_CONTROLPARENT) {
      TabCandidates(c, out, tabOnly);
      continue;
    }
    if (!tabOnly || (w->style & WS_TABSTOP)) out.push_back(c);
  }
}

void SaveFocus(HWND dlg) {
  auto w = Get(dlg);
  HWND f = GetFocus();
  // Focus outside the dialog leaves the remembered control as it was.
  if (w && f && IsChild(dlg, f)) w->lastFocus = f;
}

void SetDlgFocus(HWND ctl) {
  // Controls that report they can select text, such as edits, get all of it selected, so typing
  // replaces the old value.
  if (SendMessageW(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(ctl, EM_SETSEL, 0, -1);
  SetFocus(ctl);
}

// Counterpart of SaveFocus. The remembered control may have been destroyed, hidden or disabled
// since, and then the first tab stop is used; with none, the focus does not move.
void RestoreFocus(HWND dlg) {
  auto w = Get(dlg);
  if (!w) return;
  HWND f = w->lastFocus;
  if (!f || !IsWindow(f) || !IsChild(dlg, f) || !IsWindowEnabled(f) || !IsWindowVisible(f))
    f = GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (f) SetFocus(f);
}

HWND FindDefButton(HWND dlg) {
  std::vector<HWND> all;
  // Tab stops are not required, as a default button may lack one.
  TabCandidates(dlg, all, false);
  for (HWND c : all)
    if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
  return nullptr;
}

// Works in a fixed order: parse, font and units, placement, hidden window, controls,
// WM_INITDIALOG, focus, show. Window procedures run along the way and may destroy the dialog,
// hence the repeated IsWindow tests; null then comes back although creation itself worked. The
// modal flag is just stored on the window; RunDialogBox does the modal work.
HWND CreateFromTemplate(HINSTANCE inst, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal, DWORD styleOn = 0, DWORD styleOff = 0) {
  auto t = ParseTemplate(bytes, size);
  if (!t) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Bits are removed before others are added, so a bit in both masks ends up set.
  t->style = (t->style & ~styleOff) | styleOn;
  HFONT font = nullptr;
  int bx, by;
  // A point size of 0x7FFF is treated as no font at all, and the system's base units apply.
  if (t->hasFont && t->pointSize != 0x7FFF) {
    std::u16string face = t->face.empty() ? u"MS Shell Dlg" : t->face;
    // Points become pixels at 96 to the inch, so 9 points give 12. The minus sign asks CreateFontW
    // for character height rather than cell height.
    int height = -Scale(t->pointSize, 96, 72);
    font = CreateFontW(height, 0, 0, 0, t->weight ? t->weight : FW_NORMAL, t->italic, 0, 0, t->charset, 0, 0, 0, 0,
                       face.c_str());
    FontUnits(font, t->pointSize, &bx, &by);
  } else {
    LONG u = GetDialogBaseUnits();
    bx = LOWORD(u);
    by = HIWORD(u);
  }
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height. With a base of 6 by 13, a size of 200 by 160 becomes 300 by 260 pixels.
  auto dlu = [&](int v, bool horz) { return Scale(v, horz ? bx : by, horz ? 4 : 8); };

  DWORD style = t->style;
  DWORD exstyle = t->exstyle;
  if (style & DS_MODALFRAME) exstyle |= WS_EX_DLGMODALFRAME;
  // A dialog used as a control inside another has no caption, and WS_EX_CONTROLPARENT lets
  // TabCandidates look inside it.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exstyle |= WS_EX_CONTROLPARENT;
  }
  RECT r{dlu(t->x, true), dlu(t->y, false), 0, 0};
  r.right = r.left + dlu(t->cx, true);
  r.bottom = r.top + dlu(t->cy, false);
  // The template gives the client size, so the frame and caption are added. Just the width and
  // height of r are used after this.
  AdjustWindowRectEx(&r, style, FALSE, exstyle);
  // An x of 0x8000 is a marker, not a distance, and becomes 0 instead of being scaled.
  int x = t->x == static_cast<short>(0x8000) ? 0 : dlu(t->x, true);
  int y = dlu(t->y, false);
  int cx = r.right - r.left, cy = r.bottom - r.top;
  HWND owner = nullptr;
  if (!(style & WS_CHILD)) {
    // A window is owned by a top-level window, so a parent that is itself a child is replaced by
    // its root.
    owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    if (style & DS_CENTER) {
      RECT ref{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      if (owner) GetWindowRect(owner, &ref);
      // With an owner starting at 100 and 800 wide, a dialog 300 wide starts at 100 + 500 / 2 =
      // 350. Without an owner the screen is the reference.
      x = ref.left + ((ref.right - ref.left) - cx) / 2;
      y = ref.top + ((ref.bottom - ref.top) - cy) / 2;
    } else if (parent && !(style & DS_ABSALIGN)) {
      // The template's position counts from the parent's client corner, while a top-level window
      // is placed in screen coordinates.
      POINT o{0, 0};
      ClientToScreen(parent, &o);
      x += o.x;
      y += o.y;
    }
  }
  const char16_t* cls = u"#32770";
  std::u16string clsName;
  if (t->cls.isOrd) {
    cls = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(t->cls.ord));
  } else if (!t->cls.text.empty()) {
    clsName = t->cls.text;
    cls = clsName.c_str();
  }
  // Created without WS_VISIBLE, so controls are added and WM_INITDIALOG runs before anything
  // shows.
  HWND dlg = CreateWindowExW(exstyle, cls, t->title.c_str(), style & ~WS_VISIBLE, x, y, cx, cy,
                             (style & WS_CHILD) ? parent : owner, nullptr, inst, nullptr);
  if (!dlg) {
    // No window has taken the font yet, so it is deleted here. Once dlgFont is set, DefDlgProcW
    // deletes it at WM_NCDESTROY.
    if (font) DeleteObject(font);
    return nullptr;
  }
  auto w = Get(dlg);
  w->isDialog = true;
  w->modal = modal;
  w->baseX = bx;
  w->baseY = by;
  w->dlgFont = font;
  // The template may name a class of its own without room for the dialog slots; then no procedure
  // is stored. As this happens after creation, the dialog procedure does not see messages such as
  // WM_CREATE.
  if (w->extra.size() >= DWLP_USER + sizeof(LONG_PTR))
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font) SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

  for (const ItemTemplate& it : t->items) {
    // Creating the previous control ran its window procedure, which may have brought the dialog
    // down.
    if (!IsWindow(dlg)) return nullptr;
    std::u16string itemCls;
    const char16_t* c = nullptr;
    if (it.cls.isOrd) {
      c = OrdinalClass(it.cls.ord);
      if (!c) c = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(it.cls.ord));
    } else {
      itemCls = it.cls.text;
      c = itemCls.c_str();
    }
    // An ordinal title names a resource (an icon or bitmap of a static).
    std::u16string title = it.title.isOrd ? std::u16string() : it.title.text;
    // WS_CHILD is forced whatever the template says. For a child window the menu argument carries
    // the control id. The creation data points into the parsed template, which is gone when this
    // method returns.
    HWND ctl = CreateWindowExW(it.exstyle | WS_EX_NOPARENTNOTIFY, c, title.c_str(), it.style | WS_CHILD,
                               dlu(it.x, true), dlu(it.y, false), dlu(it.cx, true), dlu(it.cy, false), dlg,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), inst,
                               it.data.empty() ? nullptr : const_cast<BYTE*>(it.data.data()));
    if (!ctl) {
      // With DS_NOFAILCREATE a control that cannot be made is left out; otherwise the whole dialog
      // fails.
      if (t->style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      // Set after DestroyWindow, because the messages sent there could change the last error.
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (font) SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // A static's picture named by the template.
    if (it.title.isOrd && inst) {
      DWORD kind = it.style & SS_TYPEMASK;
      LPCWSTR res = MAKEINTRESOURCEW(it.title.ord);
      if (kind == SS_ICON) {
        if (HICON icon = LoadIconW(inst, res)) SendMessageW(ctl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      } else if (kind == SS_BITMAP) {
        if (HBITMAP bm = LoadBitmapW(inst, res))
          SendMessageW(ctl, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm));
      }
    }
  }
  if (!IsWindow(dlg)) return nullptr;
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer leaves the focus to the dialog manager; zero means the procedure has placed
  // it. The first tab stop is looked up again, since the procedure may have hidden, disabled or
  // added controls.
  if (SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dlg)) {
    HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE);
    if (f) SetDlgFocus(f);
  }
  if (!IsWindow(dlg)) return nullptr;
  // Remembered before the window is shown, so that the activation that follows returns to this
  // control through RestoreFocus.
  SaveFocus(dlg);
  if ((t->style & WS_VISIBLE) && !(GetWindowLongW(dlg, GWL_STYLE) & WS_VISIBLE)) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

// On success bytes points into the module's loaded resource, which the caller must not free. On
// failure the outputs are not set.
bool TemplateOfResource(HINSTANCE inst, LPCWSTR name, const BYTE** bytes, size_t* size) {
  HRSRC res = FindResourceW(inst, name, RT_DIALOG);
  if (!res) return false;
  HGLOBAL g = LoadResource(inst, res);
  const void* p = g ? LockResource(g) : nullptr;
  if (!p) return false;
  *bytes = static_cast<const BYTE*>(p);
  *size = SizeofResource(inst, res);
  return true;
}

// Templates handed over by address carry no size; they are read up to this.
constexpr size_t kIndirectLimit = kIndirectTemplateLimit;

// Runs a modal dialog: the next scripted answer, else a cancel.
void RunModal(HWND dlg) {
  // Fetched before the steps run, because a step may destroy the window and the result is still
  // read from here afterwards.
  auto keep = Get(dlg);
  Script& s = Sc();
  vx::ui::DialogRecord rec;
  // Owner and caption are noted now, as they may change or vanish while the steps run.
  rec.owner = keep->owner;
  rec.caption = keep->text;
  std::vector<vx::ui::Step> rootSteps;
  // The root's answer is asked for just when the local queue is empty, so local answers come
  // first.
  const bool fromRoot = s.dialogs.empty() && TakeRootDialogAnswer(&rootSteps);
  if (!s.dialogs.empty() || fromRoot) {
    std::vector<vx::ui::Step> steps = fromRoot ? std::move(rootSteps) : std::move(s.dialogs.front());
    if (!fromRoot) s.dialogs.pop_front();
    rec.scripted = true;
    // Messages posted while the dialog was being set up are delivered before the first step acts.
    PumpPosted();
    for (auto& step : steps) {
      // Steps left over after the dialog has ended are dropped.
      if (!IsWindow(dlg) || keep->dlgEnded) break;
      if (step) step(dlg);
      PumpPosted();
    }
  }
  // Reached without an answer, and also when the steps did not end the dialog. Cancel is sent as a
  // command first so the procedure can react; if it does not end the dialog, EndDialog is called
  // for it, so the call always leads to a result.
  if (IsWindow(dlg) && !keep->dlgEnded) {
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    PumpPosted();
    if (IsWindow(dlg) && !keep->dlgEnded) EndDialog(dlg, IDCANCEL);
  }
  rec.result = keep->dlgEnded ? keep->dlgResult : IDCANCEL;
  RecordShownInRoot("dialog " + vx::ToUtf8(rec.caption) + " = " + std::to_string(rec.result));
  // Numbered at the end, not at the start: a message box answered inside a dialog's step gets 1,
  // and the dialog around it 2.
  rec.order = ++s.ended;
  s.dialogRecords.push_back(rec);
}

}  // namespace

// A modeless dialog marked to be answered runs in the program's own message
// loop: when the loop has nothing left to do, the next scripted answer acts
// on it, as a user would.  True when an answer ran.
bool AnswerWaitingDialog() {
  auto desk = Get(Desktop());
  if (!desk) return false;
  // A copy, since the steps may create or destroy top-level windows.
  const std::vector<HWND> tops = desk->children;
  for (HWND h : tops) {
    auto keep = Get(h);
    if (!keep || !keep->isDialog || !(keep->style & WS_VISIBLE) || keep->dlgEnded) continue;
    auto mark = keep->props.find(kAnswerWhenIdle);
    if (mark == keep->props.end()) continue;
    // One mark allows at most one answer, so the dialog is not picked again for the same mark.
    keep->props.erase(mark);
    Script& s = Sc();
    std::vector<vx::ui::Step> rootSteps;
    const bool fromRoot = s.dialogs.empty() && TakeRootDialogAnswer(&rootSteps);
    if (s.dialogs.empty() && !fromRoot) return false;
    std::vector<vx::ui::Step> steps = fromRoot ? std::move(rootSteps) : std::move(s.dialogs.front());
    if (!fromRoot) s.dialogs.pop_front();
    vx::ui::DialogRecord rec;
    rec.owner = keep->owner;
    rec.caption = keep->text;
    rec.scripted = true;
    PumpPosted();
    for (auto& step : steps) {
      // A modeless dialog is usually closed by hiding or destroying it, without EndDialog, so
      // visibility is what stops the steps.
      if (!IsWindow(h) || !(keep->style & WS_VISIBLE)) break;
      if (step) step(h);
      PumpPosted();
    }
    // Zero when EndDialog was not called, where RunModal would record IDCANCEL.
    rec.result = keep->dlgEnded ? keep->dlgResult : 0;
    RecordShownInRoot("dialog " + vx::ToUtf8(rec.caption) + " = " + std::to_string(rec.result));
    rec.order = ++s.ended;
    s.dialogRecords.push_back(rec);
    return true;
  }
  return false;
}

namespace {

INT_PTR RunDialogBox(HINSTANCE inst, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param) {
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  bool disabled = false;
  // An owner that was already disabled, perhaps by an outer dialog, is left alone and so is not
  // enabled too early afterwards.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabled = true;
  }
  HWND dlg = CreateFromTemplate(inst, bytes, size, parent, proc, param, true);
  if (!dlg) {
    if (disabled) EnableWindow(owner, TRUE);
    return -1;
  }
  auto keep = Get(dlg);
  // Lets EndDialog give the owner back before it hides the dialog.
  if (disabled) keep->props[u"#vx.disabledOwner"] = owner;
  // A modal dialog is shown whether or not its template has WS_VISIBLE, unless WM_INITDIALOG
  // already ended it.
  if (!keep->dlgEnded) ShowWindow(dlg, SW_SHOWNORMAL);
  RunModal(dlg);
  INT_PTR result = keep->dlgEnded ? keep->dlgResult : IDCANCEL;
  // Covers the ways past the mark: EndDialog called during WM_INITDIALOG, before the mark was set,
  // or a dialog destroyed without EndDialog. It precedes DestroyWindow so that the owner can take
  // the activation.
  if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

}  // namespace

bool DialogTemplateOf(HINSTANCE inst, LPCWSTR name, const BYTE** bytes, size_t* size) {
  return TemplateOfResource(inst, name, bytes, size);
}

// Parses without creating a window; cx and cy stay in dialog units. hasFont follows the same
// 0x7FFF rule as CreateFromTemplate.
bool ReadTemplateInfo(const BYTE* bytes, size_t size, TemplateInfo* out) {
  auto t = ParseTemplate(bytes, size);
  if (!t || !out) return false;
  out->style = t->style;
  out->cx = t->cx;
  out->cy = t->cy;
  out->title = t->title;
  out->hasFont = t->hasFont && t->pointSize != 0x7FFF;
  out->pointSize = t->pointSize;
  out->face = t->face;
  return true;
}

HWND CreateDialogFrom(HINSTANCE inst, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param,
                      DWORD styleOn, DWORD styleOff) {
  return CreateFromTemplate(inst, bytes, size, parent, proc, param, false, styleOn, styleOff);
}

void RegisterDialogClass() {
  // DLGWINDOWEXTRA reserves the slots for the dialog procedure and its message result, without
  // which DefDlgProcW would find no procedure.
  RegisterSystemClass(u"#32770", DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, nullptr);
}

}  // namespace vx::user

using namespace vx::user;

namespace vx::ui {

// One call answers one dialog. An empty list still uses up a turn: the dialog is recorded as
// scripted and then cancelled.
void AnswerDialog(std::vector<Step> steps) { Sc().dialogs.push_back(std::move(steps)); }
const std::vector<DialogRecord>& Dialogs() { return Sc().dialogRecords; }
void AnswerMessageBox(int answer) { Sc().boxes.push_back(answer); }
const std::vector<MessageBoxRecord>& MessageBoxes() { return Sc().boxRecords; }
void ResetScript() {
  // Drops unused answers along with the records, and restarts the order count at zero.
  Sc() = Script{};
  vx::user::ResetMenuScript();
}
size_t PendingDialogAnswers() { return Sc().dialogs.size(); }
size_t PendingMessageBoxAnswers() { return Sc().boxes.size(); }

// Takes the route of a message loop: the root dialog sees the key first, and it is dispatched here
// just if IsDialogMessageW declines, since that call dispatches what it accepts. False means the
// target was no window at the start.
bool PressKey(HWND target, UINT vk) {
  if (!IsWindow(target)) return false;
  MSG m{target, WM_KEYDOWN, vk, 1, Now(), {0, 0}};
  HWND root = GetAncestor(target, GA_ROOT);
  if (!(root && IsDialogWindow(root) && IsDialogMessageW(root, &m))) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The key press may have closed the dialog, as Enter often does, so target and root are both
  // tested again before the release is sent.
  if (IsWindow(target)) {
    MSG up{target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u), Now(), {0, 0}};
    if (!(root && IsWindow(root) && IsDialogWindow(root) && IsDialogMessageW(root, &up))) DispatchMessageW(&up);
  }
  PumpPosted();
  return true;
}

}  // namespace vx::ui

extern "C" {

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                       LPARAM param) {
  return CreateFromTemplate(inst, reinterpret_cast<const BYTE*>(tmpl), kIndirectLimit, parent, proc, param, false);
}

HWND WINAPI CreateDialogParamW(HINSTANCE inst, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const BYTE* bytes;
  size_t size;
  if (!TemplateOfResource(inst, name, &bytes, &size)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateFromTemplate(inst, bytes, size, parent, proc, param, false);
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                       LPARAM param) {
  // Turned away here, before RunDialogBox disables the owner.
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunDialogBox(inst, reinterpret_cast<const BYTE*>(tmpl), kIndirectLimit, parent, proc, param);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE inst, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const BYTE* bytes;
  size_t size;
  if (!TemplateOfResource(inst, name, &bytes, &size)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return RunDialogBox(inst, bytes, size, parent, proc, param);
}

// Marks the dialog as ended and hides it, but does not destroy it. For a modal dialog, RunModal
// sees dlgEnded and RunDialogBox then destroys the window; a modeless one stays hidden until its
// program destroys it.
BOOL WINAPI EndDialog(HWND dlg, INT_PTR result) {
  auto w = Get(dlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->dlgEnded = true;
  w->dlgResult = result;
  auto it = w->props.find(u"#vx.disabledOwner");
  if (it != w->props.end()) {
    HWND owner = static_cast<HWND>(it->second);
    // The mark is removed so that a second call cannot enable the owner again. Enabling comes
    // before hiding, so the owner is able to receive the activation.
    w->props.erase(it);
    if (IsWindow(owner)) EnableWindow(owner, TRUE);
  }
  ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

// The dialog procedure goes first, and a nonzero return from it ends the handling. The defaults
// below run when it returns zero or when there is none.
LRESULT WINAPI DefDlgProcW(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  DLGPROC proc = nullptr;
  if (w->extra.size() >= DWLP_USER + sizeof(LONG_PTR))
    proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
  if (proc) {
    // Cleared so that a result left by an earlier message is not returned for this one.
    SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(h, m, wp, lp);
    // The slots went with the window, so the plain return value has to do.
    if (!IsWindow(h)) return r;
    if (r) {
      // For these messages the return value is itself the answer, such as a brush or an item
      // index. For the others it just says "handled", and the answer is in DWLP_MSGRESULT.
      switch (m) {
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return r;
      }
      return GetWindowLongPtrW(h, DWLP_MSGRESULT);
    }
  }
  switch (m) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // Sent to the dialog itself so that its procedure can offer a brush; the default colour is
      // asked for if none comes back.
      auto b = reinterpret_cast<HBRUSH>(SendMessageW(h, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(h)));
      if (!b) b = reinterpret_cast<HBRUSH>(DefWindowProcW(h, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(h)));
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, b);
      return 1;
    }
    case WM_NCDESTROY:
      // The last message of the window, by which time the child controls that used the font are
      // gone.
      if (w->dlgFont) {
        DeleteObject(w->dlgFont);
        w->dlgFont = nullptr;
      }
      return DefWindowProcW(h, m, wp, lp);
    case WM_SHOWWINDOW:
      // Hiding can take the focus away, so it is noted for the next activation.
      if (!wp) SaveFocus(h);
      return DefWindowProcW(h, m, wp, lp);
    case WM_ACTIVATE:
      if (wp)
        RestoreFocus(h);
      else
        SaveFocus(h);
      return 0;
    // Focus given to the dialog is passed on to one of its controls.
    case WM_SETFOCUS: RestoreFocus(h); return 0;
    case DM_SETDEFID: {
      // Without an id set before, the old default is the button that currently reports itself as
      // one.
      HWND old = w->defId ? GetDlgItem(h, static_cast<int>(w->defId)) : FindDefButton(h);
      HWND now = GetDlgItem(h, static_cast<int>(wp));
      // Just push buttons report these codes, so an id of another kind of control is remembered
      // but not restyled. The test against now avoids switching the same button off and on.
      if (old && old != now && (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (now && (SendMessageW(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      w->defId = static_cast<UINT>(wp);
      return TRUE;
    }
    case DM_GETDEFID: {
      // The high word tells a real id from no default at all; IsDialogMessageW checks it before
      // using the low word.
      if (w->defId) return MAKELONG(w->defId, DC_HASDEFID);
      if (HWND b = FindDefButton(h)) return MAKELONG(GetDlgCtrlID(b), DC_HASDEFID);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      // lp chooses the meaning of wp: nonzero makes it the window to focus, zero makes it a
      // direction, where nonzero is backwards.
      if (LOWORD(lp))
        target = reinterpret_cast<HWND>(wp);
      else
        target = GetNextDlgTabItem(h, GetFocus(), wp != 0);
      if (target && IsWindow(target)) SetDlgFocus(target);
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->dlgFont ? w->dlgFont : w->font);
    case WM_CLOSE: {
      // Closing becomes a posted Cancel command, and the dialog is not destroyed here. A disabled
      // Cancel button blocks it, while a missing one does not.
      HWND cancel = GetDlgItem(h, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// TRUE means the message is dealt with, either as a dialog key or by being dispatched here, so the
// caller must not dispatch it again. Messages for windows outside the dialog give FALSE.
BOOL WINAPI IsDialogMessageW(HWND dlg, LPMSG msg) {
  if (!msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    // The control is asked about this very key before the dialog uses it. Each break below leaves
    // the key to the ordinary dispatch at the end.
    LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    switch (msg->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        SendMessageW(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
        return TRUE;
      case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS) break;
        int id = IDOK;
        HWND f = GetFocus();
        // A focused push button is pressed itself, in preference to the default. Otherwise the
        // default id counts, and IDOK if there is none.
        if (f && (SendMessageW(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          id = GetDlgCtrlID(f);
        } else {
          LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
          if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        }
        HWND b = GetDlgItem(dlg, id);
        // A disabled button swallows the key: no command is sent, and the control does not get it
        // either.
        if (b && !IsWindowEnabled(b)) return TRUE;
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
        return TRUE;
      }
      case VK_ESCAPE: {
        if (code & DLGC_WANTALLKEYS) break;
        HWND b = GetDlgItem(dlg, IDCANCEL);
        if (b && !IsWindowEnabled(b)) return TRUE;
        // Sent even when the dialog has no Cancel button; the handle is then null.
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(b));
        return TRUE;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

LRESULT WINAPI SendDlgItemMessageW(HWND dlg, int id, UINT m, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageW(c, m, wp, lp) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dlg, int id, LPWSTR out, int cch) {
  // Emptied first, so a missing control leaves an empty string and not old contents.
  if (out && cch > 0) out[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  return c ? static_cast<UINT>(GetWindowTextW(c, out, cch)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string t = vx::FromUtf8(s);
  return SetDlgItemTextW(dlg, id, t.c_str());
}

// Accepts blanks, a sign if isSigned, digits and blanks, and nothing else. Failure returns 0, as
// does a real zero, so ok is what tells them apart.
UINT WINAPI GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned) {
  if (ok) *ok = FALSE;
  WCHAR buf[64];
  HWND c = GetDlgItem(dlg, id);
  if (!c) return 0;
  GetWindowTextW(c, buf, 64);
  const WCHAR* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (isSigned && (*p == '-' || *p == '+')) neg = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Stops as soon as 32 bits are exceeded, long before v itself could overflow.
    if (v > 0xFFFFFFFFLL) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  if (neg) v = -v;
  // The loop lets 4294967295 through, which is too large when signed; -2147483648 just fits.
  if (isSigned ? (v < INT_MIN || v > INT_MAX) : v > 0xFFFFFFFFLL) return 0;
  if (ok) *ok = TRUE;
  return static_cast<UINT>(v);
}

BOOL WINAPI CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessageW(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dlg, int first, int last, int check) {
  auto w = Get(dlg);
  if (!w) return FALSE;
  // Iterates over a copy, as the messages sent may change the child list. If check lies outside
  // first to last, all buttons in the range end up cleared.
  for (HWND c : std::vector<HWND>(w->children)) {
    int id = GetDlgCtrlID(c);
    if (id >= first && id <= last) SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL prev) {
  std::vector<HWND> v;
  TabCandidates(dlg, v, true);
  if (v.empty()) return nullptr;
  auto it = std::find(v.begin(), v.end(), ctl);
  // A null control, or one that is not a candidate, starts the walk at the first item, or at the
  // last when going back.
  if (it == v.end()) return prev ? v.back() : v.front();
  size_t i = static_cast<size_t>(it - v.begin());
  // Wraps at both ends. Adding the size first keeps the unsigned index from dropping below zero:
  // with three items, back from 0 is (0 + 3 - 1) % 3 = 2.
  return prev ? v[(i + v.size() - 1) % v.size()] : v[(i + 1) % v.size()];
}

// Shows nothing: the answer comes from the local queue, then from the root, then from the rule
// below. The call is recorded in each case.
int WINAPI MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
  Script& s = Sc();
  vx::ui::MessageBoxRecord rec;
  rec.owner = owner;
  rec.caption = caption ? TextOf(caption) : u"Error";
  rec.text = TextOf(text);
  rec.type = type;
  int rootAnswer = 0;
  if (!s.boxes.empty()) {
    // Not checked against the buttons that type asks for.
    rec.answer = s.boxes.front();
    s.boxes.pop_front();
  } else if (TakeRootBoxAnswer(&rootAnswer)) {
    rec.answer = rootAnswer;
  } else {
    // Unanswered: Cancel, else No, else the default button.
    static const int buttons[][3] = {{IDOK, 0, 0},         {IDOK, IDCANCEL, 0},  {IDABORT, IDRETRY, IDIGNORE},
                                     {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},     {IDRETRY, IDCANCEL, 0},
                                     {IDCANCEL, IDTRYAGAIN, IDCONTINUE}};
    // The button kind is the row of the table; kinds beyond the last row are treated as a plain OK
    // box.
    UINT kind = type & MB_TYPEMASK;
    if (kind > 6) kind = 0;
    const int* b = buttons[kind];
    // So a Yes/No/Cancel box gives IDCANCEL and a Yes/No box IDNO.
    rec.answer = 0;
    for (int i = 0; i < 3; ++i)
      if (b[i] == IDCANCEL) rec.answer = IDCANCEL;
    if (!rec.answer)
      for (int i = 0; i < 3; ++i)
        if (b[i] == IDNO) rec.answer = IDNO;
    if (!rec.answer) {
      int def = static_cast<int>((type & MB_DEFMASK) >> 8);
      // Abort/Retry/Ignore with MB_DEFBUTTON2 gives index 1, IDRETRY. An index that points at an
      // empty place, such as the second button of an OK box, falls back to the first.
      if (def > 2 || !b[def]) def = 0;
      rec.answer = b[def];
    }
  }
  RecordShownInRoot("box " + vx::ToUtf8(rec.caption) + ": " + vx::ToUtf8(rec.text) + " = " +
                    std::to_string(rec.answer));
  rec.order = ++s.ended;
  s.boxRecords.push_back(rec);
  return rec.answer;
}

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return MessageBoxExW(owner, text, caption, type, 0);
}

}  // extern "C"

namespace {

// The window manager's queue hands posted messages to dialogs and lets
// waiting dialogs be answered through these.
[[maybe_unused]] const bool kHandedOver = [] {
  vx::user::Upper().dialogMessage = IsDialogMessageW;
  vx::user::Upper().answerWaitingDialog = vx::user::AnswerWaitingDialog;
  return true;
}();

}  // namespace
