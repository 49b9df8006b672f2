// Creating a printer for an installed driver: its port, its print
// processor, a name no printer has yet, its colour profiles and the model's
// Plug and Play identity.
#pragma once
#include <string>
#include <vector>

#include "../inf/driver_data.h"
#include "windows.h"

namespace inst {

// Names of the local printers, then the network printers, then the
// connections; 0 (and no names) when an enumeration fails.
int JXgetPrinterNames(std::vector<std::string>& names);

// Makes `name` unique with "(<n>)" after it, n up to 100; 0 when every
// candidate is taken (the name holds the last one).
int makePrinterName(std::string& name, int* suffix);

// The attributes a new printer on `port` gets: local, jobs complete first,
// and network for an http:// or https:// port (spelled in lower case).
DWORD PrinterAttributesFor(const std::string& port);

// Results of JXAddPrinter besides the spooler's error codes.
constexpr int kAddPrinterOk = 0;
constexpr int kAddPrinterNoPort = -1;
constexpr int kAddPrinterIncomplete = -99;
// The printer was made and set up, but a colour profile of the driver could
// not be installed or associated with it.
constexpr int kAddPrinterNoProfile = -98;

struct AddPrinterArgs {
  HWND owner = nullptr;
  DriverData* driver = nullptr;
  std::string printerName;  // proposed
  std::string port;         // port name, or the address for a TCP/IP port
  bool addPort = false;
  bool reuse = true;
  std::string location;
  int snmpEnabled = 1;
  int snmpDevIndex = 1;
  std::string snmpCommunity;
};
// Creates the printer; `createdName` receives the final name, `suffix`
// the number used, `portName` the port's name.
int JXAddPrinter(const AddPrinterArgs& args, std::string& createdName, int* suffix, std::string* portName);

// Installs and associates the record's colour profiles with the printer;
// true when every one was.
bool JXsetColorProfiles(const std::string& printerName, const DriverData& d);

}  // namespace inst
