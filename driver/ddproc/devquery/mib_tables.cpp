// What the MIB exports ask a network device, and how each answer proves an
// option value.
#include "mib.h"

#include <iterator>

namespace {

// Constant tables that tie the driver's option values to SNMP objects. A group gathers the rows of
// one option; a row gives the name of a value, the object to ask as a base OID with an instance
// suffix, and a number and text that go with the expected answer. The groups leave through
// kMibOptionGroups. The defines are columns and type values of the Host Resources storage table,
// and a column of the Printer MIB's input table.
#define HR_SIZE ".1.3.6.1.2.1.25.2.3.1.5"
#define HR_TYPE ".1.3.6.1.2.1.25.2.3.1.2"
#define REMOVABLE "1.3.6.1.2.1.25.2.1.5"
#define FIXED "1.3.6.1.2.1.25.2.1.4"
#define INPUT_TYPE ".1.3.6.1.2.1.43.8.2.1.2"

// The machine models this driver serves, by the device's sysObjectID.
const MibRequestEntry kMachine[] = {
    {"OpMachine1", ".1.3.6.1.2.1.1.2", ".0", 3, ".1.3.6.1.4.1.52709.2.1.1"},
    {"OpMachine2", ".1.3.6.1.2.1.1.2", ".0", 3, ".1.3.6.1.4.1.52709.2.1.2"},
};
// Every row asks the same object, instance .1 of HR_SIZE; the rows differ just in the expected
// number, in steps of 128 up to 1024. No row here goes without an OID, so the table names no value
// for other sizes.
const MibRequestEntry kMemory[] = {
    {"128MB", HR_SIZE, ".1", 1, "128"}, {"256MB", HR_SIZE, ".1", 1, "256"}, {"384MB", HR_SIZE, ".1", 1, "384"},
    {"512MB", HR_SIZE, ".1", 1, "512"}, {"640MB", HR_SIZE, ".1", 1, "640"}, {"768MB", HR_SIZE, ".1", 1, "768"},
    {"896MB", HR_SIZE, ".1", 1, "896"}, {"1024MB", HR_SIZE, ".1", 1, "1024"},
};
// Instances .2 and .3 stand both under a COK or CNG name and under the plain one, so one answer
// can fit two rows and their order matters to a reader that goes from the top.
const MibRequestEntry kMemoryCard[] = {
    {"EnaOpMemoryCard1COK", HR_TYPE, ".3", 3, REMOVABLE}, {"EnaOpMemoryCard1COK", HR_TYPE, ".5", 3, REMOVABLE},
    {"EnaOpMemoryCard1CNG", HR_TYPE, ".2", 3, REMOVABLE}, {"EnaOpMemoryCard1CNG", HR_TYPE, ".4", 3, REMOVABLE},
    {"EnaOpMemoryCard1", HR_TYPE, ".2", 3, REMOVABLE},    {"EnaOpMemoryCard1", HR_TYPE, ".3", 3, REMOVABLE},
    {"DisOpMemoryCard1", "", "", 0, ""},
};
// Instance .2 is asked for the memory card too: a FIXED type there speaks for the hard disk, a
// REMOVABLE one for a card.
const MibRequestEntry kHdd[] = {{"EnaOpHDD", HR_TYPE, ".2", 3, FIXED}, {"DisOpHDD", "", "", 0, ""}};
const MibRequestEntry kInTray2[] = {{"EnaOpInTray2", INPUT_TYPE, ".1.2", 0, ""}, {"DisOpInTray2", "", "", 0, ""}};
const MibRequestEntry kInTray3[] = {{"EnaOpInTray3", INPUT_TYPE, ".1.3", 0, ""}, {"DisOpInTray3", "", "", 0, ""}};
const MibRequestEntry kInTray4[] = {{"EnaOpInTray4", INPUT_TYPE, ".1.4", 0, ""}, {"DisOpInTray4", "", "", 0, ""}};
const MibRequestEntry kInTray5[] = {{"EnaOpInTray5", INPUT_TYPE, ".1.5", 0, ""}, {"DisOpInTray5", "", "", 0, ""}};
const MibRequestEntry kDuplex[] = {{"EnaOpDuplex", ".1.3.6.1.2.1.43.13.4.1.2", ".1.2", 0, ""},
                                   {"DisOpDuplex", "", "", 0, ""}};
const MibRequestEntry kOutTray1[] = {{"EnaOpOutTray1", ".1.3.6.1.4.1.52709.1.1.1.5.6.3.1.5", ".1", 1, "11"},
                                     {"DisOpOutTray1", "", "", 0, ""}};
const MibRequestEntry kOutTray2[] = {{"DisOpOutTray2", "", "", 0, ""}};
const MibRequestEntry kOutTray3[] = {{"DisOpOutTray3", "", "", 0, ""}};
const MibRequestEntry kOutTray4[] = {{"DisOpOutTray4", "", "", 0, ""}};

#define GROUP(name, rows) {name, int32_t(std::size(rows)), rows}
const MibRequestGroup kGroups[] = {
    GROUP("OpMachine", kMachine),   GROUP("OpMemory", kMemory),     GROUP("OpMemoryCard1", kMemoryCard),
    GROUP("OpHDD", kHdd),           GROUP("OpInTray2", kInTray2),   GROUP("OpInTray3", kInTray3),
    GROUP("OpInTray4", kInTray4),   GROUP("OpInTray5", kInTray5),   GROUP("OpDuplex", kDuplex),
    GROUP("OpOutTray1", kOutTray1), GROUP("OpOutTray2", kOutTray2), GROUP("OpOutTray3", kOutTray3),
    GROUP("OpOutTray4", kOutTray4),
};
// Ties the array to the literal 13 in kMibOptionGroups; a group added without changing both stops
// the build.
static_assert(std::size(kGroups) == 13);

}  // namespace

