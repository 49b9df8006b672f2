// The record of model-data lookups that found nothing: every reader of a
// text, command or record by key or number notes here the node, the key and
// the place in the code that asked, when the model has no answer.
//
// Each module keeps its own record (the settings library is compiled into
// every module); when the environment names a file in VX_LOOKUP_MISSES, each
// new miss is also appended to it as one line
// "node<TAB>key<TAB>place<TAB>model", so the misses of every module and
// process reading the same model data land in one list.
#pragma once
#include "lookup_misses/code_place.h"
#include <string>
#include <vector>

#include "winnt.h"

struct LookupMiss {
  std::string node;   // node (or list) that was asked
  std::string key;    // key or number that was not found
  std::string place;  // file:line of the code that asked
  std::string model;  // the current model, when one is loaded
};

// Notes a miss: in this module's record each time it happens, in the shared
// list once for the same node, key, place and model.
void Lookup_Miss(const char* node, const char* key, const CodePlace& where = CodePlace::current());
void Lookup_MissNumber(const char* node, long number,
                       const CodePlace& where = CodePlace::current());

// This module's record, in the order the misses happened (the latest 65536).
std::vector<LookupMiss> Lookup_Misses();

// Names a text block by the node it is filled from, so that an empty entry
// read from it is a miss of that node; a null node forgets the block.
void Lookup_NameTextBlock(HGLOBAL block, const char* node);
// The node a block was named by, or null.
const char* Lookup_TextBlockNode(HGLOBAL block);

// Names a control-text table by the node it was filled from, so that a
// record of it left empty is a miss of that node; a null node forgets it.
inline void Lookup_NameTable(const void* table, const char* node) {
  Lookup_NameTextBlock(const_cast<void*>(table), node);
}
inline const char* Lookup_TableNode(const void* table) { return Lookup_TextBlockNode(const_cast<void*>(table)); }

// The place as "folder/file.cpp:line" (the last two parts of the path).
std::string Lookup_Place(const CodePlace& where);

// Sets what names the model in use for each miss (the model context sets it).
void Lookup_SetModelNamer(std::string (*namer)());
