// The module's own SNMPv1 client over the platform's sockets: the operation
// table the MIB request engine uses when the system's SNMP libraries are not
// there.
#pragma once
#include "mib.h"

SnmpOps SnmpClient_Ops();
