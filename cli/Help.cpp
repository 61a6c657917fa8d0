/*
 * Builds the --help text from the options registered with the parser and shortens the parser's
 * errors to one line. HelpText goes through the options twice, positional ones first, and lays
 * each out in two columns through NameOf and Entry, with WrapText breaking the long texts.
 * UsageMessage stands apart and works on the caught exception alone.
 */
#include "cli/Help.h"

#include <sstream>
#include <vector>

namespace daljice {
namespace {

// Option names take the first column; descriptions start at this column.
constexpr std::size_t kDescriptionColumn = 24;

std::vector<std::string> WordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Entry(const std::string& name, const std::string& description) {
  const std::string head = "  " + name;
  const std::string body = WrapText(description, kDescriptionColumn, kHelpWidth);
  // At least two spaces must part name and description. "  --pair-distance N" has 19 characters,
  // so 5 spaces fill it up to column 24; a head longer than 22 gets a line of its own.
  if (head.size() + 2 <= kDescriptionColumn) {
    // The wrapped body starts with its own 24 spaces of indent, which the padded head replaces
    // here. An empty description still has that indent, so substr stays in range.
    return head + std::string(kDescriptionColumn - head.size(), ' ') + body.substr(kDescriptionColumn) + "\n";
  }
  return head + "\n" + body + "\n";
}

std::string NameOf(const CLI::Option& option) {
  if (option.get_positional()) return "PICTURE.bmp ...";
  std::string names = option.get_name(false, true);
  // Stepping on by 2 passes the comma just written, which would otherwise be found again without
  // end.
  for (std::size_t at = 0; (at = names.find(',', at)) != std::string::npos; at += 2) names.replace(at, 1, ", ");
  const std::string type = option.get_type_name();
  return option.get_expected_min() > 0 && !type.empty() ? names + " " + type : names;
}

}  // namespace

std::string WrapText(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out;
  std::string line;
  for (const std::string& word : WordsOf(text)) {
    // The 1 is the space before the word. With indent 24 and width 80, a line of 50 takes a word
    // of 5 (exactly 80) but not one of 6.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += line.empty() ? word : " " + word;
  }
  out += std::string(indent, ' ') + line;
  return out;
}

std::string HelpText(const CLI::App& app) {
  std::string text = "Usage: razpoznaj [options] [PICTURE.bmp ...]\n\n";
  text += WrapText(app.get_description(), 0, kHelpWidth) + "\n\n";
  const auto entries = [&](const std::string& title, bool positional) {
    text += title + ":\n";
    // Help and version, which the parser registers first, come last.
    std::vector<const CLI::Option*> last;
    for (const CLI::Option* option : app.get_options()) {
      if (option->get_positional() != positional) continue;
      if (option == app.get_help_ptr() || option == app.get_version_ptr()) {
        last.push_back(option);
      } else {
        text += Entry(NameOf(*option), option->get_description());
      }
    }
    for (const CLI::Option* option : last) text += Entry(NameOf(*option), option->get_description());
  };
  entries("Pictures", true);
  text += "\n";
  entries("Options", false);
  text += "\n" + WrapText(app.get_footer(), 0, kHelpWidth) + "\n";
  return text;
}

std::string UsageMessage(const CLI::ParseError& error) {
  const std::string what = error.what();
  // The parser starts a message about one option with that option's name and ": ".
  const std::size_t colon = what.find(": ");
  const std::string option = what.rfind("-", 0) == 0 && colon != std::string::npos ? what.substr(0, colon) : "";
  // These tests match the parser's own wording; a message worded otherwise falls through and is
  // returned unchanged.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && !option.empty()) {
    if (what.find("missing") != std::string::npos) return option + " needs a value";
    if (what.find("At Most") != std::string::npos) return option + " is given more than once";
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    const std::size_t at = what.find(": ");
    return "unknown option " + (at == std::string::npos ? what : what.substr(at + 2));
  }
  return what;
}

}  // namespace daljice
