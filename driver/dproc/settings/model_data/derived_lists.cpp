// Option lists whose members the model decides: colour destinations, the
// binding edges of portrait and landscape printing, pure black and the colour
// simulation profiles; and the staple and punch positions of the capability
// record.
#include <cstring>
#include <vector>

#include "context/ctx_heap.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_data/derived_lists.h"
#include "model_data/node_texts.h"
#include "model_data/model_data_internal.h"

namespace md {

// The capacity counts whole records, the list's bytes divided by the record size: 400 bytes of
// 96-byte records give 4. It includes the place of the closing empty record, which is why the
// builders fill at most capacity - 1. A kind with record size 0 leaves the capacity at its
// default, and a null context or an id outside the table gives a default ref that callers test
// before use.
ListRef List(ModelContext* ctx, BuiltinList id) {
  ListRef ref;
  if (!ctx || id >= kBuiltinListCount) return ref;
  const BuiltinListDef& def = kBuiltinLists[id];
  ref.list = Ctx_OptionList(ctx, id);
  ref.recordSize = ListKind_RecordSize(def.kind);
  if (ref.recordSize) ref.capacity = BuiltinList_Bytes(def) / ref.recordSize;
  return ref;
}

// Steps in bytes, because a record can be longer than OptionRecord when text or profile fields
// follow the head; indexing an OptionRecord array would land inside a record. The index is not
// checked, so callers keep it below the capacity.
OptionRecord* At(const ListRef& ref, size_t index) {
  return reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(ref.list) + index * ref.recordSize);
}

void FillRebuilt(QmdFile* file, const ListRef& ref, size_t index, const char* keyword, int32_t value, DWORD textW) {
  OptionRecord* r = At(ref, index);
  memset(r, 0, ref.recordSize);
  // RecList_CountRecords steps by this field, and a size below the head would end its walk, so it
  // has to be set again after the memset.
  r->size = static_cast<uint32_t>(ref.recordSize);
  CopyAnsi(r->keyword, sizeof r->keyword, keyword);
  r->value = value;
  r->icon = kOptionIconWarning;
  // Kinds whose records have no text field report 0 units and get no text.
  if (size_t units = Option_TextUnits(ref.recordSize)) ReadText(file, textW, Option_Text(r), units);
}

}  // namespace md

using md::ListRef;

namespace {

struct KeyValue {
  const char* key;
  int32_t value;
};

// Rebuilds a list from a node's items whose keys are in `table`, in item
// order, up to `most` records (and never past the list's room).
void BuildFromKeys(QmdFile* file, const ListRef& ref, const char* node, const KeyValue* table, size_t tableSize,
                   size_t most) {
  if (!ref) return;
  // Clearing comes before the node lookup, so a model without the node ends up with an empty list.
  // A caller that wants to keep the old members must test for the node first, as
  // Qmd_LoadPureBlackList does.
  memset(ref.list, 0, ref.capacity * ref.recordSize);
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) return;
  // Keeps the last record empty as the end of the list: with room for 4 records, a request for 4
  // is cut to 3.
  if (most > ref.capacity - 1) most = ref.capacity - 1;
  size_t filled = 0;
  Qmd_WalkEntries(file, offset, [&](DWORD, DWORD entry) {
    if (filled >= most) return false;
    QmdItem item{};
    char key[128];
    if (!entry || !Qmd_ReadItem(file, entry, &item) || !md::ReadKey(file, item, key, sizeof key)) return true;
    for (size_t i = 0; i < tableSize; ++i) {
      // An item whose key is not in the table is skipped without advancing `filled`, so the stored
      // records stay contiguous. The order comes from the file; the table supplies just the value.
      if (Qmd_KeyEquals(key, table[i].key)) {
        md::FillRebuilt(file, ref, filled++, key, table[i].value, item.textW);
        break;
      }
    }
    return true;
  });
}

}  // namespace

