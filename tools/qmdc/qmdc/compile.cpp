// Lays out a model database file from its picture.  The layout is a pure
// function of the content: nodes in source order, each followed by its entry
// table, its records and then its texts, so that a dump compiles back to the
// same bytes.
#include <algorithm>
#include <cstring>
#include <map>

#include "qmdc/kinds.h"
#include "qmdc/qmdc.h"

namespace qmdc {
namespace {

// Builds the bytes of a database file by appending to a growing buffer and patching words in it
// once the offsets they hold are known. Compile picks the file shape and sends the blocks through
// CompileNodeBlock or CompileConstraintBlock. In a node block, WriteRecord stores plain values at
// once but queues texts and links, which are resolved after the node's entries are placed; the
// chain from node to node is patched last. A block is built in its own Buffer, so the offsets
// inside it count from the block's start, not from the file's.
constexpr uint32_t kNodeHeader = 52, kNodeDescriptor = 12, kOldHeader = 40, kOldDescriptor = 8;
// A condition is two 32-unit UTF-16 strings and a word: 64 + 64 + 4 = 132 bytes. A record holds
// two of these, at 20 and at 152, and its action count at 284.
constexpr uint32_t kCstHeader = 240, kCstRecord = 292, kCstCondition = 132;

// Positions are handed out as offsets, not pointers, so they stay valid when the vector grows. The
// Put methods do not grow the buffer or check bounds: the range must have been reserved before.
class Buffer {
 public:
  uint32_t size() const { return static_cast<uint32_t>(b_.size()); }
  // Pads first, then appends n zero bytes and returns where they start. At size 61 with align 4 it
  // pads to 64 and returns 64. Because the bytes are zero, whatever the callers leave unset reads
  // as 0, and texts get their terminator for free.
  uint32_t Reserve(uint32_t n, uint32_t align = 1) {
    Pad(align);
    uint32_t at = size();
    b_.resize(b_.size() + n, 0);
    return at;
  }
  // Alignment counts from the start of this buffer, that is, of the block being built.
  void Pad(uint32_t align) {
    while (align > 1 && b_.size() % align) b_.push_back(0);
  }
  void Put(uint32_t at, const void* data, size_t n) { std::memcpy(b_.data() + at, data, n); }
  void Put32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Writes the low n bytes, lowest first, whatever the byte order of the host. A negative number
  // cast to 64 bits comes out right: -2 in two bytes is fe ff.
  void PutN(uint32_t at, uint64_t v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) b_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Gives a mutable reference so that the compile functions can move the bytes out as their last
  // step.
  Bytes& bytes() { return b_; }

