/*
 * Checks SVG and DXF text in a single forward pass, stopping with false at the first thing it does
 * not accept and building no document tree. The XML side keeps a stack of open element names and
 * sends both character data and attribute values through one shared text check. The DXF side first
 * cuts the text into lines, then walks them in pairs with three flags for section, table and end.
 * The names and lines held along the way are views into the caller's text, so it must outlive the
 * call; nothing is kept between calls.
 */
#pragma once
// Readers of what the vector writers produce, for the writers' fuzz target: an XML
// well-formedness check (the subset an SVG file uses: a declaration, comments, elements with
// quoted attributes, text with the five entities and character references; one root) and a DXF
// check (group code and value lines; sections, tables and entities closed; every coordinate and
// real a finite number, every integer code an integer; EOF last). Each says whether the text is
// sound; the target aborts when it is not.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace daljice::fuzzing {

namespace detail {

inline bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
inline bool IsNameChar(char c) {
  return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// A run of character data or an attribute value: no "<", and every "&" a known reference.
inline bool IsSoundText(std::string_view text) {
  // Bytes from 0x20 up pass unless they are "<" or start a bad reference, so bytes of multi-byte
  // characters are accepted without being decoded.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '<') return false;
    if (static_cast<unsigned char>(text[at]) < 0x20 && text[at] != '\n' && text[at] != '\r' && text[at] != '\t') {
      return false;
    }
    if (text[at] != '&') continue;
    const std::size_t end = text.find(';', at);
    if (end == std::string_view::npos) return false;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    static const std::set<std::string_view> kEntities = {"amp", "lt", "gt", "quot", "apos"};
    // Only decimal references count: "#65" passes, while "#x41" and a bare "#" fail.
    const bool reference = name.size() > 1 && name[0] == '#' &&
                           name.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (!kEntities.count(name) && !reference) return false;
    // Leaves the index on the ";", which the loop's increment then steps over.
    at = end;
  }
  return true;
}

}  // namespace detail

inline bool IsWellFormedXml(std::string_view text) {
  using namespace detail;
  std::size_t at = 0;
  if (text.substr(0, 5) == "<?xml") {
    at = text.find("?>");
    if (at == std::string_view::npos) return false;
    at += 2;
  }
  std::vector<std::string_view> open;
  bool rootSeen = false;
  while (at < text.size()) {
    const std::size_t tag = text.find('<', at);
    const std::string_view between = text.substr(at, tag == std::string_view::npos ? std::string_view::npos : tag - at);
    // With no element open, before or after the root, only white space may stand between tags.
    if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
    if (!IsSoundText(between)) return false;
    if (tag == std::string_view::npos) break;
    at = tag + 1;
    if (text.substr(at, 3) == "!--") {
      const std::size_t end = text.find("-->", at + 3);
      if (end == std::string_view::npos) return false;
      at = end + 3;
      continue;
    }
    const bool closing = at < text.size() && text[at] == '/';
    if (closing) ++at;
    const std::size_t nameStart = at;
    // This also refuses a DOCTYPE, CDATA or a later processing instruction, since "!" and "?"
    // cannot start a name.
    if (at >= text.size() || !IsNameStart(text[at])) return false;
    while (at < text.size() && IsNameChar(text[at])) ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    std::set<std::string_view> attributes;
    bool empty = false;
    for (;;) {
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (at >= text.size()) return false;
      if (text[at] == '>') {
        ++at;
        break;
      }
      if (text.substr(at, 2) == "/>" && !closing) {
        at += 2;
        empty = true;
        break;
      }
      if (closing) return false;
      const std::size_t attributeStart = at;
      if (!IsNameStart(text[at])) return false;
      while (at < text.size() && IsNameChar(text[at])) ++at;
      // The set lives for one tag, so a name repeated within that tag fails but may recur in other
      // elements.
      if (!attributes.insert(text.substr(attributeStart, at - attributeStart)).second) return false;
      if (at + 1 >= text.size() || text[at] != '=' || (text[at + 1] != '"' && text[at + 1] != '\'')) return false;
      const char quote = text[at + 1];
      // Searches for the same quote that opened the value, so the other kind may appear inside.
      // For a="x" with at on the "=" (index 1), end is 4 and the value is the one character at
      // index 3.
      const std::size_t end = text.find(quote, at + 2);
      if (end == std::string_view::npos || !IsSoundText(text.substr(at + 2, end - at - 2))) return false;
      at = end + 1;
      // Without this, a="1"b="2" would pass with no space between the attributes.
      if (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) && text[at] != '>' && text[at] != '/') {
        return false;
      }
    }
    if (closing) {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
      continue;
    }
    // An element opening on an empty stack is a root. An empty one such as <svg/> sets rootSeen
    // but is never pushed, so it is complete by itself.
    if (open.empty()) {
      if (rootSeen) return false;
      rootSeen = true;
    }
    if (!empty) open.push_back(name);
  }
  return rootSeen && open.empty();
}

inline bool IsSoundDxf(std::string_view text) {
  // The final newline guarantees that every find in the split below succeeds.
  if (text.empty() || text.back() != '\n') return false;
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() % 2 != 0) return false;
  // The copy gives strtol and strtod a terminated string. They skip leading white space
  // themselves, so it is refused beforehand, and the whole value must be consumed: "1.5" fails as
  // an integer because ".5" is left, and a trailing carriage return fails too.
  const auto number = [](std::string_view value, bool whole) {
    const std::string copy(value);
    if (copy.empty() || std::isspace(static_cast<unsigned char>(copy[0]))) return false;
    char* end = nullptr;
    if (whole) {
      std::strtol(copy.c_str(), &end, 10);
    } else {
      const double read = std::strtod(copy.c_str(), &end);
      if (!std::isfinite(read)) return false;
    }
    return end == copy.c_str() + copy.size();
  };
  bool inSection = false, inTable = false, ended = false;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    if (ended) return false;  // nothing after EOF
    // Padding spaces are dropped from the group code only; a numeric value with a leading space is
    // refused.
    std::string_view codeText = lines[i];
    while (!codeText.empty() && codeText.front() == ' ') codeText.remove_prefix(1);
    if (!number(codeText, true)) return false;
    const int code = std::atoi(std::string(codeText).c_str());
    const std::string_view value = lines[i + 1];
    if ((code >= 10 && code <= 59) && !number(value, false)) return false;
    if (((code >= 60 && code <= 79) || (code >= 90 && code <= 99)) && !number(value, true)) return false;
    // Only code 0 pairs drive the section and table state; a value such as "SECTION" under another
    // code is plain data.
    if (code != 0) continue;
    if (value == "SECTION") {
      if (inSection) return false;
      inSection = true;
    } else if (value == "ENDSEC") {
      if (!inSection || inTable) return false;
      inSection = false;
    } else if (value == "TABLE") {
      if (!inSection || inTable) return false;
      inTable = true;
    } else if (value == "ENDTAB") {
      if (!inTable) return false;
      inTable = false;
    } else if (value == "EOF") {
      // A table opens only inside a section, and ENDSEC is refused while it is open, so testing
      // inSection also rules out an unclosed table.
      if (inSection) return false;
      ended = true;
    } else if (!inSection) {
      return false;  // an entity or table entry outside a section
    }
  }
  return ended;
}

}  // namespace daljice::fuzzing
