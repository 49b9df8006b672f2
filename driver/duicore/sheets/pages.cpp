// Which pages the document and printer sheets show, their captions from the
// model data, and the one dialog procedure every page runs: it hands each
// message to the page procedure of VORDEX_U and adds the sheet's own
// handling of leaving and applying a page.
#include <crt16.h>
#include <cstring>

#include "context/instances.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "mytab/mytab_admin.h"
#include "text_blocks/text_block.h"
#include "module/module.h"
#include "user_helpers/user_helpers.h"
#include "sheets/pages.h"
#include "sheets/sheet_state.h"
#include "envelope/envelope.h"
#include "file_damage/file_damage.h"

namespace {

// Must match the export of VORDEX_U exactly, calling convention included, because GetProcAddress
// checks nothing. The keys are narrow strings, the text comes back wide.
typedef int(WINAPI* SetDispStringSingleFn)(HINSTANCE, LPCSTR, LPCSTR, LPWSTR, int, HANDLE);

// A DLGPROC has no room for an extra argument, so each page has a small procedure of its own that
// adds the name of its export in VORDEX_U and leaves the work to Udc_PageDlgProc.
INT_PTR CALLBACK MyTabPage(HWND h, UINT m, WPARAM w, LPARAM l) { return Udc_PageDlgProc(h, m, w, l, "Prc_DocMyTabProc"); }
INT_PTR CALLBACK BasicPage(HWND h, UINT m, WPARAM w, LPARAM l) { return Udc_PageDlgProc(h, m, w, l, "Prc_DocPaper1Proc"); }
INT_PTR CALLBACK LayoutPage(HWND h, UINT m, WPARAM w, LPARAM l) { return Udc_PageDlgProc(h, m, w, l, "Prc_DocPaper2Proc"); }
INT_PTR CALLBACK QualityPage(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Udc_PageDlgProc(h, m, w, l, "Prc_DocQualityProc");
}
INT_PTR CALLBACK FinishingPage(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Udc_PageDlgProc(h, m, w, l, "Prc_DocFinishingProc_T2");
}
INT_PTR CALLBACK CoverPage(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Udc_PageDlgProc(h, m, w, l,
                         IsUITypeEnabled("_PRP_COVER_TYPE1") ? "Prc_DocCoverPageProc" : "Prc_DocCoverPageProc_T2");
}
INT_PTR CALLBACK WatermarkFormPage(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Udc_PageDlgProc(h, m, w, l, "Prc_DocWOProc");
}
INT_PTR CALLBACK OtherPage(HWND h, UINT m, WPARAM w, LPARAM l) { return Udc_PageDlgProc(h, m, w, l, "Prc_DocOtherProc"); }
INT_PTR CALLBACK ConfigurePage(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Udc_PageDlgProc(h, m, w, l, "Prc_PrnDeviceOptionProc");
}
INT_PTR CALLBACK SettingsPage(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Udc_PageDlgProc(h, m, w, l, "Prc_PrnSettingsProc");
}

constexpr DWORD kMyTabDialog = 800;

// Every page the sheets know: its dialog, its procedure and where the model
// data keeps its caption.
struct PageKind {
  DWORD dialog;
  DLGPROC proc;
  const char* section;
  const char* entry;
};
// Looked up by dialog id, so the ids must stay unique. The order in the sheet comes from the calls
// in Udc_BuildPageList, not from here; a new page needs a row here and its id there.
constexpr PageKind kPages[] = {
    {kMyTabDialog, MyTabPage, "Property_MT1", "Prop_MyTab1"},
    {100, BasicPage, "Property_1", "Prop_Basic"},
    {101, LayoutPage, "Property_2", "Prop_Layout"},
    {110, FinishingPage, "Property_12", "Prop_Finisher"},
    {113, CoverPage, "Property_3", "Prop_CoverPage"},
    {104, WatermarkFormPage, "Property_4", "Prop_WatermarksForms"},
    {105, QualityPage, "Property_6", "Prop_Quality"},
    {187, OtherPage, "Property_Other", "Prop_Other"},
    {156, ConfigurePage, "Property_10", "Prop_Configure"},
    {157, SettingsPage, "Property_11", "Prop_Settings"},
};

const PageKind* KindOf(DWORD dialog) {
  for (const PageKind& k : kPages)
    if (k.dialog == dialog) return &k;
  return nullptr;
}

bool On(const char* keyword) { return IsUITypeEnabled(keyword) != 0; }

// Whether the document page of `dialog` belongs to this build's variant.
bool DocumentPageBuilt(DWORD dialog) {
  // Finishing (110) and quality (105) are shown unless a keyword rules them out; cover (113),
  // watermark (104) and other (187) also need a keyword that asks for them. Dialogs 100 and 101
  // fall to the default and are always built.
  switch (dialog) {
    case 110: return !On("_PRP_FINISHER_DISABLE") && !On("_PRP_FINISHER_TYPE1") && !On("_PRP_FINISHER_POD");
    case 113: return !On("_PRP_COVER_DISABLE") && !On("_PRP_COVER_TYPE1") && On("_PRP_COVER_TYPE2");
    case 104: return !On("_PRP_SYNCMP_DISABLE") && On("_PRP_SYNCMP_TYPE1");
    case 105: return !On("_PRP_QUALTY_DISABLE") && !On("_PRP_QUALTY_MFP_M") && !On("_PRP_QUALTY_PRN_M");
    case 187: return On("OTHERTAB_ENABLE") && !On("OTHERTAB_POD_ENABLE");
    default: return true;
  }
}

// `dialog` must have a row in kPages, as its procedure is taken from there. When the list is full
// the page is left out without a word to the caller.
void Append(SheetState* s, DWORD dialog) {
  if (s->nPageCount >= kMaxSheetPages) return;
  const PageKind* k = KindOf(dialog);
  SheetPageEntry& e = Udc_PageEntries(s)[s->nPageCount++];
  memset(&e, 0, sizeof e);
  e.pfnDlgProc = k->proc;
  e.dwDialogId = dialog;
}

// The device options may take the My Tab modes over from the model, by the
// settings module's rule.  Works on the caller's copy, so one printer's
// options never change another's modes.
void AdjustMyTabModes(MyTabManagement* r, const DevOption* dev) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  if (!dev || !cap) return;
  // The model supplies the remaining fields; the three open modes are then replaced by the
  // record's own. Index 0 is the administrator, 1 the user and 2 the client, and the same order is
  // used when they are copied back.
  MyTabModes m = MyTab_ModelModes(cap);
  m.open[0] = r->adminMode;
  m.open[1] = r->userMode;
  m.open[2] = r->clientMode;
  MyTab_ApplyAdminSetting(&m, cap->bCapMyTab_Management, dev);
  r->adminMode = m.open[0];
  r->userMode = m.open[1];
  r->clientMode = m.open[2];
}

}  // namespace

