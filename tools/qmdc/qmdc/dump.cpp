// Prints what a model database file holds in the source form.  Nodes are read
// by the kind the node table gives their name; a node that does not read
// cleanly that way is printed as raw bytes, so that the dump still compiles
// back to the same file.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "qmdc/kinds.h"
#include "qmdc/qmdc.h"
#include "qmdc/text_escape.h"

namespace qmdc {
namespace {

// Reads a database file back and prints it as source. Dump recognizes the file shape and hands its
// blocks on as Views: pointers with a length that own nothing, so the file's bytes must outlive
// them, and offsets count from the block's start. DumpNodeBlock follows the node chain, has
// DumpStructuredNode print a node and compiles that text again to see that it takes the same room;
// if not, the node goes out as raw bytes. Values the compiler fills in itself, such as zeros and
// chain links, are mostly left out, so the two sides must change together.
struct View {
  const uint8_t* p = nullptr;
  uint32_t size = 0;

  // Takes 64-bit values so that the sum of two 32-bit ones cannot wrap: 0xfffffff0 + 0x20 stays
  // above any size. An empty range at the very end is inside.
  bool Has(uint64_t at, uint64_t n) const { return at + n <= size; }
  uint32_t U32(uint64_t at) const {
    if (!Has(at, 4)) throw Error("the file ends inside a record");
    return uint32_t{p[at]} | uint32_t{p[at + 1]} << 8 | uint32_t{p[at + 2]} << 16 | uint32_t{p[at + 3]} << 24;
  }
  // Reads n bytes, at most 8, lowest first, without a sign; callers cast to the signed type where
  // the field has one.
  uint64_t N(uint64_t at, uint32_t n) const {
    if (!Has(at, n)) throw Error("the file ends inside a record");
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v |= uint64_t{p[at + i]} << (8 * i);
    return v;
  }
  // Offsets read through the result count from `at`, as they do in a block compiled on its own.
  View Sub(uint64_t at, uint64_t n) const {
    if (!Has(at, n)) throw Error("a block reaches past the end of the file");
    return View{p + at, static_cast<uint32_t>(n)};
  }
  // A NUL-terminated text inside the view.
  bool AText(uint32_t at, std::string* out) const {
    // The 64-bit index lets the loop end even near the largest size. An offset past the end, or a
    // text that runs to the end without a NUL, gives false.
    for (uint64_t i = at; i < size; ++i)
      if (!p[i]) {
        out->assign(reinterpret_cast<const char*>(p + at), i - at);
        return true;
      }
    return false;
  }
  // On false, `out` may hold the units read so far, so it counts only when the result is true.
  bool WText(uint32_t at, std::u16string* out) const {
    out->clear();
    for (uint64_t i = at; i + 1 < size; i += 2) {
      char16_t u = static_cast<char16_t>(p[i] | p[i + 1] << 8);
      if (!u) return true;
      out->push_back(u);
    }
    return false;
  }
};

std::string Hex(const uint8_t* p, size_t n) {
  std::string s = "hex:";
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02x", p[i]);
    s += b;
  }
  return s;
}

std::string Num(int64_t v) { return std::to_string(v); }
std::string HexNum(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof(b), "0x%x", v);
  return b;
}

// Has to agree with the compiler's function of the same name, or fields would be read with another
// width than they are written. The default covers the 32-bit numbers, and the texts and links,
// which are offsets.
uint32_t NaturalSize(const FieldSpec& f) {
  switch (f.type) {
    case FieldType::kU8: return 1;
    case FieldType::kU16:
    case FieldType::kI16: return 2;
    case FieldType::kChars:
    case FieldType::kHex: return f.width;
    case FieldType::kWChars: return 2 * f.width;
    case FieldType::kI32Array: return 4 * f.width;
    default: return 4;
  }
}

// Entry offsets of the node, used to print links as #index.
struct NodeContext {
  std::vector<uint32_t> entries;
};

