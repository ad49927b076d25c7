#pragma once

#include <string>
#include <string_view>

#include "engine/WebRequest.h"

namespace Velmor {

// The one encoding of form bodies and query values sent to the back end. The signature covers the
// encoded bytes, so they must come out the same on every run and every machine:
// - every byte of the UTF-8 text is kept when it is an unreserved character of RFC 3986 (A-Z, a-z,
//   0-9, "-", ".", "_", "~") and otherwise written as "%" and two upper-case hexadecimal digits: a
//   blank is "%20" (never "+"), "&" is "%26", "é" is "%C3%A9";
// - field names are encoded the same way ("user[name]" goes as "user%5Bname%5D");
// - a form is its "name=value" pairs joined by "&", in the order given, with no "&" at either end.
std::string EscapeData(std::string_view text);
std::string EncodeForm(const Engine::FormFields& fields);

}  // namespace Velmor
