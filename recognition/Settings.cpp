/*
 * Holds the table that describes the recognition's settings and turns the text of their fields
 * into numbers and back. RunContext::ReadSetting passes a field's current text to ReadIntSetting,
 * which gives some int for every text, so a stage never has to handle a failed reading. In the
 * other direction, IntText writes the counters' numbers and the two values of a coefficient line.
 */
#include "recognition/Settings.h"

#include <charconv>
#include <cstdint>

namespace daljice {

// The rows stand in the order of the Setting enumerators, because InfoOf uses the enumerator's
// value as the index; a setting added or moved in one must be added or moved in the other.
const std::array<SettingInfo, kSettingCount> kSettings{{
    {Setting::AngleFactor, "AngleFactor", "Edit1", "300", "Label5", "Faktor kot (%):",
     "Dopustni odklon od srednje vrednosti", "angle-factor",
     "Percent of the mean pair count per degree that an inclination must exceed to be kept; "
     "raise it to keep only the strongest directions, lower it to keep weaker ones."},
    {Setting::OffsetFactor, "OffsetFactor", "Edit2", "300", "Label6", "Faktor odmik (%):",
     "Dopustni odklon od srednje vrednosti", "offset-factor",
     "Percent of one hundredth of an inclination's pairs that an offset cell must exceed to become "
     "a candidate; raise it for fewer, stronger candidates, lower it for more."},
    {Setting::AngleTolerance, "AngleTolerance", "Edit3", "2", "Label3", "Toleranca - kot:",
     "Odstopki kotov (a) pri povprecenju", "angle-tolerance",
     "Largest inclination difference, in degrees, of candidates merged into one line; raise it to "
     "merge more, lower it to keep near-parallel lines apart."},
    {Setting::OffsetTolerance, "OffsetTolerance", "Edit4", "8", "Label4", "Toleranca - odmik:",
     "Odstopki odmikov (b) pri povprecenju", "offset-tolerance",
     "Largest offset difference, in pixels, of candidates merged into one line; raise it to merge "
     "more, lower it to keep close lines apart."},
    {Setting::SearchWidth, "SearchWidth", "Edit5", "2", "Label7", "Sirina iskanja:",
     "Sirina iskanja premice - kvadrat", "search-width",
     "Half-size of the square searched for points around each trace step; raise it to bridge "
     "wider gaps and follow rougher lines, lower it to split segments at smaller gaps."},
    {Setting::MinLength, "MinLength", "Edit6", "10", "Label8", "Toleranca dolzine:",
     "Najmanjsa dolzina, ki jo ne obravnava", "min-length",
     "A segment is listed only when it is longer than this many pixels; raise it to drop short "
     "pieces, lower it to list them. The drawing mode lists a dashed line's dots and shorter last "
     "dash all the same."},
}};

const SettingInfo& InfoOf(Setting setting) { return kSettings[static_cast<int>(setting)]; }

namespace {

// Gives -1 for a character that is no digit in the chosen base, so 'F' is 15 in hexadecimal but
// ends a decimal reading.
int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int ReadIntSetting(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool hex = false;
  bool negative = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // One more digit would carry beyond 32 bits once the value exceeds these.
  const std::uint32_t limit = hex ? 0x0FFFFFFFu : 214748364u;
  const std::uint32_t base = hex ? 16 : 10;
  std::uint32_t value = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], hex);
    // The limit is tested before the multiplication, so value never wraps: "$123456789" stops at
    // the 9 with 0x12345678, while leading zeros cost nothing.
    if (digit < 0 || value > limit) break;
    value = value * base + static_cast<std::uint32_t>(digit);
    anyDigit = true;
  }
  // Trailing blanks are not skipped, so "-5 " counts as stopped early and gives 5.
  if (anyDigit && i == text.size()) {
    // A full reading: the 32-bit pattern, negated after "-" (wrapping, as the machine word does).
    const std::uint32_t bits = negative ? 0u - value : value;
    // "$FFFFFFFF" fills the word and comes out as -1.
    return static_cast<int>(bits);
  }
  return static_cast<int>(value);
}

std::string CoefficientLineText(long long a, long long b) { return "a=" + IntText(a) + ", b=" + IntText(b); }

std::string IntText(long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero; its end pointer gives the length.
  return std::string(buffer, result.ptr);
}

}  // namespace daljice
