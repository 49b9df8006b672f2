// setwright64.exe: the installer program.
#include <signal.h>

#include "app.h"
#include "windows.h"

int main() {
  // A write past the file-size limit fails as one to a full disk does, and
  // the step that makes it reports it, rather than ending the program
  // half-way through a change.
  signal(SIGXFSZ, SIG_IGN);
  // The program declares no systems it supports: newer ones show it 6.2.
  vx::DeclareSupportedWindows(6, 2);
  return setwright::SetwrightMain(setwright::OwnArguments());
}