// Prints the fields that are not zero; the compiler starts from a zeroed record, so the others
// need no mention. The caller must have checked that kind.size bytes lie in the view at `at`,
// because bytes are read here without a check. `autoLink` is the link value the compiler would
// fill in by itself.
std::string DumpFields(const View& v, uint32_t at, const RecordKind& kind, const NodeContext& ctx,
                       uint32_t autoLink) {
  std::string out;
  // Marks the bytes that are accounted for by a field; what is left over and not zero is printed
  // at the end by offset.
  std::vector<bool> covered(kind.size, false);
  // The count and offset of an owned list are written with the list.
  if (!kind.childKind.empty())
    for (uint32_t i = 0; i < 4; ++i) covered[kind.childCountAt + i] = covered[kind.childListAt + i] = true;
  for (const FieldSpec& f : kind.fields) {
    if (f.offset >= kTailField) continue;  // DumpTail
    const uint32_t n = NaturalSize(f);
    for (uint32_t i = 0; i < n; ++i) covered[f.offset + i] = true;
    const uint64_t p = uint64_t{at} + f.offset;
    const uint8_t* bytes = v.p + p;
    bool zero = true;
    for (uint32_t i = 0; i < n; ++i) zero = zero && bytes[i] == 0;
    std::string value;
    switch (f.type) {
      case FieldType::kU8:
      case FieldType::kU16:
      case FieldType::kU32:
        if (!zero) value = Num(static_cast<int64_t>(v.N(p, n)));
        break;
      case FieldType::kI16:
        // The cast brings the sign back: ff ff prints as -1.
        if (!zero) value = Num(static_cast<int16_t>(v.N(p, 2)));
        break;
      case FieldType::kI32:
        if (!zero) value = Num(static_cast<int32_t>(v.U32(p)));
        break;
      case FieldType::kAText: {
        const uint32_t ptr = v.U32(p);
        std::string s;
        // An offset of 0 means no text. One that leads to no terminated text is printed as its
        // four raw bytes, which the compiler stores unchanged.
        if (ptr && v.AText(ptr, &s)) value = QuoteAnsi(s);
        else if (ptr) value = Hex(bytes, 4);
        break;
      }
      case FieldType::kWText: {
        const uint32_t ptr = v.U32(p);
        std::u16string s;
        if (ptr && v.WText(ptr, &s)) value = QuoteWide(s);
        else if (ptr) value = Hex(bytes, 4);
        break;
      }
      case FieldType::kLink: {
        const uint32_t ptr = v.U32(p);
        // Left out when the compiler would chain the same way. Any other value must be said, even
        // 0, or the compiler would put its own link there.
        if (ptr == autoLink) break;
        value = Num(ptr);
        // A link to the start of an entry becomes #index, which still holds when the compiler
        // places that entry elsewhere.
        for (size_t k = 0; k < ctx.entries.size(); ++k)
          if (ctx.entries[k] == ptr) value = "#" + Num(static_cast<int64_t>(k));
        break;
      }
      case FieldType::kChars:
      case FieldType::kWChars: {
        if (zero) break;
        const uint32_t unit = f.type == FieldType::kChars ? 1 : 2;
        uint32_t len = 0;
        while (len < f.width && v.N(p + unit * len, unit)) ++len;
        // As a text, bytes behind the first NUL would be lost. So "ab", NUL, "c" is printed as hex
        // over the full width, while "ab" followed by zeros is a text.
        bool restZero = true;
        for (uint32_t i = unit * len; i < n; ++i) restZero = restZero && bytes[i] == 0;
        if (!restZero) {
          value = Hex(bytes, n);
        } else if (unit == 1) {
          value = QuoteAnsi(std::string(reinterpret_cast<const char*>(bytes), len));
        } else {
          std::u16string s;
          for (uint32_t i = 0; i < len; ++i) s.push_back(static_cast<char16_t>(v.N(p + 2 * i, 2)));
          value = QuoteWide(s);
        }
        break;
      }
      case FieldType::kHex: {
        if (zero) break;
        // Zeros at the end come back by themselves. At least one byte is left, since the field is
        // not all zero.
        uint32_t len = n;
        while (len && !bytes[len - 1]) --len;
        value = Hex(bytes, len);
        break;
      }
      case FieldType::kI32Array: {
        if (zero) break;
        // The same for whole values: 5, 0, 7, 0, 0 is printed as 5,0,7.
        uint32_t len = f.width;
        while (len && !v.U32(p + 4 * (len - 1))) --len;
        for (uint32_t i = 0; i < len; ++i) value += (i ? "," : "") + Num(static_cast<int32_t>(v.U32(p + 4 * i)));
        break;
      }
    }
    if (!value.empty()) out += " " + f.name + "=" + value;
  }
  // Bytes no field names.
  for (uint32_t i = 0; i < kind.size;) {
    // A run starts at a nonzero byte that no field covers and ends at a zero, a covered byte or
    // the record's end. Bytes 01 02 00 03 at 20 give @20=hex:0102 and @23=hex:03.
    if (covered[i] || !v.p[at + i]) {
      ++i;
      continue;
    }
    uint32_t j = i;
    while (j < kind.size && !covered[j] && v.p[at + j]) ++j;
    out += " @" + Num(i) + "=" + Hex(v.p + at + i, j - i);
    i = j;
  }
  return out;
}

