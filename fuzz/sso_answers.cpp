// A device's single-sign-on answer (context id, reply and wrapped message as
// base64 text) as the driver decodes it and completes its context, and the
// device's user-box pages as they are appended to the caller's list.
//
// The security package is a stand-in table whose answers (lengths of the
// decrypted message and of the signature) come from the input, so that
// hostile sizes from below reach the driver's copies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "devcom/acquire/user_box_list.h"
#include "devcom/auth/single_sign_on.h"

namespace {

struct Knobs {
  ULONG plainLength = 0;
  ULONG attributes = 0;
  SECURITY_STATUS decrypt = SEC_E_OK;
} g_knobs;

SECURITY_STATUS WINAPI Initialize(PCredHandle, PCtxtHandle context, WCHAR*, ULONG, ULONG, ULONG, PSecBufferDesc input,
                                  ULONG, PCtxtHandle next, PSecBufferDesc output, ULONG* attributes, PTimeStamp) {
  if (!input || !input->pBuffers || input->pBuffers[0].cbBuffer > kSsoDecodedBytes) return SEC_E_INTERNAL_ERROR;
  *next = *context;
  if (output && output->pBuffers) output->pBuffers[0] = {0, SECBUFFER_TOKEN, nullptr};
  *attributes = g_knobs.attributes;
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI Decrypt(PCtxtHandle, PSecBufferDesc message, ULONG, ULONG*) {
  if (g_knobs.decrypt != SEC_E_OK) return g_knobs.decrypt;
  SecBuffer* stream = &message->pBuffers[0];
  SecBuffer* data = &message->pBuffers[1];
  data->pvBuffer = stream->pvBuffer;
  // Never more than the stream holds: the package's own bound.
  data->cbBuffer = g_knobs.plainLength <= stream->cbBuffer ? g_knobs.plainLength : stream->cbBuffer;
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI Sign(PCtxtHandle, ULONG, PSecBufferDesc message, ULONG) {
  SecBuffer* token = &message->pBuffers[0];
  const SecBuffer* data = &message->pBuffers[1];
  const ULONG n = token->cbBuffer < 28 ? token->cbBuffer : 28;
  std::memset(token->pvBuffer, 0x4D, n);
  if (data->cbBuffer) static_cast<BYTE*>(token->pvBuffer)[0] = static_cast<const BYTE*>(data->pvBuffer)[0];
  token->cbBuffer = n;
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI Delete(PCtxtHandle) { return SEC_E_OK; }
SECURITY_STATUS WINAPI FreeBuffer(void*) { return SEC_E_OK; }

void SignOnAnswer(const uint8_t* data, size_t size) {
  if (size < 6) return;
  std::memcpy(&g_knobs.plainLength, data, 4);
  g_knobs.attributes = (data[4] & 1) ? ISC_RET_MUTUAL_AUTH : 0;
  g_knobs.decrypt = (data[5] & 1) ? SEC_E_MESSAGE_ALTERED : SEC_E_OK;
  data += 6, size -= 6;

  // The answer record as the web service leaves it: whatever came, in a
  // zero-filled record of its size.
  auto answer = std::make_unique<SsoDeviceAnswer>();
  std::memset(answer.get(), 0, sizeof *answer);
  std::memcpy(answer.get(), data, size < sizeof *answer ? size : sizeof *answer);

  static SecurityFunctionTableW table{};
  table.InitializeSecurityContextW = Initialize;
  table.DecryptMessage = Decrypt;
  table.MakeSignature = Sign;
  table.DeleteSecurityContext = Delete;
  table.FreeContextBuffer = FreeBuffer;
  auto work = std::make_unique<SsoWorkArea>();
  std::memset(work.get(), 0, sizeof *work);
  work->table = &table;
  work->context = {1, 1};
  work->micLength = kSsoMicBytes;
  work->contextId = answer->contextId;
  std::memcpy(work->reply, answer->reply, sizeof work->reply);
  std::memcpy(work->wrapped, answer->wrapped, sizeof work->wrapped);
  Sso_CompleteKerberosContext(work.get(), "service", "host");
  work->table = nullptr;

  // The decoding alone, into areas of every size the driver uses.
  std::vector<BYTE> out(kSsoDecodedBytes + 1, 0);
  uint16_t length = kSsoDecodedBytes;
  Sso_Base64Decode(answer->reply, kSsoTokenBytes, out.data(), &length);
  length = 37;
  Sso_Base64Decode(answer->wrapped, kSsoTokenBytes, out.data(), &length);
  // And the way back, for a token of the answer's bytes.
  auto text = std::make_unique<SsoTokenRequest>();
  uint16_t textLength = kSsoTokenBytes;
  Sso_Base64Encode(reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(size < 20000 ? size : 20000), text->text,
                   &textLength);
}

void UserBoxPages(const uint8_t* data, size_t size) {
  if (size < 2) return;
  int16_t start = 0;
  std::memcpy(&start, data, 2);
  data += 2, size -= 2;
  std::vector<UserBoxRecord> list(kUserBoxCapacity);
  LONG count = start;  // whatever the caller held, even a hostile count
  const LONG before = count;
  bool asked = false;
  std::vector<uint8_t> page(kRlvaUserBoxListSize, 0);
  // Pages cut from the input one after the other, as the driver asks.
  for (int i = 0; i < 12 && size > 0 && count < kUserBoxCapacity; ++i) {
    const size_t n = size < page.size() ? size : page.size();
    std::fill(page.begin(), page.end(), 0);
    std::memcpy(page.data(), data, n);
    data += n, size -= n;
    asked = true;
    if (DevCom_AppendUserBoxPage(page.data(), page.size(), list.data(), &count, kUserBoxCapacity) < kUserBoxPage)
      break;
  }
  // A page never leaves a negative count, and never grows the list past its
  // room (a count the caller held above it stays as it was).
  if ((asked && count < 0) || count > std::max<LONG>(before, kUserBoxCapacity)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1)
    UserBoxPages(data + 1, size - 1);
  else
    SignOnAnswer(data + 1, size - 1);
  return 0;
}
