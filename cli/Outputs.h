#pragma once
// The table of razpoznaj's output formats: one row per format with its option, its extension, how
// it may go to standard output and its writer. The options, their help, the checks of the names
// given, the names in a batch and the writing all read the table, so a format added is a row and
// a writer file (SvgOutput.h and DxfOutput.h are examples).
//
// A writer turns one picture's run into the bytes of its file; it never opens a file itself, so
// it can be tested on a run built in memory. The command line writes the bytes atomically
// (WriteFileAtomically) or to standard output for "-".
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "drawing/DxfText.h"
#include "drawing/PictureRun.h"

namespace daljice {

// The options that shape the outputs, beside the run itself.
struct OutputOptions {
  bool preset = false;      // --drawing: the refined segments are the result (PictureRun::Segments)
  bool withLines = false;   // --with-lines: the vector formats carry the averaged lines too
  bool polylines = false;   // --polylines: the vector formats draw chains of segments as polylines
  double scale = 1;         // --scale: DXF drawing units per pixel
  DxfUnits units = DxfUnits::Unitless;  // --units
};

// What a writer reads.
struct OutputContext {
  const PictureRun& run;
  const OutputOptions& options;
};

// The bytes of the file `name` ("-" for standard output); a writer may choose a kind by the
// name's extension. Throws daljice::Error when the picture cannot be encoded.
using OutputWriter = std::string (*)(const OutputContext& context, std::string_view name);

enum class StandardOutput {
  Text,    // may go to "-", a terminal included
  Binary,  // may go to "-", but never to a terminal
};

struct OutputFormat {
  std::string_view option;     // without dashes: "svg"
  std::string_view extension;  // of each picture's file in a batch folder: "svg"
  std::string_view accepted;   // extensions a name may end in, "/"-separated: "bmp/png"
  std::string_view kind;       // what the format writes, for the refusal of another name
  StandardOutput standardOutput;
  bool readsOriginal;          // the writer needs the picture as loaded (PictureRun::original)
  std::string_view help;       // for --help
  OutputWriter write;
};

inline constexpr int kOutputCount = 4;
extern const std::array<OutputFormat, kOutputCount> kOutputs;

// One file name per row of kOutputs; "" for an output not asked for.
using OutputFiles = std::array<std::string, kOutputCount>;

// Whether `name` is one a format can honour: no extension, or one of its accepted ones (any case).
bool AcceptsName(const OutputFormat& format, std::string_view name);

// "--marked FILE: only BMP and PNG pictures can be written (name the file .bmp or .png)".
std::string RefusedNameMessage(const OutputFormat& format, const std::string& name);

}  // namespace daljice
