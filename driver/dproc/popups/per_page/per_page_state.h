// What the two halves of the Per Page Setting dialog share: its state, kept
// with the dialog window for as long as it is open, and the steps the entry
// editor asks of the dialog frame.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "edit_limits/text_fields.h"
#include "features/option_records.h"
#include "per_page/per_page_records.h"
#include "sheet/sheet.h"

namespace perpage {

enum Control : int {
  kListGroup = 1139, kListLabel = 1087, kListCombo = 1092, kNameEdit = 1095, kListView = 1539, kUp = 1612,
  kDown = 1105, kAdd = 1102, kDelete = 1098, kIndexPaper = 1109, kPunch = 1107, kStaple = 1100,
  kEditGroup = 1284, kPageLabel = 1613, kPageEdit = 1614, kPageExample = 2234, kKindLabel = 1616,
  kKindList = 1609, kValueCombo = 1610, kInsertLabel = 2299, kInsertEdit = 2300, kInsertSpin = 2301,
  kInsertRange = 2302, kCapPosLabel = 1674, kCapPosCombo = 1676, kCaptionLabel = 1618, kCaptionEdit = kCaptionField.controlId,
  kCaptionDetail = 1620, kSummary = 1235, kEntryIcon = 2545, kHelp = 9,
};

constexpr int kTabRows = 258;

struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;
  // What the constraint engine reads while the dialog is open: the working
  // lists, the list and entry being edited and the edit entry.
  PerPageEditState bind{};
  PerPageList *work[kPerPageListCount] = {};
  PerPageList *backup[kPerPageListCount] = {};
  int curList = 0;
  int curRow = 0;  // 0 start row, 1..count entries, count + 1 end row
  int curKind = kPpsKindPrintType;
  PerPageEntry def{};
  int tabFirst[kTabRows] = {};
  int tabPos[kTabRows] = {};
  bool suppress = false;  // the dialog itself writes the page-number field
  bool keyDown = false;   // a key is held in the list view
  bool reselect = false;  // a refused row change is undone at the next notice
  bool spinWrites = false;
  WNDPROC listProc = nullptr;
  // Taken when the dialog opens, given back by Cancel.
  struct ConflictCopy {
    int32_t marked = 0, count = 0;
    std::vector<uint8_t> row, values;
  };
  std::vector<ConflictCopy> conflicts;
  uint32_t listMarks[kPerPageListCount] = {};
};

State *Of(HWND dialog);
inline PerPageEntry &Edit(State &s) { return *reinterpret_cast<PerPageEntry *>(s.bind.entry); }
inline PerPageList *Current(State &s) { return s.work[s.curList]; }
inline int Count(State &s) { return Current(s) ? int(Current(s)->count) : 0; }
inline bool EntryRow(State &s) { return s.curRow >= 1 && s.curRow <= Count(s); }
PerPageEntry *EntryAt(State &s, int row);

// ---- The option lists: the setting kinds and their options.
const OptionRecord *KindOptions(int kind);
const OptionRecord *NextOption(const OptionRecord *o);
const char16_t *OptionText(const OptionRecord *o);
// The entry's value of a kind (as the options store it).
int32_t KindValue(const PerPageEntry &e, int kind);
void SetKindValue(PerPageEntry &e, int kind, int32_t value);
const OptionRecord *FindOption(int kind, int32_t value);

// ---- Steps of the dialog frame.
void RebuildRows(HWND dialog, State &s);
void WriteRow(HWND dialog, State &s, int row);
void SelectRow(HWND dialog, State &s, int row);
void FillListCombo(HWND dialog, State &s);
void FillKinds(HWND dialog, State &s, bool keepSelection);
void FillValues(HWND dialog, State &s);
void FillCaptionPositions(HWND dialog, State &s);
void ShowInsertCount(HWND dialog, State &s);
void ShowTabSequence(HWND dialog, State &s);
void UpdateEnables(HWND dialog, State &s);
void Renumber(State &s);
// A constraint run over the dialog's state, then the option marks.
unsigned RunConstraints(HWND dialog, State &s, int control);
void SetMarks(HWND dialog, State &s);
int InsertMin();
int InsertMax();

// ---- The list view's rows.
// The list view's columns: built-in title, kind, and what a model must offer.
struct Column {
  const char16_t *title;
  int kind;
};
inline constexpr Column kColumns[] = {{u"PageNumber", -1},     {u"PrintType", kPpsKindPrintType},
                                      {u"TabPaper", kPpsKindTabPaper}, {u"MeidaSource", kPpsKindPaperSource},
                                      {u"Staple", kPpsKindStaple},     {u"HolePunch", kPpsKindHolePunch},
                                      {u"FinishingStaple", kPpsKindStapleEnd}, {u"Caption", kPpsKindCaptionText},
                                      {u"CaptionPosition", kPpsKindCaption}};
// The window property that holds the dialog's state.
extern const WCHAR kStateProp[];
const CmnDevCap *Cap();
// Whether the model offers a kind (-1: the page number).
bool Offered(int kind);
// The columns shown, in order.
int ShownColumns(int *kinds);
const OEMDEV *Job(State &s);
// The cell texts of an entry row and of the start and end rows.
void CellText(State &s, int row, int kind, WCHAR *out, size_t capacity);
void JobCellText(State &s, bool start, int kind, WCHAR *out, size_t capacity);
void SetRowTexts(HWND list, State &s, int row);
// The text of a dialog item, at most `capacity` characters.
std::u16string Text(HWND dialog, int id, int capacity);

// ---- The entry editor.
bool OnEditorCommand(HWND dialog, State &s, int id, int code);
// Row changes of the list view; true when handled (`*result` set).
bool OnListNotify(HWND dialog, State &s, const NMHDR *header, LRESULT *result);
// The checks before an entry is left: page numbers (the full check also
// finds empty ones in the whole list) and the insert count.
bool CheckPageNumbers(HWND dialog, State &s, bool full);
bool CheckInsertCount(HWND dialog, State &s);

}  // namespace perpage