// Selects one of the two built-in records by the model's first item and puts it at the front.
// Kinds other than 1, 2 and 4, an unusable list or an absent node return 0 with the list
// unchanged. Once the list has been cleared the result is 1, even if no item matched and the list
// stays empty.
int32_t Qmd_LoadDestinations(QmdFile* file, uint16_t kind) {
  BuiltinList id;
  const char* node;
  switch (kind) {
    case 1: id = BL_Text_Destination, node = "Text_Destination"; break;
    case 2: id = BL_Img_Destination, node = "Img_Destination"; break;
    case 4: id = BL_Graph_Destination, node = "Graph_Destination"; break;
    default: return 0;
  }
  const ListRef ref = md::List(Ctx_Current(), id);
  if (!ref) return 0;
  const size_t saved = 2;
  std::vector<uint8_t> copy(ref.list ? saved * ref.recordSize : 0);
  if (ref.capacity < saved) return 0;
  // The copy must be taken before the memset below, as the walk takes the chosen record from it.
  // The capacity test above guarantees that two records can be read.
  memcpy(copy.data(), ref.list, copy.size());
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) return 0;
  memset(ref.list, 0, saved * ref.recordSize);
  // The list holds two records; only the first may be filled, the second
  // always ends the list.
  Qmd_WalkEntries(file, offset, [&](DWORD j, DWORD entry) {
    if (j + 1 >= saved) return false;
    QmdItem item{};
    char key[128];
    if (!entry || !Qmd_ReadItem(file, entry, &item) || !md::ReadKey(file, item, key, sizeof key)) return true;
    // Either saved record may match: if the first item names the second record, that one moves to
    // position 0 with its value and other fields intact.
    for (size_t s = 0; s < saved; ++s) {
      auto* from = reinterpret_cast<OptionRecord*>(copy.data() + s * ref.recordSize);
      char kw[33];
      md::FixedName(from->keyword, sizeof from->keyword, kw);
      if (!kw[0] || !Qmd_KeyEquals(key, kw)) continue;
      OptionRecord* r = md::At(ref, j);
      memcpy(r, from, ref.recordSize);
      r->size = static_cast<uint32_t>(ref.recordSize);
      r->mark = 0;
      r->icon = kOptionIconWarning;
      // Without a text in the item, the text from the saved record stays.
      if (item.textW) md::ReadText(file, item.textW, Option_Text(r), Option_TextUnits(ref.recordSize));
      break;
    }
    return true;
  });
  return 1;
}

// The two tables share one value range, 0 to 7, without overlap, so a value alone tells the edge
// and the orientation: 6 is the top short edge in portrait, 2 the top long edge in landscape.
void Qmd_LoadBindingEdgeLists(QmdFile* file) {
  static const KeyValue kPortrait[] = {
      {"LongEdgeLeft", 0}, {"LongEdgeRight", 1}, {"ShortEdgeTop", 6}, {"ShortEdgeBottom", 7}};
  static const KeyValue kLandscape[] = {
      {"LongEdgeTop", 2}, {"LongEdgeBottom", 3}, {"ShortEdgeLeft", 4}, {"ShortEdgeRight", 5}};
  ModelContext* ctx = Ctx_Current();
  BuildFromKeys(file, md::List(ctx, BL_LeftBindingEdgeList), "BindingEdge_PRN_Portrait", kPortrait, 4, 4);
  BuildFromKeys(file, md::List(ctx, BL_TopBindingEdgeList), "BindingEdge_PRN_Landscape", kLandscape, 4, 4);
}

void Qmd_LoadPureBlackList(QmdFile* file) {
  static const KeyValue kPureBlack[] = {{"OT_Auto", 0}, {"OT_PureBlack_OFF", 1}, {"OT_PureBlack_ON", 2}};
  // BuildFromKeys clears the list before it looks for the node; this test keeps the existing
  // members when the model has no such node.
  if (!md::FindNode(file, "ColAdj_PureBlack", nullptr, nullptr)) return;
  BuildFromKeys(file, md::List(Ctx_Current(), BL_ColAdj_PureBlack), "ColAdj_PureBlack", kPureBlack, 3, 3);
}

