#pragma once
// Names of parameterised rows. Each row type of a test has a `name` or `what` text; the rows are
// listed and reported by it (ctest shows Suite/Test/VerticalPairInColumn184 rather than case0, and
// a failure prints the text rather than "48-byte object").
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace daljice::testing_names {

// A test name made of a row's text: its words joined in CamelCase, characters that may not stand
// in a test name dropped ("1 + 2^-40, tie up" gives "1240TieUp").
inline std::string TestNameOf(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      name += wordStart ? static_cast<char>(std::toupper(u)) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name.empty() ? "Unnamed" : name;
}

template <typename Row>
concept NamedRow = requires(const Row& row) { std::string_view(row.name); };
template <typename Row>
concept DescribedRow = requires(const Row& row) { std::string_view(row.what); };

template <typename Row>
std::string_view TextOf(const Row& row) {
  if constexpr (NamedRow<Row>) return row.name;
  else return row.what;
}

// The name generator for INSTANTIATE_TEST_SUITE_P (two rows of a suite need different words).
struct RowName {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& info) const {
    return TestNameOf(TextOf(info.param));
  }
};

}  // namespace daljice::testing_names

// PrintTo for a row type, to be used in the row's own namespace (where GoogleTest looks for it).
#define DALJICE_PRINT_ROW_AS_TEXT(Row) \
  [[maybe_unused]] inline void PrintTo(const Row& row, std::ostream* out) { *out << ::daljice::testing_names::TextOf(row); }
