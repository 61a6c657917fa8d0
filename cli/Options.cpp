/*
 * Turns the command line into an Options value and judges the result. ParseCommandLine registers
 * the options with their checks, lets the parser fill the fields, then has ResolveTexts read the
 * values kept as text and apply the drawing preset. CheckOptions holds the rules that span several
 * options, which a check on one value can't see. OutputOptionsFor works per picture, because the
 * scale may depend on the resolution that picture states. The parser is given references into the
 * Options object and to local strings, so these must stay in place until parsing is over.
 */
#include "cli/Options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "cli/DxfOutput.h"
#include "cli/Help.h"
#include "cli/PictureFiles.h"
#include "drawing/DarkOption.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingPreset.h"

namespace daljice {
namespace {

// A setting on the command line is a whole number with an optional sign, within 32 bits.
std::string CheckWholeNumber(const std::string& text, long long least) {
  // A sign alone leaves no digits after start, so "+" and "-" are refused like empty text.
  const std::size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool digits = start < text.size();
  for (std::size_t i = start; i < text.size(); ++i) digits = digits && text[i] >= '0' && text[i] <= '9';
  long long value = 0;
  // from_chars takes a "-" but not a "+", so a leading plus is stepped over: "+12" is read from
  // the 1.
  const char* first = text.data() + (digits && text[0] == '+' ? 1 : 0);
  // A number too long even for long long makes from_chars report an error, so it is refused as out
  // of range and does not wrap round.
  const bool fits = digits && std::from_chars(first, text.data() + text.size(), value).ec == std::errc() &&
                    value >= least && value <= 2147483647LL;
  if (fits) return {};
  if (least == 1) return "must be a whole number of at least 1";
  if (least == 0) return "must be a whole number of at least 0";
  // Only the full-range case tells the two mistakes apart: "2147483648" gets the range message,
  // "12x" the plain one. With a least value of 0 or 1, one message covers both.
  return digits ? "must be a whole number within -2147483648..2147483647" : "must be a whole number";
}

// --dark's number as razpoznaj reads it: digits with an optional "-" and nothing else.
std::optional<DarkChoice> DarkChoiceOf(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use and still reports success, so "12px"
  // would pass as 12 without the test on end. For "auto" no number is passed on, and
  // ReadDarkChoice has the text to go by.
  const bool whole = error == std::errc() && end == text.data() + text.size();
  return ReadDarkChoice(text, whole ? std::optional(value) : std::nullopt);
}

std::string CheckDarkness(const std::string& text) {
  return DarkChoiceOf(text) ? "" : "must be a whole number from 0 to 255, or auto";
}

std::string CheckScale(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which isfinite turns away. Zero is refused too, which
  // lets a stored dpi of 0 mean that --dpi was not given.
  const bool fits = error == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value > 0;
  return fits ? "" : "must be a number above 0";
}

std::string CheckUnits(const std::string& text) {
  return DxfUnitsNamed(text) ? "" : "must be one of " + DxfUnitNames();
}

// A default of the drawing mode as the help gives it: the shortest text that reads back as it.
std::string DefaultText(double value) {
  // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars writes
  // no terminating zero, hence the string made from the two pointers.
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// What --drawing turns on; an option given on the command line keeps its own value.
std::string DrawingHelp() {
  return "For line drawings (floor plans, sketches, schematics, scans, CAD output): finds the straight "
         "strokes with the stroke engine, from runs of ink across the columns and rows, its ink level measured "
         "on the picture (--dark N sets it to 255 - N). With --passes or --pair-distance beside it, the pass "
         "engine instead: " + DrawingPresetOptions() +
         ", options given beside it winning; any of those options also traces each line from where it enters "
         "the picture. JSON \"segments\" then lists the found (refined) segments and "
         "\"listed_segments\" the listed ones, their coordinates to 0.01 px; the segment list and the saved "
         "Koordinate.txt give the refined segments, their ends rounded to whole pixels.";
}

// An empty result means the value is accepted; other text becomes the parser's error. The
// validator's own description is left empty because the parser would add it to the type name that
// the help prints. The lambda copies `least`, since it is called long after this function has
// returned.
CLI::Validator WholeNumber(long long least) {
  return CLI::Validator([least](std::string& text) { return CheckWholeNumber(text, least); }, "");
}

void AddSettings(CLI::App& app, Options& options) {
  for (const auto& info : kSettings) {
    const std::string name = "--" + std::string(info.option);
    // The parser writes through this reference during parse, into the slot numbered by the
    // setting's enum value. The value stays text here; the check only proves that it is a whole
    // number within 32 bits.
    std::string& target = options.request.settings[static_cast<int>(info.setting)];
    app.add_option(name, target, std::string(info.help) + " Default " + std::string(info.defaultText) + ".")
        ->check(WholeNumber(-2147483648LL))
        ->type_name("N");
  }
}

void AddOutputs(CLI::App& app, Options& options) {
  // The row number ties a format to its file name: outputs[row] belongs to kOutputs[row] here, in
  // CheckOptions and in the job planning, so both must keep the same order.
  for (std::size_t row = 0; row < kOutputs.size(); ++row) {
    const OutputFormat& format = kOutputs[row];
    app.add_option("--" + std::string(format.option), options.outputs[row], std::string(format.help))
        ->type_name("FILE." + std::string(format.extension));
  }
}

// Scale and units go into the caller's strings and not straight into the options. Their checks
// refuse empty text, so a string still empty after parsing means that the option was not given.
void AddVectorOptions(CLI::App& app, Options& options, std::string& scaleText, std::string& unitsText) {
  app.add_flag("--with-lines", options.outputOptions.withLines,
               "--svg and --dxf also draw each averaged line across the picture, thin and grey (SVG group "
               "\"lines\", DXF layer LINES). Refused beside --drawing's stroke engine, which has none.");
  app.add_flag("--polylines", options.outputOptions.polylines,
               "--svg and --dxf draw each chain of segments that meet end to end as one polyline in place of "
               "its segments (SVG <polyline> or, closed, <polygon>; DXF LWPOLYLINE, in an R2000 file).");
  app.add_option("--scale", scaleText, "DXF drawing units per pixel. Default 1.")
      ->check(CLI::Validator([](std::string& text) { return CheckScale(text); }, ""))
      ->type_name("S");
  app.add_option("--units", unitsText,
                 "The DXF drawing's units, stated in its header: " + DxfUnitNames() + ". Default unitless.")
      ->check(CLI::Validator([](std::string& text) { return CheckUnits(text); }, ""))
      ->type_name("NAME");
  app.add_option("--dpi", options.dpi,
                 "With --units of a length (in, ft, mm, cm, m) and no --scale, the pictures' resolution in "
                 "dots per inch, whatever they state. Without it the scale is each picture's own "
                 "resolution (TIFF's resolution tags, PNG's pHYs chunk, JPEG's JFIF or EXIF density; the "
                 "JSON's \"dpi\"), and 1 unit a pixel for a picture that states none.")
      ->check(CLI::Validator([](std::string& text) { return CheckScale(text); }, ""))
      ->type_name("N");
}

void AddRunOptions(CLI::App& app, Options& options, std::string& darkText, bool& drawing) {
  app.add_option("--dark", darkText,
                 "Count a pixel as a point when each of its red, green and blue values is at most N "
                 "(0 to 255), for grey, anti-aliased or scanned drawings; auto takes, for each picture, "
                 "the level halfway between its paper (the median pixel) and its ink (the darkest "
                 "thousandth of its pixels), and fainter pixels that join a point. Default 0: exactly black.")
      ->check(CLI::Validator([](std::string& text) { return CheckDarkness(text); }, ""))
      ->type_name("N");
  app.add_flag("--thin", options.request.points.thin,
               "Reduce strokes several pixels wide to their one-pixel centre lines before the points "
               "are collected, so a thick wall gives one line of points.");
  app.add_option("--passes", options.request.passes,
                 "Run the recognition up to N times: after each run the points within the search width "
                 "of its listed segments are taken out and it runs again on the rest, until N runs or one "
                 "that lists nothing. Default 1.")
      ->check(WholeNumber(1))
      ->type_name("N");
  app.add_option("--pair-distance", options.request.pairDistance,
                 "Count only the pairs of points at most N pixels apart instead of every pair: linear in "
                 "the points of a line drawing, where every pair would be too many. Default 0: every pair.")
      ->check(WholeNumber(0))
      ->type_name("N");
  // The gap in this help text is taken from the default of DrawingOptions, so the two can't drift
  // apart.
  app.add_flag("--refine", options.request.refine,
               "Also give each listed segment its ends on a line fitted to the points that support it "
               "(JSON \"on_line\"), and the refined segments: those, cut where their points leave a gap "
               "of more than " + DefaultText(DrawingOptions{}.splitGap) +
                   " pixels, with segments of different lines that lie on each other merged "
               "into one (JSON \"refined\"); --overlay draws the refined segments only. The segment list "
               "and the saved Koordinate.txt give the refined segments, their ends rounded to whole pixels.");
  // The returned option is kept so that --arcs can name it as needed: the parser then refuses
  // --arcs without --drawing.
  CLI::Option* drawingFlag = app.add_flag("--drawing", drawing, DrawingHelp());
  app.add_flag("--arcs", options.request.arcs,
               "With --drawing: list circles and circular arcs as such (JSON \"arcs\" and \"circles\", "
               "SVG arcs and circles, DXF ARC and CIRCLE on layer ARCS) and leave their chords out of the "
               "segments.")
      ->needs(drawingFlag);
  app.add_flag("--exact", options.request.exact,
               "Compute every pair with the plain extended-precision transform instead of the fast "
               "path (same results, many times slower; for checking; at most 100,000,000 pairs).");
}

// The options whose values the parser leaves as text, read once they are known to be valid.
void ResolveTexts(const CLI::App& app, Options& options, const std::string& darkText, bool drawing,
                  const std::string& scaleText, const std::string& unitsText) {
  if (!darkText.empty()) {
    // The option's check went through DarkChoiceOf with this same text, so the result is known to
    // hold a value.
    const DarkChoice dark = *DarkChoiceOf(darkText);
    options.request.darkAuto = dark.automatic;
    // With auto the darkness field keeps its former value, as the level is found for each picture
    // and no number exists yet.
    if (!dark.automatic) options.request.points.darkness = dark.darkness;
  }
  if (drawing) {
    // Counting the options, rather than looking at their values, tells a stated "--passes 1" from
    // the untouched default, so the preset can leave what the user gave alone.
    ApplyDrawingPreset(options.request, {.dark = app.count("--dark") > 0,
                                         .passes = app.count("--passes") > 0,
                                         .pairDistance = app.count("--pair-distance") > 0});
  }
  // Copied after the preset was applied, so the outputs see the request as the run will.
  options.outputOptions.preset = options.request.preset;
  // The result needs no test, because CheckScale has already read the same text in full.
  if (!scaleText.empty()) std::from_chars(scaleText.data(), scaleText.data() + scaleText.size(), options.outputOptions.scale);
  // Kept apart from the value, since "--scale 1" equals the default and yet must stop
  // OutputOptionsFor from working out a scale.
  options.scaleStated = !scaleText.empty();
  if (!unitsText.empty()) options.outputOptions.units = *DxfUnitsNamed(unitsText);
}

}  // namespace

// Only a name that is exactly the standard stream's counts. RunJobs asks this to choose the stream
// for the lists, so that they don't mix with an output's bytes.
bool Options::AnyToStandardOutput() const {
  return std::find(outputs.begin(), outputs.end(), kStandardStream) != outputs.end();
}

std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
  CLI::App app{"Finds straight line segments in BMP, PNG, TIFF and JPEG pictures: collects the black pixels, counts the "
               "lines through every pair of them, merges the strongest into averaged lines and "
               "traces each line to list where its segments start and end."};
  app.set_version_flag("--version", std::string("razpoznaj ") + DALJICE_VERSION, "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.footer("Black means exactly 0,0,0 (see --dark). Output: the coefficient lines (\"a=90, b=-184\") and then "
             "the segment lines (\"Z: X=184,Y=30\", \"K: X=184,Y= 257\"); when a picture goes to "
             "standard output (--marked - or --overlay -), they go to standard error. Exit status 0 "
             "on success, 1 when a picture failed, 2 on a usage error. See razpoznaj(1).");
  // Replaces the parser's own layout, so the help flag prints what HelpText makes of the
  // registered options.
  app.formatter_fn([](const CLI::App* shown, const std::string&, CLI::AppFormatMode) { return HelpText(*shown); });
  app.add_option("pictures", options.pictures,
                 "BMP, PNG, TIFF or JPEG pictures to recognise, each on its own, each read by its content "
                 "whatever its name; - reads one from standard input. Default: the "
                 "built-in 400 x 300 picture with one vertical segment.");
  AddSettings(app, options);
  app.add_flag("--json", options.json,
               "Print one JSON object per picture (JSON Lines) with the counters, captions, lists, "
               "lines with their votes, and segments with the index of their line.");
  app.add_option("--save", options.saveFolder,
                 "Also write a-b.txt and Koordinate.txt into this folder, creating it (with several "
                 "pictures: into DIR/<picture name>/).")
      ->type_name("DIR");
  app.add_option("--page", options.page,
                 "Read page N of a TIFF file of several pages, counting from 1 (the JSON's \"pages\" says how "
                 "many it has). Default 1.")
      ->check(WholeNumber(1))
      ->type_name("N");
  AddOutputs(app, options);
  // The parser holds references to these locals, so they are declared before the options are added
  // and live until ResolveTexts has read them.
  std::string scaleText, unitsText, darkText;
  bool drawing = false;
  AddVectorOptions(app, options, scaleText, unitsText);
  AddRunOptions(app, options, darkText, drawing);
  app.add_flag("--timings", options.timings, "Print the time of each stage to standard error (under --drawing, the stroke engine's own steps).");
  app.add_option("-j,--jobs", options.jobs, "Recognise this many pictures at once (default: one per core).")
      ->check(WholeNumber(1))
      ->type_name("N");
  // Help and version requests are thrown as kinds of ParseError, so their handlers must come
  // before the general one; otherwise asking for help would be reported as a usage error with
  // status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "razpoznaj: " << UsageMessage(e) << " (see razpoznaj --help)\n";
    return kExitUsage;
  }
  // Reached only after a parse without errors, which ResolveTexts relies on when it dereferences
  // its results and counts the options.
  ResolveTexts(app, options, darkText, drawing, scaleText, unitsText);
  // "--page 3" becomes 2; a page not given stays 0, the same as "--page 1".
  if (options.page > 0) --options.page;  // counted from 1 on the command line
  return std::nullopt;
}

OutputOptions OutputOptionsFor(const Options& options, double statedDpi, double& usedDpi) {
  OutputOptions chosen = options.outputOptions;
  usedDpi = 0;
  const double perInch = UnitsPerInch(chosen.units);
  // A --dpi from the command line outranks the resolution the file states.
  const double dpi = options.dpi > 0 ? options.dpi : statedDpi;
  // If one condition fails, the scale stays as the options have it and usedDpi stays 0, which
  // tells the caller that no resolution was used.
  if (perInch > 0 && !options.scaleStated && dpi > 0) {
    // For mm at 300 dpi this is 25.4 / 300, about 0.0847 mm a pixel, so a line of 600 pixels comes
    // out 50.8 mm long.
    chosen.scale = perInch / dpi;
    usedDpi = dpi;
  }
  return chosen;
}

// Returns at the first rule broken, so one message is given even when several apply. It needs the
// options as ParseCommandLine leaves them, with scaleStated set and the preset applied.
std::string CheckOptions(const Options& options) {
  const bool several = options.pictures.size() > 1;
  if (options.dpi > 0 && options.scaleStated) return "--dpi and --scale both set the DXF's scale: give one";
  // UnitsPerInch gives 0 for unitless, which is also the default, so --dpi without --units ends
  // here as well.
  if (options.dpi > 0 && UnitsPerInch(options.outputOptions.units) == 0) {
    return "--dpi needs --units of a length (in, ft, mm, cm or m)";
  }
  if (std::count(options.pictures.begin(), options.pictures.end(), kStandardStream) > 1) {
    return "standard input (-) can be read only once";
  }
  // Each of the stroke engine's segments is a line of its own: drawn across the picture, those
  // lines would bury the drawing under as many full-width lines as it has segments.
  if (options.outputOptions.withLines && options.request.strokes) {
    return "--with-lines draws the averaged lines, and the stroke engine (--drawing) has none: each segment is its "
           "own line; leave --with-lines out (or ask for the pass engine with --passes N)";
  }
  // Remembers the first output sent to "-", so that the message about a second one can name both
  // options.
  std::string toStandardOutput;
  for (std::size_t row = 0; row < kOutputs.size(); ++row) {
    if (options.outputs[row] != kStandardStream) continue;
    const std::string option = "--" + std::string(kOutputs[row].option);
    if (!toStandardOutput.empty()) {
      return toStandardOutput + " - and " + option + " - cannot both write to standard output";
    }
    toStandardOutput = option;
  }
  // This pass judges each output by itself. With several pictures the value names a folder, which
  // is why the test of the file name's ending is left to the case of one picture.
  for (std::size_t row = 0; row < kOutputs.size(); ++row) {
    const OutputFormat& format = kOutputs[row];
    const std::string& file = options.outputs[row];
    const std::string option = "--" + std::string(format.option);
    if (file == kStandardStream && several) return option + " - writes one picture; name a folder for several";
    // Only binary formats are kept off a terminal; a text format may be shown there, and a pipe or
    // a file takes both kinds.
    if (file == kStandardStream && format.standardOutput == StandardOutput::Binary && ::isatty(STDOUT_FILENO)) {
      return option + " - would write a picture to the terminal; redirect standard output";
    }
    // A name that promises another kind would hold this format's bytes.
    if (!file.empty() && !several && !AcceptsName(format, file)) return RefusedNameMessage(format, file);
  }
  return {};
}

}  // namespace daljice
