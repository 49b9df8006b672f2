// The model data of the device answer mapping: the product line's device
// identifiers, optional units, keyword rows and paper tables.
#pragma once
#include <cstdint>

struct BdcIdRow {
  const char* oid;
  uint32_t value;  // plain: class bit; merged: class number
  uint32_t mask;   // merged: model mask
};
struct BdcOptionRow {
  uint32_t kind;
  const char* name;
  uint32_t needed;
  uint32_t bit;
  uint32_t mask;
};
struct BdcKeywordRow {
  const char* keyword;
  uint32_t cls, option, finisher, hardDisk, mediaPath, mask;
  const char* value;
};
struct BdcCodeRow {
  uint32_t code;
  const char* keyword;
  uint32_t mask;
};
enum BdcMediaTest : uint32_t { kMediaCode = 1, kMediaColour = 2, kMediaSecond = 4 };
struct BdcMediaRow {
  uint32_t tests;
  uint32_t code, colour, second;
  const char* keyword;
  uint32_t mask;
};
template <class Row>
struct BdcTable {
  const Row* rows;
  unsigned count;
};
struct BdcTableSet {
  BdcTable<BdcIdRow> ids;
  BdcTable<BdcOptionRow> options;
  BdcTable<BdcKeywordRow> keywords;
  BdcTable<BdcCodeRow> trays, sizes, entryMedia;
  BdcTable<BdcMediaRow> media;
};
const BdcTableSet& BdcMap_Tables(bool merged);
