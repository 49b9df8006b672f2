// The pages of the operation details sheet: Printer, Preferences, Driver,
// Port and Individual.  Each shows a few fields of the sheet's copy of the
// operation; in view mode every field is read-only.
#pragma once
#include <string>

#include "afxdlgs.h"

namespace parcelor2 {

class PSprtDrvSetC;

constexpr UINT kIddPagePrinter = 108;
constexpr UINT kIddPagePreferences = 109;
constexpr UINT kIddPageDriver = 131;
constexpr UINT kIddPagePort = 133;
constexpr UINT kIddPageIndividual = 134;

// What every page shares: its sheet, bound when the sheet adds it.
class DetailPageC : public CPropertyPage {
 public:
  explicit DetailPageC(UINT templateId) : CPropertyPage(templateId) {}
  // Stores the sheet and loads the page's fields from its operation.
  virtual void Bind(PSprtDrvSetC* sheet);

 protected:
  BOOL OnInitDialog() override;
  bool ViewOnly() const;
  // Disables each control of the list (ending with 0).
  void Disable(std::initializer_list<int> ids);
  PSprtDrvSetC* sheet_ = nullptr;
};

class PagePrtConfC : public DetailPageC {
 public:
  PagePrtConfC() : DetailPageC(kIddPagePrinter) {}
  void Bind(PSprtDrvSetC* sheet) override;
  CString comment, printerName;
  int defaultPrinter = 0, strictName = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class PagePrfConfC : public DetailPageC {
 public:
  PagePrfConfC() : DetailPageC(kIddPagePreferences) {}
  void Bind(PSprtDrvSetC* sheet) override;
  // 0 copy from this printer, 1 do not copy, 2 copy from a file.
  int copyMode = 1;
  CString file;
  int defaultProperty = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class PageDrvConfC : public DetailPageC {
 public:
  PageDrvConfC() : DetailPageC(kIddPageDriver) {}
  void Bind(PSprtDrvSetC* sheet) override;
  CString driverName, path2000, path98, pathNT4, path32, path64;
  int sameFor2000 = 1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class PagePortConfC : public DetailPageC {
 public:
  PagePortConfC() : DetailPageC(kIddPagePort) {}
  CString sharedName, address, url;
  int portType = 0, urlSelected = 0, initialised = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void EnableEdits();
};

class PageIndivSet2C : public DetailPageC {
 public:
  PageIndivSet2C() : DetailPageC(kIddPageIndividual) {}
  void Bind(PSprtDrvSetC* sheet) override;
  int addPrinter = 1;
  int individual = 0, prompt = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

// The port name as shown on Windows 6.x and later: an IPv6 literal gets
// the zone of the system's own adapter; anything else stays as it is.
std::string PortNameForDisplay(const std::string& portName);

}  // namespace parcelor2
