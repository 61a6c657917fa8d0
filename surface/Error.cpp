/*
 * Builds the wording of errors: a short message paired with a detailed one, picture sizes and
 * limits, and text with its control bytes spelled out.
 */
#include "surface/Error.h"

namespace daljice {

Error CannotOpenFile(const std::string& name, const std::string& reason) {
  const std::string message = "Cannot open file " + name;
  return Error(message, message + ": " + reason, ErrorKind::CannotOpenFile);
}

std::string GroupedDigits(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is still to come: in 30000 that is i = 2,
    // giving 30,000.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string DeclaredPixels(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " \u00D7 " + std::to_string(height) + " pixels";
}

std::string TooLargeText(std::uint64_t width, std::uint64_t height) {
  return "too large: it declares " + DeclaredPixels(width, height) + ", over the limit of " +
         GroupedDigits(kMaxHeldPixels) + " pixels (1 GiB held)";
}

std::string EscapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the test below;
    // unsigned, they pass, so UTF-8 stays whole.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // High nibble first: byte 0x1B ends in 1b.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace daljice
