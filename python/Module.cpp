// daljice._daljice: the compiled kernel behind daljice.detect (daljice/__init__.py), which checks
// its arguments and hands over the picture and the options resolved into plain values. The run is
// the command line's (RunPicture, ApplyDrawingPreset, RunWarnings), so the module and
// `razpoznaj --json` give the same segments.
//
// The picture is copied into the run's own 24-bit form while the interpreter lock is held; the
// run itself releases the lock, taking it back briefly at its event pumps (at most every 20 ms)
// to look for a signal: Ctrl+C stops a long run there and raises KeyboardInterrupt.
//
// Failures raise ValueError with the command line's message word for word, without its
// "razpoznaj: " (a picture file's name first, "plan.bmp: Bitmap image is not valid (...)", unless
// the message names it already: "Cannot open file plan.bmp: No such file or directory"). A file
// name is taken as the system's bytes, so any name but one holding NUL can be opened. Each Python thread keeps its own working tables, allocated on its
// first call: they are large, and allocating them anew would cost more than a small picture's
// run.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "drawing/PictureRun.h"
#include "drawing/RunWarnings.h"
#include "files/FileActions.h"
#include "surface/Error.h"

namespace py = pybind11;

namespace {

using daljice::Picture;

// As the PNG reader: a held picture may take 1 GiB.
constexpr std::uint64_t kMaxHeldBytes = std::uint64_t{1} << 30;

// Pixels of a C-contiguous H x W (grey), H x W x 3 or H x W x 4 uint8 array; `bgr` reads the
// channels in OpenCV's order. Alpha is composited over white, as the PNG reader shows
// transparency, with the rounding of (c * a + 255 * (255 - a)) / 255 to the nearest.
Picture PictureOfArray(const py::array_t<std::uint8_t, py::array::c_style>& array, bool bgr) {
  const std::uint64_t height = static_cast<std::uint64_t>(array.shape(0));
  const std::uint64_t width = static_cast<std::uint64_t>(array.shape(1));
  const std::uint64_t channels = array.ndim() == 3 ? static_cast<std::uint64_t>(array.shape(2)) : 1;
  if (width * height * sizeof(daljice::Colour) > kMaxHeldBytes || width > INT32_MAX || height > INT32_MAX) {
    throw daljice::Error("image: the picture is too large (more than 1 GiB when held)");
  }
  Picture picture(static_cast<int>(width), static_cast<int>(height));
  const std::uint8_t* in = array.data();
  const auto over = [](unsigned c, unsigned a) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
  // A loop per layout: the grey one, a small picture's usual form, is then a plain widening copy.
  for (int y = 0; y < picture.Height(); ++y) {
    daljice::Colour* out = picture.Row(y);
    const int width = picture.Width();
    if (channels == 1) {
      for (int x = 0; x < width; ++x) out[x] = daljice::RgbColour(in[x], in[x], in[x]);
      in += width;
      continue;
    }
    for (int x = 0; x < width; ++x, in += channels) {
      std::uint8_t r = in[bgr ? 2 : 0], g = in[1], b = in[bgr ? 0 : 2];
      if (channels == 4) {
        r = over(r, in[3]);
        g = over(g, in[3]);
        b = over(b, in[3]);
      }
      out[x] = daljice::RgbColour(r, g, b);
    }
  }
  return picture;
}

// The options as daljice.detect resolved their types and ranges.
daljice::RunRequest RequestOf(const py::dict& options) {
  daljice::RunRequest request;
  const py::list settings = options["settings"];
  for (std::size_t i = 0; i < request.settings.size(); ++i) request.settings[i] = settings[i].cast<std::string>();
  const py::object dark = options["dark"];
  if (py::isinstance<py::str>(dark)) {
    request.darkAuto = true;
  } else if (!dark.is_none()) {
    request.points.darkness = dark.cast<int>();
  }
  request.points.thin = options["thin"].cast<bool>();
  const py::object passes = options["passes"], pairDistance = options["pair_distance"];
  if (!passes.is_none()) request.passes = passes.cast<int>();
  if (!pairDistance.is_none()) request.pairDistance = pairDistance.cast<int>();
  request.refine = options["refine"].cast<bool>();
  request.exact = options["exact"].cast<bool>();
  request.arcs = options["arcs"].cast<bool>();
  if (options["drawing"].cast<bool>()) {
    daljice::ApplyDrawingPreset(request, {.dark = !dark.is_none(), .passes = !passes.is_none(),
                                          .pairDistance = !pairDistance.is_none()});
  }
  return request;
}

py::array_t<double> SegmentArray(const std::vector<daljice::RealSegment>& segments) {
  py::array_t<double> array({static_cast<py::ssize_t>(segments.size()), py::ssize_t{4}});
  auto out = array.mutable_unchecked<2>();
  for (py::ssize_t i = 0; i < static_cast<py::ssize_t>(segments.size()); ++i) {
    const daljice::RealSegment& s = segments[static_cast<std::size_t>(i)];
    out(i, 0) = s.x0;
    out(i, 1) = s.y0;
    out(i, 2) = s.x1;
    out(i, 3) = s.y1;
  }
  return array;
}

// The stroke engine's arcs (cx, cy, radius, start, end, width) or circles (cx, cy, radius, width).
template <typename Curve, typename Row>
py::array_t<double> CurveArray(const std::vector<Curve>& curves, Row row) {
  constexpr py::ssize_t columns = static_cast<py::ssize_t>(std::tuple_size_v<decltype(row(curves.front()))>);
  py::array_t<double> array({static_cast<py::ssize_t>(curves.size()), columns});
  double* out = array.mutable_data();
  for (const Curve& c : curves) {
    for (double v : row(c)) *out++ = v;
  }
  return array;
}

py::dict ResultOf(const daljice::PictureRun& run, bool preset) {
  py::dict result;
  result["segments"] = SegmentArray(run.Segments(preset));
  result["listed_segments"] = SegmentArray(run.Segments(false));
  if (run.drawing) {
    result["refined"] = SegmentArray(run.drawing->refined);
  } else {
    result["refined"] = py::none();
  }
  // The stroke engine's widths, one per segment of "segments".
  if (preset && run.drawing && run.drawing->strokes) {
    const std::vector<double>& widths = run.drawing->widths;
    result["widths"] = py::array_t<double>(static_cast<py::ssize_t>(widths.size()), widths.data());
  } else {
    result["widths"] = py::none();
  }
  std::vector<double> lines;
  std::vector<long long> votes;
  const auto add = [&](double a, double b, long long v) {
    lines.insert(lines.end(), {a, b});
    votes.push_back(v);
  };
  if (run.drawing) {
    for (const daljice::DrawnLine& line : run.drawing->lines) add(line.a, line.b, line.votes);
  } else {
    for (const daljice::FoundLine& line : run.lines) add(line.a, line.b, line.votes);
  }
  py::array_t<double> lineArray({static_cast<py::ssize_t>(votes.size()), py::ssize_t{2}});
  std::copy(lines.begin(), lines.end(), lineArray.mutable_data());
  result["lines"] = lineArray;
  result["votes"] = py::array_t<long long>(static_cast<py::ssize_t>(votes.size()), votes.data());
  result["points"] = run.drawing ? run.drawing->points : run.points;
  result["pairs"] = run.drawing ? run.drawing->pairs : run.pairs;
  result["passes"] = run.drawing ? run.drawing->passes : 1;
  if (run.drawing && run.drawing->arcsListed) {
    result["arcs"] = CurveArray(run.drawing->arcs, [](const daljice::StrokeArc& a) {
      return std::array<double, 6>{a.cx, a.cy, a.radius, a.start, a.end, a.width};
    });
    result["circles"] = CurveArray(run.drawing->circles, [](const daljice::StrokeCircle& c) {
      return std::array<double, 4>{c.cx, c.cy, c.radius, c.width};
    });
  } else {
    result["arcs"] = py::none();
    result["circles"] = py::none();
  }
  result["width"] = run.window->picture.Width();
  result["height"] = run.window->picture.Height();
  result["warnings"] = daljice::RunWarnings(run, daljice::OptionSpelling::Python);
  result["seconds"] = run.timings.scan + run.timings.pairs + run.timings.frequency + run.timings.grouping +
                      run.timings.tracing;
  return result;
}

daljice::WorkingTables& ThreadTables() {
  thread_local std::unique_ptr<daljice::WorkingTables> tables;
  if (!tables) tables = std::make_unique<daljice::WorkingTables>();
  return *tables;
}

// A message for Python: the bytes of a name in it may be any but NUL, so it is decoded as the
// system decodes file names (undecodable bytes as surrogates, which os.fsencode gives back).
[[noreturn]] void RaiseValueError(const std::string& message) {
  PyObject* text = PyUnicode_DecodeFSDefaultAndSize(message.data(), static_cast<Py_ssize_t>(message.size()));
  if (text == nullptr) throw py::error_already_set();
  PyErr_SetObject(PyExc_ValueError, text);
  Py_DECREF(text);
  throw py::error_already_set();
}

// The command line's failure line for a picture file, without "razpoznaj: ".
std::string FileFailure(const std::string& name, const std::string& message, bool namesFile) {
  return daljice::EscapeControlCharacters(namesFile ? message : name + ": " + message);
}

// Thrown out of the run by its pump when a signal's handler raised (KeyboardInterrupt).
struct Interrupted {};

// Called at the run's pumps, without the interpreter lock: at most every 20 ms it takes the lock
// and runs the handlers of pending signals.
class SignalPoll {
 public:
  void operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kEvery) return;
    last_ = now;
    py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) throw Interrupted{};
  }

 private:
  static constexpr std::chrono::milliseconds kEvery{20};
  std::chrono::steady_clock::time_point last_{};
};