 private:
  Bytes b_;
};

// Bytes a field takes inside its record. Texts and links take 4, since the record holds an offset
// there; for the array types the width counts units, so a kWChars field of width 32 takes 64
// bytes. The dump has a function of the same name that must agree with this one.
uint32_t NaturalSize(const FieldSpec& f) {
  switch (f.type) {
    case FieldType::kU8: return 1;
    case FieldType::kU16:
    case FieldType::kI16: return 2;
    case FieldType::kU32:
    case FieldType::kI32:
    case FieldType::kAText:
    case FieldType::kWText:
    case FieldType::kLink: return 4;
    case FieldType::kChars:
    case FieldType::kHex: return f.width;
    case FieldType::kWChars: return 2 * f.width;
    case FieldType::kI32Array: return 4 * f.width;
  }
  return 0;
}

// A text waiting for its place: `at` is the 4-byte slot that will receive the offset. The field
// pointer leads into the source record, which must outlive the list.
struct PendingText {
  uint32_t at;
  bool wide;
  const Field* field;
};

// A link waiting for the entry offsets; like PendingText, it points into the source record.
struct PendingLink {
  uint32_t at;
  const Value* value;
};

// Writes one record at `at`; texts and links are written once their targets
// are placed.
void WriteRecord(Buffer& buf, uint32_t at, const Record& rec, const std::string& where,
                 std::vector<PendingText>& texts, std::vector<PendingLink>& links) {
  std::vector<const Field*> fields;
  for (const Field& f : rec.fields) fields.push_back(&f);
  // Texts are queued, and so later placed, in the order of their slots, however the source orders
  // the fields. Fields with the same offset keep their source order, so the result stays a
  // function of the source.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Field* a, const Field* b) { return a->spec.offset < b->spec.offset; });
  const uint32_t size = rec.kind->size;
  for (const Field* f : fields) {
    const FieldSpec& s = f->spec;
    const Value& v = f->value;
    if (s.offset >= kTailField) continue;  // written by WriteTail
    const uint32_t natural = NaturalSize(s);
    // A hex value has its own length and may be shorter than the field; the rest stays zero.
    const uint32_t width = v.isHex ? static_cast<uint32_t>(v.bytes.size()) : natural;
    // Added in 64 bits so that a large offset cannot wrap. In a 32-byte record, a 4-byte field at
    // 30 gives 34 and is refused.
    if (uint64_t{s.offset} + width > size)
      throw Error(where + ": field '" + s.name + "' does not fit a " + rec.kind->name + " record");
    const uint32_t p = at + s.offset;
    // Hex goes in as it stands, whatever the field's type, and is not queued as a text or link.
    // The dump relies on this for text offsets that lead to no text. A natural size of 0 sets no
    // limit of its own, leaving the record's end as the bound.
    if (v.isHex) {
      if (width > natural && natural != 0)
        throw Error(where + ": field '" + s.name + "' takes at most " + std::to_string(natural) + " bytes");
      if (width) buf.Put(p, v.bytes.data(), width);
      continue;
    }
    switch (s.type) {
      case FieldType::kU8:
      case FieldType::kU16:
      case FieldType::kI16:
      case FieldType::kU32:
      case FieldType::kI32: buf.PutN(p, static_cast<uint64_t>(v.number), natural); break;
      case FieldType::kAText:
      // The slot stays 0 until PlaceTexts knows where the text lies.
      case FieldType::kWText: texts.push_back({p, s.type == FieldType::kWText, f}); break;
      // Links wait because an entry may point to one that is placed after it.
      case FieldType::kLink: links.push_back({p, &v}); break;
      case FieldType::kChars:
        // A text of exactly the field's width is allowed and then has no terminator; a shorter one
        // is followed by the zeros of the reserved record.
        if (v.text.size() > s.width) throw Error(where + ": text of '" + s.name + "' is longer than its field");
        buf.Put(p, v.text.data(), v.text.size());
        break;
      case FieldType::kWChars:
        if (v.wtext.size() > s.width) throw Error(where + ": text of '" + s.name + "' is longer than its field");
        for (size_t i = 0; i < v.wtext.size(); ++i) buf.PutN(p + 2 * static_cast<uint32_t>(i), v.wtext[i], 2);
        break;
      case FieldType::kHex: break;
      case FieldType::kI32Array:
        // Fewer values than the width are fine: the missing ones at the end stay 0.
        if (v.numbers.size() > s.width) throw Error(where + ": too many values for '" + s.name + "'");
        for (size_t i = 0; i < v.numbers.size(); ++i)
          buf.PutN(p + 4 * static_cast<uint32_t>(i), static_cast<uint64_t>(v.numbers[i]), 4);
        break;
    }
  }
}

// The variable tail of an edit-limit record, right behind its fixed part.
void WriteTail(Buffer& buf, const Record& rec, const std::string& where) {
  // Tail fields carry slot numbers counted from kTailField instead of record offsets: 0 to 7 are
  // the mode and the characters of the four tables in turn, 8 and 9 the two check records.
  auto find = [&](uint32_t slot) -> const Field* {
    for (const Field& f : rec.fields)
      if (f.spec.offset == kTailField + slot) return &f;
    return nullptr;
  };
  // A table without fields is still written, as a zero mode and a zero count, because a reader
  // finds the next table by stepping over this one.
  for (uint32_t table = 0; table < 4; ++table) {
    const Field* mode = find(2 * table);
    const Field* chars = find(2 * table + 1);
    Bytes payload;
    uint32_t count = 0;
    if (chars && chars->value.isHex) {
      payload = chars->value.bytes;
      // The count is in characters, and table 2 holds two-byte units: six hex bytes there count as
      // 3, in the other tables as 6.
      count = static_cast<uint32_t>(payload.size()) / (table == 2 ? 2 : 1);
    } else if (chars && table == 2) {
      for (char16_t u : chars->value.wtext) payload.push_back(u & 0xFF), payload.push_back(u >> 8);
      count = static_cast<uint32_t>(chars->value.wtext.size());
    } else if (chars) {
      payload.assign(chars->value.text.begin(), chars->value.text.end());
      count = static_cast<uint32_t>(payload.size());
    }
    // Can be reached with hex input alone, since the text form adds two bytes per unit.
    if (table == 2 && payload.size() % 2) throw Error(where + ": symbols are UTF-16 units");
    // Reserved without alignment, as the tail is packed right behind the record. So WriteTail must
    // run before anything else is reserved after that record.
    const uint32_t at = buf.Reserve(8 + static_cast<uint32_t>(payload.size()));
    buf.Put32(at, mode && !mode->value.isHex ? static_cast<uint32_t>(mode->value.number) : 0);
    buf.Put32(at + 4, count);
    if (!payload.empty()) buf.Put(at + 8, payload.data(), payload.size());
  }
  // Both check records take their 20 bytes even when the source gives none; values left out at the
  // end stay 0.
  for (uint32_t check = 8; check < 10; ++check) {
    const Field* f = find(check);
    const uint32_t at = buf.Reserve(20);
    if (!f) continue;
    if (f->value.numbers.size() > 5) throw Error(where + ": a check record has five values");
    for (size_t i = 0; i < f->value.numbers.size(); ++i)
      buf.Put32(at + 4 * static_cast<uint32_t>(i), static_cast<uint32_t>(f->value.numbers[i]));
  }
}

// Asks the kind, not the fields the source gave: a record of such a kind has a tail even if no
// tail field is set, at least 4 * 8 + 2 * 20 = 72 bytes.
bool HasTail(const RecordKind& kind) {
  for (const FieldSpec& f : kind.fields)
    if (f.offset >= kTailField) return true;
  return false;
}

// Appends the texts in queue order and patches their slots. An empty text still takes its
// terminator, so its slot is not 0 and differs from that of a text that was never given. Equal
// texts are not shared.
void PlaceTexts(Buffer& buf, const std::vector<PendingText>& texts) {
  for (const PendingText& t : texts) {
    uint32_t at;
    if (t.wide) {
      const std::u16string& s = t.field->value.wtext;
      // Room for the units and a two-byte terminator, on an even offset: a text of two units takes
      // 6 bytes.
      at = buf.Reserve(static_cast<uint32_t>(2 * (s.size() + 1)), 2);
      for (size_t i = 0; i < s.size(); ++i) buf.PutN(at + 2 * static_cast<uint32_t>(i), s[i], 2);
    } else {
      const std::string& s = t.field->value.text;
      at = buf.Reserve(static_cast<uint32_t>(s.size() + 1));
      buf.Put(at, s.data(), s.size());
    }
    buf.Put32(t.at, at);
  }
}

// Tells whether the source sets the field starting at this offset itself. Derived words (counts,
// list offsets, chain links) are filled in just where this is false, so that a given value wins.
bool HasFieldAt(const Record& r, uint32_t offset) {
  for (const Field& f : r.fields)
    if (f.spec.offset == offset) return true;
  return false;
}

// The keyword is the text field at offset 0; an entry without one, or with raw bytes there, yields
// an empty string.
std::string KeywordOf(const Record& r) {
  for (const Field& f : r.fields)
    if (f.spec.offset == 0 && f.spec.type == FieldType::kAText && !f.value.isHex) return f.value.text;
  return {};
}

// Items of a command entry: the value's length with its terminator and the
// chain to the next item, unless the source gives them.
void ChainCommandItems(Buffer& buf, uint32_t list, const std::vector<Record>& items, uint32_t size) {
  for (size_t k = 0; k < items.size(); ++k) {
    const uint32_t at = list + size * static_cast<uint32_t>(k);
    const Record& item = items[k];
    if (!HasFieldAt(item, 32)) {
      // The length counts the terminator: "on" gives 3. An item without a text value gets 0.
      uint32_t length = 0;
      for (const Field& f : item.fields)
        if (f.spec.offset == 36 && !f.value.isHex) length = static_cast<uint32_t>(f.value.text.size()) + 1;
      buf.Put32(at + 32, length);
    }
    // The items lie side by side, so the next one starts at `at + size`; 0 ends the chain.
    if (!HasFieldAt(item, 40)) buf.Put32(at + 40, k + 1 < items.size() ? at + size : 0);
  }
}

// The name field is the first 32 bytes of the node header, with another word right behind it. A
// name of 32 characters fills it without a terminator.
void CheckName(const std::string& name, const std::string& where) {
  if (name.size() > 32) throw Error(where + ": node names have at most 32 characters");
}

// Places the nodes one after another, then patches what needs later positions: links and texts at
// the end of their node, the node chain and the block header at the end of the block. The order of
// the Reserve calls is the file layout; changing it changes the bytes and breaks the round trip
// with the dump.
Bytes CompileNodeBlock(const Block& block, Layout layout, uint32_t firstWord) {
  const bool old = layout == Layout::kOldNodes;
  const uint32_t headerSize = old ? kOldHeader : kNodeHeader;
  const uint32_t descriptorSize = old ? kOldDescriptor : kNodeDescriptor;
  Buffer buf;
  // Room for the first word and the block size, filled in last. As nothing else can start at
  // offset 0, a 0 can stand for "none" in offsets.
  buf.Reserve(8);
  std::vector<uint32_t> nodeAt;
  std::map<std::string, uint32_t> byName;
  for (const Node& node : block.nodes) {
    const std::string where = "node \"" + node.name + "\"";
    CheckName(node.name, where);
    const uint32_t o = buf.Reserve(headerSize, 4);
    nodeAt.push_back(o);
    // emplace keeps the first node of a name, so a `next` that names a repeated one leads to the
    // first.
    byName.emplace(node.name, o);
    buf.Put(o, node.name.data(), node.name.size());
    // A raw body replaces the descriptor and everything behind it, copied unchanged. Offsets in it
    // are not adjusted, so they hold only while the node keeps its place in the block. The
    // header's link to the next node is still set below.
    if (node.raw) {
      buf.Put32(o + 32, node.rawFirstItem);
      const uint32_t at = buf.Reserve(static_cast<uint32_t>(node.rawBody.size()));
      if (!node.rawBody.empty()) buf.Put(at, node.rawBody.data(), node.rawBody.size());
      if (!old) buf.Put32(o + 44, node.flags);
      continue;
    }
    buf.Reserve(descriptorSize);
    std::vector<PendingText> texts;
    std::vector<PendingLink> links;
    if (node.inlineRecord) {
      if (old) throw Error(where + ": the older node layout has no inline records");
      // Must follow the descriptor without a gap: it starts at node + 52 + 12 = 64, where the dump
      // looks for it.
      const uint32_t at = buf.Reserve(node.inlineRecord->kind->size);
      WriteRecord(buf, at, *node.inlineRecord, where, texts, links);
      if (HasTail(*node.inlineRecord->kind)) WriteTail(buf, *node.inlineRecord, where);
    }
    const uint32_t n = static_cast<uint32_t>(node.entries.size());
    uint32_t table = 0;
    std::vector<uint32_t> entryAt;
    if (n) {
      // The table has a fixed size, so it can go before the entries; its words are filled in as
      // they are placed.
      table = buf.Reserve(4 * n, 4);
      for (uint32_t j = 0; j < n; ++j) {
        const Record& r = node.entries[j];
        // A reader takes one record size for the whole table. Kinds are compared by address, so a
        // kind must be one shared object.
        if (r.kind != node.entries[0].kind) throw Error(where + ": all entries of a node have one kind");
        const uint32_t at = buf.Reserve(r.kind->size, 4);
        entryAt.push_back(at);
        buf.Put32(table + 4 * j, at);
        WriteRecord(buf, at, r, where, texts, links);
        if (!r.children.empty()) {
          const RecordKind* child = FindKind(r.kind->childKind);
          // Children form one array, reserved at once, so that they can be found from the list
          // offset and the child size.
          const uint32_t list = buf.Reserve(child->size * static_cast<uint32_t>(r.children.size()), 4);
          for (size_t k = 0; k < r.children.size(); ++k)
            WriteRecord(buf, list + child->size * static_cast<uint32_t>(k), r.children[k], where, texts, links);
          if (child->name == "command-item") ChainCommandItems(buf, list, r.children, child->size);
          // Without children both words stay 0, which the dump reads as no list.
          if (!HasFieldAt(r, r.kind->childCountAt)) buf.Put32(at + r.kind->childCountAt, static_cast<uint32_t>(r.children.size()));
          if (!HasFieldAt(r, r.kind->childListAt)) buf.Put32(at + r.kind->childListAt, list);
        }
      }
    }
    // The default is a record of its own, an entry given by its index from 0, or the first entry
    // with a given keyword, tried in that order. It stays 0 when the source names none.
    uint32_t defaultAt = 0;
    if (node.defaultRecord) {
      defaultAt = buf.Reserve(node.defaultRecord->kind->size, 4);
      WriteRecord(buf, defaultAt, *node.defaultRecord, where, texts, links);
    } else if (node.defaultIndex) {
      if (*node.defaultIndex >= n) throw Error(where + ": default #" + std::to_string(*node.defaultIndex) + " is no entry");
      defaultAt = entryAt[*node.defaultIndex];
    } else if (node.defaultKeyword) {
      uint32_t j = 0;
      while (j < n && KeywordOf(node.entries[j]) != *node.defaultKeyword) ++j;
      if (j == n) throw Error(where + ": default \"" + *node.defaultKeyword + "\" names no entry");
      defaultAt = entryAt[j];
    }
    // Items are chained in order unless an entry says otherwise.
    const bool items = n && node.entries[0].kind == &ItemKind();
    if (items)
      for (uint32_t j = 0; j < n; ++j)
        if (!HasFieldAt(node.entries[j], 12)) buf.Put32(entryAt[j] + 12, j + 1 < n ? entryAt[j + 1] : 0);
    // Runs after the entries are placed, so a link may point forward. The sign is tested before
    // the cast, and with 3 entries #2 is the last that passes. A link that is not a reference is
    // stored as the number it is.
    for (const PendingLink& l : links) {
      if (l.value->isRef) {
        if (l.value->number < 0 || static_cast<uint64_t>(l.value->number) >= n)
          throw Error(where + ": link #" + std::to_string(l.value->number) + " is no entry");
        buf.Put32(l.at, entryAt[static_cast<size_t>(l.value->number)]);
      } else {
        buf.Put32(l.at, static_cast<uint32_t>(l.value->number));
      }
    }
    // Texts come last in the node, behind the records that refer to them.
    PlaceTexts(buf, texts);
    // Only item nodes have a first item in the header; for the others the word is 0, and the dump
    // refuses the structured form if it is not.
    buf.Put32(o + 32, items ? entryAt[0] : 0);
    const uint32_t d = o + headerSize;
    // A count given in the source replaces the real one here, without changing the table.
    buf.Put32(d, node.count.value_or(n));
    if (old) {
      buf.Put32(d + 4, table);
    } else {
      buf.Put32(o + 44, node.flags);
      buf.Put32(d + 4, defaultAt);
      buf.Put32(d + 8, table);
    }
  }
  // A second pass, because a node may name one further down as its next. Without an explicit next,
  // the chain follows source order and ends with 0.
  const uint32_t nextAt = old ? 36 : 48;
  for (size_t i = 0; i < block.nodes.size(); ++i) {
    const Node& node = block.nodes[i];
    uint32_t next = i + 1 < nodeAt.size() ? nodeAt[i + 1] : 0;
    if (node.nextNode) {
      auto it = byName.find(*node.nextNode);
      if (it == byName.end()) throw Error("node \"" + node.name + "\": next names no node");
      next = it->second;
    } else if (node.nextRaw) {
      next = *node.nextRaw;
    }
    buf.Put32(nodeAt[i] + nextAt, next);
  }
  buf.Put32(0, firstWord);
  // The size includes these 8 bytes. In a container the leading block's size also tells where the
  // directory starts.
  buf.Put32(4, buf.size());
  // bytes() returns a reference, so without the move the block would be copied.
  return std::move(buf.bytes());
}

// Both strings may fill their 32 units, and then have no terminator.
void PutCondition(Buffer& buf, uint32_t at, const ConstraintCond& c) {
  if (c.keyword.size() > 32 || c.option.size() > 32) throw Error("constraint keywords have at most 32 units");
  for (size_t i = 0; i < c.keyword.size(); ++i) buf.PutN(at + 2 * static_cast<uint32_t>(i), c.keyword[i], 2);
  for (size_t i = 0; i < c.option.size(); ++i) buf.PutN(at + 64 + 2 * static_cast<uint32_t>(i), c.option[i], 2);
  buf.Put32(at + 128, c.compare);
}

// Lays out the header and four arrays shared by the rules: records, conditions, tokens and
// actions. A rule stores its counts but not where its parts start; readers find them by adding up
// the counts of the rules before, so the parts must be written in rule order.
Bytes CompileConstraintBlock(const ConstraintSet& set) {
  Buffer buf;
  buf.Reserve(kCstHeader);
  const uint32_t n = static_cast<uint32_t>(set.rules.size());
  uint32_t conditions = 0, tokens = 0, actions = 0;
  for (const ConstraintRule& r : set.rules) {
    conditions += static_cast<uint32_t>(r.conditions.size());
    tokens += static_cast<uint32_t>(r.tokens.size());
    actions += static_cast<uint32_t>(r.actions.size());
  }
  // With 2 rules and 3 conditions, records start at 240, conditions at 240 + 584 = 824 and tokens
  // at 824 + 396 = 1220.
  const uint32_t recordAt = buf.Reserve(kCstRecord * n);
  const uint32_t conditionAt = buf.Reserve(kCstCondition * conditions);
  const uint32_t tokenAt = buf.Reserve(4 * tokens);
  const uint32_t actionAt = buf.Reserve(8 * actions);
  uint32_t c = 0, t = 0, a = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const ConstraintRule& r = set.rules[i];
    const uint32_t at = recordAt + kCstRecord * i;
    const uint32_t cc = r.conditionCount.value_or(static_cast<uint32_t>(r.conditions.size()));
    const uint32_t ac = r.actionCount.value_or(static_cast<uint32_t>(r.actions.size()));
    // These two counts are stored in one byte, unlike the token count.
    if (cc > 255 || ac > 255) throw Error("a constraint rule has at most 255 conditions and 255 actions");
    buf.Put32(at, r.type);
    buf.PutN(at + 4, cc, 1);
    buf.Put32(at + 12, r.tokenCount.value_or(static_cast<uint32_t>(r.tokens.size())));
    PutCondition(buf, at + 20, r.target);
    PutCondition(buf, at + 152, r.alternative);
    buf.PutN(at + 284, ac, 1);
    // The index runs on across the rules and is not reset for the next one.
    for (const ConstraintCond& cond : r.conditions) PutCondition(buf, conditionAt + kCstCondition * c++, cond);
    for (int32_t tok : r.tokens) buf.Put32(tokenAt + 4 * t++, static_cast<uint32_t>(tok));
    for (const auto& act : r.actions) {
      buf.Put32(actionAt + 8 * a, act.first);
      buf.Put32(actionAt + 8 * a + 4, act.second);
      ++a;
    }
  }
  // Totals and offsets given in the source replace the computed ones in the header, but the arrays
  // stay where they were placed.
  buf.Put32(0, static_cast<uint32_t>(set.recordCount.value_or(n)));
  buf.Put32(4, set.recordOffset.value_or(recordAt));
  buf.Put32(12, static_cast<uint32_t>(set.conditionTotal.value_or(conditions)));
  buf.Put32(16, set.conditionOffset.value_or(conditionAt));
  buf.Put32(24, static_cast<uint32_t>(set.tokenTotal.value_or(tokens)));
  buf.Put32(28, set.tokenOffset.value_or(tokenAt));
  buf.Put32(36, static_cast<uint32_t>(set.actionTotal.value_or(actions)));
  buf.Put32(40, set.actionOffset.value_or(actionAt));
  if (set.tag.size() > 8) throw Error("the constraint tag has at most 8 bytes");
  buf.Put(48, set.tag.data(), set.tag.size());
  // The version field runs from 112 to the end of the header at 240, 128 bytes, so 127 characters
  // leave room for the terminator.
  if (set.version.size() > 127) throw Error("the constraint version has at most 127 characters");
  buf.Put(112, set.version.data(), set.version.size());
  return std::move(buf.bytes());
}

// firstWord is not used for constraints, whose first word is the number of rules.
Bytes CompileBlock(const Block& block, Layout layout, uint32_t firstWord) {
  if (layout == Layout::kConstraints) return CompileConstraintBlock(block.constraints);
  return CompileNodeBlock(block, layout, firstWord);
}

}  // namespace

