// Record kinds the compiler knows, and which kind each node name carries.
// Adding a node of a known kind to the sample needs one line in the node
// table of kinds.cpp (the dump reads nodes by that table); a new record kind
// is one entry of the kind table.
#pragma once
#include <string_view>

#include "qmdc/model.h"

namespace qmdc {

// The record kind of that name, or null.
const RecordKind* FindKind(std::string_view name);
const RecordKind& ItemKind();

// How the dump reads a node of a given name.
struct NodeShape {
  const RecordKind* entries = nullptr;  // kind of the entry-table records
  const RecordKind* inlined = nullptr;  // kind of the record at node + 64
};
// The shape of a named node (case ignored); nodes not in the table are read
// as item lists.
NodeShape ShapeOfNode(std::string_view nodeName);
// The same for the older node layout of the command-list file.
NodeShape ShapeOfOldNode(std::string_view nodeName);

}  // namespace qmdc
