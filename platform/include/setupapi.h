// Setup information (INF) files: reading them line by line and field by
// field, and the directory ids their sections name.
//
// An INF is read whole when it is opened: UTF-16 with its byte-order mark,
// UTF-8 with its mark, else text of the ANSI code page.  Sections are
// "[name]" lines; ";" starts a comment outside quotes; a "\" that ends a line
// (outside quotes) joins the next line to it; a line is "key = field,
// field, ..." or just fields; blanks around fields are dropped, "..." quotes
// a field ("" inside stands for one quote) and %name% is replaced by the
// value of name in the [Strings] section (%% is one %, unknown names stay as
// written).  Names of sections and keys compare without regard to ASCII case.
// Field 0 of a line is its key (empty when it has none).  Appended INFs
// (SetupOpenAppendInfFile) add their sections after those of the INFs
// opened before: a section of one name is searched through all of them.
#pragma once
#include "winnt.h"
#include "windef.h"
#include "winreg.h"

typedef PVOID HINF;

typedef struct _INFCONTEXT {
  PVOID Inf;
  PVOID CurrentInf;
  UINT Section;
  UINT Line;
} INFCONTEXT, *PINFCONTEXT;

#define INF_STYLE_NONE 0x00000000
#define INF_STYLE_OLDNT 0x00000001
#define INF_STYLE_WIN4 0x00000002
#define INF_STYLE_CACHE_ENABLE 0x00000010
#define INF_STYLE_CACHE_DISABLE 0x00000020

// Errors of the setup calls.
#define ERROR_EXPECTED_SECTION_NAME 0xE0000000L
#define ERROR_BAD_SECTION_NAME_LINE 0xE0000001L
#define ERROR_SECTION_NAME_TOO_LONG 0xE0000002L
#define ERROR_GENERAL_SYNTAX 0xE0000003L
#define ERROR_WRONG_INF_STYLE 0xE0000100L
#define ERROR_SECTION_NOT_FOUND 0xE0000101L
#define ERROR_LINE_NOT_FOUND 0xE0000102L
#define ERROR_CLASS_MISMATCH 0xE0000201L

// Directory ids.
#define DIRID_ABSOLUTE -1
#define DIRID_NULL 0
#define DIRID_SRCPATH 1
#define DIRID_WINDOWS 10
#define DIRID_SYSTEM 11
#define DIRID_DRIVERS 12
#define DIRID_INF 17
#define DIRID_HELP 18
#define DIRID_FONTS 20
#define DIRID_COLOR 23
#define DIRID_PRINTPROCESSOR 55
#define DIRID_PROGRAM_FILES 16422
#define DIRID_USER 0x8000

// File queues.
typedef PVOID HSPFILEQ;
typedef UINT(CALLBACK* PSP_FILE_CALLBACK_A)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);
typedef UINT(CALLBACK* PSP_FILE_CALLBACK_W)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);

#define SPFILENOTIFY_STARTQUEUE 0x00000001
#define SPFILENOTIFY_ENDQUEUE 0x00000002
#define SPFILENOTIFY_STARTSUBQUEUE 0x00000003
#define SPFILENOTIFY_ENDSUBQUEUE 0x00000004
#define SPFILENOTIFY_STARTDELETE 0x00000005
#define SPFILENOTIFY_ENDDELETE 0x00000006
#define SPFILENOTIFY_DELETEERROR 0x00000007
#define SPFILENOTIFY_STARTCOPY 0x0000000B
#define SPFILENOTIFY_ENDCOPY 0x0000000C
#define SPFILENOTIFY_COPYERROR 0x0000000D
#define SPFILENOTIFY_NEEDMEDIA 0x0000000E

#define FILEOP_COPY 0
#define FILEOP_RENAME 1
#define FILEOP_DELETE 2
#define FILEOP_ABORT 0
#define FILEOP_DOIT 1
#define FILEOP_SKIP 2
#define FILEOP_RETRY FILEOP_DOIT
#define FILEOP_NEWPATH 4

