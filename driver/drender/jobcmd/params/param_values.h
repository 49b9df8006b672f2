// The table of template parameters and the shape of their writers.
#pragma once
#include <cstdint>

namespace vx::render {

struct PDEV;

// Shape of every value writer: 1 success, 0 failure (the command is left out).
using TplWriter = int (*)(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
// How a parameter's value is to be treated.
enum TplParamClass : uint8_t {
  kTplModel = 0,    // made by the driver or the model data
  kTplOutside = 1,  // from a document, a user, the registry or the device
  kTplSecret = 2,   // a password or token
};
struct TplParam {
  const char* name;
  TplWriter writer;
  TplParamClass kind;
};
// The parameter of that exact name, or null.
const TplParam* Tpl_FindParam(const char* name);

}  // namespace vx::render
