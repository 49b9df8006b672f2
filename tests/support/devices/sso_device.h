// The single-sign-on side of the test device: with the service keytab of a
// private realm it accepts the driver's Kerberos token, answers its reply
// and a wrapped message, and at a login with a sign-on ticket checks the
// message-integrity token against that message.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "relvane_device.h"

namespace vx::test {

class SsoDevice {
 public:
  // Answers "GetSingleSignOnInfo" and "Login" of `device`.
  SsoDevice(RelvaneDevice& device, std::string keytab);
  ~SsoDevice();
  SsoDevice(const SsoDevice&) = delete;
  SsoDevice& operator=(const SsoDevice&) = delete;

  // What happened so far.
  int TokensAccepted() const;
  int TokensRefused() const;
  int MicsAccepted() const;
  int MicsRefused() const;
  // The principal of the user whose token was accepted last, and the
  // service the driver asked for.
  std::string LastClient() const;
  std::string LastService() const;
  // Whether `mic` is the integrity token over the message of context `id`.
  bool VerifyMic(int32_t id, const unsigned char* mic, size_t size);

  // Makes the next answers carry a reply that proves nothing (the mutual
  // authentication fails at the driver).
  void AnswerForgedReply(bool on);

 private:
  struct Context;
  RelvaneScript SignOn(const RelvaneRequest& r);
  RelvaneScript Login(const RelvaneRequest& r);
  bool Verify(int32_t id, const unsigned char* mic, size_t size);
  RelvaneDevice& device_;
  std::string keytab_;
  mutable std::mutex lock_;
  std::map<int32_t, std::unique_ptr<Context>> contexts_;
  int32_t nextId_ = 7001;
  int accepted_ = 0, refused_ = 0, micsAccepted_ = 0, micsRefused_ = 0;
  bool forged_ = false;
  std::string lastClient_, lastService_;
};

// Base64 without line breaks, and back (empty for text that is no base64).
std::string Base64(const std::string& bytes);
std::string FromBase64(const std::string& text);

}  // namespace vx::test