#define SP_COPY_DELETESOURCE 0x0000001
#define SP_COPY_REPLACEONLY 0x0000002
#define SP_COPY_NOOVERWRITE 0x0000008
#define SP_COPY_NOSKIP 0x0000400

#define SPFILEQ_FILE_IN_USE 0x00000001
#define SPFILEQ_REBOOT_RECOMMENDED 0x00000002
#define SPFILEQ_REBOOT_IN_PROGRESS 0x00000004

#define SPINST_LOGCONFIG 0x00000001
#define SPINST_INIFILES 0x00000002
#define SPINST_REGISTRY 0x00000004
#define SPINST_INI2REG 0x00000008
#define SPINST_FILES 0x00000010
#define SPINST_ALL 0x000007FF

#define SPOST_NONE 0
#define SPOST_PATH 1
#define SPOST_URL 2

#define FLG_ADDREG_BINVALUETYPE 0x00000001
#define FLG_ADDREG_NOCLOBBER 0x00000002
#define FLG_ADDREG_DELVAL 0x00000004
#define FLG_ADDREG_APPEND 0x00000008
#define FLG_ADDREG_KEYONLY 0x00000010
#define FLG_ADDREG_OVERWRITEONLY 0x00000020
#define FLG_ADDREG_TYPE_SZ 0x00000000
#define FLG_ADDREG_TYPE_MULTI_SZ 0x00010000
#define FLG_ADDREG_TYPE_EXPAND_SZ 0x00020000
#define FLG_ADDREG_TYPE_BINARY (0x00000000 | FLG_ADDREG_BINVALUETYPE)
#define FLG_ADDREG_TYPE_DWORD (0x00010000 | FLG_ADDREG_BINVALUETYPE)
#define FLG_ADDREG_TYPE_NONE (0x00020000 | FLG_ADDREG_BINVALUETYPE)
#define FLG_DELREG_VALUE 0x00000000

typedef struct _FILEPATHS_A {
  PCSTR Target;
  PCSTR Source;
  UINT Win32Error;
  DWORD Flags;
} FILEPATHS_A, *PFILEPATHS_A;

typedef struct _FILEPATHS_W {
  PCWSTR Target;
  PCWSTR Source;
  UINT Win32Error;
  DWORD Flags;
} FILEPATHS_W, *PFILEPATHS_W;

typedef struct _SOURCE_MEDIA_A {
  PCSTR Reserved;
  PCSTR Tagfile;
  PCSTR Description;
  PCSTR SourcePath;
  PCSTR SourceFile;
  DWORD Flags;
} SOURCE_MEDIA_A, *PSOURCE_MEDIA_A;

typedef struct _SP_ALTPLATFORM_INFO_V2 {
  DWORD cbSize;
  DWORD Platform;
  DWORD MajorVersion;
  DWORD MinorVersion;
  WORD ProcessorArchitecture;
  union {
    WORD Reserved;
    WORD Flags;
  };
  DWORD FirstValidatedMajorVersion;
  DWORD FirstValidatedMinorVersion;
} SP_ALTPLATFORM_INFO_V2, *PSP_ALTPLATFORM_INFO_V2;

