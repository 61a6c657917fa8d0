#pragma once
// The texts razpoznaj shows about its own command line: the help, made from the options as they
// are registered (so an option cannot be missing from it), and one-line usage errors.
#include <CLI/CLI.hpp>
#include <string>

namespace daljice {

// Terminals are at least this wide; the help never uses more.
inline constexpr std::size_t kHelpWidth = 80;

// The text broken at spaces into lines of at most `width` columns (a single longer word stays
// whole), each after `indent` spaces; lines are joined by "\n", with no "\n" after the last.
std::string WrapText(const std::string& text, std::size_t indent, std::size_t width);

// The whole --help text: usage line, the program's description, one entry per option with its
// value's name (no parser type tags) and description, then the footer.
std::string HelpText(const CLI::App& app);

// A parser's error as one short line without the "razpoznaj: " prefix, for instance
// "--min-length needs a value" or "--jobs: must be a whole number of at least 1".
std::string UsageMessage(const CLI::ParseError& error);

}  // namespace daljice
