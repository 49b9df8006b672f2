// What the device conversations read of the calling thread's model: its
// capability record, its device-option table and its vendor key name.
#pragma once
#include "context/model_context.h"
#include "model_defaults/model_defaults.h"

inline const CmnDevCap* DevCom_Cap() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
inline const DeviceOptionEntry* DevCom_Table() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
}
inline const WCHAR* DevCom_Vendor() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}