// Without models the file is one block, perhaps with a trailer. With models it is a leading block,
// then a directory entry and a block for each model in turn.
Bytes Compile(const Source& source) {
  if (source.models.empty()) {
    Bytes out = CompileBlock(source.leading, source.layout, source.leading.tag.value_or(0));
    // The trailer is not counted in the block's size word, which is how the dump can tell it from
    // the block.
    out.insert(out.end(), source.trailer.begin(), source.trailer.end());
    return out;
  }
  if (!source.trailer.empty()) throw Error("only a single-block file has a trailer");
  Buffer buf;
  if (source.layout == Layout::kConstraints) {
    // The leading block of a constraint container serves unknown models with
    // no rules: it is the file header alone.
    buf.Reserve(8);
    buf.Put32(0, source.leading.tag.value_or(0));
    buf.Put32(4, 8);
  } else {
    Bytes leading = CompileNodeBlock(source.leading, source.layout, source.leading.tag.value_or(0));
    // The room is reserved before Put runs, so Put sees the buffer after it has grown.
    buf.Put(buf.Reserve(static_cast<uint32_t>(leading.size())), leading.data(), leading.size());
  }
  for (const Block& model : source.models) {
    if (model.model.size() > 63 * 3) throw Error("model \"" + model.model + "\": name too long");
    // The entry is 200 bytes: the name starts at 72 and has 64 units, 72 + 128 = 200, the last of
    // them left as terminator. Its block follows at once.
    const uint32_t e = buf.Reserve(200);
    const uint32_t c = e + 200;
    buf.Put32(e, model.entryWord.value_or(1));
    buf.Put32(e + 4, c);
    std::u16string name;
    for (unsigned char ch : model.model) name.push_back(ch);  // names are ASCII
    if (name.size() > 63) throw Error("model \"" + model.model + "\": names have at most 63 characters");
    for (size_t i = 0; i < name.size(); ++i) buf.PutN(e + 72 + 2 * static_cast<uint32_t>(i), name[i], 2);
    const uint32_t tag =
        model.tag.value_or(source.layout == Layout::kConstraints ? kWrappedTag : kPlainNodeTag);
    // A wrapped block gets 8 bytes in front, the tag and a size that includes them: 100 bytes
    // inside give 108. The offsets inside still count from the block behind the wrapper.
    if (tag == kWrappedTag) {
      Bytes inner = CompileBlock(model, source.layout, 0);
      const uint32_t at = buf.Reserve(8 + static_cast<uint32_t>(inner.size()));
      buf.Put32(at, tag);
      buf.Put32(at + 4, model.sizeWord.value_or(8 + static_cast<uint32_t>(inner.size())));
      buf.Put(at + 8, inner.data(), inner.size());
    } else {
      if (source.layout == Layout::kConstraints)
        throw Error("model \"" + model.model + "\": constraint blocks carry the tag 0x4353");
      // Here there is no wrapper: the tag is the block's own first word, and its own size word
      // serves the directory.
      Bytes inner = CompileNodeBlock(model, source.layout, tag);
      const uint32_t at = buf.Reserve(static_cast<uint32_t>(inner.size()));
      buf.Put(at, inner.data(), inner.size());
      if (model.sizeWord) buf.Put32(at + 4, *model.sizeWord);
    }
  }
  return std::move(buf.bytes());
}

Bytes CompileText(std::string_view text, std::string_view sourceName) { return Compile(Parse(text, sourceName)); }

const char* LayoutName(Layout layout) {
  switch (layout) {
    case Layout::kNodes: return "nodes";
    case Layout::kOldNodes: return "old-nodes";
    case Layout::kConstraints: return "constraints";
  }
  return "nodes";
}

Layout LayoutOfFileName(std::string_view fileName) {
  size_t p = fileName.find_last_of("/\\");
  std::string base(p == std::string_view::npos ? fileName : fileName.substr(p + 1));
  for (char& ch : base)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  if (base == "VORDEX_C.QMD") return Layout::kConstraints;
  if (base == "VORDEX_M.QMD") return Layout::kOldNodes;
  return Layout::kNodes;
}

}  // namespace qmdc
