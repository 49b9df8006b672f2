// Forms (built-in sizes and user forms), ports, monitors and the port
// monitors' transceive calls.
#include <cstring>

#include "setupapi.h"
#include "spl_fixture.h"

using namespace spltest;

namespace {

// Asks for the size first, then fetches the list into a buffer of exactly that size. The records
// hold pointers into the buffer, and these stay valid because returning the vector does not copy
// its storage to a new place. The caller must keep the vector while it uses the records.
std::vector<BYTE> ListForms(HANDLE h, DWORD level, DWORD* count) {
  DWORD need = 0;
  EXPECT_FALSE(EnumFormsW(h, level, nullptr, 0, &need, count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(need);
  EXPECT_TRUE(EnumFormsW(h, level, buf.data(), need, &need, count));
  return buf;
}

}  // namespace

TEST_F(SpoolerTest, BuiltInFormsFollowPaperNumbers) {
  HANDLE server = nullptr;
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
  DWORD count = 0;
  auto buf = ListForms(server, 1, &count);
  auto* f = reinterpret_cast<FORM_INFO_1W*>(buf.data());
  // This also guards the indexing below, whose highest paper number is 42 (DMPAPER_ISO_B4).
  ASSERT_GT(count, 60u);
  // Form k is paper number k for the first 47.
  struct Expect {
    // Sizes are in thousandths of a millimetre: Letter is 8.5 by 11 inches, 215.9 by 279.4 mm,
    // thus 215900 by 279400.
    int paper;
    const char* name;
    LONG cx, cy;
  } expect[] = {{DMPAPER_LETTER, "Letter", 215900, 279400},  {DMPAPER_LEGAL, "Legal", 215900, 355600},
                {DMPAPER_EXECUTIVE, "Executive", 184150, 266700}, {DMPAPER_TABLOID, "Tabloid", 279400, 431800},
                {DMPAPER_STATEMENT, "Statement", 139700, 215900}, {DMPAPER_A3, "A3", 297000, 420000},
                {DMPAPER_A4, "A4", 210000, 297000},             {DMPAPER_A5, "A5", 148000, 210000},
                {DMPAPER_B4, "B4 (JIS)", 257000, 364000},       {DMPAPER_B5, "B5 (JIS)", 182000, 257000},
                {DMPAPER_ENV_10, "Envelope #10", 104775, 241300}, {DMPAPER_ENV_DL, "Envelope DL", 110000, 220000},
                {DMPAPER_ENV_C5, "Envelope C5", 162000, 229000}, {DMPAPER_ISO_B4, "B4 (ISO)", 250000, 353000}};
  for (auto& e : expect) {
    // Paper numbers start at 1 and the array at 0, so A4, paper 9, is read from f[8].
    const FORM_INFO_1W& x = f[e.paper - 1];
    EXPECT_EQ(A(x.pName), e.name);
    EXPECT_EQ(x.Flags, static_cast<DWORD>(FORM_BUILTIN));
    EXPECT_EQ(x.Size.cx, e.cx) << e.name;
    EXPECT_EQ(x.Size.cy, e.cy) << e.name;
    // A built-in form's imageable area reaches the full width of the sheet, with no margin.
    EXPECT_EQ(x.ImageableArea.right, e.cx);
  }
  ClosePrinter(server);
}

// Follows one user form from creation to deletion. The steps depend on each other: the duplicate
// check needs the first AddFormW, and the count check needs the number taken before it.
TEST_F(SpoolerTest, UserFormsAddGetSetDelete) {
  HANDLE server = nullptr;
  PRINTER_DEFAULTSW d{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, &d));
  DWORD before = 0;
  ListForms(server, 1, &before);

  // The size is followed by the imageable area as left, top, right and bottom, here 5 mm inside
  // each edge: 100000 - 95000 = 5000 on the right.
  FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(u"Custom 1"), {100000, 200000}, {5000, 5000, 95000, 195000}};
  ASSERT_TRUE(AddFormW(server, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
  // Each row breaks one rule: a name in use whatever its case, the name of a built-in form, an
  // empty name, a zero width, an area one unit wider than the sheet (1001 against 1000), and the
  // built-in flag on a caller's form.
  struct Bad {
    FORM_INFO_1W form;
    DWORD error;
  } bad[] = {
      {{FORM_USER, const_cast<LPWSTR>(u"custom 1"), {1000, 1000}, {0, 0, 1000, 1000}}, ERROR_FILE_EXISTS},
      {{FORM_USER, const_cast<LPWSTR>(u"A4"), {1000, 1000}, {0, 0, 1000, 1000}}, ERROR_FILE_EXISTS},
      {{FORM_USER, const_cast<LPWSTR>(u""), {1000, 1000}, {0, 0, 1000, 1000}}, ERROR_INVALID_FORM_NAME},
      {{FORM_USER, const_cast<LPWSTR>(u"Zero"), {0, 1000}, {0, 0, 0, 1000}}, ERROR_INVALID_FORM_SIZE},
      {{FORM_USER, const_cast<LPWSTR>(u"Outside"), {1000, 1000}, {0, 0, 1001, 1000}}, ERROR_INVALID_FORM_SIZE},
      {{FORM_BUILTIN, const_cast<LPWSTR>(u"Flag"), {1000, 1000}, {0, 0, 1000, 1000}}, ERROR_INVALID_PARAMETER},
  };
  for (auto& b : bad) {
    EXPECT_FALSE(AddFormW(server, 1, reinterpret_cast<LPBYTE>(&b.form))) << A(b.form.pName);
    EXPECT_EQ(GetLastError(), b.error) << A(b.form.pName);
  }

  DWORD count = 0;
  auto buf = ListForms(server, 2, &count);
  // One more than before means that the good form was stored and the six refused ones left nothing
  // behind.
  ASSERT_EQ(count, before + 1);
  // A new user form is expected at the end of the list, after the built-in ones, which keeps their
  // index tied to the paper number.
  auto* last = reinterpret_cast<FORM_INFO_2W*>(buf.data()) + (count - 1);
  EXPECT_EQ(A(last->pName), "Custom 1");
  // The keyword is a narrow string even in the wide record. The form was added at level 1, which
  // has no keyword, so its name is expected in that place.
  EXPECT_EQ(std::string(last->pKeyword), "Custom 1");
  EXPECT_EQ(last->ImageableArea.left, 5000);

  // Only the size changes, and the old imageable area still fits inside it. The form is addressed
  // in capitals to show that the lookup ignores case.
  form.Size = {110000, 210000};
  ASSERT_TRUE(SetFormW(server, const_cast<LPWSTR>(u"CUSTOM 1"), 1, reinterpret_cast<LPBYTE>(&form)));
  DWORD need = 0;
  EXPECT_FALSE(GetFormW(server, const_cast<LPWSTR>(u"Custom 1"), 1, nullptr, 0, &need));
  std::vector<BYTE> one(need);
  ASSERT_TRUE(GetFormW(server, const_cast<LPWSTR>(u"Custom 1"), 1, one.data(), need, &need));
  EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(one.data())->Size.cx, 110000);
  // The buffer is already big enough, so the failure has to come from the unknown name and not
  // from the size.
  EXPECT_FALSE(GetFormW(server, const_cast<LPWSTR>(u"Nope"), 1, one.data(), need, &need));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));

  // Built-in forms can be neither deleted nor changed, even through a handle opened with
  // administer access.
  EXPECT_FALSE(DeleteFormW(server, const_cast<LPWSTR>(u"A4")));
  EXPECT_FALSE(SetFormW(server, const_cast<LPWSTR>(u"A4"), 1, reinterpret_cast<LPBYTE>(&form)));
  ASSERT_TRUE(DeleteFormW(server, const_cast<LPWSTR>(u"Custom 1")));
  // Deleting again must fail, which shows that the first deletion took effect.
  EXPECT_FALSE(DeleteFormW(server, const_cast<LPWSTR>(u"Custom 1")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  ClosePrinter(server);
}

TEST_F(SpoolerTest, PortsMonitorsAndTransceive) {
  InstallDriver();
  // No port is made beforehand: adding the printer is what brings this one into the list. The
  // handle is closed at once because only the port matters here.
  ClosePrinter(AddTestPrinter(u"Net", u"192.0.2.7:9100"));
  DWORD need = 0, count = 0;
  EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &need, &count));
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buf.data(), need, &need, &count));
  auto* ports = reinterpret_cast<PORT_INFO_2W*>(buf.data());
  // The ports are searched by name, so the test does not depend on their order.
  bool file = false, tcp = false;
  for (DWORD i = 0; i < count; i++) {
    if (A(ports[i].pPortName) == "FILE:") file = true;
    if (A(ports[i].pPortName) == "192.0.2.7:9100") {
      tcp = true;
      EXPECT_EQ(A(ports[i].pMonitorName), "Standard TCP/IP Port");
      EXPECT_TRUE(ports[i].fPortType & PORT_TYPE_NET_ATTACHED);
    }
  }
  EXPECT_TRUE(file && tcp);

  EXPECT_FALSE(EnumMonitorsW(nullptr, 2, nullptr, 0, &need, &count));
  std::vector<BYTE> mons(need);
  ASSERT_TRUE(EnumMonitorsW(nullptr, 2, mons.data(), need, &need, &count));
  EXPECT_EQ(A(reinterpret_cast<MONITOR_INFO_2W*>(mons.data())[0].pName), "Local Port");

  // The TCP/IP monitor makes a named port from a PORT_DATA_1 record.
  HANDLE mon = nullptr;
  PRINTER_DEFAULTSW d{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor Standard TCP/IP Port"), &mon, &d));
  // The record starts zeroed, so the texts copied in without their NUL are still terminated.
  PORT_DATA_1 pd{};
  std::u16string pname = u"IP_192.0.2.9", host = u"192.0.2.9";
  std::copy(pname.begin(), pname.end(), pd.sztPortName);
  std::copy(host.begin(), host.end(), pd.sztHostAddress);
  pd.dwVersion = 1;
  pd.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  pd.cbSize = sizeof pd;
  pd.dwPortNumber = 9101;
  // XcvDataW answers in two ways: its return value says whether the request was carried to the
  // monitor, and status holds the monitor's own result. The 99 makes a status that was not written
  // stand out.
  DWORD status = 99, out_need = 0;
  ASSERT_TRUE(XcvDataW(mon, u"AddPort", reinterpret_cast<BYTE*>(&pd), sizeof pd, nullptr, 0, &out_need, &status));
  EXPECT_EQ(status, 0u);
  // The same record again is still delivered, so the call answers TRUE and the refusal shows only
  // in status.
  ASSERT_TRUE(XcvDataW(mon, u"AddPort", reinterpret_cast<BYTE*>(&pd), sizeof pd, nullptr, 0, &out_need, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ClosePrinter(mon);

  HANDLE port = nullptr;
  // Opened without asking for any access, which is enough to read the port and makes the
  // ConfigPort request further down fail.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort IP_192.0.2.9"), &port, nullptr));
  ASSERT_TRUE(XcvDataW(port, u"IPAddress", nullptr, 0, nullptr, 0, &out_need, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(out_need, 20u);
  WCHAR addr[32];
  ASSERT_TRUE(XcvDataW(port, u"IPAddress", nullptr, 0, reinterpret_cast<BYTE*>(addr), sizeof addr, &out_need,
                       &status));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(A(addr), "192.0.2.9");
  PORT_DATA_1 back{};
  ASSERT_TRUE(XcvDataW(port, u"GetConfigInfo", nullptr, 0, reinterpret_cast<BYTE*>(&back), sizeof back, &out_need,
                       &status));
  EXPECT_EQ(back.dwPortNumber, 9101u);
  EXPECT_EQ(A(back.sztPortName), "IP_192.0.2.9");
  // Changing a port needs the right to administer the server.
  back.dwPortNumber = 9102;
  // The right is judged by the handle: the call is carried out, but status reports the denial
  // because this handle lacks administer access.
  ASSERT_TRUE(XcvDataW(port, u"ConfigPort", reinterpret_cast<BYTE*>(&back), sizeof back, nullptr, 0, &out_need,
                       &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(port);
  HANDLE none = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort NOPE"), &none, nullptr));
}

namespace {

// Each text must be shorter than its array in the record. The copies do not add a NUL and rely on
// the zeroed record for it.
PORT_DATA_1 PortRecord(const std::u16string& name, const std::u16string& host, DWORD protocol, DWORD port,
                       const std::u16string& queue, const std::u16string& community, DWORD snmp, DWORD index) {
  PORT_DATA_1 pd{};
  std::copy(name.begin(), name.end(), pd.sztPortName);
  std::copy(host.begin(), host.end(), pd.sztHostAddress);
  std::copy(queue.begin(), queue.end(), pd.sztQueue);
  std::copy(community.begin(), community.end(), pd.sztSNMPCommunity);
  pd.dwVersion = 1;
  pd.dwProtocol = protocol;
  pd.cbSize = sizeof pd;
  pd.dwPortNumber = port;
  pd.dwSNMPEnabled = snmp;
  pd.dwSNMPDevIndex = index;
  return pd;
}

// Reads a port's settings through a handle of its own, so the result reflects what was stored and
// not the state of the handle that wrote it. Plain read access is enough.
PORT_DATA_1 ConfigOf(const WCHAR* port_name) {
  HANDLE port = nullptr;
  PORT_DATA_1 back{};
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>((std::u16string(u",XcvPort ") + port_name).c_str()), &port, nullptr));
  DWORD need = 0, status = 99;
  CONFIG_INFO_DATA_1 ask{};
  std::u16string n = port_name;
  // The copy stops 2 bytes before the end of the field, so the last WCHAR stays zero and the name
  // is terminated even when it is cut.
  std::memcpy(ask.Reserved, n.c_str(), std::min(sizeof ask.Reserved - 2, n.size() * sizeof(WCHAR)));
  ask.dwVersion = 1;
  EXPECT_TRUE(XcvDataW(port, u"GetConfigInfo", reinterpret_cast<BYTE*>(&ask), sizeof ask,
                       reinterpret_cast<BYTE*>(&back), sizeof back, &need, &status));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(need, sizeof back);
  ClosePrinter(port);
  return back;
}

// Compares field by field instead of by memory, because bytes after a text's NUL carry no meaning.
// The size is checked against the structure itself, not against the expected record.
void ExpectSameRecord(const PORT_DATA_1& got, const PORT_DATA_1& want) {
  EXPECT_EQ(A(got.sztPortName), A(want.sztPortName));
  EXPECT_EQ(A(got.sztHostAddress), A(want.sztHostAddress));
  EXPECT_EQ(got.dwProtocol, want.dwProtocol);
  EXPECT_EQ(got.dwPortNumber, want.dwPortNumber);
  EXPECT_EQ(A(got.sztQueue), A(want.sztQueue));
  EXPECT_EQ(A(got.sztSNMPCommunity), A(want.sztSNMPCommunity));
  EXPECT_EQ(got.dwSNMPEnabled, want.dwSNMPEnabled);
  EXPECT_EQ(got.dwSNMPDevIndex, want.dwSNMPDevIndex);
  EXPECT_EQ(got.cbSize, static_cast<DWORD>(sizeof(PORT_DATA_1)));
}

}  // namespace

TEST_F(SpoolerTest, TcpPortRecordReadsBackWhole) {
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE mon = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor Standard TCP/IP Port"), &mon, &admin));
  // The three records differ where a field could get lost: a raw port without a queue, an LPR port
  // with a queue and SNMP off but an index of 7, and an IPv6 host with a scope suffix and an empty
  // community.
  const PORT_DATA_1 records[] = {
      PortRecord(u"IP_192.0.2.20", u"192.0.2.20", PROTOCOL_RAWTCP_TYPE, 9101, u"", u"public", 1, 1),
      PortRecord(u"lpr-host", u"lpr-host.example", PROTOCOL_LPR_TYPE, 515, u"LPRQUEUE", u"private", 0, 7),
      PortRecord(u"IP_fe80::1", u"fe80::1%2", PROTOCOL_RAWTCP_TYPE, 9100, u"", u"", 1, 3),
  };
  for (auto& pd : records) {
    SCOPED_TRACE(A(pd.sztPortName));
    DWORD status = 99, need = 0;
    // The const_cast is needed only because the input parameter is not const.
    ASSERT_TRUE(XcvDataW(mon, u"AddPort", reinterpret_cast<BYTE*>(const_cast<PORT_DATA_1*>(&pd)), sizeof pd, nullptr,
                         0, &need, &status));
    ASSERT_EQ(status, 0u);
    ExpectSameRecord(ConfigOf(pd.sztPortName), pd);
  }
  ClosePrinter(mon);

  // ConfigPort changes what it is given, and GetConfigInfo shows it.
  HANDLE port = nullptr;
  // This handle asks for administer access, without which ConfigPort would be denied.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort lpr-host"), &port, &admin));
  // The name and host stay, while the protocol, port number, queue, community and SNMP values all
  // change. The empty queue must replace the stored LPRQUEUE and not be taken as "leave
  // unchanged".
  PORT_DATA_1 changed =
      PortRecord(u"lpr-host", u"lpr-host.example", PROTOCOL_RAWTCP_TYPE, 9105, u"", u"ops", 1, 2);
  DWORD status = 99, need = 0;
  ASSERT_TRUE(XcvDataW(port, u"ConfigPort", reinterpret_cast<BYTE*>(&changed), sizeof changed, nullptr, 0, &need,
                       &status));
  ASSERT_EQ(status, 0u);
  ClosePrinter(port);
  ExpectSameRecord(ConfigOf(u"lpr-host"), changed);

  // A port deleted and made again starts from its new record.
  ASSERT_TRUE(DeletePortW(nullptr, nullptr, const_cast<LPWSTR>(u"IP_192.0.2.20")));
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor Standard TCP/IP Port"), &mon, &admin));
  // The host, port number, community and SNMP values differ from the deleted record, so any left
  // over from it (9101, "public", 1, 1) would show in the comparison.
  PORT_DATA_1 again = PortRecord(u"IP_192.0.2.20", u"192.0.2.21", PROTOCOL_RAWTCP_TYPE, 9100, u"", u"", 0, 0);
  ASSERT_TRUE(XcvDataW(mon, u"AddPort", reinterpret_cast<BYTE*>(&again), sizeof again, nullptr, 0, &need, &status));
  ASSERT_EQ(status, 0u);
  ClosePrinter(mon);
  ExpectSameRecord(ConfigOf(u"IP_192.0.2.20"), again);
}

TEST_F(SpoolerTest, PortsOfPrintersAreFiledUnderTheirMonitor) {
  InstallDriver();
  // The second case has its scheme in capitals, so case must not matter. The last one begins with
  // the letters "http" but is a host name with a port number, so testing for those four letters
  // alone would file it wrongly.
  struct Case {
    const char16_t* port;
    const char* monitor;
  } cases[] = {{u"http://print.example/printers/a", "Internet Port"},
               {u"HTTPS://print.example:443/ipp/b", "Internet Port"},
               {u"192.0.2.30:9100", "Standard TCP/IP Port"},
               {u"httpd.example:9100", "Standard TCP/IP Port"}};
  int i = 0;
  // The counter gives the printers distinct names, "Filed 0" to "Filed 3", as printer names must
  // be unique.
  for (auto& c : cases) ClosePrinter(AddTestPrinter(u"Filed " + U(std::to_string(i++)), c.port));
  DWORD need = 0, count = 0;
  // This call only measures. Its result is left unchecked because the ASSERT on the second call
  // covers both.
  EnumPortsW(nullptr, 2, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buf.data(), need, &need, &count));
  auto* ports = reinterpret_cast<PORT_INFO_2W*>(buf.data());
  for (auto& c : cases) {
    // A port that is not in the list leaves this text in place, so the failure tells a missing
    // port from a wrong monitor.
    std::string monitor = "(missing)";
    for (DWORD k = 0; k < count; ++k)
      if (A(ports[k].pPortName) == A(reinterpret_cast<const WCHAR*>(c.port))) monitor = A(ports[k].pMonitorName);
    EXPECT_EQ(monitor, c.monitor) << A(reinterpret_cast<const WCHAR*>(c.port));
  }
}

// Looks from the device side: each USB port of a printer should appear as a device of the USBPRINT
// enumerator, with the port's name in its registry key. The TCP printer is the counterexample that
// must not appear.
TEST_F(SpoolerTest, UsbPortsAreUsbPrintingDevices) {
  InstallDriver();
  ClosePrinter(AddTestPrinter(u"On USB", u"USB004"));
  ClosePrinter(AddTestPrinter(u"On TCP", u"192.0.2.31:9100"));
  std::vector<std::string> ports;
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  // SetupAPI checks this size to recognise the structure, so it must be set before the enumeration
  // starts.
  data.cbSize = sizeof data;
  // The enumeration answers FALSE past the last device, which ends the loop.
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    WCHAR enumerator[32] = {};
    // The size passed is 2 bytes less than the zeroed buffer, so the text is terminated in any
    // case. Devices without this property, or from another enumerator, are skipped.
    if (!SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_ENUMERATOR_NAME, nullptr,
                                           reinterpret_cast<BYTE*>(enumerator), sizeof enumerator - 2, nullptr) ||
        A(enumerator) != "USBPRINT")
      continue;
    HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // A failed open gives INVALID_HANDLE_VALUE here and not null, so a null check would miss it.
    ASSERT_NE(key, INVALID_HANDLE_VALUE);
    WCHAR port[32] = {};
    // The size is both input and output of the query, so it is set anew for each device.
    DWORD type = 0, size = sizeof port - 2;
    EXPECT_EQ(RegQueryValueExW(key, u"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    ports.push_back(A(port));
    RegCloseKey(key);
  }
  SetupDiDestroyDeviceInfoList(set);
  // The exact list means one device and no more: neither a duplicate nor an entry for the TCP
  // port.
  EXPECT_EQ(ports, std::vector<std::string>{"USB004"});
}
