// Programs that load the spooler's client module by name ("winspool.drv")
// and bind its calls with GetProcAddress find the calls of this library.
#include "store/spooler_internal.h"
#include "vx/module.h"

namespace vx::spl {
namespace {

// The # operator turns the argument into the lookup name, so key and function cannot drift apart:
// VX_EXPORT_ENTRY(ClosePrinter) gives {"ClosePrinter", reinterpret_cast<void*>(&ClosePrinter)}. A
// misspelt function fails to compile instead of failing at lookup.
#define VX_EXPORT_ENTRY(fn) {#fn, reinterpret_cast<void*>(&fn)}

// A call has to be listed here to be found by name under this module. The W and A forms are
// separate entries and not always paired: GetDefaultPrinterW stands without an A form, and the
// driver package calls appear only as A.
ModuleExports SpoolerExports() {
  // The cast to void* drops each signature, so changing a function's parameters still compiles
  // here while programs that bind it by name go on calling it with the old ones.
  return {VX_EXPORT_ENTRY(OpenPrinterW), VX_EXPORT_ENTRY(OpenPrinter2W), VX_EXPORT_ENTRY(OpenPrinterA),
          VX_EXPORT_ENTRY(ClosePrinter), VX_EXPORT_ENTRY(AddPrinterW), VX_EXPORT_ENTRY(AddPrinterA),
          VX_EXPORT_ENTRY(DeletePrinter), VX_EXPORT_ENTRY(GetPrinterW), VX_EXPORT_ENTRY(GetPrinterA),
          VX_EXPORT_ENTRY(SetPrinterW), VX_EXPORT_ENTRY(SetPrinterA), VX_EXPORT_ENTRY(EnumPrintersW),
          VX_EXPORT_ENTRY(EnumPrintersA), VX_EXPORT_ENTRY(AddPrinterConnectionW),
          VX_EXPORT_ENTRY(AddPrinterConnectionA), VX_EXPORT_ENTRY(DeletePrinterConnectionW),
          VX_EXPORT_ENTRY(DeletePrinterConnectionA), VX_EXPORT_ENTRY(GetDefaultPrinterW),
          VX_EXPORT_ENTRY(SetDefaultPrinterW), VX_EXPORT_ENTRY(AddPrinterDriverW),
          VX_EXPORT_ENTRY(AddPrinterDriverA), VX_EXPORT_ENTRY(AddPrinterDriverExW),
          VX_EXPORT_ENTRY(AddPrinterDriverExA), VX_EXPORT_ENTRY(GetPrinterDriverW),
          VX_EXPORT_ENTRY(GetPrinterDriverA), VX_EXPORT_ENTRY(GetPrinterDriver2W),
          VX_EXPORT_ENTRY(EnumPrinterDriversW), VX_EXPORT_ENTRY(EnumPrinterDriversA),
          VX_EXPORT_ENTRY(DeletePrinterDriverW), VX_EXPORT_ENTRY(DeletePrinterDriverA),
          VX_EXPORT_ENTRY(DeletePrinterDriverExW), VX_EXPORT_ENTRY(DeletePrinterDriverExA),
          VX_EXPORT_ENTRY(GetPrinterDriverDirectoryW), VX_EXPORT_ENTRY(GetPrinterDriverDirectoryA),
          VX_EXPORT_ENTRY(GetPrintProcessorDirectoryW), VX_EXPORT_ENTRY(GetPrintProcessorDirectoryA),
          VX_EXPORT_ENTRY(GetPrinterDataW), VX_EXPORT_ENTRY(GetPrinterDataExW), VX_EXPORT_ENTRY(GetPrinterDataExA),
          VX_EXPORT_ENTRY(SetPrinterDataW), VX_EXPORT_ENTRY(SetPrinterDataExW), VX_EXPORT_ENTRY(SetPrinterDataExA),
          VX_EXPORT_ENTRY(DeletePrinterDataW), VX_EXPORT_ENTRY(DeletePrinterDataExW),
          VX_EXPORT_ENTRY(DeletePrinterKeyW), VX_EXPORT_ENTRY(EnumPrinterDataW), VX_EXPORT_ENTRY(EnumPrinterDataExW),
          VX_EXPORT_ENTRY(EnumPrinterKeyW), VX_EXPORT_ENTRY(AddFormW), VX_EXPORT_ENTRY(DeleteFormW),
          VX_EXPORT_ENTRY(GetFormW), VX_EXPORT_ENTRY(SetFormW), VX_EXPORT_ENTRY(EnumFormsW),
          VX_EXPORT_ENTRY(EnumPortsW), VX_EXPORT_ENTRY(EnumPortsA), VX_EXPORT_ENTRY(EnumMonitorsW),
          VX_EXPORT_ENTRY(EnumMonitorsA), VX_EXPORT_ENTRY(AddMonitorW), VX_EXPORT_ENTRY(AddMonitorA),
          VX_EXPORT_ENTRY(DeletePortW), VX_EXPORT_ENTRY(DeletePortA), VX_EXPORT_ENTRY(XcvDataW),
          VX_EXPORT_ENTRY(AddPrintProcessorW), VX_EXPORT_ENTRY(AddPrintProcessorA),
          VX_EXPORT_ENTRY(EnumPrintProcessorsW), VX_EXPORT_ENTRY(EnumPrintProcessorsA),
          VX_EXPORT_ENTRY(UploadPrinterDriverPackageA), VX_EXPORT_ENTRY(InstallPrinterDriverFromPackageA),
          VX_EXPORT_ENTRY(DeletePrinterDriverPackageA),
          VX_EXPORT_ENTRY(StartDocPrinterW), VX_EXPORT_ENTRY(StartPagePrinter), VX_EXPORT_ENTRY(WritePrinter),
          VX_EXPORT_ENTRY(EndPagePrinter), VX_EXPORT_ENTRY(EndDocPrinter), VX_EXPORT_ENTRY(AbortPrinter),
          VX_EXPORT_ENTRY(AddJobW), VX_EXPORT_ENTRY(ScheduleJob), VX_EXPORT_ENTRY(GetJobW), VX_EXPORT_ENTRY(SetJobW),
          VX_EXPORT_ENTRY(EnumJobsW), VX_EXPORT_ENTRY(DocumentPropertiesW),
          VX_EXPORT_ENTRY(AdvancedDocumentPropertiesW), VX_EXPORT_ENTRY(DeviceCapabilitiesW),
          VX_EXPORT_ENTRY(PrinterProperties), VX_EXPORT_ENTRY(ConvertDevMode)};
}

#undef VX_EXPORT_ENTRY

// The comma expression registers the table while the program's static objects are initialised and
// then yields true; the constant exists only to trigger that. Order between source files is
// unspecified, so another file's static initialiser cannot count on WINSPOOL.DRV being registered
// yet. Nothing outside can refer to this constant, so if the object file sits in a static archive,
// something else must pull it into the link or the registration never runs.
const bool kRegistered = (RegisterStandInModule(u"WINSPOOL.DRV", SpoolerExports()), true);

}  // namespace
}  // namespace vx::spl
