#pragma once
// The run-time library's exceptions and integer conversion, as the program's
// handlers use them. Texts are UTF-8.
#include <cstdint>
#include <stdexcept>
#include <string>

// The base of the exceptions that the application shows to the user.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A text that does not convert to the wanted value.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// An operation that is not allowed in the object's present state.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// The silent exception: abandons a handler without a message.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// Converts text to a signed 32-bit integer by the component layer's rules
// (component/TextToInt.h: optional leading spaces, an optional sign, decimal
// digits or hexadecimal ones after "$", "x", "X", "0x" or "0X", nothing
// after the digits). Throws EConvertError "'<text>' is not a valid integer
// value" for anything else, including values outside the 32-bit range.
int32_t StrToInt(const std::string& text);
// The same rules; false instead of the exception.
bool TryStrToInt(const std::string& text, int32_t& value);
