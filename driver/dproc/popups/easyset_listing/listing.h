// The settings listing of the Edit Easy Set dialog: a tab per settings
// category (tab control 1915) and, for the selected favourite, one line per
// setting in a three-column report list (1916): label, value and a second
// value.  Labels and fixed value words come from the model's
// "Easy_ShowSetting" texts, held in a table that each dialog loads for
// itself, so two dialogs of one model never free each other's texts.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "devcap/devcap.h"
#include "easyset/easyset_labels.h"
#include "features/builtin_list_ids.h"
#include "qmd/qmd_file.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"
#include "transfer/easyset_record.h"
#include "transfer/document/settings_image.h"

// Category numbers, carried by the tabs as item data.
enum EasySetCategory : int {
  kCatBasic = 1,
  kCatLayout,
  kCatFinishing,
  kCatCover,
  kCatStamp,
  kCatQuality,
  kCatOther,
};

// Item data of a separator line.
constexpr LPARAM kListingSeparator = 1;
// Line images: none, an empty box (off), a ticked box (on).
constexpr int kListingImageNone = 0;
constexpr int kListingImageOff = 1;
constexpr int kListingImageOn = 2;

// ---- The table: easyset/easyset_labels.h.
// The text of a key of a control-text table with its accelerator marks
// removed ("&&" gives "&", "&x" gives "x", a final "&" stays).
void EasySetSummary_GetTabText(const ControlTextRecord* texts, const char* key, WCHAR* out, int size,
                               const CodePlace& where = CodePlace::current());

// ---- The controls.
// The category tabs the model offers, in category order.
void EasySetSummary_Build(HWND tab);
// Three columns (150, 100 and the rest of the client width), the check-box
// images and full-row selection.
void EasySetSummary_InitColumns(HWND list, HIMAGELIST images);

// ---- The favourite's settings.
// The settings of `record` over those already in `target`: all restore groups
// taken, the record unchanged.  Null (last error set) when it cannot be read.
SettingsImage* EasySetSummary_ExpandRecord(HANDLE printer, const EasySetRecord* record, OEMDEV* target);

// ---- Lines.
// What a category listing works with.
struct EasySetListing {
  const PageContext* page;
  HWND list;
  const SettingsImage* image;
  const EasySetListingTable* table;
};

LRESULT EasySetSummary_AddLine(const EasySetListing& l, const char* key, int indent, int box, int ticked, int row,
                               const CodePlace& where = CodePlace::current());
LRESULT EasySetSummary_AddSeparator(HWND list, int row);
int EasySetSummary_GetColumnCount(HWND list);
int EasySetSummary_FitColumns(HWND list);
// Separator lines show 60 dashes in each column that some line fills.
void EasySetSummary_FillSeparators(HWND list);
// Column 1 (or 2) of a row.
void EasySetSummary_SetValue(HWND list, int row, const WCHAR* text, int column = 1);

// The display text of the first entry whose value is `value` of an option
// list (entries of any record size that begin with the option head and carry
// their display text behind it) into `out`; false, `out` empty, when no entry
// has it or the list is null.
bool EasySetSummary_OptionText(const void* list, int32_t value, WCHAR* out, int size);

// Writes the lines of one category: clears the list with its redrawing off,
// hands out rows in order and, at the end, fits the columns, fills the
// separators when there are any and turns redrawing back on.
class ListingWriter {
 public:
  explicit ListingWriter(const EasySetListing& l);
  ~ListingWriter();
  ListingWriter(const ListingWriter&) = delete;
  ListingWriter& operator=(const ListingWriter&) = delete;

  // Adds a line and answers its row.
  int Line(const char* key, int indent, int box = 0, int ticked = 0, const CodePlace& where = CodePlace::current());
  // Adds a line whose label is `label` itself rather than a key's text.
  int LabelLine(const WCHAR* label, int indent);
  int Separator();
  void Value(int row, const WCHAR* text, int column = 1);
  // The table text of `key` as the value.
  void Word(int row, const char* key, int column = 1, const CodePlace& where = CodePlace::current());
  // The display text of `value` in `list`; no value when no entry has it.
  void Option(int row, const void* list, int32_t value);
  void Number(int row, int32_t value);
  // A fixed-point number with 1 to 3 decimals ("-1.05").
  void Fixed(int row, int32_t value, int decimals);
  const OEMDEV& dev() const { return *l_.image->dev; }
  const EasySetListing& listing() const { return l_; }
  // The table text of a key.
  void Text(const char* key, WCHAR* out, int size, const CodePlace& where = CodePlace::current()) const {
    EasySetSummary_ReadText(l_.table, key, out, size, where);
  }

 private:
  const EasySetListing& l_;
  int row_ = 0;
  bool separators_ = false;
};

// The current model's capabilities (an empty record without a model) and
// one of its option lists (null when it has none).
const CmnDevCap& EasySetSummary_Cap();
const void* EasySetSummary_List(BuiltinList list);
// At most `units` characters of `from` (which need not be terminated or
// aligned) into `out` of `size` units, terminated.
void EasySetSummary_CopyText(const void* from, size_t units, WCHAR* out, int size);

// A fixed-point number ("%d.%0Nd", the sign in front) into `out`.
void EasySetSummary_FormatFixed(int32_t value, int decimals, WCHAR* out, int size);

// ---- The category listings.  Each clears the list and writes the lines of
// its category for the image's settings; the Edit Easy Set dialog calls the
// one of the selected tab.
void EasySetSummary_ListBasic(const EasySetListing& l);
void EasySetSummary_ListLayout(const EasySetListing& l);
void EasySetSummary_ListFinishing(const EasySetListing& l);
void EasySetSummary_ListCover(const EasySetListing& l);
void EasySetSummary_ListComposition(const EasySetListing& l);
void EasySetSummary_ListQuality(const EasySetListing& l);
void EasySetSummary_ListOther(const EasySetListing& l);
// The listing of a category number; 0 for an unknown number.
int EasySetSummary_ListCategory(int category, const EasySetListing& l);

// The paper texts of the Basic listing: the input paper's name and the output
// paper's name, with the size for a user paper.  Exposed for its tests.
void EasySetSummary_GetPaperTexts(const PageContext* page, const OEMDEV& dev, WCHAR* input, WCHAR* output,
                                  int size);