// Sorts the caller into an access class and picks the My Tab mode for it. Class 2 is a printer
// whose key is missing here, 0 one that opens with administer access, and 1 everything else,
// including no name or a printer that cannot be opened. `record` comes in with the model's modes
// and goes out adjusted.
BOOL Udc_GetMyTabMode(const char16_t* printerName, const DevOption* devOption, MyTabManagement* record, BYTE* mode) {
  if (!record || !mode) return FALSE;
  BYTE accessClass = 1;
  HANDLE printer = nullptr;
  if (printerName && OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
    const bool connection = Cmn_IsPrinterKeyMissing(printer) != 0;
    ClosePrinter(printer);
    if (connection) {
      accessClass = 2;
    } else {
      PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
      // The open is only a test of the right; the handle is closed at once.
      if (OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &admin)) {
        ClosePrinter(printer);
        accessClass = 0;
      }
    }
  }
  record->accessClass = accessClass;
  // Has to run before the mode is picked, since the device options may change it. With admin 1 and
  // user 2 left unchanged, class 0 gets 1 and class 1 gets 2.
  AdjustMyTabModes(record, devOption);
  *mode = accessClass == 1 ? record->userMode : accessClass == 2 ? record->clientMode : record->adminMode;
  return TRUE;
}

// Empty strings mean the page has no caption keys. The buffers are not measured: the longest
// entry, "Prop_WatermarksForms", needs 21 characters with its terminator, and the caller's 32 must
// stay above the longest key in kPages. `index` must lie within the list.
void Udc_GetPageCaptionKeys(const SheetPageEntry* pages, int index, char* section, char* entry) {
  section[0] = entry[0] = 0;
  const PageKind* k = pages ? KindOf(pages[index].dwDialogId) : nullptr;
  if (!k || (k->dialog == 187 && !On("OTHERTAB_ENABLE"))) return;
  strcpy(section, k->section);
  strcpy(entry, k->entry);
}

