// Texts of the source form: quoted, with \" \\ \n \r \t, \xHH (one byte, or
// one UTF-16 unit in wide texts) and \u{HHHH} (one UTF-16 unit).  Other
// characters stand for themselves: bytes in ANSI texts, UTF-8 in wide ones.
#pragma once
#include <string>
#include <string_view>

namespace qmdc {

bool UnescapeAnsi(std::string_view in, std::string* out, std::string* error);
bool UnescapeWide(std::string_view in, std::u16string* out, std::string* error);
// The quoted source form of a text.
std::string QuoteAnsi(std::string_view text);
std::string QuoteWide(std::u16string_view text);

}  // namespace qmdc
