// Writes a manual page from its template (packaging/*.1.in), putting in the version and, for
// razpoznaj's page, an entry per setting from the settings table.
//   daljice-manual TEMPLATE VERSION OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "recognition/Settings.h"

namespace {

// roff reads "-" as a hyphen; options need the minus sign.
std::string Minus(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: daljice-manual TEMPLATE VERSION OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  std::string settings;
  for (const auto& info : daljice::kSettings) {
    settings += ".TP\n.BI \\-\\-" + Minus(info.option) + " \" N\"\n" + std::string(info.help) +
                " Default " + std::string(info.defaultText) + ".\n";
  }
  Replace(text, "@SETTINGS@\n", settings);
  Replace(text, "@VERSION@", argv[2]);
  std::ofstream out(argv[3]);
  out << text;
  return out ? 0 : 1;
}
