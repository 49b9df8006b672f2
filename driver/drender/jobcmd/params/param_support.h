// Model-side checks and system values behind the template parameters.
#pragma once
#include <cstdint>
#include <string>

#include "devcap/devcap.h"
#include "middle_server/interim_record.h"
#include "records/devoption.h"
#include "records/by_feature/middle_server_auth.h"

namespace vx::render {

struct PDEV;
using ::MiddleServerAuthItem;

struct CustomSizePair {
  int32_t width;
  int32_t length;
};

// 0 when the server number s is kept, 1 when it became 1.
int Tpl_CheckAuthServerNumber(const CmnDevCap* cap, const DevOption* devOption, int32_t useEngine,
                              bool registeredUser, int16_t* s);
// Authentication without a password applies (the model's switches and the
// device option "OpSimpleAuth").
int Tpl_NoPasswordAuth(PDEV* pdev);
// Simple authentication: the model says so and "OpSimpleAuth" is enabled.
bool Tpl_SimpleAuthOn(PDEV* pdev);
// 1 when a string control of the interim form takes the logged-on user's
// name: `dest` (401 bytes) then holds it in UTF-8; else 0, `dest` untouched.
int Tpl_InterimLogonName(PDEV* pdev, const MiddleServerAuthItem& control, char* dest);
// The user's "use the engine for authentication" value (0 when unknown).
int32_t Tpl_ReadAuthUseEngine(PDEV* pdev);
// Custom paper limits of the model (user paper, widened by long paper while
// it is on, narrowed by the overall limits).
void Tpl_CustomPaperLimits(const CmnDevCap* cap, CustomSizePair* smallest, CustomSizePair* largest);
// 0 outside the overall limits, 1 user paper, 2 long paper, 3 large paper.
int Job_ClassifyCustomSize(const CmnDevCap* cap, int32_t width, int32_t length);
// The id of the first tray of the model's tray table (-1 without a table).
int16_t Tpl_FirstTrayId();
// Tray id of entry `index` of the model's tray table (-1 when there is none).
int16_t Tpl_TrayIdAt(int index);
// The user name of the job: the thread's user, or the spooler job's owner
// for the system account; in UTF-8 or ANSI.
std::string Tpl_GetUserNameText(PDEV* pdev, bool utf8);
// Base64 of the bytes, without line breaks.
std::string Tpl_Base64(const uint8_t* bytes, size_t length);
// A model capability switch by the job's capability index (see the header
// writer); any unknown index answers 1.
int32_t Job_ModelCapabilityValue(int index);
// The job's binding edge code (14: the paper's own edge).
int Tpl_BindingCode(PDEV* pdev);

}  // namespace vx::render
