// Custom paper ids, names, conversions and the commit with the spooler's
// forms.
#include "custom_paper/custom_paper.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "context/model_context.h"
#include "paper_lists/paper_lists.h"

namespace {

// The limit is chosen by the sign of `input`, not of `v`. The two agree while multiplier and
// divisor are positive, as they are in the unit conversions below.
int32_t Saturate(int64_t v, int32_t input) {
  if (v > INT32_MAX || v < INT32_MIN) return input < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(v);
}

// Folds only the ASCII letters a to z; accented and other letters compare exactly.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Names may sit in packed records at any address: each character is copied
// out rather than loaded through the pointer.
char16_t CharAt(const char16_t* s, size_t i) {
  char16_t c;
  std::memcpy(&c, reinterpret_cast<const unsigned char*>(s) + i * sizeof c, sizeof c);
  return c;
}

// Compares two names without regard to ASCII case. The capacities count characters, not bytes, and
// bound fields that may lack a terminator.
bool SameName(const char16_t* a, size_t aCap, const char16_t* b, size_t bCap) {
  size_t i = 0;
  for (; i < aCap && i < bCap; ++i) {
    const char16_t ca = CharAt(a, i);
    if (Fold(ca) != Fold(CharAt(b, i))) return false;
    // Both characters are equal here, so a zero means that both names end at this position.
    if (!ca) return true;
  }
  // One field ended without its terminator: equal when the other ends here.
  return (i == aCap || !CharAt(a, i)) && (i == bCap || !CharAt(b, i));
}

// Capacity for a name that is bounded by its terminator alone. The division keeps the byte offset
// i * 2 in CharAt from overflowing.
constexpr size_t kAny = SIZE_MAX / 4;

struct FormGeometry {
  SIZEL size;
  RECTL area;
  DWORD flags;
  // Leaves `flags` out, so a caller that cares who registered a form has to test them separately,
  // as CustomPaper_Commit does.
  bool operator==(const FormGeometry& o) const {
    return size.cx == o.size.cx && size.cy == o.size.cy && area.left == o.area.left && area.top == o.area.top &&
           area.right == o.area.right && area.bottom == o.area.bottom;
  }
};

// Asks for the size first, then reads the form into a buffer of that size. Every failure gives
// nullopt, so callers cannot tell an absent form from an unreadable one. The name is not returned,
// because it points into the buffer that ends with this call.
std::optional<FormGeometry> ReadForm(HANDLE printer, const char16_t* name) {
  DWORD need = 0;
  // The test below accepts an error of 0, so a code left over from an earlier call must not be
  // mistaken for this one's.
  SetLastError(0);
  GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &need);
  const DWORD error = GetLastError();
  if ((error != 0 && error != ERROR_INSUFFICIENT_BUFFER) || need < sizeof(FORM_INFO_1W)) return std::nullopt;
  std::vector<BYTE> buffer(need);
  if (!GetFormW(printer, const_cast<LPWSTR>(name), 1, buffer.data(), need, &need)) return std::nullopt;
  FORM_INFO_1W f;
  std::memcpy(&f, buffer.data(), sizeof f);
  return FormGeometry{f.Size, f.ImageableArea, f.Flags};
}

FormGeometry GeometryOf(const FORM_INFO_1W& f) { return {f.Size, f.ImageableArea, f.Flags}; }

}  // namespace

// The 64-bit sum cannot overflow for 32-bit inputs. Half the divisor is added whatever the sign,
// so 5/2 gives (5 + 1) / 2 = 3 while -5/2 gives (-5 + 1) / 2 = -2.
int32_t Unit_SatMulDivRound(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  return Saturate((int64_t{a} * b + c / 2) / c, a);
}
int32_t Unit_UmToMmRound(int32_t um) { return Unit_SatMulDivRound(um, 1, 1000); }
// Adding 253 carries any remainder of a positive size into the next unit: 210000 is 826 * 254 +
// 196, which gives 827.
int32_t Unit_UmToIn100Ceil(int32_t um) { return Saturate((int64_t{um} + 253) / 254, um); }
int32_t Unit_UmToIn100(int32_t um) { return um / 254; }
int32_t Unit_UmToIn100Round(int32_t um) { return Unit_SatMulDivRound(um, 1, 254); }
// Multiplies as unsigned, so a product beyond 32 bits wraps where Unit_In100ToUmSat would hold it
// at the limit.
int32_t Unit_In100ToUm(int32_t in100) { return static_cast<int32_t>(static_cast<uint32_t>(in100) * 254u); }
int32_t Unit_In100ToUmSat(int32_t in100) { return Saturate(int64_t{in100} * 254, in100); }
int32_t Unit_UmToIn1000Sat(int32_t um) { return Unit_SatMulDivRound(um, 10, 254); }
int32_t Unit_In1000ToUmSat(int32_t in1000) { return Unit_SatMulDivRound(in1000, 254, 10); }

// Gaps are filled first: with 512 and 514 in use the answer is 513. A null list counts as empty
// and gives 512.
int CustomPaper_NextId(const CustomPaperEntry* entries, int count) {
  for (int id = kCustomPaperFirstId; id <= kCustomPaperFirstId + 9; ++id) {
    bool used = false;
    for (int i = 0; i < count && entries; ++i) used = used || entries[i].nPaperId == id;
    if (!used) return id;
  }
  return 0;
}