// ---------------------------------------------------------------------------

RecordListView* RecList_Init(RecordListView* view, OptionRecord* first) {
  if (!view) return view;
  view->records = first;
  // The closing record is counted too: three named records give 4, so valid positions are 0 to 3
  // and the last of them is the terminator. A null list gives 0.
  view->count = first ? RecList_CountRecords(first) + 1 : 0;
  return view;
}

int32_t RecList_CountRecords(const OptionRecord* first) {
  if (!first) return 0;
  int32_t n = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(first);
  // Each record says its own size; a size smaller than the head ends the walk.
  for (;;) {
    const auto* r = reinterpret_cast<const OptionRecord*>(p);
    if (!r->keyword[0] || r->size < sizeof(OptionRecord)) return n;
    ++n;
    p += r->size;
  }
}

// Takes the first record's size for the whole list, so the view works just for lists with records
// of one size.
static size_t Stride(const RecordListView* view) { return view->records ? view->records->size : 0; }

int32_t RecList_Find(const RecordListView* view, const char* keyword) {
  if (!view || !view->records || !keyword) return -1;
  // Stops before the last position, so the closing record is never reported as a match.
  for (int32_t i = 0; i + 1 < view->count; ++i) {
    const OptionRecord* r = RecList_At(view, i);
    char kw[33];
    md::FixedName(r->keyword, sizeof r->keyword, kw);
    if (Qmd_KeyEquals(kw, keyword)) return i;
  }
  return -1;
}

bool RecList_IsValidIndex(const RecordListView* view, int32_t position) {
  return view && view->records && position >= 0 && position < view->count;
}

OptionRecord* RecList_At(const RecordListView* view, int32_t position) {
  if (!view || !view->records) return nullptr;
  // An invalid position gives the address right behind the last counted record, not null. Callers
  // that write through the result must check the position first, as the remove and insert
  // functions do.
  if (position < 0 || position >= view->count) position = view->count;
  return reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(view->records) + size_t(position) * Stride(view));
}

// Moves the following records one place forward and clears the head of the last one. The view's
// count is not lowered: it stands for the places in use at RecList_Init, so a following insert can
// fill the freed place. An invalid position changes nothing and also returns true.
bool RecList_RemoveAt(RecordListView* view, int32_t position) {
  if (!RecList_IsValidIndex(view, position)) return true;
  const size_t stride = Stride(view);
  for (int32_t i = position; i + 1 < view->count; ++i) memcpy(RecList_At(view, i), RecList_At(view, i + 1), stride);
  memset(RecList_At(view, view->count - 1), 0, sizeof(OptionRecord));
  return true;
}

bool RecList_InsertAt(RecordListView* view, int32_t position, const OptionRecord* record) {
  if (!RecList_IsValidIndex(view, position) || !record) return true;
  const size_t stride = Stride(view);
  // Runs from the end so that no record is overwritten before it has been moved. The content of
  // the last place is dropped, so the caller frees a place first; after RecList_RemoveAt the
  // dropped record is an empty one.
  for (int32_t i = view->count - 1; i > position; --i) memcpy(RecList_At(view, i), RecList_At(view, i - 1), stride);
  // A shorter record copies just its own bytes and a longer one is cut at the stride, so the next
  // record stays intact.
  memcpy(RecList_At(view, position), record, record->size < stride ? record->size : stride);
  return true;
}

int32_t RecList_LastIndex(const RecordListView* view) { return view ? view->count - 1 : -1; }