// The variable tail of an edit-limit record at `at`; false when it does not
// lie in the block.
bool DumpTail(const View& v, uint64_t at, std::string* out) {
  // In the order the tables have in the file, the same as the slots in WriteTail. On false, `out`
  // may already have some attributes, so the caller has to drop it.
  static const char* const kNames[4] = {"letters", "digits", "symbols", "dbcs"};
  for (int table = 0; table < 4; ++table) {
    if (!v.Has(at, 8)) return false;
    const uint32_t mode = v.U32(at), count = v.U32(at + 4);
    // The count is in characters: 5 symbols take 10 bytes. The product is made in 64 bits, so a
    // large count cannot wrap past the check below.
    const uint64_t bytes = uint64_t{count} * (table == 2 ? 2 : 1);
    if (!v.Has(at + 8, bytes)) return false;
    const uint8_t* p = v.p + at + 8;
    if (mode) *out += std::string(" ") + kNames[table] + "-mode=" + Num(mode);
    if (count) {
      bool plain = true;  // printable without NULs: as a text
      std::u16string wide;
      for (uint64_t i = 0; i < bytes; i += (table == 2 ? 2 : 1)) {
        const uint16_t u = table == 2 ? static_cast<uint16_t>(p[i] | p[i + 1] << 8) : p[i];
        plain = plain && u != 0;
        wide.push_back(u);
      }
      std::string value;
      // A NUL inside would not survive as a text, so such a table is printed as hex.
      if (!plain) value = Hex(p, bytes);
      else if (table == 2) value = QuoteWide(wide);
      else value = QuoteAnsi(std::string(reinterpret_cast<const char*>(p), bytes));
      *out += std::string(" ") + kNames[table] + "=" + value;
    }
    // The next table has no offset of its own; it starts right behind this one's characters.
    at += 8 + bytes;
  }
  for (const char* name : {"check", "length-check"}) {
    if (!v.Has(at, 20)) return false;
    // Zeros at the end are dropped, and a record of zeros is not printed at all, as the compiler
    // writes it anyway.
    uint32_t len = 5;
    while (len && !v.U32(at + 4 * (len - 1))) --len;
    std::string list;
    for (uint32_t i = 0; i < len; ++i) list += (i ? "," : "") + Num(static_cast<int32_t>(v.U32(at + 4 * i)));
    if (len) *out += std::string(" ") + name + "=" + list;
    at += 20;
  }
  return true;
}

bool HasTail(const RecordKind& kind) {
  for (const FieldSpec& f : kind.fields)
    if (f.offset >= kTailField) return true;
  return false;
}

// Reads the entry's first word as a text offset, whatever its kind; empty when it is 0 or leads to
// no text.
std::string KeywordAt(const View& v, uint32_t at) {
  std::string s;
  uint32_t ptr = v.U32(at);
  if (ptr && v.AText(ptr, &s)) return s;
  return {};
}

