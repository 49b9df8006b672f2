// System facts of the system root: names, folders, versions and clocks.
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "../sysroot/sysdb.h"
#include "errhandlingapi.h"
#include "kernel_internal.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::kernel {

// Each function here asks SysSetting for a named setting and hands it a fallback taken from the
// Linux host or a fixed text; UserProfile builds its fallback from UserName.
std::u16string UserName() {
  std::string dflt = "User";
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) dflt = pw->pw_name;
  return vx::FromUtf8(vx::SysSetting("user.name", dflt));
}

std::u16string ComputerName() {
  char host[256] = {};
  std::string dflt = gethostname(host, sizeof host - 1) == 0 && *host ? host : "VXHOST";
  if (size_t dot = dflt.find('.'); dot != std::string::npos) dflt.resize(dot);
  // A host name such as "build-server-0042.lan" has already lost ".lan" and is cut here to 15
  // characters, giving BUILD-SERVER-00.
  if (dflt.size() > 15) dflt.resize(15);
  return UpperString(vx::FromUtf8(vx::SysSetting("computer.name", dflt)));
}

std::u16string WindowsDir() { return vx::FromUtf8(vx::SysSetting("windows.dir", "C:\\Windows")); }

std::u16string UserProfile() {
  std::string dflt = "C:\\Users\\" + vx::ToUtf8(UserName());
  return vx::FromUtf8(vx::SysSetting("user.profile", dflt));
}

}  // namespace vx::kernel
