/*
 * Decides what the hint panel of a page or popup says, and shows or collapses it.
 * DispHintControl_Impl selects the printer's model and calls Hint_ShowPageHint, which swaps the id
 * for model variants, lets Hint_BuildDialogHint add the dialog's own lines, appends the hints
 * listed in the model's entry for the id, and then places or hides the panel. Texts, capabilities
 * and panel layouts all come from the current model context, so the right model must be selected
 * first. Rules that belong to other dialogs come in through the services set with
 * HintPanel_SetServices.
 */
#include "hint_panel/hint_panel.h"

#include <cstring>

#include "commctrl.h"
#include "constraint/rules/cst_confirm.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "page_framework/page_framework.h"
#include "records/sheet_state.h"
#include "text_blocks/text_block.h"
#include "units/units.h"

namespace {

// Starts with null entries; the rules for 168 and 188 test their entry before calling it.
HintPanelServices g_services{};

// Limits for the dialog's own lines, well below the kHintPanelUnits of the whole buffer, which the
// model's listed hints may fill afterwards.
constexpr size_t kDialogHintUnits = 290;
constexpr size_t kUserSettingHintUnits = 350;
constexpr int kBulbImage = 410;

// Lies in the global memory block of a page hint entry, so its size must equal
// kPageHintLayoutBytes. `computed` is 0 until Place has measured the two controls; the rectangles
// are in the dialog's client coordinates.
struct PanelLayout {
  int32_t computed;
  RECT icon;
  RECT text;
};
static_assert(sizeof(PanelLayout) == kPageHintLayoutBytes);

// The model's hint texts, locked while the object lives.
class HintTexts {
 public:
  // Without a model or text block `block_` stays null and is passed on as null to Ctx_TextEntry.
  // Pointers from Entry point into the locked block, so they must not be used after this object is
  // gone.
  HintTexts() {
    ModelContext *model = Ctx_Current();
    handle_ = model ? model->hintStrBlock : nullptr;
    block_ = handle_ ? static_cast<LPCWSTR>(GlobalLock(handle_)) : nullptr;
  }
  ~HintTexts() {
    if (block_) GlobalUnlock(handle_);
  }
  // A copy would unlock the same handle a second time.
  HintTexts(const HintTexts &) = delete;
  HintTexts &operator=(const HintTexts &) = delete;
  LPCWSTR Entry(int n, const CodePlace &where = CodePlace::current()) const {
    return Ctx_TextEntry(block_, static_cast<DWORD>(n), where);
  }

