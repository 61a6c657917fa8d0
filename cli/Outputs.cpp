/*
 * Holds the table of output formats and checks a file name against the extensions its row accepts.
 * AcceptsName gives the verdict and RefusedNameMessage words the refusal; both split the row's
 * list with AcceptedExtensions, so the check and the message agree on what is allowed. The table
 * is constant, and the code here opens and writes no file.
 */
#include "cli/Outputs.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "cli/DxfOutput.h"
#include "cli/MarkedOutput.h"
#include "cli/OverlayOutput.h"
#include "cli/SvgOutput.h"
#include "files/FileActions.h"

namespace daljice {

// A row's index is also the index of its file name in OutputFiles, so the order here matters. A
// new row needs kOutputCount raised with it: too many initialisers do not compile, and too few
// leave the last rows zeroed, with a null writer.
const std::array<OutputFormat, kOutputCount> kOutputs = {{
    {"marked", "bmp", "bmp/png", "BMP and PNG pictures", StandardOutput::Binary, false,
     "Also write the painted picture (red, yellow and blue marks; under --drawing's stroke engine the "
     "found segments in green), as PNG for a .png "
     "name and as 24-bit BMP otherwise; - writes BMP to standard output (with several pictures: a folder receiving <picture "
     "name>.bmp).",
     MarkedOutput},
    {"overlay", "bmp", "bmp/png", "BMP and PNG pictures", StandardOutput::Binary, true,
     "Also write the original picture with the averaged lines in grey and the listed "
     "segments in green; - writes it to standard output (with several pictures: a "
     "folder receiving <picture name>.bmp).",
     OverlayOutput},
    {"svg", "svg", "svg", "SVG drawings", StandardOutput::Text, false,
     "Also write the segments as an SVG drawing: the picture's size as its viewBox, one <line> per "
     "segment of the JSON between its ends in pixels; - writes it to standard output (with several "
     "pictures: a folder receiving <picture name>.svg).",
     SvgOutput},
    {"dxf", "dxf", "dxf", "DXF drawings", StandardOutput::Text, false,
     "Also write the segments as a DXF drawing (R12) for CAD: a LINE on layer SEGMENTS per segment "
     "of the JSON, Y upwards from the bottom row, --scale units per pixel; - writes it to standard "
     "output (with several pictures: a folder receiving <picture name>.dxf).",
     DxfOutput},
}};

namespace {

std::vector<std::string_view> AcceptedExtensions(const OutputFormat& format) {
  std::vector<std::string_view> extensions;
  for (std::string_view rest = format.accepted; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    extensions.push_back(rest.substr(0, slash));
    // "bmp/png" gives "bmp" and leaves "png"; there find returns npos, substr takes the whole
    // remainder and the loop ends. The views point into format.accepted and own no characters.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return extensions;
}

}  // namespace

bool AcceptsName(const OutputFormat& format, std::string_view name) {
  std::string extension = ExtensionOf(name);
  if (extension.empty()) return true;
  // The table's extensions are in lower case, so "PNG" must become "png" before the search.
  // tolower is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::string_view> accepted = AcceptedExtensions(format);
  return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

std::string RefusedNameMessage(const OutputFormat& format, const std::string& name) {
  std::string names;
  for (std::string_view extension : AcceptedExtensions(format)) {
    // For "bmp/png" this builds ".bmp" and then ".bmp or .png".
    names += (names.empty() ? "." : " or .") + std::string(extension);
  }
  return "--" + std::string(format.option) + " " + name + ": only " + std::string(format.kind) +
         " can be written (name the file " + names + ")";
}

}  // namespace daljice
