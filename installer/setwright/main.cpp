// setwright64.exe: the installer program.
#include "app.h"
#include "windows.h"

int main() {
  // The program declares no systems it supports: newer ones show it 6.2.
  vx::DeclareSupportedWindows(6, 2);
  return setwright::SetwrightMain(setwright::OwnArguments());
}