 private:
  HGLOBAL handle_ = nullptr;
  LPCWSTR block_ = nullptr;
};

// Appends the dialog's own lines, within the rule's capacity.
struct DialogLines {
  WCHAR *buffer;
  size_t capacity;
  const HintTexts &texts;
  int produced = 0;
  void Add(int n, const CodePlace &where = CodePlace::current()) {
    Text_AppendLine(buffer, capacity, texts.Entry(n, where));
    // Set even when the entry is empty, so a result of 1 does not prove there is text;
    // Hint_ShowPageHint tests the buffer first for that reason.
    produced = 1;
  }
  // An empty entry adds no line but is noted as missing.
  void AddIfSet(int n, const CodePlace &where = CodePlace::current()) {
    if (texts.Entry(n, where)[0]) Add(n, where);
  }
};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The device authenticates users and the dialog's "do not ask" boxes are
// clear: the sign-in dialogs explain where the login goes.
bool AuthenticationRule(const CmnDevCap *cap, const DevOption *dev) {
  // Tests the device side only: the callers for 188 and 2171 check their own "do not ask" boxes.
  ModelContext *model = Ctx_Current();
  if (!cap || !dev || !model || !cap->bCapUserAuthentication_M) return false;
  const auto *table = static_cast<const DeviceOptionEntry *>(model->deviceOptionTable);
  return !Opt_IsSelected(dev, table, "DevUserAuthentication", "DevUserAuthentic_Dis");
}

// Rules of the file-name mode of the colour profile and overlay dialogs; the
// field tells the two apart for their duplicate test.
constexpr int kProfileFileField = 1543;
void FileNameRule(HWND dialog, uint16_t, int field, int fileNameType, DialogLines &lines) {
  WCHAR name[261] = {};
  GetDlgItemTextW(dialog, field, name, 261);
  // The first rule that applies wins: no name gives 202, a name that is not 8.3 while the mode is
  // 2 gives 203, and a name already in the list gives 204.
  if (!name[0]) {
    lines.Add(202);
  } else if (fileNameType == 2 && !Text_Is83FileName(name)) {
    lines.Add(203);
  } else if (!(field == kProfileFileField ? ProfileList_IsEntryUnique(dialog) : FormList_IsEntryUnique(dialog))) {
    lines.Add(204);
  }
}

// Showing and hiding both measure the controls on first use. Hiding shrinks them to empty
// rectangles, so the template positions must be stored before that or they could not be restored.
void Place(HWND dialog, uint16_t id, bool show) {
  HGLOBAL handle = Hint_FindPageLayout(id);
  if (!handle) {
    // A dialog without a panel layout keeps the bulb and its text where its
    // template puts them: shown with a hint, hidden without.
    for (int control : {kHintTextControl, kHintIconControl})
      if (HWND item = GetDlgItem(dialog, control)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
    return;
  }
  auto *layout = static_cast<PanelLayout *>(GlobalLock(handle));
  if (!layout) return;
  if (!layout->computed) {
    auto clientRect = [dialog](int control, RECT *out) {
      HWND item = GetDlgItem(dialog, control);
      // A dialog without this control leaves the stored rectangle as it was.
      if (!item) return;
      GetClientRect(item, out);
      POINT corners[2] = {{out->left, out->top}, {out->right, out->bottom}};
      // The client rectangle starts at 0, 0 of the control itself; going through screen
      // coordinates turns it into a position in the dialog, which MoveWindow needs for a child.
      for (POINT &p : corners) {
        ClientToScreen(item, &p);
        ScreenToClient(dialog, &p);
      }
      *out = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    };
    clientRect(kHintTextControl, &layout->text);
    clientRect(kHintIconControl, &layout->icon);
    if (HBITMAP bulb = LoadBitmapW(Module_GetImageResModule(), MAKEINTRESOURCEW(kBulbImage))) {
      BITMAP bm{};
      GetObjectW(bulb, sizeof bm, &bm);
      RECT &r = layout->icon;
      const LONG w = r.right - r.left, h = r.bottom - r.top;
      const LONG cx = r.left + w / 2, cy = r.top + h / 2;
      // The icon area grows to at least the bitmap's size around its own centre. With an icon from
      // 10 to 30 and a bulb 32 wide, cx is 20 and hw is 16, giving 4 to 36. If the bitmap cannot
      // be loaded, the measured rectangle stays.
      const LONG hw = (w > bm.bmWidth ? w : bm.bmWidth) / 2, hh = (h > bm.bmHeight ? h : bm.bmHeight) / 2;
      r = {cx - hw, cy - hh, cx + hw, cy + hh};
      DeleteObject(bulb);
    }
    layout->computed = 1;
  }
  auto move = [dialog](int control, const RECT &r) {
    if (HWND item = GetDlgItem(dialog, control)) MoveWindow(item, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  };
  if (show) {
    move(kHintTextControl, layout->text);
    move(kHintIconControl, layout->icon);
  } else {
    // Collapsing means moving to an empty rectangle at 0, 0; the visible state of the controls is
    // not changed, so showing again needs just the stored rectangles.
    move(kHintTextControl, RECT{});
    move(kHintIconControl, RECT{});
  }
  GlobalUnlock(handle);
}

}  // namespace

void HintPanel_SetServices(const HintPanelServices &services) { g_services = services; }
HintPanelServices HintPanel_GetServices() { return g_services; }

int Dlg_GetListCurSel(HWND dialog, int controlId) {
  return static_cast<int>(SendDlgItemMessageW(dialog, controlId, LB_GETCURSEL, 0, 0));
}

// A terminator within the first n characters counts as not blank, so pass the real length: three
// spaces with n = 3 give 1, with n = 5 they give 0.
int Text_IsBlank(const WCHAR *text, int n) {
  if (!text || n <= 0) return 0;
  for (int i = 0; i < n; ++i)
    if (text[i] != u' ') return 0;
  return 1;
}

DevOption *Popup_GetDeviceOptions(HWND dialog) {
  // The window's user value is either a popup parameter block or a page context. PopupParam_Check
  // tells which, and whatever fails it is taken as a page context.
  auto *value = reinterpret_cast<PopupParam *>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (PopupParam_Check(value, 1)) return static_cast<DevOption *>(PopupParam_GetItem(value, 1));
  return Sheet_GetDeviceOptions(reinterpret_cast<const PageContext *>(value));
}

void HintText_Load(int n, WCHAR *buffer, size_t count) {
  if (!buffer || count == 0) return;
  // The zero fill also ends the text, since the copy below stops at count - 1 units at the latest.
  std::memset(buffer, 0, count * sizeof *buffer);
  HintTexts texts;
  const LPCWSTR entry = texts.Entry(n);
  // From this entry only, whatever the caller's buffer holds.
  const size_t limit = count - 1 < kTextBlockEntryUnits ? count - 1 : kTextBlockEntryUnits;
  for (size_t i = 0; i < limit && entry[i]; ++i) buffer[i] = entry[i];
  // Two units are replaced by two, so nothing has to move. The bound keeps the look at i + 1
  // inside the buffer, and the inner ++i steps over the line feed just written.
  for (size_t i = 0; i + 1 < count && buffer[i]; ++i)
    if (buffer[i] == u'\\' && buffer[i + 1] == u'n') {
      buffer[i] = u' ';
      buffer[++i] = u'\n';
    }
}

void Hint_SetItemText(HWND dialog, uint16_t controlId, const WCHAR *text, int bytes) {
  if (!text || bytes < static_cast<int>(sizeof(WCHAR))) return;
  const size_t units = static_cast<size_t>(bytes) / sizeof(WCHAR);
  // `bytes` sizes this copy and not the source, whose reading stops at its terminator or after
  // units - 1 characters.
  auto *copy = static_cast<WCHAR *>(LocalAlloc(LPTR, units * sizeof(WCHAR)));
  if (!copy) return;
  for (size_t i = 0; i + 1 < units && text[i]; ++i) copy[i] = text[i];
  copy[units - 1] = 0;
  for (size_t i = 0; i + 1 < units && copy[i]; ++i)
    if (copy[i] == u'\\' && copy[i + 1] == u'n') {
      // CR LF is the line break that a multi-line edit control shows.
      copy[i] = u'\r';
      copy[++i] = u'\n';
    }
  if (HWND item = GetDlgItem(dialog, controlId)) SetWindowTextW(item, copy);
  LocalFree(copy);
}

HGLOBAL Hint_FindPageLayout(uint16_t id) {
  ModelContext *model = Ctx_Current();
  // The table ends at id 0. An entry with the right id but no layout is passed over, and a later
  // one with the same id may still answer.
  for (const PageHintEntry *e = model ? model->pageHintEntries : nullptr; e && e->id; ++e)
    if (e->id == id && e->layout) return e->layout;
  return nullptr;
}

void Hint_PlacePanel(HWND dialog, const PageContext *, uint16_t id) { Place(dialog, id, true); }
void Hint_HidePanel(HWND dialog, const PageContext *, uint16_t id) { Place(dialog, id, false); }

void Page_DrawHintIcon(const DRAWITEMSTRUCT *item) {
  if (!item) return;
  HMODULE images = Module_GetImageResModule();
  HBITMAP image = LoadBitmapW(images, MAKEINTRESOURCEW(kBulbImage));
  // The bulb's mask is the bitmap resource directly after the image.
  HBITMAP mask = LoadBitmapW(images, MAKEINTRESOURCEW(kBulbImage + 1));
  if (image && mask) {
    HDC memory = CreateCompatibleDC(item->hDC);
    BITMAP bm{};
    GetObjectW(image, sizeof bm, &bm);
    const RECT &r = item->rcItem;
    // Centres the bitmap: an item from 0 to 40 and a width of 32 give 20 - 16 = 4.
    const int x = r.left + (r.right - r.left) / 2 - bm.bmWidth / 2;
    const int y = r.top + (r.bottom - r.top) / 2 - bm.bmHeight / 2;
    HGDIOBJ old = SelectObject(memory, mask);
    // The AND with the mask blackens the bulb's shape and keeps the background where the mask is
    // white; the XOR then puts the image into the black part. The two steps must stay in this
    // order.
    BitBlt(item->hDC, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(item->hDC, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCINVERT);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back before the clean-up.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
}

// Lines are appended, so `buffer` must arrive as a terminated string. `id` is the one left after
// the variant swap in Hint_ShowPageHint: 207 has a rule here, while 202, 203, 206 and 208 fall to
// the default and add nothing.
int Hint_BuildDialogHint(HWND dialog, const PageContext *page, uint16_t id, WCHAR *buffer) {
  if (!buffer) return 0;
  HintTexts texts;
  DialogLines lines{buffer, id == 199 ? kUserSettingHintUnits : kDialogHintUnits, texts};
  ModelContext *model = Ctx_Current();
  const CmnDevCap *cap = model ? model->devCap : nullptr;
  const OEMDEV *o = Sheet_GetPrivateDevMode(page);
  const PageWorkArea *work = Sheet_GetWorkArea(page);
  switch (id) {
    case 151:
      if (!Sheet_IsUICoreSheet(page)) {
        Text_AppendLine(buffer, lines.capacity, texts.Entry(13));
        // Unlike Add, this follows the buffer, so an empty entry 13 is not reported as a line.
        lines.produced = buffer[0] != 0;
      }
      lines.AddIfSet(306);
      break;
    case 168:
      if (g_services.easySetEditHint) lines.produced = g_services.easySetEditHint(dialog, page, buffer, lines.capacity);
      break;
    case 132:
      if (!IsUITypeEnabled("_DLG_USRSET_TYPE1")) {
        // Without a work area the reason counts as 2, which selects text 57.
        const DWORD reason = work ? work->services.dwUserSettingReason : 2;
        lines.Add(reason == 1 ? 56 : reason == 2 ? 57 : 58);
      }
      break;
    case 199:
      if (IsUITypeEnabled("_PRP_CONFIG_TYPE2")) {
        lines.Add(54);
        lines.Add(55);
      }
      break;
    case 101:
      if (o && o->nDuplex == 3) lines.Add(75);
      break;
    case 102: case 156: case 177: case 207:
      lines.AddIfSet(304);
      break;
    case 104:
      if (!IsUITypeEnabled("CATEGORY_Printer")) lines.Add(150);
      break;
    case 110:
      if (o && o->bStaple) lines.Add(322);
      if (o && o->bFolding && (o->nFoldingMode == 19 || o->nFoldingMode == 21)) lines.Add(314);
      break;
    case 112:
      if (o && o->bNup && (o->bFrontCover || o->bBackCover)) lines.Add(130);
      break;
    case 115: {
      WCHAR name[36] = {};
      GetDlgItemTextW(dialog, 1553, name, 36);
      int n = 0;
      while (n < 35 && name[n]) ++n;
      // Speaks up when custom papers exist but the name field is empty or holds spaces only. The
      // field is read into 36 units, so n is at most 35.
      if (work && work->customPaperCount > 0 && (n == 0 || Text_IsBlank(name, n))) lines.Add(291);
      break;
    }
    case 2225: {
      const bool quality = IsUITypeEnabled("_PRP_QUALTY_MFP_C") || IsUITypeEnabled("_PRP_QUALTY_MFP_M");
      // The line appears while the list still has room: with 9 papers stored it is gone on the
      // quality page types but still shown on others, where the limit is 10.
      if (work && work->customPaperCount < (quality ? 9 : 10)) lines.Add(290);
      break;
    }
    case 2286:
      FileNameRule(dialog, id, 1543, cap ? cap->nCapColorProfile_FileName : 0, lines);
      break;
    case 2287: {
      bool empty = true;
      // Stays true only if none of the three lists has a positive count; with no work area the
      // loop does not run and text 261 is used.
      for (int i = 0; work && i < 3; ++i) empty &= work->profileLists.nEdit[i] <= 0;
      lines.Add(empty ? 261 : 262);
      break;
    }
    case 2516:
      lines.Add(SendDlgItemMessageW(dialog, 1563, LVM_GETITEMCOUNT, 0, 0) == 0 ? 200 : 201);
      break;
    case 2517:
      FileNameRule(dialog, id, 1572, cap ? cap->nCapPrinterOverlay_FileName : 0, lines);
      break;
    case 188:
      if (IsUITypeEnabled("_PRP_CONFIG_TYPE2") && g_services.middleServerDeviceOptions &&
          AuthenticationRule(cap, g_services.middleServerDeviceOptions(dialog)) && !Checked(dialog, 999))
        lines.AddIfSet(310);
      break;
    case 2171:
      if (IsUITypeEnabled("_PRP_CONFIG_TYPE2")) {
        // A popup has no page, so its settings are found through the dialog's user value.
        const DevOption *dev = page ? Sheet_GetDeviceOptions(page) : Popup_GetDeviceOptions(dialog);
        if (AuthenticationRule(cap, dev) && !Checked(dialog, 1871) && !Checked(dialog, 3430)) lines.AddIfSet(309);
      }
      break;
    case 3309: {
      const DevOption *dev = Sheet_GetDeviceOptions(page);
      if (IsUITypeEnabled("_PRP_CONFIG_TYPE2") && cap && cap->nCapFixSecurePrint == 1 && dev &&
          dev->FixSecurePrint == 1 && dev->PopupUserSettingDlg == 0)
        lines.AddIfSet(285);
      break;
    }
    case 3315:
      if (IsUITypeEnabled("_PRP_CONFIG_TYPE2")) lines.AddIfSet(308);
      break;
    case 221:
      lines.AddIfSet(307);
      break;
    case 3501:
      if (cap && cap->nCapWakeOnCall == 3) lines.AddIfSet(318);
      break;
    default:
      break;
  }
  return lines.produced;
}

void Hint_ShowPageHint(HWND dialog, const PageContext *page, uint16_t id, int checkMyTab) {
  if (checkMyTab && page) {
    const PageWorkArea *work = Sheet_GetWorkArea(page);
    // Returns before anything is touched, so the panel keeps its current state.
    if (work && work->pMyTabBlock && work->pMyTabBlock->dwMarker) return;
  }
  // Variants swap the id before anything uses it, so rules and model entry both follow the new id.
  // With the POD finisher, for example, 110 becomes 202 and the staple and folding lines of 110
  // are not added.
  if (id == 110 && IsUITypeEnabled("_PRP_FINISHER_POD")) id = 202;
  if (id == 2288 && IsUITypeEnabled("_PRP_COVER_TYPE3")) id = 203;
  if (id == 187 && IsUITypeEnabled("OTHERTAB_POD_ENABLE")) id = 206;
  if (IsUITypeEnabled("_PRP_CONFIG_TYPE2_POD")) {
    if (id == 156) id = 207;
    if (id == 157) id = 208;
  }
  WCHAR buffer[kHintPanelUnits] = {};
  const int built = Hint_BuildDialogHint(dialog, page, id, buffer);

  // The rules above ran with the dialog's own id. From here `id` names the page whose hint entry
  // and layout the dialog shares, such as 126 for 2286 and 2287, so the first id is kept for the
  // later test against 132.
  const uint16_t dialogId = id;
  if (id == 2286 || id == 2287) id = 126;
  if (id == 2225) id = 115;
  if (id == 2516 || id == 2517) {
    const ModelContext *model = Ctx_Current();
    id = model && model->devCap && model->devCap->nCapPrinterOverlay_MgrType == 2 ? 194 : 127;
  }

  ModelContext *model = Ctx_Current();
  const PageHintEntry *entry = nullptr;
  // Takes the first entry with this id, whether or not it has a layout, unlike
  // Hint_FindPageLayout.
  for (const PageHintEntry *e = model ? model->pageHintEntries : nullptr; e && e->id; ++e)
    if (e->id == id) {
      entry = e;
      break;
    }
  if (entry && entry->flag) {
    HintTexts texts;
    if (const auto *list = entry->hintList ? static_cast<const int32_t *>(GlobalLock(entry->hintList)) : nullptr) {
      // At most 100 hints are read, and a 0 in the list ends it sooner. They go after the dialog's
      // own lines, up to the whole buffer's size.
      const int count = entry->count < 100 ? entry->count : 100;
      for (int i = 0; i < count && list[i]; ++i)
        if (const WCHAR *line = texts.Entry(list[i]); line && line[0])
          Text_AppendLine(buffer, kHintPanelUnits, line);
      GlobalUnlock(entry->hintList);
    }
  }
  // The bulb stands for a hint: with no text to show, no bulb either.
  if (!buffer[0]) {
    Hint_HidePanel(dialog, page, id);
  } else if (entry && entry->flag) {
    // A flagged entry comes before the dialog's own result, so the panel shows the joined text
    // even when `built` is 0.
    Hint_PlacePanel(dialog, page, id);
    Hint_SetItemText(dialog, kHintTextControl, buffer, kHintPanelUnits * sizeof(WCHAR));
  } else if (built) {
    // Dialog 132 has a second text control, 2229, which gets text 55 when its own rule supplied
    // the hint and the entry is not flagged.
    if (dialogId == 132) {
      HintTexts texts;
      Hint_SetItemText(dialog, 2229, texts.Entry(55), kHintPanelUnits * sizeof(WCHAR));
    }
    Hint_PlacePanel(dialog, page, id);
    Hint_SetItemText(dialog, kHintTextControl, buffer, kHintPanelUnits * sizeof(WCHAR));
  } else {
    // Reached when the buffer holds text but the rule answered 0 and no entry is flagged, which a
    // service such as easySetEditHint can bring about; the answer decides, so the text is not
    // shown.
    Hint_HidePanel(dialog, page, id);
  }
}

int DispHintControl_Impl(HWND dialog, const PageContext *page, int id) {
  HANDLE printer = Sheet_GetPrinterHandle(page);
  // Must come before the panel is filled, because every text, capability and layout below is read
  // from the current model. Without a usable printer handle the model already selected is used.
  if (printer && printer != INVALID_HANDLE_VALUE) Inst_SelectByPrinterHandle(printer);
  // The cast keeps the low 16 bits of `id`.
  Hint_ShowPageHint(dialog, page, static_cast<uint16_t>(id), 1);
  return 1;
}