BOOL Udc_SetPageCaptions(SheetPageEntry* pages, int count, HANDLE printer) {
  // Cleared first, so that each early return leaves empty captions, not old ones.
  for (int i = 0; i < count; ++i) pages[i].szCaption[0] = 0;
  char16_t own[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(Module_GetInstance(), own, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return FALSE;
  std::u16string path(own, n);
  const size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string::npos) return FALSE;
  path = path.substr(0, cut + 1) + u"VORDEX_U.DLL";
  // A reference of its own, given back on both ways out below. The handle kept by
  // Udc_LoadProcModule is not involved, and no theming is set off.
  HMODULE u = Damage_LoadModule(path.c_str());
  if (!u) return FALSE;
  auto text = reinterpret_cast<SetDispStringSingleFn>(reinterpret_cast<void*>(GetProcAddress(u, "SetDispStringSingle")));
  if (!text) {
    FreeLibrary(u);
    return FALSE;
  }
  for (int i = 0; i < count; ++i) {
    char section[32], entry[32];
    Udc_GetPageCaptionKeys(pages, i, section, entry);
    if (!section[0]) continue;
    char16_t caption[QMD_TEXT_MAX] = {};
    text(Module_GetInstance(), section, entry, caption, 4, printer);
    caption[QMD_TEXT_MAX - 1] = 0;
    // At most 47 characters are taken, so szCaption needs room for 48 with the terminator; longer
    // captions are cut.
    const size_t len = wcsnlen(caption, 47);
    memcpy(pages[i].szCaption, caption, len * sizeof(char16_t));
    pages[i].szCaption[len] = 0;
  }
  FreeLibrary(u);
  return TRUE;
}

// Rebuilds the list from nothing, so it can be called again on the same state. Document kinds get
// My Tab and the pages of the variant, the printer kind its two fixed pages, and another kind an
// empty list.
void Udc_BuildPageList(SheetState* s, const char16_t* printerName, int kind) {
  s->nPageCount = 0;
  memset(s->abPageEntries, 0, sizeof s->abPageEntries);
  if (kind >= kSheetKindDocument && kind <= kSheetKindUserDefault) {
    const CmnDevCap* cap = Ctx_Current()->devCap;
    // Without a capability record the modes are 0, and the sheet shows the ordinary pages without
    // My Tab.
    MyTabManagement record{0, cap ? cap->byCapMyTab_Open : BYTE(0), cap ? cap->byCapMyTab_Open_User : BYTE(0),
                           cap ? cap->byCapMyTab_Open_Client : BYTE(0)};
    BYTE mode = 0;
    Udc_GetMyTabMode(printerName, &s->liveWorkDevMode.devDMode.devOption, &record, &mode);
    // Mode 0 gives the other pages only, 1 gives both, and 2 gives My Tab alone.
    const bool myTab = mode != 0, others = mode != 2;
    UdcInstanceFields* inst = Udc_Instance();
    inst->myTabShown = myTab ? 1 : 0;
    inst->otherPagesHidden = others ? 0 : 1;
    if (myTab) Append(s, kMyTabDialog);
    if (others)
      for (DWORD dialog : {100u, 101u, 110u, 113u, 104u, 105u, 187u})
        if (DocumentPageBuilt(dialog)) Append(s, dialog);
  } else if (kind == kSheetKindPrinter) {
    Append(s, 156);
    Append(s, 157);
  }
  // The result is not needed: if the captions cannot be read, the pages stay in the list with
  // empty ones.
  Udc_SetPageCaptions(Udc_PageEntries(s), s->nPageCount, s->hPrinter);
  for (int i = 0; i < s->nPageCount; ++i) Udc_PageEntries(s)[i].dwFlags |= kPageHasHelp;
  memset(s->szHelpFile, 0, sizeof s->szHelpFile);
  // The sizeof of the literal includes its terminator: 13 characters, 26 bytes.
  memcpy(s->szHelpFile, u"VORDEX__.HLP", sizeof u"VORDEX__.HLP");
  s->dwStoreRequest = 0;
}

// Runs for each message of each page. The page's own procedure does the work and its answer is
// what is returned; the steps added here only follow on WM_NOTIFY.
INT_PTR Udc_PageDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const char* exportName) {
  HMODULE u = Udc_LoadProcModule();
  auto proc = u ? reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(u, exportName))) : nullptr;
  if (!proc) return TRUE;
  // For a property page lParam is its PROPSHEETPAGEW. It is stored before the page sees the
  // message, because later notifications find the sheet state only through it.
  if (msg == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
  if (msg != WM_NOTIFY) return proc(hwnd, msg, wParam, lParam);

  auto* page = reinterpret_cast<PROPSHEETPAGEW*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  auto* s = page ? reinterpret_cast<SheetState*>(page->lParam) : nullptr;
  // The page goes first, so that the steps below work on what it has just stored.
  const INT_PTR answer = proc(hwnd, msg, wParam, lParam);
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!hdr || !Udc_IsSheetState(s)) return answer;
  switch (hdr->code) {
    // Sent when another page is chosen and also before PSN_APPLY, so the fields are up to date by
    // the time the sheet is applied.
    case PSN_KILLACTIVE:
      // The public fields follow every change a page made.
      Udc_UpdateCommonArea(s->pWorkDevMode, s->hPrinter, s->szPrinterName[0] ? s->szPrinterName : nullptr);
      break;
    // Reports CPSUI_OK to the common property sheet under the handle of the first page, whichever
    // page got the message. Several pages may receive PSN_APPLY; repeating the call sets the same
    // result.
    case PSN_APPLY:
      if (s->nPageCount > 0 && s->pfnComPropSheet)
        reinterpret_cast<PFNCOMPROPSHEET>(s->pfnComPropSheet)(
            s->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(*Udc_PageHandle(s, 0)), CPSUI_OK);
      break;
    default:
      break;
  }
  return answer;
}
