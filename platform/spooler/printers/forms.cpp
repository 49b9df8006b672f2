// Forms: the built-in paper sizes of the print server, in the order of
// their paper numbers, followed by the forms users and drivers added.
// Sizes are in thousandths of a millimetre.
#include "../store/spooler_internal.h"

namespace vx::spl {
namespace {

struct Builtin {
  const char16_t* name;
  // Width and height of the sheet: Letter is 8.5 inches wide, 8.5 x 25.4 mm = 215.9 mm, stored as
  // 215900.
  LONG cx, cy;
};

// Paper numbers 1-47, 50-74, 88, 90, 91, 93-95 (the ones this list skips
// have no form of their own).
const Builtin kBuiltins[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000},
    {u"Japanese Postcard", 100000, 148000},
    {u"9x11", 228600, 279400},
    {u"10x11", 254000, 279400},
    {u"15x11", 381000, 279400},
    {u"Envelope Invite", 220000, 220000},
    {u"Letter Extra", 241300, 304800},
    {u"Legal Extra", 241300, 381000},
    {u"Tabloid Extra", 304800, 457200},
    {u"A4 Extra", 235458, 322326},
    {u"Letter Transverse", 215900, 279400},
    {u"A4 Transverse", 210000, 297000},
    {u"Letter Extra Transverse", 241300, 304800},
    {u"Super A", 227000, 356000},
    {u"Super B", 305000, 487000},
    {u"Letter Plus", 215900, 322326},
    {u"A4 Plus", 210000, 330000},
    {u"A5 Transverse", 148000, 210000},
    {u"B5 (JIS) Transverse", 182000, 257000},
    {u"A3 Extra", 322000, 445000},
    {u"A5 Extra", 174000, 235000},
    {u"B5 (ISO) Extra", 201000, 276000},
    {u"A2", 420000, 594000},
    {u"A3 Transverse", 297000, 420000},
    {u"A3 Extra Transverse", 322000, 445000},
    {u"Japanese Double Postcard", 200000, 148000},
    {u"A6", 105000, 148000},
    {u"Japanese Envelope Kaku #2", 240000, 332000},
    {u"Japanese Envelope Kaku #3", 216000, 277000},
    {u"Japanese Envelope Chou #3", 120000, 235000},
    {u"Japanese Envelope Chou #4", 90000, 205000},
    {u"B6 (JIS)", 128000, 182000},
    {u"12x11", 304800, 279400},
    {u"Japanese Envelope You #4", 105000, 235000},
    {u"PRC 16K", 146000, 215000},
    {u"PRC 32K", 97000, 151000},
    {u"PRC 32K(Big)", 97000, 151000},
};

// One shape for built-in and stored forms, so that lookup, listing and packing need not tell them
// apart. The defaults describe a user form without localisation data.
struct Form {
  std::u16string name;
  DWORD flags = FORM_USER;
  SIZEL size{};
  RECTL area{};
  // Kept as bytes, unlike the UTF-16 names, because FORM_INFO_2 hands it out as a narrow string.
  std::string keyword;
  // This and the four fields below describe a localised display name; they are filled from a level
  // 2 structure or a stored row, and keep these defaults for built-in forms.
  DWORD string_type = STRING_NONE;
  std::u16string mui_dll;
  DWORD resource_id = 0;
  std::u16string display_name;
  LANGID lang_id = 0;
};

// The printable area of a built-in form is the whole sheet: A4 gets {0, 0, 210000, 297000}. Its
// keyword is its own name, as for a form added at level 1.
Form FromBuiltin(const Builtin& b) {
  Form f;
  f.name = b.name;
  f.flags = FORM_BUILTIN;
  f.size = {b.cx, b.cy};
  f.area = {0, 0, b.cx, b.cy};
  f.keyword = ToUtf8(f.name);
  return f;
}

// Goes through the table in order, ignoring ASCII case, so "letter" finds "Letter". The pointer
// refers to the static table and must not be freed; null means the name is not a built-in one.
const Builtin* FindBuiltin(std::u16string_view name) {
  for (auto& b : kBuiltins)
    if (EqualsNoCaseAscii(name, b.name)) return &b;
  return nullptr;
}

// Reads the current row by column position, 0 to 13, in the order of kFormCols. A column added or
// moved there must be added or moved here too.
Form FormOf(SysStmt& q) {
  Form f;
  f.name = ColW(q, 0);
  f.flags = static_cast<DWORD>(ColI(q, 1));
  f.size = {static_cast<LONG>(ColI(q, 2)), static_cast<LONG>(ColI(q, 3))};
  f.area = {static_cast<LONG>(ColI(q, 4)), static_cast<LONG>(ColI(q, 5)), static_cast<LONG>(ColI(q, 6)),
            static_cast<LONG>(ColI(q, 7))};
  f.keyword = ColS(q, 8);
  f.string_type = static_cast<DWORD>(ColI(q, 9));
  f.mui_dll = ColW(q, 10);
  f.resource_id = static_cast<DWORD>(ColI(q, 11));
  f.display_name = ColW(q, 12);
  f.lang_id = static_cast<LANGID>(ColI(q, 13));
  return f;
}

// Shared by the two SELECTs whose rows go to FormOf, which relies on this order.
const char* kFormCols = "name, flags, cx, cy, l, t, r, b, keyword, string_type, mui_dll, resource_id, "
                        "display_name, lang_id";

// Built-in forms come first, so their place in the list does not move when forms are added; stored
// ones follow in rowid order.
std::vector<Form> AllForms() {
  EnsureSchema();
  std::vector<Form> out;
  for (auto& b : kBuiltins) out.push_back(FromBuiltin(b));
  // EnsureSchema has to run before this, since the query fails if spl_forms does not exist yet.
  SysStmt q((std::string("SELECT ") + kFormCols + " FROM spl_forms ORDER BY rowid").c_str());
  while (q.Step() == SQLITE_ROW) out.push_back(FormOf(q));
  return out;
}

// The built-in table is searched first, so a built-in name is answered without touching the
// database and a stored row could not replace it. No match gives nullopt; setting an error is left
// to the caller.
std::optional<Form> FindForm(std::u16string_view name) {
  if (auto* b = FindBuiltin(name)) return FromBuiltin(*b);
  EnsureSchema();
  SysStmt q((std::string("SELECT ") + kFormCols + " FROM spl_forms WHERE name=?").c_str());
  q.Bind(1, ToUtf8(name));
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return FormOf(q);
}

// Forms belong to the server: changing them needs the right to administer.
BOOL CheckFormRights(HANDLE hPrinter) {
  // GetHandle rather than GetPrinterHandle, because a print server handle is accepted here as well
  // as a printer's.
  auto h = GetHandle(hPrinter);
  if (!h) return FALSE;
  if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
  // The access granted at opening counts for server handles; on other handles being an
  // administrator is enough.
  if (h->kind == PrinterHandle::kServer && !(h->access & SERVER_ACCESS_ADMINISTER)) return Fail(ERROR_ACCESS_DENIED);
  return TRUE;
}

// Reads a caller's FORM_INFO_1/2 into a form, checking its geometry.
BOOL ReadForm(DWORD Level, const BYTE* p, Form& f) {
  // The level is settled before the pointer is read, since it decides which structure p is taken
  // to be.
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  if (!p) return Fail(ERROR_INVALID_PARAMETER);
  // FORM_INFO_2 begins with the same four members as FORM_INFO_1, so the common part is read
  // through this pointer at both levels.
  auto* f1 = reinterpret_cast<const FORM_INFO_1W*>(p);
  if (!f1->pName || !*f1->pName) return Fail(ERROR_INVALID_FORM_NAME);
  f.name = f1->pName;
  if (f.name.size() > 255) return Fail(ERROR_INVALID_FORM_NAME);
  // An exact comparison: FORM_BUILTIN and combinations of flags are refused, so a caller cannot
  // store a form that passes for a built-in one.
  if (f1->Flags != FORM_USER && f1->Flags != FORM_PRINTER) return Fail(ERROR_INVALID_PARAMETER);
  f.flags = f1->Flags;
  f.size = f1->Size;
  f.area = f1->ImageableArea;
  // The area must be non-empty and lie within the sheet, though it may touch the edges. On a sheet
  // of 210000 x 297000, {0, 0, 210000, 297000} passes, while a right edge of 210001 fails.
  if (f.size.cx <= 0 || f.size.cy <= 0 || f.area.left < 0 || f.area.top < 0 || f.area.left >= f.area.right ||
      f.area.top >= f.area.bottom || f.area.right > f.size.cx || f.area.bottom > f.size.cy)
    return Fail(ERROR_INVALID_FORM_SIZE);
  if (Level == 2) {
    auto* f2 = reinterpret_cast<const FORM_INFO_2W*>(p);
    // At most 256 bytes are taken, so a longer or unterminated keyword is cut there. A null
    // pointer leaves the keyword empty.
    if (f2->pKeyword) f.keyword.assign(f2->pKeyword, strnlen(f2->pKeyword, 256));
    f.string_type = f2->StringType;
    f.mui_dll = W(f2->pMuiDll);
    f.resource_id = f2->dwResourceId;
    f.display_name = W(f2->pDisplayName);
    f.lang_id = f2->wLangId;
  } else {
    // Level 1 has no keyword member, so the name stands in for it.
    f.keyword = ToUtf8(f.name);
  }
  return TRUE;
}

// Both statements list their parameters in the same order with the name last, so one set of binds
// serves them. An UPDATE that matches no row also ends in SQLITE_DONE; callers must check first
// that the form exists.
bool WriteForm(const Form& f, bool insert) {
  SysStmt q(insert ? "INSERT INTO spl_forms(flags, cx, cy, l, t, r, b, keyword, string_type, mui_dll, "
                     "resource_id, display_name, lang_id, name) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
                   : "UPDATE spl_forms SET flags=?, cx=?, cy=?, l=?, t=?, r=?, b=?, keyword=?, string_type=?, "
                     "mui_dll=?, resource_id=?, display_name=?, lang_id=? WHERE name=?");
  q.Bind(1, f.flags).Bind(2, f.size.cx).Bind(3, f.size.cy).Bind(4, f.area.left).Bind(5, f.area.top);
  q.Bind(6, f.area.right).Bind(7, f.area.bottom).Bind(8, f.keyword).Bind(9, f.string_type);
  q.Bind(10, ToUtf8(f.mui_dll)).Bind(11, f.resource_id).Bind(12, ToUtf8(f.display_name)).Bind(13, f.lang_id);
  q.Bind(14, ToUtf8(f.name));
  return q.Step() == SQLITE_DONE;
}

// Lays the forms out in the caller's buffer through PackArray, with one filling function for each
// level. ret may be null, as GetFormW passes it.
BOOL PackForms(const std::vector<Form>& forms, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need, LPDWORD ret) {
  if (Level == 1)
    return PackArray<FORM_INFO_1W>(forms, buf, cb, need, ret, [](Packer& p, FORM_INFO_1W* o, const Form& f) {
      o->Flags = f.flags;
      o->pName = p.Str(f.name);
      o->Size = f.size;
      o->ImageableArea = f.area;
    });
  if (Level == 2)
    return PackArray<FORM_INFO_2W>(forms, buf, cb, need, ret, [](Packer& p, FORM_INFO_2W* o, const Form& f) {
      o->Flags = f.flags;
      o->pName = p.Str(f.name);
      o->Size = f.size;
      o->ImageableArea = f.area;
      o->pKeyword = p.AStr(f.keyword);
      o->StringType = f.string_type;
      // An absent library or display name is reported as a null pointer, not as an empty string.
      o->pMuiDll = f.mui_dll.empty() ? nullptr : p.Str(f.mui_dll);
      o->dwResourceId = f.resource_id;
      o->pDisplayName = f.display_name.empty() ? nullptr : p.Str(f.display_name);
      o->wLangId = f.lang_id;
    });
  // An unsupported level reports no entries, so a caller that reads the count after a failure
  // finds 0.
  if (ret) *ret = 0;
  return Fail(ERROR_INVALID_LEVEL);
}

}  // namespace
}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  if (!CheckFormRights(hPrinter)) return FALSE;
  Form f;
  if (!ReadForm(Level, pForm, f)) return FALSE;
  // The lookup and the insert share one transaction, which an early return leaves uncommitted.
  vx::SysDbTxn txn;
  // Built-in names count as taken too: adding "a4" fails because the table has "A4".
  if (FindForm(f.name)) return Fail(ERROR_FILE_EXISTS);
  if (!WriteForm(f, true) || !txn.Commit()) return Fail(StoreError());
  return TRUE;
}

