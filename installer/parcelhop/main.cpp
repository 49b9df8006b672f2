// Parcelhop.exe: the elevation stub (a 32-bit program without a manifest).
#include "app.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "windows.h"

int main() {
  vx::DeclareProcess32Bit(true);
  return parcelhop::ParcelhopMain(inst::ToAnsiText(inst::TextAfterProgramName(GetCommandLineW())));
}