// One node of a node block in the structured form, or false when it does not
// read cleanly by its kind.
bool DumpStructuredNode(const View& v, uint32_t o, bool old, const std::string& name, const RecordKind* inlined,
                        std::ostringstream& out) {
  const uint32_t headerSize = old ? 40 : 52;
  const uint32_t first = v.U32(o + 32);
  const uint32_t flags = old ? 0 : v.U32(o + 44);
  const uint32_t count = v.U32(o + headerSize);
  const uint32_t defaultAt = old ? 0 : v.U32(o + headerSize + 4);
  const uint32_t table = v.U32(o + headerSize + (old ? 4 : 8));
  // The node's name alone decides by which record kind its entries are read.
  const NodeShape shape = old ? ShapeOfOldNode(name) : ShapeOfNode(name);
  // Without a kind the entries cannot be read; the caller then prints raw bytes. The checks that
  // follow refuse what the structured form cannot express, such as a table offset with a count of
  // 0, where the compiler would write 0.
  if (count && !shape.entries) return false;
  if (count && (!v.Has(table, uint64_t{4} * count))) return false;
  if (!count && table) return false;
  NodeContext ctx;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t e = v.U32(table + 4 * i);
    // This check is what lets DumpFields read the entries directly. The offsets are collected
    // before anything is printed because links and the default may point to later entries.
    if (!v.Has(e, shape.entries->size)) return false;
    ctx.entries.push_back(e);
  }
  const bool items = count && shape.entries == &ItemKind();
  // The compiler derives this word, so another value would be lost in the structured form.
  if (first != (items ? ctx.entries[0] : 0)) return false;
  // 64 is the 52-byte header and the 12-byte descriptor; older nodes are never passed an inline
  // kind.
  if (inlined && !v.Has(uint64_t{o} + 64, inlined->size)) return false;

  std::string head = "  node " + QuoteAnsi(name);
  if (flags) head += " flags=" + HexNum(flags);
  std::string defaultLine;
  if (defaultAt) {
    size_t j = 0;
    while (j < ctx.entries.size() && ctx.entries[j] != defaultAt) ++j;
    if (j < ctx.entries.size()) {
      const std::string kw = KeywordAt(v, ctx.entries[j]);
      // The compiler takes the first entry with the keyword, so the keyword is used only if this
      // entry is that one. If entries 0 and 1 share a keyword and 1 is the default, default=#1 is
      // printed.
      size_t firstWithKw = 0;
      while (firstWithKw < j && KeywordAt(v, ctx.entries[firstWithKw]) != kw) ++firstWithKw;
      head += !kw.empty() && firstWithKw == j ? " default=" + QuoteAnsi(kw) : " default=#" + Num(static_cast<int64_t>(j));
    } else {
      // The default lies outside the table, so it is a record of its own, read as an item when the
      // name gives no entry kind.
      const RecordKind& k = shape.entries ? *shape.entries : ItemKind();
      if (!v.Has(defaultAt, k.size)) return false;
      defaultLine = "    default-record " + k.name + DumpFields(v, defaultAt, k, ctx, 0) + "\n";
    }
  }
  // From here on a false result can leave part of the node in `out`; the caller uses the text only
  // on success.
  out << head << "\n";
  if (inlined) {
    std::string fields = DumpFields(v, o + 64, *inlined, ctx, 0);
    if (HasTail(*inlined) && !DumpTail(v, uint64_t{o} + 64 + inlined->size, &fields)) return false;
    out << "    inline " << inlined->name << fields << "\n";
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The link the compiler would write: to the next item, or 0 at the last one. For other kinds
    // it is 0.
    const uint32_t autoLink = items ? (i + 1 < count ? ctx.entries[i + 1] : 0) : 0;
    out << "    " << shape.entries->name << DumpFields(v, ctx.entries[i], *shape.entries, ctx, autoLink) << "\n";
    if (shape.entries->childKind.empty()) continue;
    const RecordKind& child = *FindKind(shape.entries->childKind);
    const uint32_t n = v.U32(ctx.entries[i] + shape.entries->childCountAt);
    const uint32_t list = v.U32(ctx.entries[i] + shape.entries->childListAt);
    // Count and list offset must both be zero or both be set, as the compiler writes them, and the
    // whole list must lie in the view before its records are read.
    if ((n == 0) != (list == 0) || !v.Has(list, uint64_t{child.size} * n)) return false;
    for (uint32_t k = 0; k < n; ++k)
      out << "      - " << child.name << DumpFields(v, list + child.size * k, child, ctx, 0) << "\n";
  }
  out << defaultLine << "  end\n";
  return true;
}

