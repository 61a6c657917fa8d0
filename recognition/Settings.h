#pragma once
// The six whole-number settings of the recognition, how their texts are read, and how whole
// numbers are written as text.
//
// A setting is never stored: the run reads the text of its field at the moment a stage needs it.
// kSettings is the one table of the settings; the window takes its initial texts, labels and hints
// from it, the command line its options, defaults and help.
#include <array>
#include <string>
#include <string_view>

namespace daljice {

enum class Setting { AngleFactor, OffsetFactor, AngleTolerance, OffsetTolerance, SearchWidth, MinLength };

struct SettingInfo {
  Setting setting;
  std::string_view name;         // AngleFactor
  std::string_view field;        // the window's text field: Edit1
  std::string_view defaultText;  // "300"
  std::string_view labelName;    // the label over the field: Label5
  std::string_view label;        // "Faktor kot (%):"
  std::string_view hint;         // the field's tool tip
  std::string_view option;       // the command line's option, without dashes: angle-factor
  std::string_view help;         // one sentence for the command line's help
};

inline constexpr int kSettingCount = 6;
extern const std::array<SettingInfo, kSettingCount> kSettings;

// The row of kSettings for a setting.
const SettingInfo& InfoOf(Setting setting);

// Reads a whole-number setting leniently; never fails:
//  - leading spaces (the space character only) are skipped;
//  - "$" starts hexadecimal digits (no sign allowed), otherwise one optional "-" or "+" precedes
//    decimal digits;
//  - reading stops at the end, at the first non-digit, or when one more digit would carry the value
//    beyond 32 bits;
//  - a reading that ran to the end with at least one digit gives the number, negated after "-";
//    otherwise the value gathered before the stop, unsigned; no digits give 0.
// So "300" -> 300, "-5" -> -5, "-5x" -> 5, "x5" -> 0, "$1F" -> 31, "3.5" -> 3, "-$10" -> 0.
// A full decimal reading between 2^31 and 2^32 - 1 is taken as the 32-bit word it fills
// ("2147483648" -> -2147483648); ten or more digits beyond that stop early like any other stop.
int ReadIntSetting(std::string_view text);

// Decimal text of a whole number: no leading blanks or zeros, "-" when negative.
std::string IntText(long long value);

// A line of the coefficient list: "a=90, b=-184".
std::string CoefficientLineText(long long a, long long b);

}  // namespace daljice
