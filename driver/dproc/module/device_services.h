// Puts the device acquisitions in the pages' service slots (module attach).
#pragma once

void DeviceServices_Install();