// `name` is the picture file's, for the messages; none for an array.
py::dict Run(Picture picture, const py::dict& options, const std::optional<std::string>& name = std::nullopt) {
  const daljice::RunRequest request = RequestOf(options);
  std::optional<daljice::PictureRun> run;
  try {
    py::gil_scoped_release unlocked;
    SignalPoll poll;
    run = daljice::RunPicture(std::move(picture), request, ThreadTables(), false,
                              [&](const daljice::MemoryWindow&) { poll(); });
  } catch (const Interrupted&) {
    throw py::error_already_set();  // the handler's exception, set while the lock was held
  }
  if (run->outOfMemory) throw std::bad_alloc();
  if (run->error) RaiseValueError(name ? FileFailure(*name, *run->error, false) : *run->error);
  return ResultOf(*run, request.preset);
}


// ---- detect_many: many pictures on worker threads ---------------------------------------------
//
// The pictures of one call are shared out to `threads` workers that take the next picture as they
// finish one, so a large picture does not hold up the small ones behind it. Each worker runs with
// the lock released, converting an array picture there too (its buffer is kept alive and unchanged
// by the caller, whose call has not returned), and takes the lock only to turn its run into the
// result's dict, so the runs' large memory is given back as each ends. Working tables outlive the
// call in a pool, one set per worker: allocating them anew per call would cost a small batch more
// than its runs.

