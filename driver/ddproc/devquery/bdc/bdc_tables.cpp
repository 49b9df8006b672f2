// The model data of the device answer mapping: the product line's device
// identifiers, optional units, keyword rows and paper tables.
#include <array>
#include <iterator>
#include <string_view>

#include "bdc_tables.h"

namespace {

// ---- Device identifiers under the product line's arc.  Plain set: two
// identifiers per class bit.
const BdcIdRow kPlainIds[] = {
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.1.1", 0x1, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.1.2", 0x1, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.2.1", 0x2, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.2.2", 0x2, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.3.1", 0x4, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.3.2", 0x4, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.4.1", 0x20000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.4.2", 0x20000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.5.1", 0x40000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.5.2", 0x40000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.6.1", 0x80000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.6.2", 0x80000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.7.1", 0x100000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.7.2", 0x100000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.8.1", 0x200000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.8.2", 0x200000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.9.1", 0x400000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.9.2", 0x400000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.10.1", 0x800000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.10.2", 0x800000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.11.1", 0x1000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.11.2", 0x1000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.12.1", 0x2000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.12.2", 0x2000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.13.1", 0x4000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.13.2", 0x4000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.14.1", 0x8000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.14.2", 0x8000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.15.1", 0x10000000, 0},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.1.15.2", 0x10000000, 0},
};
// Fifteen classes with two identifiers each. Every class is a single bit, so one keyword row can
// cover several: the phase row with 0xe0000 covers 0x20000, 0x40000 and 0x80000, the classes of
// the identifiers ending in .4.x, .5.x and .6.x. A new class therefore needs a bit that no other
// class uses, and the count here must change with it. No identifier is the start of another, so
// unlike in the merged set their order decides nothing.
static_assert(std::size(kPlainIds) == 30);

// Merged set: one family per class; longer identifiers of a family come
// before their shorter prefixes, so the longest match decides.
const BdcIdRow kMergedIds[] = {
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.1.2", 1001, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.1.1", 1001, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.1", 1001, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.2.2", 1002, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.2.1", 1002, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.2", 1002, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.3.2", 1003, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.3.1", 1003, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.3", 1003, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.4.2", 1004, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.4.1", 1004, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.4", 1004, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.5.2", 1005, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.5.1", 1005, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.5", 1005, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.6.2", 1006, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.6.1", 1006, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.6", 1006, 1},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.7.2", 1007, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.7.1", 1007, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.7", 1007, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.8.2", 1008, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.8.1", 1008, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.8", 1008, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.9.2", 1009, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.9.1", 1009, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.9", 1009, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.10.2", 1010, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.10.1", 1010, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.10", 1010, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.11.2", 1011, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.11.1", 1011, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.11", 1011, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.12.2", 1012, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.12.1", 1012, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.12", 1012, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.13.2", 1013, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.13.1", 1013, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.13", 1013, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.14.2", 1014, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.14.1", 1014, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.14", 1014, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.15.2", 1015, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.15.1", 1015, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.15", 1015, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.16.2", 1016, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.16.1", 1016, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.16", 1016, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.17.2", 1017, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.17.1", 1017, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.17", 1017, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.18.2", 1018, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.18.1", 1018, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.18", 1018, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.19.2", 1019, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.19.1", 1019, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.19", 1019, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.20.2", 1020, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.20.1", 1020, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.20", 1020, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.21.1", 1021, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.21", 1021, 2},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.22.1", 1022, 8},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.22", 1022, 8},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.23.1", 1023, 8},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.23", 1023, 8},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.24.1", 1024, 4},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.24", 1024, 4},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.25.1", 1025, 4},
    {".1.3.6.1.4.1.52709.1.1.1.2.1.2.25", 1025, 4},
};
// Families 1 to 20 have three rows each and 21 to 25 have two, which makes 70. The class here is a
// plain number, 1001 to 1025, not a bit: 1001 and 1003 share bits, so a class can only be told by
// its whole value. The keyword rows that test it name one class each, in hexadecimal (0x3ef is
// 1007). The last column puts each family in one of four model groups: 1 for 1001 to 1006, 2 for
// 1007 to 1021, 8 for 1022 and 1023, 4 for 1024 and 1025.
static_assert(std::size(kMergedIds) == 70);

// ---- Optional units as the device names them: {kind, name, needed count,
// bit, model mask}.
const BdcOptionRow kPlainOptions[] = {
    {3, "LU-302", 1, 0x8, 0},      {3, "PF-602", 1, 0x10, 0},    {5, "JS-506", 1, 0x20, 0},
    {5, "FS-536", 1, 0x40, 0},     {5, "OT-503", 1, 0x80, 0},    {6, "PK-519", 1, 0x100, 0},
    {6, "PK-520", 1, 0x200, 0},    {6, "SD-511", 1, 0x400, 0},   {6, "SD-512", 1, 0x800, 0},
    {6, "ZU-609", 1, 0x1000, 0},   {6, "PI-507", 1, 0x2000, 0},  {1000, "Bdc_Function_Fax", 1, 0x4000, 0},
    {1000, "Bdc_Function_SecurePrint", 1, 0x8000, 0},              {10, "tpm", 1, 0x10000, 0},
};
// The fourteen bits run from 0x8 to 0x10000 without a gap, one per unit, and kPlainKeywords tests
// these same values: FS-536 sets 0x40, which leads to OpOutTrayUnit6, and the tpm row's 0x10000
// leads to DevTPMStatus_Ena. Changing a bit here means changing the rows that test it there; the
// count alone does not reveal a mismatch.
static_assert(std::size(kPlainOptions) == 14);