void DumpNodeBlock(const View& v, bool old, std::ostringstream& out) {
  const uint32_t headerSize = old ? 40 : 52;
  const uint32_t end = v.U32(4);
  uint32_t o = 8;
  // An offset of 0 ends the chain. A node must start before the block's stated end and have its
  // full header inside the view.
  while (o && o < end && v.Has(o, headerSize)) {
    std::string name;
    // A name of 32 characters has no terminator, so the field's width ends it too.
    uint32_t len = 0;
    while (len < 32 && v.p[o + len]) ++len;
    name.assign(reinterpret_cast<const char*>(v.p + o), len);
    const uint32_t next = v.U32(o + (old ? 36 : 48));
    // A node reaches to the next one if that lies further on inside the view, otherwise to the end
    // of the view. This is the room its printed form is measured against, and the extent of its
    // raw bytes.
    const uint32_t regionEnd = next > o && next <= v.size ? next : v.size;
    // Edit-field nodes may also be plain range nodes.
    const RecordKind* inlined = old ? nullptr : ShapeOfNode(name).inlined;
    // The first candidate may be null, which means a node without an inline record.
    std::vector<const RecordKind*> candidates{inlined};
    if (inlined && HasTail(*inlined)) candidates.push_back(FindKind("range"));
    std::ostringstream node;
    bool ok = false;
    for (const RecordKind* candidate : candidates) {
      // Drops what a failed candidate has printed.
      node.str("");
      try {
        ok = DumpStructuredNode(v, o, old, name, candidate, node);
        // The node as printed must take the room it takes in the file (up to
        // the alignment of the next node); otherwise something of it, such as
        // inline data of a node the node table does not know, would be lost.
        if (ok) {
          // Compiles the node as the only one of a block of its own, so that its size can be taken
          // without its neighbours.
          const Bytes alone = CompileText(std::string("layout ") + (old ? "old-nodes" : "nodes") + "\nleading\n" +
                                          node.str() + "end\n");
          // The 8 bytes are the block header. If the node compiles to 133 bytes and the next one
          // starts 136 further on, the 3 left over are alignment and it passes; 4 would not. The
          // last node has to match exactly.
          const uint64_t length = alone.size() - 8, room = uint64_t{regionEnd} - o;
          ok = length <= room && (next > o && next < end ? room - length < 4 : room == length);
        }
      } catch (const Error&) {
        // A read past the end or text that does not compile means just that this reading does not
        // fit, not that the dump fails.
        ok = false;
      }
      if (ok) break;
    }
    if (ok) {
      out << node.str();
    } else {
      out << "  node " << QuoteAnsi(name);
      // The raw form repeats the header words that the compiler cannot know, flags and first item,
      // and gives everything behind the header as hex.
      if (!old && v.U32(o + 44)) out << " flags=" << HexNum(v.U32(o + 44));
      out << " first=" << v.U32(o + 32);
      if (regionEnd > o + headerSize) out << " raw=" << Hex(v.p + o + headerSize, regionEnd - o - headerSize);
      out << "\n";
    }
    if (next <= o) break;  // the chain ends (or would go back)
    o = next;
  }
}

// Prints a 132-byte condition under the attribute names the caller gives, since a rule has two of
// them side by side. Empty strings and a zero compare word are left out.
std::string CondAttrs(const View& v, uint32_t at, const char* kw, const char* opt, const char* cmp) {
  std::string s;
  // Stops at a NUL or after 32 units, because a full field has no terminator.
  auto wide = [&](uint32_t p) {
    std::u16string t;
    for (uint32_t i = 0; i < 32; ++i) {
      char16_t u = static_cast<char16_t>(v.N(p + 2 * i, 2));
      if (!u) break;
      t.push_back(u);
    }
    return t;
  };
  std::u16string k = wide(at), o = wide(at + 64);
  uint32_t c = v.U32(at + 128);
  if (!k.empty()) s += std::string(" ") + kw + "=" + QuoteWide(k);
  if (!o.empty()) s += std::string(" ") + opt + "=" + QuoteWide(o);
  if (c) s += std::string(" ") + cmp + "=" + Num(c);
  return s;
}