// One picture as handed over: a file name, or the pixels of a checked contiguous uint8 array.
struct ArrayPixels {
  py::array_t<std::uint8_t, py::array::c_style> array;  // holds the buffer
};
using ManyItem = std::variant<std::string, ArrayPixels>;

class TablesPool {
 public:
  std::unique_ptr<daljice::WorkingTables> Take() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!free_.empty()) {
        std::unique_ptr<daljice::WorkingTables> tables = std::move(free_.back());
        free_.pop_back();
        return tables;
      }
    }
    return std::make_unique<daljice::WorkingTables>();
  }
  void Give(std::unique_ptr<daljice::WorkingTables> tables) {
    std::lock_guard<std::mutex> guard(lock_);
    free_.push_back(std::move(tables));
  }

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<daljice::WorkingTables>> free_;
};

TablesPool& ManyTables() {
  static TablesPool* pool = new TablesPool;  // never destroyed: workers of an exiting interpreter may hold tables
  return *pool;
}

// One picture's outcome: the result's dict, or the exception's type name and message.
struct ManyOutcome {
  py::object result;
  std::string errorType, message;
};

// Runs one picture; the lock is not held on entry or on return.
void RunOne(const ManyItem& item, bool bgr, const daljice::RunRequest& request, daljice::WorkingTables& tables,
            ManyOutcome& outcome) {
  std::optional<daljice::PictureRun> run;
  try {
    Picture picture = std::holds_alternative<std::string>(item)
                          ? daljice::LoadPicture(std::get<std::string>(item))
                          : PictureOfArray(std::get<ArrayPixels>(item).array, bgr);
    run = daljice::RunPicture(std::move(picture), request, tables, false);
    if (run->outOfMemory) throw std::bad_alloc();
    if (run->error) throw daljice::Error(*run->error);
  } catch (const daljice::Error& e) {
    outcome.errorType = "ValueError";
    outcome.message = e.what();
  } catch (const std::bad_alloc&) {
    outcome.errorType = "MemoryError";
    outcome.message = "Out of memory";
  } catch (const std::exception& e) {
    outcome.errorType = "RuntimeError";  // as pybind11 gives any other exception of detect
    outcome.message = e.what();
  }
  if (outcome.errorType.empty()) {
    py::gil_scoped_acquire locked;
    try {
      outcome.result = ResultOf(*run, request.preset);
    } catch (const std::bad_alloc&) {
      outcome.errorType = "MemoryError";
      outcome.message = "Out of memory";
    } catch (const std::exception& e) {
      outcome.errorType = "RuntimeError";
      outcome.message = e.what();
    }
  }
  // The window's memory goes back before the next picture, and without the lock: the other
  // threads' results are not held up by it.
  run.reset();
}