// Replaces a stored form's flags, sizes and level 2 data. The structure is checked by ReadForm
// like a new form, so it needs a valid name even though pFormName decides which form is changed.
BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
  if (!CheckFormRights(hPrinter)) return FALSE;
  if (!pFormName) return Fail(ERROR_INVALID_PARAMETER);
  Form f;
  if (!ReadForm(Level, pForm, f)) return FALSE;
  f.name = pFormName;  // the form keeps its name
  vx::SysDbTxn txn;
  auto old = FindForm(f.name);
  if (!old) return Fail(ERROR_INVALID_FORM_NAME);
  // Built-in forms live in the table in this code and have no row to update.
  if (old->flags == FORM_BUILTIN) return Fail(ERROR_INVALID_PARAMETER);
  // Takes the stored spelling, so that the UPDATE's WHERE clause names the very row that was
  // found.
  f.name = old->name;
  if (!WriteForm(f, false) || !txn.Commit()) return Fail(StoreError());
  return TRUE;
}

BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  if (!CheckFormRights(hPrinter)) return FALSE;
  if (!pFormName) return Fail(ERROR_INVALID_PARAMETER);
  // Tested separately so that a built-in form gives ERROR_INVALID_PARAMETER rather than the error
  // for an unknown name.
  if (FindBuiltin(vx::WView(pFormName))) return Fail(ERROR_INVALID_PARAMETER);
  vx::SysStmt q("DELETE FROM spl_forms WHERE name=?");
  q.Bind(1, U8(pFormName));
  if (q.Step() != SQLITE_DONE) return Fail(StoreError());
  // A DELETE that matches nothing still succeeds in SQLite; the count of changed rows tells an
  // unknown form from a deleted one.
  return sqlite3_changes(vx::SysDb()) ? TRUE : Fail(ERROR_INVALID_FORM_NAME);
}

// Reading needs a valid handle but no administrator rights, unlike adding, changing and deleting.
BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!GetHandle(hPrinter)) return FALSE;
  if (!pFormName || !pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  auto f = FindForm(vx::WView(pFormName));
  if (!f) return Fail(ERROR_INVALID_FORM_NAME);
  // A list of one form goes through the same packing as the enumeration; there is no count to
  // return.
  return PackForms({*f}, Level, pForm, cbBuf, pcbNeeded, nullptr);
}

BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
  // Cleared before the checks, so a call that fails in them leaves a count of 0.
  if (pcReturned) *pcReturned = 0;
  if (!GetHandle(hPrinter)) return FALSE;
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  return PackForms(AllForms(), Level, pForm, cbBuf, pcbNeeded, pcReturned);
}

}  // extern "C"
