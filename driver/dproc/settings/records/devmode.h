// The driver's DEVMODE (DocDMode: public DEVMODEW, the private section and a
// trailing magic), the printer settings block kept per printer as printer
// data (DevDMode: a head and the device-option record), and the working pair
// of both (WorkDevMode).  Shared by every driver module; fixed to the byte.
#pragma once
#include <stddef.h>

#include <winnt.h>
#include <windef.h>
#include <wingdi.h>

#include "records/devoption.h"
#include "records/oemdev.h"

constexpr WORD kDocDModeSpecVersion = 0x0401;
constexpr WORD kDocDModeDriverVersion = 0x0100;
constexpr WORD kDocDModeDriverExtra = 8268;
constexpr DWORD kDocDModeMagic = 0x28116119;
constexpr DWORD kDocDModeFieldsBase = 0x02003F0F;

#pragma pack(push, 1)

struct DocDMode {
  DEVMODEW dmPublic;
  BYTE abReserved220[4];  // not interpreted and not written by the copies
  OEMDEV oemDev;
  DWORD dwMagic;          // kDocDModeMagic
  BYTE abReserved8484[4]; // copied together with the magic
};

struct DevDMode {
  DWORD adwHead[33];  // written by the device-dependent module (colour information)
  DevOption devOption;
  BYTE abRest[144];
};

struct WorkDevMode {
  DocDMode docDMode;
  BYTE abReserved8488[8];
  DevDMode devDMode;
  BYTE abReserved15452[4];
};

#pragma pack(pop)

static_assert(sizeof(DocDMode) == 8488, "DocDMode is 8,488 bytes");
static_assert(offsetof(DocDMode, oemDev) == 224);
static_assert(offsetof(DocDMode, dwMagic) == 8480);
static_assert(sizeof(DEVMODEW) + kDocDModeDriverExtra == sizeof(DocDMode));
static_assert(sizeof(DevDMode) == 6956, "DevDMode is 6,956 bytes");
static_assert(offsetof(DevDMode, devOption) == 132);
static_assert(offsetof(DevDMode, abRest) == 6812);
static_assert(sizeof(WorkDevMode) == 15456, "WorkDevMode is 15,456 bytes");
static_assert(offsetof(WorkDevMode, devDMode) == 8496);

// Writes the section header: both size fields, the signature, the version
// and the model and page-description language names (cut to 15 bytes and
// zero-filled to 16).  Null names leave the name fields empty.
void OEMDev_InitHeader(OEMDEV *oem, const char *modelName, const char *pdlName);

// Checksum of a private section: the wrap-around sum of its first 2,062
// little-endian 32-bit words (everything before the checksum field).  0 for
// null.
DWORD OEMDev_CalcChecksum(const OEMDEV *oem);

// Stores the section's checksum at its checksum field; nothing for null.
void OEMDev_SetChecksum(OEMDEV *oem);

// Whether the stored checksum matches the section's bytes.
bool OEMDev_ChecksumValid(const OEMDEV *oem);

// Carbon copy needs a tray for its copies: true when it is on with none of
// its seven trays chosen, a state its own dialog refuses.
bool CarbonCopy_LacksTray(const OemCarbonCopyTBL &cc);
// Switches carbon copy off; its copy order and trays become those of
// `defaults`.
void CarbonCopy_SwitchOff(OemCarbonCopyTBL &cc, const OemCarbonCopyTBL &defaults);

// Finds the private section inside the driver-extra bytes of a DEVMODE of
// `cbAvail` readable bytes: the first position whose three words are the
// section's size, signature and version and where the whole section lies
// within both the driver-extra bytes and the buffer.  Null with last error
// 87 for no DEVMODE, 13 when there is no such section (also for a DEVMODE
// whose sizes do not fit the buffer); the last error is left as it was when
// the driver-extra part is shorter than 12 bytes.
OEMDEV *OEMDev_FindInDevMode(DEVMODEW *dm, size_t cbAvail);
const OEMDEV *OEMDev_FindInDevMode(const DEVMODEW *dm, size_t cbAvail);

// The body of the export FindOEMDevPtr: the same search in a DEVMODE whose
// public size and driver-extra size tell how many bytes it holds (the caller
// hands over a whole DEVMODE and nothing says more).  Null with last error 87
// for no DEVMODE; null with the last error as it was for fewer than 12
// driver-extra bytes; null with last error 13 when no whole section is there.
OEMDEV *FindOEMDevPtr_Impl(DEVMODEW *dm);

// Whether `dm` (`cbAvail` readable bytes) is this driver's own intact DEVMODE
// for the model whose default private section is `modelDefault`: version
// fields, sizes, the magic, the section size, model and language names
// equal to the default's, and the checksum.  A buffer shorter than a
// DocDMode, or a null argument, is not.
bool Udc_CheckDevMode(const DEVMODEW *dm, size_t cbAvail, const OEMDEV *modelDefault);