// Bit values belong to one table set. SD-511 is 0x400 in the plain rows but 0x4000 here, and
// 0x4000 is the fax bit of the plain rows, so bits gathered with one set must not be tested with
// the other's keywords. The model mask picks rows by the identifier's model group, with 0 for rows
// open to every model: 3 joins groups 1 and 2, 0xc joins 4 and 8. One bit may serve two names, as
// 0x20 does for JS-506 in group 1 and JS-606 in group 4.
const BdcOptionRow kMergedOptions[] = {
    {3, "DB-404", 1, 0x1, 2},      {3, "DB-405", 1, 0x2, 2},       {3, "DB-406", 1, 0x4, 2},
    {3, "LU-302", 1, 0x8, 1},      {3, "PF-602", 1, 0x10, 1},      {5, "JS-506", 1, 0x20, 1},
    {6, "JS-606", 1, 0x20, 4},     {5, "FS-536", 1, 0x40, 1},      {5, "FS-536", 1, 0x40, 0xc},
    {5, "OT-503", 1, 0x80, 1},     {5, "OT-503", 1, 0x80, 4},      {5, "OT-505", 1, 0x100, 2},
    {5, "OT-505", 1, 0x100, 0xc},  {5, "OT-501", 1, 0x200, 2},     {5, "OT-501", 1, 0x200, 0xc},
    {5, "OT-502", 1, 0x400, 2},    {6, "PK-517", 1, 0x800, 2},     {6, "PK-517", 1, 0x800, 0xc},
    {6, "PK-519", 1, 0x1000, 3},   {6, "PK-519", 1, 0x1000, 0xc},  {6, "PK-524", 1, 0x2000, 1},
    {6, "PK-524", 1, 0x2000, 4},   {6, "SD-511", 1, 0x4000, 3},    {6, "SD-511", 1, 0x4000, 0xc},
    {6, "SD-512", 1, 0x8000, 1},   {6, "SD-512", 1, 0x8000, 4},    {6, "ZU-609", 1, 0x10000, 1},
    {6, "ZU-609", 1, 0x10000, 4},  {6, "PI-507", 1, 0x20000, 1},   {6, "PI-507", 1, 0x20000, 4},
    {1000, "Bdc_Function_Fax", 1, 0x40000, 0},                     {1000, "Bdc_Function_SecurePrint", 1, 0x80000, 0},
    {10, "tpm", 1, 0x100000, 0},   {3, "DB-401", 1, 0x200000, 0xc}, {3, "DB-402", 1, 0x400000, 0xc},
    {3, "DB-403", 1, 0x800000, 0xc}, {3, "LU-301", 1, 0x1000000, 0xc}, {3, "LU-305", 1, 0x2000000, 4},
};
// The 38 rows share 26 bits, 0x1 to 0x2000000. Where a name has two rows, such as FS-536 with
// masks 1 and 0xc, both give the same bit and their masks do not overlap, so at most one of them
// applies to a given model. Keep the masks apart when a model group is added to a row.
static_assert(std::size(kMergedOptions) == 38);

