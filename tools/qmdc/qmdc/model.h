// The model compiler's picture of a model database file: what a source file
// describes and what a dump recovers.  Offsets and layout are decided by the
// compiler; the picture holds only content (and, for files that must be
// malformed on purpose, explicit overrides).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmdc {

enum class Layout { kNodes, kOldNodes, kConstraints };

enum class FieldType {
  kU8, kU16, kI16, kU32, kI32,
  kAText,     // u32 offset of an ANSI text
  kWText,     // u32 offset of a UTF-16 text
  kChars,     // inline ANSI text of `width` bytes
  kWChars,    // inline UTF-16 text of `width` units
  kHex,       // `width` raw bytes
  kI32Array,  // `width` i32 values
  kLink,      // u32 offset of another entry of the node (items' next)
};

struct FieldSpec {
  std::string name;
  uint32_t offset = 0;
  FieldType type = FieldType::kU32;
  uint32_t width = 0;
};

// Fields at or beyond this offset are not at a fixed place: they make up the
// variable tail of an edit-limit record, in the order of their offsets.
constexpr uint32_t kTailField = 0x10000;

// A record kind: a fixed size and the fields a source may name.
struct RecordKind {
  std::string name;
  uint32_t size = 0;
  std::vector<FieldSpec> fields;
  // A record that owns a list of records of another kind: the list follows
  // the record, its count and offset stand in the record at these offsets.
  std::string childKind;
  uint32_t childCountAt = 0;
  uint32_t childListAt = 0;
};

struct Value {
  int64_t number = 0;              // scalars; entry index of a #N reference
  bool isRef = false;              // kLink given as #N
  std::string text;                // ANSI texts (bytes as written)
  std::u16string wtext;            // UTF-16 texts
  std::vector<uint8_t> bytes;      // hex values
  bool isHex = false;              // any field may be given as raw bytes
  std::vector<int64_t> numbers;    // arrays
};

struct Field {
  FieldSpec spec;  // a named field of the kind, or a raw @offset field
  Value value;
};

struct Record {
  const RecordKind* kind = nullptr;
  std::vector<Field> fields;
  std::vector<Record> children;  // of kind->childKind
};

struct Node {
  std::string name;
  uint32_t flags = 0;
  std::optional<Record> inlineRecord;  // at node + 64 (ranges, limits)
  std::vector<Record> entries;         // items or typed records, one kind
  std::optional<Record> defaultRecord; // a record of its own
  std::optional<uint32_t> defaultIndex;
  std::optional<std::string> defaultKeyword;  // resolved to an entry at compile time
  // Overrides for deliberately malformed files.
  std::optional<uint32_t> count;
  std::optional<std::string> nextNode;
  std::optional<uint32_t> nextRaw;
  // A node the dump could not read by kind: header words and body as bytes.
  bool raw = false;
  uint32_t rawFirstItem = 0;
  std::vector<uint8_t> rawBody;
};

struct ConstraintCond {
  std::u16string keyword;
  std::u16string option;
  uint32_t compare = 0;
};

struct ConstraintRule {
  uint32_t type = 0;
  ConstraintCond target;
  ConstraintCond alternative;
  std::vector<ConstraintCond> conditions;
  std::vector<int32_t> tokens;
  std::vector<std::pair<uint32_t, uint32_t>> actions;
  // Counts written instead of the sizes of the lists above.
  std::optional<uint32_t> conditionCount, tokenCount, actionCount;
};

struct ConstraintSet {
  bool present = false;
  std::string version;
  std::string tag = "Ver_Cst";
  std::vector<ConstraintRule> rules;
  std::optional<int64_t> recordCount, conditionTotal, tokenTotal, actionTotal;
  std::optional<uint32_t> recordOffset, conditionOffset, tokenOffset, actionOffset;
};

struct Block {
  std::string model;  // empty for the leading block
  std::optional<uint32_t> tag;        // block tag (model) or first word (leading)
  std::optional<uint32_t> entryWord;  // directory entry word
  std::optional<uint32_t> sizeWord;   // block header size, written as given
  std::vector<Node> nodes;
  ConstraintSet constraints;
};

struct Source {
  Layout layout = Layout::kNodes;
  std::vector<uint8_t> trailer;  // bytes behind a single block
  Block leading;
  std::vector<Block> models;  // a container when not empty
};

constexpr uint32_t kWrappedTag = 0x4353;
constexpr uint32_t kPlainNodeTag = 0x444E;  // "ND": a model block read with its header

}  // namespace qmdc