void DumpConstraintBlock(const View& v, std::ostringstream& out) {
  if (!v.Has(0, 240)) throw Error("the constraint block is shorter than its header");
  const int32_t n = static_cast<int32_t>(v.U32(0));
  const uint32_t recordAt = v.U32(4), conditionAt = v.U32(16), tokenAt = v.U32(28), actionAt = v.U32(40);
  const int32_t conditionTotal = static_cast<int32_t>(v.U32(12)), tokenTotal = static_cast<int32_t>(v.U32(24)),
                actionTotal = static_cast<int32_t>(v.U32(36));
  // The signs are tested first: a negative count would turn into a huge product. The products are
  // 64-bit, so they cannot wrap.
  if (n < 0 || conditionTotal < 0 || tokenTotal < 0 || actionTotal < 0 || !v.Has(recordAt, uint64_t{292} * n) ||
      !v.Has(conditionAt, uint64_t{132} * conditionTotal) || !v.Has(tokenAt, uint64_t{4} * tokenTotal) ||
      !v.Has(actionAt, uint64_t{8} * actionTotal))
    throw Error("the constraint data does not fit its block");
  // The tag may fill its 8 bytes without a NUL, hence the bounded length.
  std::string tag(reinterpret_cast<const char*>(v.p + 48), strnlen(reinterpret_cast<const char*>(v.p + 48), 8));
  std::string version(reinterpret_cast<const char*>(v.p + 112), strnlen(reinterpret_cast<const char*>(v.p + 112), 128));
  out << "  constraints version=" << QuoteAnsi(version);
  if (tag != "Ver_Cst") out << " tag=" << QuoteAnsi(tag);
  // Totals and offsets as the compiler lays them out; anything else is said.
  uint64_t sc = 0, st = 0, sa = 0;
  // Rules hold counts but no positions. If the counts add up to the totals checked above, the
  // running indexes below stay inside the arrays.
  for (int32_t i = 0; i < n; ++i) {
    sc += v.N(recordAt + 292ull * i + 4, 1);
    st += v.U32(recordAt + 292ull * i + 12);
    sa += v.N(recordAt + 292ull * i + 284, 1);
  }
  if (sc != static_cast<uint64_t>(conditionTotal) || st != static_cast<uint64_t>(tokenTotal) ||
      sa != static_cast<uint64_t>(actionTotal))
    throw Error("the constraint records do not fit their totals");
  // Where the compiler would put the arrays; an offset is printed only if it differs. With 2 rules
  // the conditions are expected at 240 + 584 = 824.
  const uint32_t autoRecord = 240, autoCondition = autoRecord + 292 * n, autoToken = autoCondition + 132 * conditionTotal,
                 autoAction = autoToken + 4 * tokenTotal;
  if (recordAt != autoRecord) out << " record-offset=" << recordAt;
  if (conditionAt != autoCondition) out << " condition-offset=" << conditionAt;
  if (tokenAt != autoToken) out << " token-offset=" << tokenAt;
  if (actionAt != autoAction) out << " action-offset=" << actionAt;
  out << "\n";
  // These run on from rule to rule: if the first rule has 2 conditions, the second starts with
  // condition 2.
  uint32_t c = 0, t = 0, a = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t r = recordAt + 292 * i;
    const uint32_t cc = static_cast<uint32_t>(v.N(r + 4, 1)), tc = v.U32(r + 12), ac = static_cast<uint32_t>(v.N(r + 284, 1));
    out << "  rule type=" << v.U32(r) << CondAttrs(v, r + 20, "keyword", "option", "compare")
        << CondAttrs(v, r + 152, "keyword2", "option2", "compare2") << "\n";
    for (uint32_t k = 0; k < cc; ++k, ++c)
      out << "    if" << CondAttrs(v, conditionAt + 132 * c, "keyword", "option", "compare") << "\n";
    if (tc) {
      out << "    tokens";
      for (uint32_t k = 0; k < tc; ++k, ++t) out << " " << static_cast<int32_t>(v.U32(tokenAt + 4 * t));
      out << "\n";
    }
    for (uint32_t k = 0; k < ac; ++k, ++a)
      out << "    action code=" << v.U32(actionAt + 8 * a) << " argument=" << v.U32(actionAt + 8 * a + 4) << "\n";
    out << "  end\n";
  }
}