// ---- Option keyword rows: the first row whose tests all hold answers.
// Masks: model class, option bits, finisher bits, hard disk, media path (0
// holds always), then the row's model mask (merged set).
const BdcKeywordRow kPlainKeywords[] = {
    {"OpMachinePhase", 0xe0000, 0x0, 0x0, 0, 0, 0x0, "OpMPhase1"},
    {"OpMachinePhase", 0x700000, 0x0, 0x0, 0, 0, 0x0, "OpMPhase2"},
    {"OpMachinePhase", 0x3800000, 0x0, 0x0, 0, 0, 0x0, "OpMPhase3"},
    {"OpMachinePhase", 0x1c000007, 0x0, 0x0, 0, 0, 0x0, "OpMPhase4"},
    {"OpMachinePhase", 0x0, 0x0, 0x0, 0, 0, 0x0, "OpMPhase1"},
    {"OpMachine", 0x1, 0x0, 0x0, 0, 0, 0x0, "OpMachine9"},
    {"OpMachine", 0x2, 0x0, 0x0, 0, 0, 0x0, "OpMachine10"},
    {"OpMachine", 0x4, 0x0, 0x0, 0, 0, 0x0, "OpMachine11"},
    {"OpMachine", 0x20000, 0x0, 0x0, 0, 0, 0x0, "OpMachine1"},
    {"OpMachine", 0x40000, 0x0, 0x0, 0, 0, 0x0, "OpMachine2"},
    {"OpMachine", 0x80000, 0x0, 0x0, 0, 0, 0x0, "OpMachine3"},
    {"OpMachine", 0x100000, 0x0, 0x0, 0, 0, 0x0, "OpMachine1"},
    {"OpMachine", 0x200000, 0x0, 0x0, 0, 0, 0x0, "OpMachine2"},
    {"OpMachine", 0x400000, 0x0, 0x0, 0, 0, 0x0, "OpMachine3"},
    {"OpMachine", 0x800000, 0x0, 0x0, 0, 0, 0x0, "OpMachine1"},
    {"OpMachine", 0x1000000, 0x0, 0x0, 0, 0, 0x0, "OpMachine2"},
    {"OpMachine", 0x2000000, 0x0, 0x0, 0, 0, 0x0, "OpMachine3"},
    {"OpMachine", 0x4000000, 0x0, 0x0, 0, 0, 0x0, "OpMachine1"},
    {"OpMachine", 0x8000000, 0x0, 0x0, 0, 0, 0x0, "OpMachine2"},
    {"OpMachine", 0x10000000, 0x0, 0x0, 0, 0, 0x0, "OpMachine3"},
    {"OpInTrayUnit", 0x0, 0x8, 0x0, 0, 0, 0x0, "OpInTrayUnit3"},
    {"OpInTrayUnit", 0x0, 0x10, 0x0, 0, 0, 0x0, "OpInTrayUnit4"},
    {"OpInTrayUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpInTrayUnit"},
    {"OpOutTrayUnit", 0x0, 0x40, 0x0, 0, 0, 0x0, "OpOutTrayUnit6"},
    {"OpOutTrayUnit", 0x0, 0x20, 0x0, 0, 0, 0x0, "OpOutTrayUnit8"},
    {"OpOutTrayUnit", 0x0, 0x80, 0x0, 0, 0, 0x0, "OpOutTrayUnit7"},
    {"OpOutTrayUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpOutTrayUnit"},
    {"OpPunchKit", 0x0, 0x200, 0x4, 0, 0, 0x0, "OpPunchKit11"},
    {"OpPunchKit", 0x0, 0x200, 0x2, 0, 0, 0x0, "OpPunchKit10"},
    {"OpPunchKit", 0x0, 0x200, 0x10, 0, 0, 0x0, "OpPunchKit12"},
    {"OpPunchKit", 0x0, 0x200, 0x1, 0, 0, 0x0, "OpPunchKit9"},
    {"OpPunchKit", 0x0, 0x100, 0x4, 0, 0, 0x0, "OpPunchKit7"},
    {"OpPunchKit", 0x0, 0x100, 0x2, 0, 0, 0x0, "OpPunchKit6"},
    {"OpPunchKit", 0x0, 0x100, 0x10, 0, 0, 0x0, "OpPunchKit8"},
    {"OpPunchKit", 0x0, 0x100, 0x1, 0, 0, 0x0, "OpPunchKit5"},
    {"OpPunchKit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpPunchKit"},
    {"OpSaddleKit", 0x0, 0x400, 0x0, 0, 0, 0x0, "SaddleKit1"},
    {"OpSaddleKit", 0x0, 0x800, 0x0, 0, 0, 0x0, "SaddleKit2"},
    {"OpSaddleKit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisSaddleKit"},
    {"OpCoverSheetUnit", 0x0, 0x2000, 0x0, 0, 0, 0x0, "OpCoverSheetUnit1"},
    {"OpCoverSheetUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpCoverSheetUnit"},
    {"OpZFoldUnit", 0x0, 0x1000, 0x0, 0, 0, 0x0, "OpZFoldUnit4"},
    {"OpZFoldUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpZFoldUnit"},
    {"OpFAXUnit", 0x0, 0x4000, 0x0, 0, 0, 0x0, "EnaOpFAXKit"},
    {"OpFAXUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpFAXKit"},
    {"OpHDD", 0x0, 0x0, 0x0, 1, 0, 0x0, "EnaOpHDD"},
    {"OpHDD", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpHDD"},
    {"OpFixSecurePrint", 0x0, 0x8000, 0x0, 0, 0, 0x0, "EnaOpFixSecurePrint"},
    {"OpFixSecurePrint", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpFixSecurePrint"},
    {"DevTPMStatus", 0x0, 0x10000, 0x0, 0, 0, 0x0, "DevTPMStatus_Ena"},
    {"DevTPMStatus", 0x0, 0x0, 0x0, 0, 0, 0x0, "DevTPMStatus_Dis"},
};

// In the merged set a hard disk that reports capacity 0 is the absent one,
// hence its reversed values.
const BdcKeywordRow kMergedKeywords[] = {
    {"OpMachinePhase", 0x3ef, 0x0, 0x0, 0, 0, 0x2, "OpMPhase1"},
    {"OpMachinePhase", 0x3f0, 0x0, 0x0, 0, 0, 0x2, "OpMPhase1"},
    {"OpMachinePhase", 0x3f1, 0x0, 0x0, 0, 0, 0x2, "OpMPhase1"},
    {"OpMachinePhase", 0x3f2, 0x0, 0x0, 0, 0, 0x2, "OpMPhase2"},
    {"OpMachinePhase", 0x3f3, 0x0, 0x0, 0, 0, 0x2, "OpMPhase2"},
    {"OpMachinePhase", 0x3f4, 0x0, 0x0, 0, 0, 0x2, "OpMPhase2"},
    {"OpMachinePhase", 0x3f5, 0x0, 0x0, 0, 0, 0x2, "OpMPhase3"},
    {"OpMachinePhase", 0x3f6, 0x0, 0x0, 0, 0, 0x2, "OpMPhase3"},
    {"OpMachinePhase", 0x3f7, 0x0, 0x0, 0, 0, 0x2, "OpMPhase3"},
    {"OpMachinePhase", 0x3f8, 0x0, 0x0, 0, 0, 0x2, "OpMPhase4"},
    {"OpMachinePhase", 0x3f9, 0x0, 0x0, 0, 0, 0x2, "OpMPhase4"},
    {"OpMachinePhase", 0x3fa, 0x0, 0x0, 0, 0, 0x2, "OpMPhase4"},
    {"OpMachinePhase", 0x3fb, 0x0, 0x0, 0, 0, 0x2, "OpMPhase5"},
    {"OpMachinePhase", 0x3fc, 0x0, 0x0, 0, 0, 0x2, "OpMPhase5"},
    {"OpMachinePhase", 0x3fd, 0x0, 0x0, 0, 0, 0x2, "OpMPhase5"},
    {"OpMachinePhase", 0x3e9, 0x0, 0x0, 0, 0, 0x1, "OpMPhase4"},
    {"OpMachinePhase", 0x3ea, 0x0, 0x0, 0, 0, 0x1, "OpMPhase4"},
    {"OpMachinePhase", 0x3eb, 0x0, 0x0, 0, 0, 0x1, "OpMPhase4"},
    {"OpMachinePhase", 0x3ec, 0x0, 0x0, 0, 0, 0x1, "OpMPhase5"},
    {"OpMachinePhase", 0x3ed, 0x0, 0x0, 0, 0, 0x1, "OpMPhase5"},
    {"OpMachinePhase", 0x3ee, 0x0, 0x0, 0, 0, 0x1, "OpMPhase5"},
    {"OpMachinePhase", 0x0, 0x0, 0x0, 0, 0, 0x0, "OpMPhase1"},
    {"OpMachine", 0x3e9, 0x0, 0x0, 0, 0, 0x1, "OpMachine9"},
    {"OpMachine", 0x3ea, 0x0, 0x0, 0, 0, 0x1, "OpMachine10"},
    {"OpMachine", 0x3eb, 0x0, 0x0, 0, 0, 0x1, "OpMachine11"},
    {"OpMachine", 0x3ec, 0x0, 0x0, 0, 0, 0x1, "OpMachine9"},
    {"OpMachine", 0x3ed, 0x0, 0x0, 0, 0, 0x1, "OpMachine10"},
    {"OpMachine", 0x3ee, 0x0, 0x0, 0, 0, 0x1, "OpMachine11"},
    {"OpMachine", 0x3ef, 0x0, 0x0, 0, 0, 0x2, "OpMachine1"},
    {"OpMachine", 0x3f0, 0x0, 0x0, 0, 0, 0x2, "OpMachine2"},
    {"OpMachine", 0x3f1, 0x0, 0x0, 0, 0, 0x2, "OpMachine3"},
    {"OpMachine", 0x3f2, 0x0, 0x0, 0, 0, 0x2, "OpMachine1"},
    {"OpMachine", 0x3f3, 0x0, 0x0, 0, 0, 0x2, "OpMachine2"},
    {"OpMachine", 0x3f4, 0x0, 0x0, 0, 0, 0x2, "OpMachine3"},
    {"OpMachine", 0x3f5, 0x0, 0x0, 0, 0, 0x2, "OpMachine1"},
    {"OpMachine", 0x3f6, 0x0, 0x0, 0, 0, 0x2, "OpMachine2"},
    {"OpMachine", 0x3f7, 0x0, 0x0, 0, 0, 0x2, "OpMachine3"},
    {"OpMachine", 0x3f8, 0x0, 0x0, 0, 0, 0x2, "OpMachine1"},
    {"OpMachine", 0x3f9, 0x0, 0x0, 0, 0, 0x2, "OpMachine2"},
    {"OpMachine", 0x3fa, 0x0, 0x0, 0, 0, 0x2, "OpMachine3"},
    {"OpMachine", 0x3fb, 0x0, 0x0, 0, 0, 0x2, "OpMachine1"},
    {"OpMachine", 0x3fc, 0x0, 0x0, 0, 0, 0x2, "OpMachine2"},
    {"OpMachine", 0x3fd, 0x0, 0x0, 0, 0, 0x2, "OpMachine3"},
    {"OpMachine", 0x400, 0x0, 0x0, 0, 0, 0x4, "OpMachine18"},
    {"OpMachine", 0x401, 0x0, 0x0, 0, 0, 0x4, "OpMachine19"},
    {"OpMachine", 0x3fe, 0x0, 0x0, 0, 0, 0x8, "OpMachine20"},
    {"OpMachine", 0x3ff, 0x0, 0x0, 0, 0, 0x8, "OpMachine21"},
    {"OpMachine", 0x0, 0x0, 0x0, 0, 0, 0x0, "OpMachine1"},
    {"OpInTrayUnit", 0x0, 0x8, 0x0, 0, 0, 0x1, "OpInTrayUnit3"},
    {"OpInTrayUnit", 0x0, 0x10, 0x0, 0, 0, 0x1, "OpInTrayUnit4"},
    {"OpInTrayUnit", 0x0, 0x1000000, 0x0, 0, 0, 0xc, "OpInTrayUnit2"},
    {"OpInTrayUnit", 0x0, 0x2000000, 0x0, 0, 0, 0x4, "OpInTrayUnit5"},
    {"OpInTrayUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpInTrayUnit"},
    {"OpOutTrayUnit", 0x0, 0x40, 0x0, 0, 0, 0x1, "OpOutTrayUnit6"},
    {"OpOutTrayUnit", 0x0, 0x20, 0x0, 0, 0, 0x1, "OpOutTrayUnit8"},
    {"OpOutTrayUnit", 0x0, 0x80, 0x0, 0, 0, 0x1, "OpOutTrayUnit7"},
    {"OpOutTrayUnit", 0x0, 0x100, 0x0, 0, 0, 0x2, "OpOutTrayUnit5"},
    {"OpOutTrayUnit", 0x0, 0x200, 0x0, 0, 0, 0x2, "OpOutTrayUnit1"},
    {"OpOutTrayUnit", 0x0, 0x400, 0x0, 0, 0, 0x2, "OpOutTrayUnit2"},
    {"OpOutTrayUnit", 0x0, 0x200, 0x0, 0, 0, 0xc, "OpOutTrayUnit1"},
    {"OpOutTrayUnit", 0x0, 0x40, 0x0, 0, 0, 0xc, "OpOutTrayUnit6"},
    {"OpOutTrayUnit", 0x0, 0x20, 0x0, 0, 0, 0x4, "OpOutTrayUnit8"},
    {"OpOutTrayUnit", 0x0, 0x80, 0x0, 0, 0, 0x4, "OpOutTrayUnit7"},
    {"OpOutTrayUnit", 0x0, 0x100, 0x0, 0, 0, 0xc, "OpOutTrayUnit5"},
    {"OpOutTrayUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpOutTrayUnit"},
    {"OpPunchKit", 0x0, 0x2000, 0x4, 0, 0, 0x1, "OpPunchKit15"},
    {"OpPunchKit", 0x0, 0x2000, 0x2, 0, 0, 0x1, "OpPunchKit14"},
    {"OpPunchKit", 0x0, 0x2000, 0x10, 0, 0, 0x1, "OpPunchKit16"},
    {"OpPunchKit", 0x0, 0x2000, 0x1, 0, 0, 0x1, "OpPunchKit13"},
    {"OpPunchKit", 0x0, 0x1000, 0x4, 0, 0, 0x3, "OpPunchKit7"},
    {"OpPunchKit", 0x0, 0x1000, 0x2, 0, 0, 0x3, "OpPunchKit6"},
    {"OpPunchKit", 0x0, 0x1000, 0x10, 0, 0, 0x3, "OpPunchKit8"},
    {"OpPunchKit", 0x0, 0x1000, 0x1, 0, 0, 0x3, "OpPunchKit5"},
    {"OpPunchKit", 0x0, 0x800, 0x4, 0, 0, 0x2, "OpPunchKit3"},
    {"OpPunchKit", 0x0, 0x800, 0x2, 0, 0, 0x2, "OpPunchKit2"},
    {"OpPunchKit", 0x0, 0x800, 0x10, 0, 0, 0x2, "OpPunchKit4"},
    {"OpPunchKit", 0x0, 0x800, 0x1, 0, 0, 0x2, "OpPunchKit1"},
    {"OpPunchKit", 0x0, 0x800, 0x2, 0, 0, 0xc, "OpPunchKit2"},
    {"OpPunchKit", 0x0, 0x800, 0x4, 0, 0, 0xc, "OpPunchKit3"},
    {"OpPunchKit", 0x0, 0x800, 0x1, 0, 0, 0xc, "OpPunchKit1"},
    {"OpPunchKit", 0x0, 0x800, 0x10, 0, 0, 0xc, "OpPunchKit4"},
    {"OpPunchKit", 0x0, 0x1000, 0x2, 0, 0, 0xc, "OpPunchKit6"},
    {"OpPunchKit", 0x0, 0x1000, 0x4, 0, 0, 0xc, "OpPunchKit7"},
    {"OpPunchKit", 0x0, 0x1000, 0x1, 0, 0, 0xc, "OpPunchKit5"},
    {"OpPunchKit", 0x0, 0x1000, 0x10, 0, 0, 0xc, "OpPunchKit8"},
    {"OpPunchKit", 0x0, 0x2000, 0x2, 0, 0, 0x4, "OpPunchKit14"},
    {"OpPunchKit", 0x0, 0x2000, 0x4, 0, 0, 0x4, "OpPunchKit15"},
    {"OpPunchKit", 0x0, 0x2000, 0x1, 0, 0, 0x4, "OpPunchKit13"},
    {"OpPunchKit", 0x0, 0x2000, 0x10, 0, 0, 0x4, "OpPunchKit16"},
    {"OpPunchKit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpPunchKit"},
    {"OpInTrayDBUnit", 0x0, 0x1, 0x0, 0, 0, 0x2, "OpInTrayDBUnit4"},
    {"OpInTrayDBUnit", 0x0, 0x2, 0x0, 0, 0, 0x2, "OpInTrayDBUnit5"},
    {"OpInTrayDBUnit", 0x0, 0x4, 0x0, 0, 0, 0x2, "OpInTrayDBUnit6"},
    {"OpInTrayDBUnit", 0x0, 0x200000, 0x0, 0, 0, 0xc, "OpInTrayDBUnit1"},
    {"OpInTrayDBUnit", 0x0, 0x400000, 0x0, 0, 0, 0xc, "OpInTrayDBUnit2"},
    {"OpInTrayDBUnit", 0x0, 0x800000, 0x0, 0, 0, 0xc, "OpInTrayDBUnit3"},
    {"OpInTrayDBUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpInTrayDBUnit"},
    {"OpSaddleKit", 0x0, 0x4000, 0x0, 0, 0, 0x3, "SaddleKit1"},
    {"OpSaddleKit", 0x0, 0x8000, 0x0, 0, 0, 0x1, "SaddleKit2"},
    {"OpSaddleKit", 0x0, 0x4000, 0x0, 0, 0, 0xc, "SaddleKit1"},
    {"OpSaddleKit", 0x0, 0x8000, 0x0, 0, 0, 0x4, "SaddleKit2"},
    {"OpSaddleKit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisSaddleKit"},
    {"OpCoverSheetUnit", 0x0, 0x20000, 0x0, 0, 0, 0x1, "OpCoverSheetUnit1"},
    {"OpCoverSheetUnit", 0x0, 0x20000, 0x0, 0, 0, 0x4, "OpCoverSheetUnit1"},
    {"OpCoverSheetUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpCoverSheetUnit"},
    {"OpZFoldUnit", 0x0, 0x10000, 0x0, 0, 0, 0x1, "OpZFoldUnit4"},
    {"OpZFoldUnit", 0x0, 0x10000, 0x0, 0, 0, 0x4, "OpZFoldUnit4"},
    {"OpZFoldUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpZFoldUnit"},
    {"OpFAXUnit", 0x0, 0x40000, 0x0, 0, 0, 0x0, "EnaOpFAXKit"},
    {"OpFAXUnit", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpFAXKit"},
    {"OpHDD", 0x0, 0x0, 0x0, 1, 0, 0x0, "DisOpHDD"},
    {"OpHDD", 0x0, 0x0, 0x0, 0, 0, 0x0, "EnaOpHDD"},
    {"OpFixSecurePrint", 0x0, 0x80000, 0x0, 0, 0, 0x0, "EnaOpFixSecurePrint"},
    {"OpFixSecurePrint", 0x0, 0x0, 0x0, 0, 0, 0x0, "DisOpFixSecurePrint"},
    {"DevTPMStatus", 0x0, 0x100000, 0x0, 0, 0, 0x0, "DevTPMStatus_Ena"},
    {"DevTPMStatus", 0x0, 0x0, 0x0, 0, 0, 0x0, "DevTPMStatus_Dis"},
};

// ---- Input trays by the device's tray number.
const BdcCodeRow kPlainTrays[] = {{1, "InTray1", 0},   {2, "InTray2", 0},   {3, "InTray3", 0},
                                  {4, "InTray4", 0},   {5, "InTrayLCT", 0}, {6, "InTrayLCT", 0},
                                  {7, "InTrayManual", 0}};
// The tray number alone does not decide: 5 and 6 each appear twice, with masks that do not
// overlap. Number 5 is InTrayLCT for groups 1, 4 and 8 (0xd) but InTrayManual for group 2. Number
// 6 is InTrayLCT for groups 1 and 4, InTrayManual for group 8, and has no row for group 2. Number
// 7 is InTrayManual for groups 1 and 4 only. A search has to test the mask along with the code,
// and a new row must keep the masks of one code apart.
const BdcCodeRow kMergedTrays[] = {{1, "InTray1", 0},        {2, "InTray2", 0},         {3, "InTray3", 0},
                                   {4, "InTray4", 0},        {5, "InTrayLCT", 0xd},     {6, "InTrayLCT", 5},
                                   {7, "InTrayManual", 5},   {5, "InTrayManual", 2},    {6, "InTrayManual", 8}};

// ---- Paper sizes by the device's size code.
constexpr BdcCodeRow kPlainSizes[] = {
    {259, "OutA3", 0x0},
    {260, "OutA4", 0x0},
    {261, "OutA5", 0x0},
    {262, "OutA6", 0x0},
    {516, "OutB4_JIS", 0x0},
    {517, "OutB5_JIS", 0x0},
    {518, "OutB6", 0x0},
    {1540, "Out12x18inch", 0x0},
    {1541, "Out11x17inch", 0x0},
    {1547, "Out8half14", 0x0},
    {1551, "Out8half11", 0x0},
    {1559, "Out7qtr10half", 0x0},
    {1560, "Out5half8half", 0x0},
    {2051, "Out8K", 0x0},
    {2052, "Out16K", 0x0},
    {2323, "OutSRA3", 0x0},
    {773, "OutEnvelopeB5", 0x0},
    {1029, "OutEnvelopeC5", 0x0},
    {2826, "OutEnvelopeDL", 0x0},
    {3073, "OutEnvelopeMonarch", 0x0},
    {3074, "OutEnvelope10", 0x0},
    {3587, "OutJpnPostcard", 0x0},
    {3602, "Out4x6PostCard", 0x0},
    {1556, "Out8x13", 0x0},
    {1553, "Out8qtr13", 0x0},
    {1548, "OutOficioMexico", 0x0},
    {1549, "Out8half13", 0x0},
    {1285, "Out220330mm", 0x0},
    {1554, "Out8hq13qtr", 0x0},
    {8451, "OutA3W", 0x0},
    {8452, "OutA4W", 0x0},
    {8453, "OutA5W", 0x0},
    {8708, "OutB4W", 0x0},
    {8709, "OutB5W", 0x0},
    {9733, "Out11x17W", 0x0},
    {9743, "Out8half11W", 0x0},
    {9752, "Out5half8halfW", 0x0},
    {16644, "OutA4Tab", 0x0},
    {17935, "Out8half11Tab", 0x0},
    {2562, "OutEnvelopeChou3", 0x0},
    {2564, "OutEnvelopeChou4", 0x0},
    {2578, "OutJENV_KAKU2", 0x0},
    {2579, "OutENV_C4", 0x0},
    {2580, "OutJENV_KAKU3", 0x0},
    {2593, "OutEnvelopeC6", 0x0},
    {2594, "OutEnvelopeYou4", 0x0},
    {2596, "OutJENV_KAKU1", 0x0},
    {2597, "OutEnvelopeYou3", 0x0},
    {1, "OutUserPaper", 0x0},
};
// The merged set's sizes: the plain rows, some of them for groups of models.
constexpr auto kMergedSizes = [] {
  // Sized from the plain table, so a paper size added there reaches the merged set too, with its
  // plain mask of 0 that admits every model.
  std::array<BdcCodeRow, std::size(kPlainSizes)> rows{};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i] = kPlainSizes[i];
    const uint32_t c = rows[i].code;
    // 0xd is 1 + 4 + 8, so Out12x18inch, OutSRA3, OutA3W and Out11x17W answer for every model
    // group but 2: code 2323 on a model of group 2 finds no row here, while in the plain set it is
    // OutSRA3. The rows are picked by code, not by keyword, so a code changed in kPlainSizes has
    // to be changed here as well, or its row keeps mask 0.
    if (c == 1540 || c == 2323 || c == 8451 || c == 9733) rows[i].mask = 0xd;
  }
  // The lambda runs at compile time, so the finished rows are constant data and nothing has to be
  // built when the module loads.
  return rows;
}();
// ---- Media types: {tests (1 code, 2 colour, 4 second side), code, colour,
// second side, keyword, model mask}; every named test must hold.
constexpr BdcMediaRow kPlainMedia[] = {
    {3, 1, 15, 0, "Color", 0x0},
    {3, 3841, 15, 0, "Color", 0x0},
    {5, 1, 0, 1, "PlainPaper2nd", 0x0},
    {3, 1, 0, 0, "Plain", 0x0},
    {1, 177, 0, 0, "Special", 0x0},
    {1, 40, 0, 0, "Envelope", 0x0},
    {1, 162, 0, 0, "Letterhead", 0x0},
    {1, 184, 0, 0, "SingleSided", 0x0},
    {5, 209, 0, 1, "Thin_2nd", 0x0},
    {1, 209, 0, 0, "Thin", 0x0},
    {5, 225, 0, 1, "Thick1_2nd", 0x0},
    {1, 225, 0, 0, "Thick1", 0x0},
    {5, 226, 0, 1, "Thick2_2nd", 0x0},
    {1, 226, 0, 0, "Thick2", 0x0},
    {5, 227, 0, 1, "Thick3_2nd", 0x0},
    {1, 227, 0, 0, "Thick3", 0x0},
    {5, 228, 0, 1, "Thick4_2nd", 0x0},
    {1, 228, 0, 0, "Thick4", 0x0},
    {1, 65, 0, 0, "OHP", 0x0},
    {5, 234, 0, 1, "Thick1Plus_2nd", 0x0},
    {1, 234, 0, 0, "Thick1Plus", 0x0},
    {5, 154, 0, 1, "Recycled_2nd", 0x0},
    {1, 154, 0, 0, "Recycled", 0x0},
    {1, 161, 0, 0, "TAB", 0x0},
    {5, 113, 0, 1, "User1_Plain_2nd", 0x0},
    {1, 113, 0, 0, "User1_Plain", 0x0},
    {5, 114, 0, 1, "User2_Plain_2nd", 0x0},
    {1, 114, 0, 0, "User2_Plain", 0x0},
    {5, 115, 0, 1, "User3_Thick1_2nd", 0x0},
    {1, 115, 0, 0, "User3_Thick1", 0x0},
    {5, 116, 0, 1, "User4_Thick1Plus_2nd", 0x0},
    {1, 116, 0, 0, "User4_Thick1Plus", 0x0},
    {5, 117, 0, 1, "User5_Thick2_2nd", 0x0},
    {1, 117, 0, 0, "User5_Thick2", 0x0},
    {5, 118, 0, 1, "User6_Thick3_2nd", 0x0},
    {1, 118, 0, 0, "User6_Thick3", 0x0},
    {5, 135, 0, 1, "CustomMedia01_2nd", 0x0},
    {1, 135, 0, 0, "CustomMedia01", 0x0},
    {5, 136, 0, 1, "CustomMedia02_2nd", 0x0},
    {1, 136, 0, 0, "CustomMedia02", 0x0},
    {5, 137, 0, 1, "CustomMedia03_2nd", 0x0},
    {1, 137, 0, 0, "CustomMedia03", 0x0},
    {5, 138, 0, 1, "CustomMedia04_2nd", 0x0},
    {1, 138, 0, 0, "CustomMedia04", 0x0},
    {5, 139, 0, 1, "CustomMedia05_2nd", 0x0},
    {1, 139, 0, 0, "CustomMedia05", 0x0},
    {5, 140, 0, 1, "CustomMedia06_2nd", 0x0},
    {1, 140, 0, 0, "CustomMedia06", 0x0},
    {5, 141, 0, 1, "CustomMedia07_2nd", 0x0},
    {1, 141, 0, 0, "CustomMedia07", 0x0},
    {5, 142, 0, 1, "CustomMedia08_2nd", 0x0},
    {1, 142, 0, 0, "CustomMedia08", 0x0},
    {5, 143, 0, 1, "CustomMedia09_2nd", 0x0},
    {1, 143, 0, 0, "CustomMedia09", 0x0},
    {5, 144, 0, 1, "CustomMedia10_2nd", 0x0},
    {1, 144, 0, 0, "CustomMedia10", 0x0},
    {5, 145, 0, 1, "CustomMedia11_2nd", 0x0},
    {1, 145, 0, 0, "CustomMedia11", 0x0},
    {5, 146, 0, 1, "CustomMedia12_2nd", 0x0},
    {1, 146, 0, 0, "CustomMedia12", 0x0},
    {5, 147, 0, 1, "CustomMedia13_2nd", 0x0},
    {1, 147, 0, 0, "CustomMedia13", 0x0},
    {5, 148, 0, 1, "CustomMedia14_2nd", 0x0},
    {1, 148, 0, 0, "CustomMedia14", 0x0},
    {5, 149, 0, 1, "CustomMedia15_2nd", 0x0},
    {1, 149, 0, 0, "CustomMedia15", 0x0},
    {5, 150, 0, 1, "CustomMedia16_2nd", 0x0},
    {1, 150, 0, 0, "CustomMedia16", 0x0},
    {5, 151, 0, 1, "CustomMedia17_2nd", 0x0},
    {1, 151, 0, 0, "CustomMedia17", 0x0},
    {5, 152, 0, 1, "CustomMedia18_2nd", 0x0},
    {1, 152, 0, 0, "CustomMedia18", 0x0},
    {5, 153, 0, 1, "CustomMedia19_2nd", 0x0},
    {1, 153, 0, 0, "CustomMedia19", 0x0},
};
// The tests are bits that add up: 3 is code and colour, 5 is code and second side, 1 is the code
// alone. For code 209 with second side 1 both Thin_2nd (5) and Thin (1) hold, and Thin_2nd comes
// first; with second side 0 just Thin holds. In a search that takes the first match, each _2nd row
// therefore has to stand before the row that tests its code alone. Code 1 is split further: colour
// 15 gives Color, second side 1 gives PlainPaper2nd and colour 0 gives Plain, in that order.
static_assert(std::size(kPlainMedia) == 74);
// The merged set's media rows: the plain ones with the merged plain-paper
// code after "Plain", and "Thin" and "Thick4" for groups of models.
constexpr auto kMergedMedia = [] {
  // One spare row for the extra plain-paper code. Exactly one plain keyword equals "Plain";
  // PlainPaper2nd and User1_Plain do not count, since whole strings are compared. With a second
  // such row n would run past the end of the array, which constant evaluation turns into a compile
  // error.
  std::array<BdcMediaRow, std::size(kPlainMedia) + 1> rows{};
  size_t n = 0;
  for (const BdcMediaRow& plain : kPlainMedia) {
    BdcMediaRow r = plain;
    // The string_view makes the tests below compare text, and it can do so during constant
    // evaluation.
    const std::string_view k = r.keyword;
    // Thin_2nd is limited to group 1 while Thin gets 0xd. On a model of group 4 or 8, code 209
    // with second side 1 thus passes over Thin_2nd and lands on Thin, whose row does not test the
    // side. In group 2 the code has no row at all.
    if (k == "Thin_2nd") r.mask = 1;
    // Both Thick4 rows get the same mask, so code 228 has no row for group 2 on either side.
    // Keywords not named in these two tests keep the plain mask of 0 and hold for every model.
    if (k == "Thin" || k == "Thick4_2nd" || k == "Thick4") r.mask = 0xd;
    rows[n++] = r;
    // The added row sits directly after the plain one and repeats its tests, 3 with colour 0. Code
    // 16385 with colour 0 therefore reads as Plain for groups 1, 4 and 8, as code 1 does for every
    // group. No Color or second-side row is added for 16385, so with colour 15 it matches nothing.
    if (k == "Plain") rows[n++] = {3, 16385, 0, 0, "Plain", 0xd};
  }
  return rows;
}();
// Plain is the fourth plain row, so the added one must land at index 4. If "Plain" were renamed,
// nothing would be inserted, index 4 would hold Special (177) and the last row would stay empty;
// this check stops the build instead.
static_assert(kMergedMedia.size() == 75 && kMergedMedia[4].code == 16385);
// ---- Media keywords of entry papers by media type code.
constexpr BdcCodeRow kPlainEntryMedia[] = {
    {1, "Plain", 0x0},
    {177, "Special", 0x0},
    {40, "Envelope", 0x0},
    {162, "Letterhead", 0x0},
    {184, "SingleSided", 0x0},
    {225, "Thick1", 0x0},
    {226, "Thick2", 0x0},
    {227, "Thick3", 0x0},
    {228, "Thick4", 0x0},
    {65, "OHP", 0x0},
    {161, "TAB", 0x0},
    {209, "Thin", 0x0},
    {234, "Thick1Plus", 0x0},
    {113, "User1_Plain", 0x0},
    {114, "User2_Plain", 0x0},
    {115, "User3_Thick1", 0x0},
    {116, "User4_Thick1Plus", 0x0},
    {117, "User5_Thick2", 0x0},
    {118, "User6_Thick3", 0x0},
    {3841, "Color", 0x0},
    {135, "CustomMedia01", 0x0},
    {136, "CustomMedia02", 0x0},
    {137, "CustomMedia03", 0x0},
    {138, "CustomMedia04", 0x0},
    {139, "CustomMedia05", 0x0},
    {140, "CustomMedia06", 0x0},
    {141, "CustomMedia07", 0x0},
    {142, "CustomMedia08", 0x0},
    {143, "CustomMedia09", 0x0},
    {144, "CustomMedia10", 0x0},
    {145, "CustomMedia11", 0x0},
    {146, "CustomMedia12", 0x0},
    {147, "CustomMedia13", 0x0},
    {148, "CustomMedia14", 0x0},
    {149, "CustomMedia15", 0x0},
    {150, "CustomMedia16", 0x0},
    {151, "CustomMedia17", 0x0},
    {152, "CustomMedia18", 0x0},
    {153, "CustomMedia19", 0x0},
    {154, "Recycled", 0x0},
};
// The merged set's entry-paper media: the plain rows with the merged
// plain-paper code after "Plain", "Thick4" and "Thin" for groups of models,
// and a keyword for "no media".
constexpr auto kMergedEntryMedia = [] {
  // Two spare rows: the merged plain-paper code and the closing "None". The 40 plain rows become
  // 42, of which the loop writes 41 and the line after it the last.
  std::array<BdcCodeRow, std::size(kPlainEntryMedia) + 2> rows{};
  size_t n = 0;
  for (const BdcCodeRow& plain : kPlainEntryMedia) {
    BdcCodeRow r = plain;
    const std::string_view k = r.keyword;
    // Entry-paper rows have no side to test, so one keyword per code is enough and Thin needs no
    // separate case for group 1 as it does in kMergedMedia. The mask leaves codes 209 and 228
    // without a row in group 2, the same limit that the media rows set.
    if (k == "Thick4" || k == "Thin") r.mask = 0xd;
    rows[n++] = r;
    // n is 1 only right after the first row was stored, so this relies on "Plain" being first in
    // kPlainEntryMedia, whereas kMergedMedia looks for the keyword. Storing the extra row moves n
    // to 2 and the next plain row takes it to 3, so the test cannot hold again. Later rows sit one
    // place further on than in the plain table: Special moves from index 1 to 2.
    if (n == 1) rows[n++] = {16385, "Plain", 0xd};
  }
  // Written after the loop so that it is the last row, which the check below relies on. Mask 0
  // makes it hold for every model. The plain set has no such row, so there code 0xFFFFFFFF finds
  // no keyword.
  rows[n++] = {0xFFFFFFFF, "None", 0};
  return rows;
}();
// The first test proves that the extra code went in at index 1, the second that the array was
// filled exactly: had n fallen short, the last row would still hold its initial value. Row 0 is
// not tested, so "Plain" has to be kept there by hand.
static_assert(kMergedEntryMedia[1].code == 16385 && kMergedEntryMedia.back().code == 0xFFFFFFFF);

// Takes the array by reference so that N is read from its type and the count follows the rows by
// itself. Only the address is kept, so the array must outlive the table; the callers below all
// pass arrays of namespace scope.
template <class Row, size_t N>
constexpr BdcTable<Row> T(const Row (&rows)[N]) {
  return {rows, static_cast<unsigned>(N)};
}
// The tables built by lambdas are std::array objects, which the overload above does not accept.
// This one gives them the same pointer and count, so a reader of a table set sees no difference
// between written and computed rows. The reference matters: a by-value parameter would leave the
// pointer aimed at a copy that is gone after the call.
template <class Row, size_t N>
constexpr BdcTable<Row> T(const std::array<Row, N>& rows) {
  return {rows.data(), static_cast<unsigned>(N)};
}

// Trays, sizes and entry media are all BdcCodeRow tables, so swapping two of them would still
// compile; keep the order. An identifier ending in .1.1.5.1 gives class 0x40000, which lies in
// mask 0xe0000 for OpMPhase1 and picks OpMachine2. PK-519 sets option bit 0x100, and with finisher
// bit 0x2 alone OpPunchKit6 answers. A class that no row names still gets OpMPhase1 from the
// all-zero row, but no OpMachine value, since the plain rows have no all-zero row for it.
const BdcTableSet kPlain = {T(kPlainIds),   T(kPlainOptions), T(kPlainKeywords),   T(kPlainTrays),
                            T(kPlainSizes), T(kPlainEntryMedia), T(kPlainMedia)};
// Here the model group joins the tests. Class 1016 of group 2 is 0x3f8 in the keyword rows and
// gives OpMPhase4 and OpMachine1; classes 1022 to 1025 have no phase row and fall to the all-zero
// one, OpMPhase1. An all-zero row must stay last for its keyword, or it would answer before the
// others. Row order also differs by group: PK-519 with finisher bits 0x2 and 0x4 both set gives
// OpPunchKit7 in group 1, where the 0x4 row is first, but OpPunchKit6 in group 4.
const BdcTableSet kMerged = {T(kMergedIds),   T(kMergedOptions), T(kMergedKeywords),   T(kMergedTrays),
                             T(kMergedSizes), T(kMergedEntryMedia), T(kMergedMedia)};

}  // namespace

// Hands out a reference to one of two constant sets that live as long as the module, so a caller
// may keep it and has nothing to free. Use one set for the whole of an answer, because classes,
// option bits and keyword rows fit together only within a set: merged class 1001 is 0x3e9, which
// tested as bits would hit the plain class 0x1.
const BdcTableSet& BdcMap_Tables(bool merged) { return merged ? kMerged : kPlain; }