// The returned form's pName points into the caller's `name`, so that buffer must outlive every use
// of the form.
FORM_INFO_1W CustomPaper_FormOf(const CustomPaperEntry& e, const CmnDevCap* cap, char16_t name[36]) {
  std::memcpy(name, e.szPaperName, sizeof e.szPaperName);
  name[35] = 0;
  FORM_INFO_1W f{};
  f.Flags = FORM_USER;
  f.pName = name;
  f.Size = {e.nWidth, e.nLength};
  f.ImageableArea = {e.nImageLeft, e.nImageTop, e.nImageRight, e.nImageBottom};
  if (cap && cap->nCapCustomPaperType == 3) {
    // Tenths of a millimetre become micrometres, in 64 bits so that the product cannot overflow. A
    // printable width of 2970 is 297000, and an entry 320000 wide gets an area from 0 to 297000,
    // while its form size stays 320000.
    const int64_t printable = int64_t{cap->nDevInfo_PrintableWidth} * 100;
    if (printable < e.nWidth) {
      f.ImageableArea.left = 0;
      f.ImageableArea.right = static_cast<LONG>(printable);
    }
  }
  return f;
}

// Runs the checks from the model's lists to the spooler and stops at the first conflict. Skipping
// index `excluded` lets an entry keep its own name; an index outside the list, such as -1, skips
// none.
int CustomPaper_IsNameAccepted(const CmnDevCap* cap, const CustomPaperEntry* list, int count, int excluded,
                               const char16_t* name, HANDLE printer, const CustomPaperData* own) {
  if (!name || !name[0]) return 0;
  if (cap && cap->pPaperSize)
    for (const DevCapPaperSize* t = cap->pPaperSize; t->h.szKeyword[0] && t->h.nValue; ++t)
      if (SameName(t->szDisplay, 48, name, kAny)) return 0;
  // Output paper records are stepped by the size each one states, not by the struct size. The test
  // for a nonzero size also keeps the walk from standing still on one record.
  for (const DevCapOutPaperSize* t = cap ? cap->pOutPaperSize : nullptr; t && t->h.szKeyword[0] && t->h.dwSize;
       t = reinterpret_cast<const DevCapOutPaperSize*>(reinterpret_cast<const BYTE*>(t) + t->h.dwSize))
    if (SameName(t->szDisplay, 48, name, kAny)) return 0;
  for (int i = 0; i < count && list; ++i)
    if (i != excluded && SameName(list[i].szPaperName, 36, name, kAny)) return 0;
  if (!printer) return 1;
  DWORD need = 0, returned = 0;
  // A failed enumeration makes no form a conflict.
  if (!EnumFormsW(printer, 1, nullptr, 0, &need, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 1;
  if (need < sizeof(FORM_INFO_1W)) return 1;
  // Must stay alive through the loop below, since each pName points into it.
  std::vector<BYTE> buffer(need);
  if (!EnumFormsW(printer, 1, buffer.data(), need, &need, &returned)) return 1;
  // Keeps the loop within the records that the buffer can hold.
  returned = std::min<DWORD>(returned, need / sizeof(FORM_INFO_1W));
  for (DWORD i = 0; i < returned; ++i) {
    FORM_INFO_1W f;
    std::memcpy(&f, buffer.data() + i * sizeof f, sizeof f);
    if (!f.pName || !SameName(f.pName, kAny, name, kAny)) continue;
    // A form of this name is no conflict when an entry of `own` carries the name, since the list
    // may have registered it itself.
    bool mine = false;
    for (int k = 0; own && k < CustomPaper_Count(own); ++k)
      mine = mine || SameName(own->entries[k].szPaperName, 36, f.pName, kAny);
    if (!mine) return 0;
  }
  return 1;
}

// The value is written first and the forms follow, deletions before additions. The result tells
// only whether the value was stored: a form that cannot be deleted or added does not change it.
int CustomPaper_Commit(HANDLE printer, int syncForms, const CustomPaperData& opened, const CustomPaperEntry* list,
                       int count) {
  CustomPaperData value;
  std::memset(&value, 0, sizeof value);
  // A negative count stores an empty list, and `list` is not read when nothing is to be stored.
  const int stored = count < 0 ? 0 : count > kCustomPaperMaxStored ? kCustomPaperMaxStored : count;
  value.nCount = static_cast<int16_t>(stored);
  for (int i = 0; i < stored; ++i) {
    value.entries[i] = list[i];
    value.entries[i].szPaperName[35] = 0;
  }
  if (!CustomPaper_Write(printer, &value)) return 0;
  if (!syncForms) return 1;

  const CmnDevCap* cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  // Forms the list registered and no longer needs in that shape, while they
  // are still the list's own registration.
  for (int i = 0; i < CustomPaper_Count(&opened); ++i) {
    char16_t name[36];
    // Old and new entries are turned into forms with the same `cap`, so an area cut to the
    // printable width is cut alike on both sides of the comparison.
    const FORM_INFO_1W was = CustomPaper_FormOf(opened.entries[i], cap, name);
    if (!name[0]) continue;
    bool kept = false;
    for (int k = 0; k < stored; ++k) {
      char16_t other[36];
      const FORM_INFO_1W now = CustomPaper_FormOf(value.entries[k], cap, other);
      kept = kept || (SameName(name, 36, other, 36) && GeometryOf(was) == GeometryOf(now));
    }
    if (kept) continue;
    const std::optional<FormGeometry> form = ReadForm(printer, name);
    // Only a user form whose geometry still equals the old entry's is removed. One that was
    // changed since, or that cannot be read, stays.
    if (form && form->flags == FORM_USER && *form == GeometryOf(was)) DeleteFormW(printer, name);
  }
  // Has to follow the deletions: an entry resized under the same name lost its old form above, so
  // ReadForm finds none and the new size is registered. Run earlier, it would see the old form and
  // skip the entry.
  for (int k = 0; k < stored; ++k) {
    char16_t name[36];
    FORM_INFO_1W f = CustomPaper_FormOf(value.entries[k], cap, name);
    if (!name[0] || ReadForm(printer, name)) continue;
    AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&f));
  }
  return 1;
}