void DumpBlock(const View& v, Layout layout, std::ostringstream& out) {
  if (layout == Layout::kConstraints) DumpConstraintBlock(v, out);
  else DumpNodeBlock(v, layout == Layout::kOldNodes, out);
}

}  // namespace

// Tries the shapes in turn: a constraint block known by its tag, a single block whose size word
// fits the file, and otherwise a leading block with a directory of models.
std::string Dump(const Bytes& file, Layout layout) {
  const View v{file.data(), static_cast<uint32_t>(file.size())};
  if (file.size() > 0xFFFFFFFEull) throw Error("file too large");
  std::ostringstream out;
  out << "layout " << LayoutName(layout) << "\n";
  // Eight bytes take in the NUL behind the seven characters, so a longer tag does not match; 56 is
  // 48 + 8.
  if (v.size >= 56 && std::memcmp(v.p + 48, "Ver_Cst", 8) == 0) {
    out << "leading\n";
    DumpBlock(v, layout, out);
    out << "end\n";
    return out.str();
  }
  const uint32_t h1 = v.U32(4);
  // A size word equal to the file size means one block; 5 less means a block with a 5-byte
  // trailer, as 1000 in a file of 1005. The test for at least 5 keeps the subtraction from
  // wrapping.
  if (h1 == v.size || (v.size >= 5 && h1 == v.size - 5)) {
    if (h1 != v.size) out << "trailer " << Hex(v.p + h1, 5) << "\n";
    out << "leading";
    if (v.U32(0) && layout != Layout::kConstraints) out << " tag=" << HexNum(v.U32(0));
    out << "\n";
    DumpBlock(v.Sub(0, h1), layout, out);
    out << "end\n";
    return out.str();
  }
  out << "leading";
  if (v.U32(0)) out << " tag=" << HexNum(v.U32(0));
  out << "\n";
  // In a constraint container the leading part is a bare 8-byte header, so it has no rules to
  // print.
  if (layout != Layout::kConstraints) DumpBlock(v.Sub(0, h1), layout, out);
  out << "end\n";
  // The directory starts where the leading block ends.
  uint64_t e = h1;
  while (e < v.size) {
    const uint32_t word = v.U32(e);
    const uint32_t c = v.U32(e + 4);
    std::u16string name;
    for (uint32_t i = 0; i < 64; ++i) {
      char16_t u = static_cast<char16_t>(v.N(e + 72 + 2 * i, 2));
      if (!u) break;
      name.push_back(u);
    }
    std::string ascii;
    for (char16_t u : name) {
      if (u >= 0x80) throw Error("model names are ASCII");
      ascii.push_back(static_cast<char>(u));
    }
    // In a wrapped block these are the wrapper's two words, otherwise the first two words of the
    // block itself.
    const uint32_t tag = v.U32(c), size = v.U32(uint64_t{c} + 4);
    // Makes `e` grow by at least 208 each time round, so the loop ends, and keeps size - 8 below
    // from wrapping.
    if (c < e + 200 || size < 8) throw Error("the directory does not move forward");
    out << "model " << QuoteAnsi(ascii);
    const uint32_t defaultTag = layout == Layout::kConstraints ? kWrappedTag : kPlainNodeTag;
    if (tag != defaultTag) out << " tag=" << HexNum(tag);
    if (word != 1) out << " entry=" << word;
    out << "\n";
    // Skips the wrapper, so that offsets count from the inner block; a plain block keeps its first
    // 8 bytes, which are its own header.
    if (tag == kWrappedTag) DumpBlock(v.Sub(uint64_t{c} + 8, size - 8), layout, out);
    else DumpBlock(v.Sub(c, size), layout, out);
    out << "end\n";
    // The next entry follows the block directly; the sum is 64-bit and cannot wrap back to an
    // earlier entry.
    e = uint64_t{c} + size;
  }
  return out.str();
}

}  // namespace qmdc
