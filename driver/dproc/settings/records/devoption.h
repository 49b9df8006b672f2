// The device-option record (DevOption) of a printer: installable options,
// tray media, acquisition, initial settings and custom media.  It is stored
// in printer data inside the printer settings block and as a model default,
// so its layout is fixed to the byte.
#pragma once
#include <stddef.h>

#include <winnt.h>
#include <windef.h>
#include <wingdi.h>

#pragma pack(push, 1)

// Media loaded in one input tray.
struct DevTrayMedia {
  CHAR szKeyword[32];
  LONG nValue;         // the tray's value
  SHORT nMediaSize;    // paper size (a value of "MediaTypeList_Size")
  SHORT nMediaOrient;  // 1 portrait, 2 landscape
  SHORT nMediaType;
  SHORT nMediaWeight;
  SHORT nMediaColor;
  BYTE byMediaHole;
  BYTE byReserved47;
};
static_assert(sizeof(DevTrayMedia) == 48);
static_assert(offsetof(DevTrayMedia, nMediaSize) == 36);
static_assert(offsetof(DevTrayMedia, byMediaHole) == 46);

// A user-defined media type of the device: slot n (1 to 20) names the media
// whose option value is 1000 + n (1020 + n for the second side).
struct CustomMediaSlot {
  WCHAR szName[128];  // empty: the slot holds no custom media
  SHORT wMediaValue;  // option value of the media type it is based on (signed)
};
static_assert(sizeof(CustomMediaSlot) == 258);

constexpr int kDevTrayMediaSlots = 10;
constexpr int kDevOptionChoices = 64;
constexpr int kCustomMediaSlots = 20;

struct DevOption {
  DevTrayMedia TrayMedia[10];
  union {  // 1: a user-defined print-encryption key
    SHORT nUseEncryptionKey;
    SHORT EncryptionKey;
  };
  BYTE szEncryptionKey[73];  // enciphered key
  BYTE byReserved555;
  SHORT nEncryptionKeyLen;   // bytes of the enciphered key
  union {  // web utility of the device
    BYTE byWebUtility;
    BYTE Lumenvist;
  };
  BYTE byReserved559;
  union {  // acquire the device's configuration automatically
    SHORT nAutoAcquisition;
    SHORT AutoAcquisition;
  };
  union {  // which device is asked: 0 the port's, 2 the address below
    BYTE byAcquisitionTarget;
    BYTE CustomAcquisition;
  };
  BYTE byReserved563;
  union {  // address or printer name of the device to ask
    WCHAR szAcquisitionAddress[64];
    WCHAR IPAddress[64];
  };
  union {  // device requests go through the system's proxy setting
    SHORT nUseProxy;
    SHORT UseOSProxySetting;
  };
  BYTE abReserved694[2];
  DWORD OptionCount;         // number of installable options in use
  union {  // per installable option, the index of its selected value
    LONG nOptionChoice[64];
    LONG anOptionValue[64];
  };
  // Initial settings.
  SHORT EMFSpool;
  SHORT DisplayConstMsg;
  SHORT UseServerForm;
  SHORT FirstSheetAll;
  SHORT HardSecurityMode;
  SHORT VerifyAuthentic;
  SHORT PopupAuthenticDlg;
  SHORT ConfirmFaxNumber;
  SHORT FixSecurePrint;
  SHORT PopupUserSettingDlg;
  SHORT SecurePrintModeChoice;
  SHORT ChkFixUserName;
  SHORT ChkFixPassword;
  SHORT OutputMethodPreserve;
  // My Tab management.
  BYTE MT_MngOpen;
  BYTE MT_MngShare;
  BYTE MT_MngEdit;
  BYTE MT_MngGuide;
  union {  // 1: the shared form folder is in use
    SHORT Overlay_Shared;
    SHORT OverlayShared;
  };
  WCHAR szSharedFormFolder[260];
  INT nSharedFormFolderAccess;      // result of the folder access test: 0, 1 or 17
  BYTE abReserved1514[2];
  SHORT ChkWakeUpDevice;
  CustomMediaSlot CustomMedia[20];
  BYTE abReserved6678[2];
};

#pragma pack(pop)

static_assert(sizeof(DevOption) == 6680, "DevOption is 6,680 bytes");
static_assert(offsetof(DevOption, nUseEncryptionKey) == 480);
static_assert(offsetof(DevOption, szEncryptionKey) == 482);
static_assert(offsetof(DevOption, nEncryptionKeyLen) == 556);
static_assert(offsetof(DevOption, byWebUtility) == 0x22E);
static_assert(offsetof(DevOption, nAutoAcquisition) == 0x230);
static_assert(offsetof(DevOption, byAcquisitionTarget) == 0x232);
static_assert(offsetof(DevOption, szAcquisitionAddress) == 0x234);
static_assert(offsetof(DevOption, nUseProxy) == 0x2B4);
static_assert(offsetof(DevOption, OptionCount) == 0x2B8);
static_assert(offsetof(DevOption, nOptionChoice) == 0x2BC);
static_assert(offsetof(DevOption, EMFSpool) == 0x3BC);
static_assert(offsetof(DevOption, OutputMethodPreserve) == 0x3D6);
static_assert(offsetof(DevOption, MT_MngOpen) == 984);
static_assert(offsetof(DevOption, Overlay_Shared) == 988);
static_assert(offsetof(DevOption, szSharedFormFolder) == 990);
static_assert(offsetof(DevOption, ChkWakeUpDevice) == 0x5EC);
static_assert(offsetof(DevOption, CustomMedia) == 0x5EE);
