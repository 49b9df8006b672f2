/*
 * Plays the accepting side of a Kerberos sign-on through two responders on a RelvaneDevice. SignOn
 * accepts the client's token with the keytab's key and answers an id, the reply token and an
 * encrypted challenge, keeping the security context under that id. Login then checks a ticket's
 * checksum of the challenge against the kept context, so a ticket needs an earlier SignOn. The
 * device's workers may call both at once, so lock_ guards the contexts, counters and last names.
 */
#include "sso_device.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#include <gssapi/gssapi_krb5.h>
#include <openssl/evp.h>

#include <cstring>

namespace vx::test {

namespace {

// Size of each of the two Base64 text areas in the sign-on answer.
constexpr size_t kText = 24000;
constexpr uint32_t kRefused = 5;

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The text is allocated by GSS-API, so it is copied and then released; a name that cannot be shown
// gives "".
std::string NameText(gss_name_t name) {
  OM_uint32 minor = 0;
  gss_buffer_desc text{0, nullptr};
  if (GSS_ERROR(gss_display_name(&minor, name, &text, nullptr))) return {};
  std::string s(static_cast<const char*>(text.value), text.length);
  gss_release_buffer(&minor, &text);
  return s;
}

}  // namespace

std::string Base64(const std::string& bytes) {
  // One byte more than the text needs, as EVP_EncodeBlock also writes a terminating zero. Four
  // bytes give 4 * 2 + 1 = 9, of which 8 are kept.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Returns "" for empty text, a length that is not a multiple of 4, or invalid characters, so
// callers take an empty result as failure.
std::string FromBase64(const std::string& text) {
  if (text.empty() || text.size() % 4) return {};
  std::string out(3 * text.size() / 4 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  size_t len = static_cast<size_t>(n);
  // EVP_DecodeBlock counts padding as decoded bytes. "TQ==" gives 3, and the two signs take off
  // one each, leaving 1.
  if (text.size() >= 1 && text[text.size() - 1] == '=') --len;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --len;
  out.resize(len);
  return out;
}

// Owns one accepted security context together with the plain challenge that the client's checksum
// must match.
struct SsoDevice::Context {
  gss_ctx_id_t ctx = GSS_C_NO_CONTEXT;
  std::string message;
  ~Context() {
    OM_uint32 minor = 0;
    if (ctx != GSS_C_NO_CONTEXT) gss_delete_sec_context(&minor, &ctx, GSS_C_NO_BUFFER);
  }
};

// The responders hold `this` and the device is kept by reference, so the device must outlive this
// object.
SsoDevice::SsoDevice(RelvaneDevice& device, std::string keytab) : device_(device), keytab_(std::move(keytab)) {
  device_.Respond("GetSingleSignOnInfo", [this](const RelvaneRequest& r) { return SignOn(r); });
  device_.Respond("Login", [this](const RelvaneRequest& r) { return Login(r); });
}

SsoDevice::~SsoDevice() {
  // Empty responders hand both operations back to the device's scripts.
  device_.Respond("GetSingleSignOnInfo", nullptr);
  device_.Respond("Login", nullptr);
}

int SsoDevice::TokensAccepted() const {
  std::lock_guard<std::mutex> g(lock_);
  return accepted_;
}
int SsoDevice::TokensRefused() const {
  std::lock_guard<std::mutex> g(lock_);
  return refused_;
}
int SsoDevice::MicsAccepted() const {
  std::lock_guard<std::mutex> g(lock_);
  return micsAccepted_;
}
int SsoDevice::MicsRefused() const {
  std::lock_guard<std::mutex> g(lock_);
  return micsRefused_;
}
std::string SsoDevice::LastClient() const {
  std::lock_guard<std::mutex> g(lock_);
  return lastClient_;
}
std::string SsoDevice::LastService() const {
  std::lock_guard<std::mutex> g(lock_);
  return lastService_;
}
void SsoDevice::AnswerForgedReply(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  forged_ = on;
}

RelvaneScript SsoDevice::SignOn(const RelvaneRequest& r) {
  std::lock_guard<std::mutex> g(lock_);
  lastService_ = r.Text("service");
  const std::string request = r.Text("token");
  // The token field is a 2-byte length in host order followed by Base64 text. The length is cut to
  // what is present: a claimed 100 in a field of 52 bytes reads 50.
  uint16_t length = 0;
  if (request.size() >= 2) std::memcpy(&length, request.data(), 2);
  const std::string text = request.size() >= 2 ? request.substr(2, std::min<size_t>(length, request.size() - 2)) : "";
  std::string token = FromBase64(text);
  if (token.empty()) {
    ++refused_;
    return {kRefused, "no token", "", 0};
  }
  // The service's key from its keytab, and nothing from the process's
  // defaults.
  gss_key_value_element_desc element{"keytab", keytab_.c_str()};
  gss_key_value_set_desc store{1, &element};
  gss_cred_id_t cred = GSS_C_NO_CREDENTIAL;
  OM_uint32 minor = 0;
  if (GSS_ERROR(gss_acquire_cred_from(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, GSS_C_NO_OID_SET, GSS_C_ACCEPT, &store,
                                      &cred, nullptr, nullptr))) {
    ++refused_;
    return {kRefused, "no keytab", "", 0};
  }
  auto context = std::make_unique<Context>();
  gss_buffer_desc in{token.size(), token.data()}, out{0, nullptr};
  gss_name_t client = GSS_C_NO_NAME;
  OM_uint32 flags = 0;
  const OM_uint32 major = gss_accept_sec_context(&minor, &context->ctx, cred, &in, GSS_C_NO_CHANNEL_BINDINGS, &client,
                                                 nullptr, &out, &flags, nullptr, nullptr);
  gss_release_cred(&minor, &cred);
  // Also refuses a context that would need another token, since the exchange has to finish in one
  // step.
  if (major != GSS_S_COMPLETE) {
    gss_release_buffer(&minor, &out);
    ++refused_;
    return {kRefused, "token refused", "", 0};
  }
  lastClient_ = NameText(client);
  gss_release_name(&minor, &client);
  std::string reply = Bytes(out.value, out.length);
  gss_release_buffer(&minor, &out);
  if (forged_) reply[reply.size() / 2] = static_cast<char>(reply[reply.size() / 2] ^ 0x5A);

  const int32_t id = nextId_++;
  context->message = "sign-on challenge " + std::to_string(id) + " for " + lastClient_;
  gss_buffer_desc plain{context->message.size(), context->message.data()}, wrapped{0, nullptr};
  int conf = 0;
  // Wrapping can succeed without encrypting; `conf` tells, and an unencrypted challenge counts as
  // a failure.
  if (GSS_ERROR(gss_wrap(&minor, context->ctx, 1, GSS_C_QOP_DEFAULT, &plain, &conf, &wrapped)) || !conf) {
    ++refused_;
    return {kRefused, "cannot wrap", "", 0};
  }
  const std::string message = Bytes(wrapped.value, wrapped.length);
  gss_release_buffer(&minor, &wrapped);
  ++accepted_;
  contexts_[id] = std::move(context);

  // The record is zero-filled and 48004 bytes long: the id at 0, the reply's text at 4 and the
  // challenge's text at 24004. A longer text is cut at its area's end.
  std::string answer(4 + 2 * kText, '\0');
  std::memcpy(answer.data(), &id, 4);
  const std::string r64 = Base64(reply), m64 = Base64(message);
  std::memcpy(answer.data() + 4, r64.data(), std::min(r64.size(), kText));
  std::memcpy(answer.data() + 4 + kText, m64.data(), std::min(m64.size(), kText));
  return {0, "", answer, 0};
}

// Takes the lock for outside callers; Login holds it already and calls Verify directly, because
// locking a std::mutex twice in one thread is not allowed.
bool SsoDevice::VerifyMic(int32_t id, const unsigned char* mic, size_t size) {
  std::lock_guard<std::mutex> g(lock_);
  return Verify(id, mic, size);
}

// Expects lock_ to be held. An unknown id or fewer than 16 bytes gives false.
bool SsoDevice::Verify(int32_t id, const unsigned char* mic, size_t size) {
  auto it = contexts_.find(id);
  if (it == contexts_.end()) return false;
  // The token has the length of the context's checksum; the rest of the
  // 37 bytes is zero.
  for (size_t n = size; n >= 16; --n) {
    gss_buffer_desc message{it->second->message.size(), it->second->message.data()};
    gss_buffer_desc token{n, const_cast<unsigned char*>(mic)};
    OM_uint32 minor = 0;
    if (gss_verify_mic(&minor, it->second->ctx, &message, &token, nullptr) == GSS_S_COMPLETE) return true;
  }
  return false;
}

RelvaneScript SsoDevice::Login(const RelvaneRequest& r) {
  const std::string ticket = r.Text("ticket");
  // A login without a ticket succeeds with code 0 and touches neither counter.
  if (ticket.empty()) return {};
  std::lock_guard<std::mutex> g(lock_);
  int32_t id = 0;
  // A ticket holds the 4-byte context id, a 2-byte text length and then the checksum as Base64
  // text.
  uint16_t length = 0;
  if (ticket.size() >= 6) std::memcpy(&id, ticket.data(), 4), std::memcpy(&length, ticket.data() + 4, 2);
  const std::string mic = FromBase64(ticket.substr(6, std::min<size_t>(length, ticket.size() - 6)));
  if (!mic.empty() && Verify(id, reinterpret_cast<const unsigned char*>(mic.data()), mic.size())) {
    ++micsAccepted_;
    return {};
  }
  ++micsRefused_;
  return {kRefused, "sign-on ticket refused", "", 0};
}

}  // namespace vx::test