// Works in one of two ways. With bCapColAdj_Simu_Order set, the node decides order and membership;
// otherwise the built-in order stays, profiles named in the auto list are taken out and the texts
// are loaded.
void Qmd_LoadSimulationProfiles(QmdFile* file) {
  ModelContext* ctx = Ctx_Current();
  const ListRef ref = md::List(ctx, BL_ColAdj_SimulationProf);
  if (!ref || !ctx->devCap) return;
  RecordListView view;
  RecList_Init(&view, ref.list);
  if (view.count <= 0) return;
  const size_t stride = Stride(&view);
  // The view steps by the first record's own size and the ref by the table's record size; if they
  // differed, the two would address different bytes.
  if (stride != ref.recordSize) return;

  if (ctx->devCap->bCapColAdj_Simu_Order) {
    QmdNodeDescriptor d{};
    const DWORD offset = md::FindNode(file, "ColAdj_SimulationProf", nullptr, &d);
    if (!offset) return;
    std::vector<uint8_t> saved(stride);
    Qmd_WalkEntries(file, offset, [&](DWORD i, DWORD entry) {
      QmdItem item{};
      char key[128];
      if (!entry || !Qmd_ReadItem(file, entry, &item) || !md::ReadKey(file, item, key, sizeof key)) return true;
      const int32_t at = RecList_Find(&view, key);
      if (at < 0) return true;
      OptionRecord* r = RecList_At(&view, at);
      // The text is read before the move, so it travels with the record.
      md::ReadText(file, item.textW, Option_Text(r), Option_TextUnits(stride));
      // Item i's profile moves to position i; a position at or behind the
      // terminator is never written, so the list keeps its end.
      const int32_t to = static_cast<int32_t>(i);
      // With A, B, C in the list and C, A in the node, item 0 finds C at 2 and moves it to 0,
      // giving C, A, B; item 1 then finds A already at 1. The search runs anew for each item
      // because moves shift positions.
      if (at != to && to < view.count - 1) {
        memcpy(saved.data(), r, stride);
        RecList_RemoveAt(&view, at);
        RecList_InsertAt(&view, to, reinterpret_cast<OptionRecord*>(saved.data()));
      }
      return true;
    });
    // Standard profiles behind the named ones go; the first downloaded
    // profile (and everything behind it) stays.
    const int32_t n = static_cast<int32_t>(d.count < uint32_t(view.count) ? d.count : uint32_t(view.count));
    const bool profileRecords = stride == sizeof(ProfileOptionRecord);
    // The index stays at n, since each removal pulls the next record into that place. In the
    // example above the count is 4 and n is 2, so one step removes B. The `downloaded` field is
    // read just when the stride shows that the records have it.
    for (int32_t steps = view.count - 1 - n; steps > 0; --steps) {
      OptionRecord* r = RecList_At(&view, n);
      if (!r->keyword[0]) break;
      if (profileRecords && reinterpret_cast<ProfileOptionRecord*>(r)->downloaded != 0) break;
      RecList_RemoveAt(&view, n);
    }
    return;
  }

  const ListRef autoList = md::List(ctx, BL_SimulationAutoList);
  if (autoList) {
    // The inner loop repeats the search until the name is gone, so duplicates of a profile are
    // removed as well.
    for (size_t i = 0; md::At(autoList, i)->keyword[0] && i + 1 < autoList.capacity; ++i) {
      char kw[33];
      md::FixedName(md::At(autoList, i)->keyword, 32, kw);
      int32_t at;
      while ((at = RecList_Find(&view, kw)) >= 0) RecList_RemoveAt(&view, at);
    }
  }
  Qmd_LoadOptionTexts(file, "ColAdj_SimulationProf", ref.list, ref.recordSize, 55);
}

int32_t CmnDevCap_ApplyStaplePunchPositions(CmnDevCap* cap) {
  if (!cap || cap->bCapBindingEdge) return 1;  // four binding edges: positions stay
  ModelContext* ctx = Ctx_Current();
  // Without a context both position tables are passed as null.
  Qmd_FillStaplePunchEntries(cap, ctx ? ctx->staplePositions : nullptr, ctx ? ctx->punchPositions : nullptr);
  return 1;
}