#ifdef __cplusplus
extern "C" {
#endif

// INVALID_HANDLE_VALUE on failure: ERROR_FILE_NOT_FOUND, ERROR_WRONG_INF_STYLE
// (an INF_STYLE_WIN4 open needs [Version] Signature "$Windows NT$",
// "$Chicago$" or "$Windows 95$"), ERROR_CLASS_MISMATCH (a class was named and
// [Version] Class differs).
HINF WINAPI SetupOpenInfFileW(PCWSTR FileName, PCWSTR InfClass, DWORD InfStyle, PUINT ErrorLine);
HINF WINAPI SetupOpenInfFileA(PCSTR FileName, PCSTR InfClass, DWORD InfStyle, PUINT ErrorLine);
// Without a file name the INFs of the [Version] LayoutFile entry (or its
// fields), looked for in the folder of the first INF, are appended.
BOOL WINAPI SetupOpenAppendInfFileW(PCWSTR FileName, HINF InfHandle, PUINT ErrorLine);
BOOL WINAPI SetupOpenAppendInfFileA(PCSTR FileName, HINF InfHandle, PUINT ErrorLine);
void WINAPI SetupCloseInfFile(HINF InfHandle);

// The INF files of a folder (of any style for INF_STYLE_NONE) as a list of
// names, each ended by a zero, the list by another.
BOOL WINAPI SetupGetInfFileListW(PCWSTR DirectoryPath, DWORD InfStyle, PWSTR ReturnBuffer, DWORD ReturnBufferSize,
                                 PDWORD RequiredSize);
BOOL WINAPI SetupGetInfFileListA(PCSTR DirectoryPath, DWORD InfStyle, PSTR ReturnBuffer, DWORD ReturnBufferSize,
                                 PDWORD RequiredSize);

// A null key finds the section's first line.
BOOL WINAPI SetupFindFirstLineW(HINF InfHandle, PCWSTR Section, PCWSTR Key, PINFCONTEXT Context);
BOOL WINAPI SetupFindFirstLineA(HINF InfHandle, PCSTR Section, PCSTR Key, PINFCONTEXT Context);
BOOL WINAPI SetupFindNextLine(PINFCONTEXT ContextIn, PINFCONTEXT ContextOut);
BOOL WINAPI SetupFindNextMatchLineW(PINFCONTEXT ContextIn, PCWSTR Key, PINFCONTEXT ContextOut);
BOOL WINAPI SetupFindNextMatchLineA(PINFCONTEXT ContextIn, PCSTR Key, PINFCONTEXT ContextOut);
BOOL WINAPI SetupGetLineByIndexW(HINF InfHandle, PCWSTR Section, DWORD Index, PINFCONTEXT Context);
BOOL WINAPI SetupGetLineByIndexA(HINF InfHandle, PCSTR Section, DWORD Index, PINFCONTEXT Context);
// -1 when no INF has the section.
LONG WINAPI SetupGetLineCountW(HINF InfHandle, PCWSTR Section);
LONG WINAPI SetupGetLineCountA(HINF InfHandle, PCSTR Section);

// The number of fields after the key.
DWORD WINAPI SetupGetFieldCount(PINFCONTEXT Context);
// The size asked for counts the terminator; ERROR_INSUFFICIENT_BUFFER when
// the buffer is short, ERROR_INVALID_PARAMETER for a field the line lacks.
BOOL WINAPI SetupGetStringFieldW(PINFCONTEXT Context, DWORD FieldIndex, PWSTR ReturnBuffer, DWORD ReturnBufferSize,
                                 PDWORD RequiredSize);
BOOL WINAPI SetupGetStringFieldA(PINFCONTEXT Context, DWORD FieldIndex, PSTR ReturnBuffer, DWORD ReturnBufferSize,
                                 PDWORD RequiredSize);
// Decimal, or hexadecimal with "0x"; a sign is allowed.  ERROR_INVALID_DATA
// for anything else.
BOOL WINAPI SetupGetIntField(PINFCONTEXT Context, DWORD FieldIndex, PINT IntegerValue);

// Directory ids of the INF's sections: an id of DIRID_USER and above names
// the folder given (null removes it).
BOOL WINAPI SetupSetDirectoryIdW(HINF InfHandle, DWORD Id, PCWSTR Directory);
BOOL WINAPI SetupSetDirectoryIdA(HINF InfHandle, DWORD Id, PCSTR Directory);

// A queue of file copies and deletions, done when committed: the deletions
// first, then the copies, each announced to the callback, whose answer
// (FILEOP_DOIT, FILEOP_SKIP, FILEOP_ABORT) decides.  A source file that is
// missing asks for its media (NEEDMEDIA with a buffer for a new source
// folder); a copy that fails reports COPYERROR.  A commit ended by the
// callback fails with ERROR_CANCELLED, one ended at a failed copy with its
// error.  The alternate platform is kept with the queue; the files are
// copied as they are.
HSPFILEQ WINAPI SetupOpenFileQueue(void);
BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle);
BOOL WINAPI SetupSetFileQueueAlternatePlatformA(HSPFILEQ QueueHandle, PSP_ALTPLATFORM_INFO_V2 AlternatePlatformInfo,
                                                PCSTR AlternateDefaultCatalogFile);