py::list DetectMany(const py::list& pictures, bool bgr, const py::dict& options, int threads) {
  const daljice::RunRequest request = RequestOf(options);
  std::vector<ManyItem> items;
  items.reserve(pictures.size());
  for (const py::handle picture : pictures) {
    if (py::isinstance<py::str>(picture)) {
      items.emplace_back(picture.cast<std::string>());
    } else {
      items.emplace_back(ArrayPixels{py::array_t<std::uint8_t, py::array::c_style>::ensure(picture)});
      if (!std::get<ArrayPixels>(items.back()).array) throw py::type_error("detect_many: a picture is neither a name nor an array");
    }
  }
  std::vector<ManyOutcome> outcomes(items.size());
  {
    py::gil_scoped_release unlocked;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      std::unique_ptr<daljice::WorkingTables> tables;
      try {
        tables = ManyTables().Take();
      } catch (const std::bad_alloc&) {
      }
      for (std::size_t i; (i = next++) < items.size();) {
        if (!tables) {
          outcomes[i].errorType = "MemoryError";
          outcomes[i].message = "Out of memory";
          continue;
        }
        RunOne(items[i], bgr, request, *tables, outcomes[i]);
      }
      if (tables) ManyTables().Give(std::move(tables));
    };
    const std::size_t workers = std::min<std::size_t>(items.size(), static_cast<std::size_t>(std::max(threads, 1)));
    std::vector<std::thread> helpers;
    try {
      for (std::size_t t = 1; t < workers; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: fewer workers do the same.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
  }
  py::list results;
  for (ManyOutcome& outcome : outcomes) {
    if (outcome.errorType.empty()) {
      results.append(std::move(outcome.result));
    } else {
      results.append(py::make_tuple(outcome.errorType, outcome.message));
    }
  }
  return results;
}

// ---- end of detect_many -----------------------------------------------------------------------

}  // namespace

PYBIND11_MODULE(_daljice, module) {
  module.doc() = "The compiled kernel of daljice; call daljice.detect instead.";
  // daljice::Error carries the user's message; the module's callers see it as a ValueError.
  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const daljice::Error& e) {
      PyErr_SetString(PyExc_ValueError, e.Detailed());
    }
  });
  module.def(
      "detect_array",
      [](const py::array_t<std::uint8_t, py::array::c_style>& array, bool bgr, const py::dict& options) {
        return Run(PictureOfArray(array, bgr), options);
      },
      py::arg("array").noconvert(), py::arg("bgr"), py::arg("options"));
  module.def(
      "detect_file",
      [](const py::bytes& encoded, const py::dict& options) {
        const std::string name = encoded;
        Picture picture;
        std::optional<daljice::Error> failure;
        {
          py::gil_scoped_release unlocked;
          try {
            picture = daljice::LoadPicture(name);
          } catch (const daljice::Error& error) {
            failure = error;
          }
        }
        if (failure) RaiseValueError(FileFailure(name, failure->Detailed(), failure->Kind() == daljice::ErrorKind::CannotOpenFile));
        return Run(std::move(picture), options, name);
      },
      py::arg("name"), py::arg("options"));
  module.attr("version") = DALJICE_VERSION;
  // detect_many's kernel (its block above): a list of dicts, or of (error type, message) pairs.
  module.def("detect_many", &DetectMany, py::arg("pictures"), py::arg("bgr"), py::arg("options"), py::arg("threads"));
  module.attr("setting_defaults") = [] {
    py::dict defaults;
    for (const auto& info : daljice::kSettings) {
      std::string name(info.option);
      for (char& c : name) c = c == '-' ? '_' : c;
      defaults[py::str(name)] = std::string(info.defaultText);
    }
    return defaults;
  }();
}