const MibGroupTable kMibOptionGroups = {13, kGroups};
const MibGroupTable kMibModelCheck = {0, nullptr};

const char kMibSupplyOids[2][256] = {".1.3.6.1.2.1.43.11.1.1.8", ".1.3.6.1.2.1.43.11.1.1.9"};

// Columns 3, 4 and 5 of the device's overlay-form table.
const char kMibOverlayOids[3][256] = {".1.3.6.1.4.1.52709.1.1.1.1.6.12.1.1.3.1",
                                      ".1.3.6.1.4.1.52709.1.1.1.1.6.12.1.1.4.1",
                                      ".1.3.6.1.4.1.52709.1.1.1.1.6.12.1.1.5.1"};

// Columns 3 (name), 4 (second text), 5 (class), 2 (storage) and 6 (colour
// space) of the device's colour-profile table.
const char kMibProfileOids[5][256] = {
    ".1.3.6.1.4.1.52709.1.1.1.1.6.13.1.1.3.1", ".1.3.6.1.4.1.52709.1.1.1.1.6.13.1.1.4.1",
    ".1.3.6.1.4.1.52709.1.1.1.1.6.13.1.1.5.1", ".1.3.6.1.4.1.52709.1.1.1.1.6.13.1.1.2.1",
    ".1.3.6.1.4.1.52709.1.1.1.1.6.13.1.1.6.1"};

// The closing row has an empty name and 999 where the others hold 0 to 3, which sets it apart as
// an end mark; new rows go before it.
const ConsumableRow kMibConsumables[] = {
    {"Consumable1", 0, 0, 0, "", 0},
    {"Consumable2", 1, 1, 0, ".1.1", 0x00FFFF00},
    {"Consumable3", 1, 1, 0, ".1.2", 0x00FF00FF},
    {"Consumable4", 1, 1, 0, ".1.3", 0x0000FFFF},
    {"Consumable5", 1, 1, 0, ".1.4", 0x00000000},
    {"Consumable6", 3, 0, 0, "", 0},
    {"Consumable7", 3, 1, 0, "", 0},
    {"Consumable8", 3, 1, 0, "", 0},
    {"Consumable9", 3, 1, 0, "", 0},
    {"Consumable10", 3, 1, 0, "", 0},
    {"Consumable11", 2, 0, 1, ".1.8", 0},
    {"Consumable12", 3, 0, 0, "", 0},
    {"", 999, 0, 0, "", 0},
};