// Queues the CopyFiles and DelFiles directives of an install section; the
// folders come from [DestinationDirs] and the directory ids.
BOOL WINAPI SetupInstallFilesFromInfSectionA(HINF InfHandle, HINF LayoutInfHandle, HSPFILEQ FileQueue,
                                             PCSTR SectionName, PCSTR SourceRootPath, UINT CopyFlags);
BOOL WINAPI SetupCommitFileQueueA(HWND Owner, HSPFILEQ QueueHandle, PSP_FILE_CALLBACK_A MsgHandler, PVOID Context);
// Scan only: SPFILEQ_FILE_IN_USE when a file of the queue is in use (the
// in-use list of vx/setupapi.h), else 0; -1 for a bad queue.
INT WINAPI SetupPromptReboot(HSPFILEQ FileQueue, HWND Owner, BOOL ScanOnly);
// The default callback has no screen: it does every operation, and answers
// a media request and a copy error as vx/setupapi.h sets (by default the
// user cancels).
PVOID WINAPI SetupInitDefaultQueueCallback(HWND OwnerWindow);
void WINAPI SetupTermDefaultQueueCallback(PVOID Context);
UINT WINAPI SetupDefaultQueueCallbackA(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);
// SPINST_REGISTRY: the AddReg and DelReg directives of the section (HKR is
// the relative key given).
BOOL WINAPI SetupInstallFromInfSectionA(HWND Owner, HINF InfHandle, PCSTR SectionName, UINT Flags, HKEY RelativeKeyRoot,
                                        PCSTR SourceRootPath, UINT CopyFlags, PSP_FILE_CALLBACK_A MsgHandler,
                                        PVOID Context, PVOID DeviceInfoSet, PVOID DeviceInfoData);

// Third-party INFs: SetupCopyOEMInf copies an INF into the INF folder as
// "oem<N>.inf" (the same INF copied again keeps its name) and into the
// driver store; SetupUninstallOEMInf removes the copy;
// SetupGetInfDriverStoreLocation names the INF's copy in the store.
BOOL WINAPI SetupCopyOEMInfA(PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,
                             DWORD CopyStyle, PSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                             PDWORD RequiredSize, PSTR* DestinationInfFileNameComponent);
BOOL WINAPI SetupUninstallOEMInfA(PCSTR InfFileName, DWORD Flags, PVOID Reserved);
BOOL WINAPI SetupGetInfDriverStoreLocationA(PCSTR FileName, PSP_ALTPLATFORM_INFO_V2 AlternatePlatformInfo,
                                            PCSTR LocaleName, DWORD Flags, PSTR ReturnBuffer, DWORD ReturnBufferSize,
                                            PDWORD RequiredSize);


// Devices of the system, as the device tree under HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Enum\<enumerator>\<device>\<instance>" lists
// them.  Only the list of all classes (DIGCF_ALLCLASSES) is offered; a
// device's hardware key (DIREG_DEV) is its instance's "Device Parameters".
typedef PVOID HDEVINFO;

typedef struct _SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_ENUMERATOR_NAME 0x00000016

#define DICS_FLAG_GLOBAL 0x00000001
#define DIREG_DEV 0x00000001
#define DIREG_DRV 0x00000002

#define ERROR_NO_SUCH_DEVINST 0xE000020BL
#define ERROR_INVALID_REG_PROPERTY 0xE0000209L

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND hwndParent, DWORD Flags);
// ERROR_NO_MORE_ITEMS past the last device.
BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);
// SPDRP_ENUMERATOR_NAME (REG_SZ) and SPDRP_HARDWAREID (the device's folder
// name as a one-item REG_MULTI_SZ); ERROR_INSUFFICIENT_BUFFER with the size
// needed when the buffer is short.
BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                              PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize);
// INVALID_HANDLE_VALUE when the key does not exist.
HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope,
                                 DWORD HwProfile, DWORD KeyType, REGSAM samDesired);
BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);

#ifdef __cplusplus
}
#endif
