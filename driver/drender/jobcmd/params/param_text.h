// The value texts of template parameters: conversion, neutralising of
// values from outside, and the small writers every parameter shares.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cipher/cipher_keys.h"

namespace vx::render {

// Longest value from outside the model data that a command carries.
constexpr uint32_t kTplOutsideValueMax = 255;

// Common value text writer of model-side texts: optional UTF-8 conversion of
// the ANSI text, cut to n, and every pair of backslashes becomes CR LF.
int Tpl_WriteValueText(const char* ansi, bool utf8, char* out, uint32_t n);
// The same for texts from outside: converted, neutralised, capped; no
// backslash rule.
int Tpl_WriteOutsideText(const char* ansi, bool utf8, char* out, uint32_t n);
int Tpl_WriteOutsideWide(const char16_t* text, size_t maxChars, bool utf8, char* out, uint32_t n);
// Replaces control bytes and double quotes and cuts to `cap` bytes (on a
// character boundary for UTF-8); answers the new length.
size_t Tpl_NeutraliseValue(char* text, size_t length, size_t cap, bool utf8);

namespace tplv {

// Wipes a string's bytes before it goes.
struct SecretString {
  std::string s;
  ~SecretString() {
    if (!s.empty()) Cipher_Wipe(s.data(), s.size());
  }
};

std::string WideToBytes(const char16_t* text, size_t maxChars, bool utf8);
std::u16string AnsiToWide(const char* text, size_t maxChars);
// Copies at most n bytes and terminates when fewer were written.
uint32_t PutBytes(const std::string& text, char* out, uint32_t n);
// A number ("%ld") or a model word through the value text writer.
int Number(long v, bool utf8, char* out, uint32_t n);
int Word(const char* w, bool utf8, char* out, uint32_t n);
// An empty value that counts as success.
inline int Empty(char* out, uint32_t n) {
  if (n) out[0] = 0;
  return 1;
}

// The name (extra text) of the first entry of a model option list whose value
// is `id`, else of the list's end entry; 0 without a list.
template <typename T>
int ListName(const T* list, long id, bool utf8, char* out, uint32_t n) {
  if (!list) return 0;
  const T* e = list;
  for (; e->h.szKeyword[0]; ++e)
    if (e->h.nValue == id) break;
  char text[129] = {};
  std::memcpy(text, e->szExtra, 128);
  return Word(text, utf8, out, n);
}
// The same name, or null when no entry has that value.
template <typename T>
const char* ListNameOf(const T* list, long id) {
  if (!list) return nullptr;
  for (const T* e = list; e->h.szKeyword[0]; ++e)
    if (e->h.nValue == id) return e->szExtra;
  return nullptr;
}

}  // namespace tplv

}  // namespace vx::render
