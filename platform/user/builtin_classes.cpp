// The built-in window classes (the controls, the dialog, the common
// controls), registered with the desktop window: the window manager asks for
// them through the call handed over here.
#include "wm/user_internal.h"

namespace vx::user {
namespace {

void RegisterBuiltinClasses() {
  RegisterControlClasses();
  RegisterDialogClass();
  vx::comctl::RegisterClasses();
}

[[maybe_unused]] const bool kHandedOver = [] {
  Upper().registerClasses = RegisterBuiltinClasses;
  return true;
}();

}  // namespace
}  // namespace vx::user
