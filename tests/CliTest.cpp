// The razpoznaj command line, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>

#include "TestPictures.h"
#include "TempFolder.h"
#include "surface/BmpFile.h"
#include "files/PngFile.h"
#include "FileContents.h"

namespace daljice {
using testing_files::ReadFile;
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Result {
  int status;
  std::string out;
  std::string err;
};

class Razpoznaj : public testing_files::TempFolderTest {
 protected:

  // Runs razpoznaj through the shell with `arguments` (which may redirect its standard input),
  // standard input /dev/null otherwise; `before` goes in front of the command: a pipe into it
  // (then standard input is the pipe) or a shell command such as a limit.
  Result Run(const std::string& arguments, const std::string& before = "") {
    const bool piped = before.find('|') != std::string::npos;
    return Shell(before + std::string(RAZPOZNAJ_PATH) + (piped ? " " : " </dev/null ") + arguments);
  }

  // Runs a shell command, its standard error into a file.
  Result Shell(const std::string& command) {
    const fs::path err = folder / "stderr.txt";
    FILE* pipe = ::popen((command + " 2>" + err.string()).c_str(), "r");
    std::string out;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadFile(err)};
  }

  std::string WritePicture(const std::string& name, const Picture& picture) {
    const auto bytes = EncodeBmp(picture);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (folder / name).string();
  }

};

TEST_F(Razpoznaj, DefaultPictureAsJson) {
  const Result r = Run("--json");
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["width"], 400);
  EXPECT_EQ(j["height"], 300);
  EXPECT_EQ(j["points"], 229);
  EXPECT_EQ(j["pairs"], 26106);
  EXPECT_EQ(j["label1"], "26000");
  EXPECT_EQ(j["label2"], "26105");
  EXPECT_EQ(j["caption"], "Program");
  EXPECT_EQ(j["memo1"], json::parse(R"(["a=90, b=-184"])"));
  EXPECT_EQ(j["memo2"], json::parse(R"(["Z: X=184,Y=30", "K: X=184,Y= 257"])"));
  EXPECT_EQ(j["lines"], json::parse(R"([{"a": 90, "b": -184, "votes": 26106}])"));
  EXPECT_EQ(j["segments"], json::parse(R"([{"start": [184, 30], "end": [184, 257], "line": 0}])"));
  EXPECT_FALSE(j.contains("error"));
}

TEST_F(Razpoznaj, PrintsTheCoefficientsThenTheSegments) {
  const Result r = Run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a=90, b=-184\nZ: X=184,Y=30\nK: X=184,Y= 257\n");
}

TEST_F(Razpoznaj, RecognisesAPictureFileWithSettings) {
  Picture picture(200, 120);
  testing_pictures::BlackRow(picture, 50, 20, 79);
  testing_pictures::BlackRow(picture, 50, 85, 139);
  const std::string file = WritePicture("gap.bmp", picture);
  EXPECT_EQ(Run(file).out, "a=0, b=50\nZ: X=20,Y=50\nK: X=79,Y= 50\nZ: X=85,Y=50\nK: X=138,Y= 50\n");
  // Wide enough to bridge the gap of five; negative values are taken as the option's value.
  EXPECT_EQ(Run("--search-width 3 " + file).out, "a=0, b=50\nZ: X=20,Y=50\nK: X=138,Y= 50\n");
  EXPECT_EQ(Run("--search-width -1 " + file).out, "a=0, b=50\n");
  EXPECT_EQ(Run("--min-length=100 " + file).out, "a=0, b=50\n");
}

// A grey drawing has no exactly black pixel: the run says why it found nothing, and --dark finds
// what the black drawing gives; --thin makes a thick stroke one line of points.
TEST_F(Razpoznaj, DarkPixelsAndThinStrokesAreOptIn) {
  const auto row = [](Colour ink, int thickness) {
    Picture picture(200, 120);
    for (int t = 0; t < thickness; ++t) {
      for (int x = 20; x <= 139; ++x) picture.At(x, 49 + t) = ink;
    }
    return picture;
  };
  const std::string black = WritePicture("black.bmp", row(kBlack, 1));
  const std::string grey = WritePicture("grey.bmp", row(RgbColour(90, 90, 90), 1));
  const std::string thick = WritePicture("thick.bmp", row(kBlack, 3));
  const Result expected = Run(black);
  ASSERT_EQ(expected.out, "a=0, b=49\nZ: X=20,Y=49\nK: X=138,Y= 49\n");

  const Result empty = Run(grey);
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "razpoznaj: " + grey + ": no pixel is exactly black; 120 pixels are darker than 128: for a drawing try --drawing (or --dark 128)\n");
  const json asJson = json::parse(Run("--json " + grey).out);
  EXPECT_EQ(asJson["warnings"], json::array({"no pixel is exactly black; 120 pixels are darker than 128: for a drawing try --drawing (or --dark 128)"}));
  EXPECT_EQ(Run("--dark 60 " + grey).err,
            "razpoznaj: " + grey + ": no pixel is as dark as 60; 120 pixels are darker than 128: for a drawing try --drawing (or --dark 128)\n");

  const Result dark = Run("--dark 128 " + grey);
  EXPECT_EQ(dark.out, expected.out);
  EXPECT_EQ(dark.err, "");
  // The centre row, a pixel shorter at each end than the stroke.
  EXPECT_EQ(Run("--thin " + thick).out, "a=0, b=50\nZ: X=21,Y=50\nK: X=137,Y= 50\n");
  EXPECT_EQ(json::parse(Run("--json " + black).out).count("warnings"), 0u);
}

TEST_F(Razpoznaj, RefusesMalformedArgumentsAsUsageErrors) {
  for (const char* arguments :
       {"--search-width x", "--angle-factor 1.5", "--offset-factor 99999999999", "--min-length",
        "--offset-tolerance ''", "--bogus", "-j 0", "--save out a/x.bmp b/x.bmp"}) {
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
}

TEST_F(Razpoznaj, PictureThatCannotBeLoadedFailsWithItsMessage) {
  const std::string missing = (folder / "missing.bmp").string();
  const Result r = Run(missing);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "razpoznaj: Cannot open file " + missing + ": No such file or directory\n");
  const Result asJson = Run("--json " + (folder / "picture.gif").string());
  EXPECT_EQ(asJson.status, 1);
  EXPECT_EQ(json::parse(asJson.out)["error"], "Unknown picture file extension (.gif)");
}

TEST_F(Razpoznaj, RunStoppedByAnErrorReportsWhatItProduced) {
  // 15,000 points: the exact path would keep 112,492,500 pair records.
  const std::string black = WritePicture("black.bmp", Picture(150, 100, kBlack));
  const Result r = Run("--json --exact " + black);
  EXPECT_EQ(r.status, 1);
  const json j = json::parse(r.out);
  const std::string message =
      "Too many pairs for the exact transform (112492500 pairs of 15000 points; it keeps at most 100000000)";
  EXPECT_EQ(j["error"], message);
  EXPECT_EQ(j["caption"], "Racunanje transformacije...");
  EXPECT_EQ(j["points"], 15000);
  EXPECT_EQ(r.err, "razpoznaj: " + black + ": " + message + "\n");
}

// A run over points that lists no segment says which setting stopped it; the status stays 0.
TEST_F(Razpoznaj, ResultWithoutSegmentsNamesTheSettingThatStoppedIt) {
  const struct {
    const char* arguments;
    const char* warning;
  } cases[] = {
      {"--angle-factor 100000",
       "229 points gave no line: no inclination holds more than 100000% of the mean pair count per degree; try a "
       "lower --angle-factor"},
      {"--offset-factor 100000",
       "229 points gave no line: no offset of the strongest inclinations holds more than 100000% of a hundredth of "
       "their pairs; try a lower --offset-factor"},
      {"--min-length 1000",
       "229 points gave 1 line but no segment longer than 1000 pixels; try a lower --min-length or a larger "
       "--search-width"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::string("razpoznaj: ") + c.warning + "\n");
    EXPECT_EQ(json::parse(Run(std::string("--json ") + c.arguments).out)["warnings"], json::array({c.warning}));
  }
  EXPECT_EQ(Run("").err, "");
}

// Pictures of the BMP suite with more than 2000 black pixels run to their end.
TEST_F(Razpoznaj, SuitePicturesWithThousandsOfPointsRunToTheirEnd) {
  const std::filesystem::path suite = std::filesystem::path(DALJICE_TEST_DATA) / "bmpsuite";
  for (const auto& [file, points] : {std::pair{"g/pal1.bmp", 5728}, std::pair{"g/pal4.bmp", 2433},
                                     std::pair{"q/pal4rlecut.bmp", 2183}}) {
    SCOPED_TRACE(file);
    const Result r = Run("--json " + (suite / file).string());
    EXPECT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_FALSE(j.contains("error"));
    EXPECT_EQ(j["caption"], "Program");
    EXPECT_EQ(j["points"], points);
    EXPECT_EQ(j["pairs"], static_cast<long long>(points) * (points - 1) / 2);
  }
}

TEST_F(Razpoznaj, SavesBothFilesAndTheMarkedPicture) {
  const Result r = Run("--save " + folder.string() + " --marked " + (folder / "marked.bmp").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(folder / "a-b.txt"), "a=90, b=-184\r\n");
  EXPECT_EQ(ReadFile(folder / "Koordinate.txt"), "Z: X=184,Y=30\r\nK: X=184,Y= 257\r\n");
  const std::string bytes = ReadFile(folder / "marked.bmp");
  const Picture marked = DecodeBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_EQ(marked.At(0, 0), kScanRed);
  EXPECT_EQ(marked.At(184, 30), kPointYellow);
  EXPECT_EQ(marked.At(184, 258), kScanRed);
  EXPECT_EQ(marked.At(184, 10), kTraceBlue);
}

TEST_F(Razpoznaj, OverlayShowsTheLineInGreyAndTheSegmentInGreen) {
  const Result r = Run("--overlay " + (folder / "overlay.bmp").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = ReadFile(folder / "overlay.bmp");
  const Picture overlay = DecodeBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_EQ(overlay.At(184, 10), 0x00A0A0A0u);  // the averaged line beyond the segment
  EXPECT_EQ(overlay.At(184, 100), 0x0000FF00u);  // the listed segment
  EXPECT_EQ(overlay.At(184, 258), kBlack);       // a point the segment missed stays black
  EXPECT_EQ(overlay.At(0, 0), kWhite);
}

// Several pictures: each recognised on its own, output in the order given, a failing one reported
// while the others are done.
TEST_F(Razpoznaj, BatchKeepsTheOrderAndReportsEachFailure) {
  Picture row(60, 40);
  testing_pictures::BlackRow(row, 20, 5, 50);
  const std::string first = WritePicture("row.bmp", row);
  const std::string broken = (folder / "broken.bmp").string();
  std::ofstream(broken) << "BM";
  const std::string second = WritePicture("default.bmp", DefaultPicture());
  const std::string pictures = first + " " + broken + " " + second;

  const Result text = Run("-j 2 --save " + (folder / "out").string() + " " + pictures);
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.out, first + ":\na=0, b=20\nZ: X=5,Y=20\nK: X=49,Y= 20\n" + broken + ":\n" + second +
                          ":\na=90, b=-184\nZ: X=184,Y=30\nK: X=184,Y= 257\n");
  EXPECT_EQ(text.err, "razpoznaj: " + broken + ": Stream read error\n");
  EXPECT_EQ(ReadFile(folder / "out" / "row" / "a-b.txt"), "a=0, b=20\r\n");
  EXPECT_EQ(ReadFile(folder / "out" / "default" / "Koordinate.txt"), "Z: X=184,Y=30\r\nK: X=184,Y= 257\r\n");
  EXPECT_FALSE(fs::exists(folder / "out" / "broken"));

  const Result lines = Run("--json -j 2 " + pictures);
  std::istringstream in(lines.out);
  std::vector<json> objects;
  for (std::string line; std::getline(in, line);) objects.push_back(json::parse(line));
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["file"], first);
  EXPECT_EQ(objects[0]["memo1"], json::parse(R"(["a=0, b=20"])"));
  EXPECT_EQ(objects[1]["file"], broken);
  EXPECT_EQ(objects[1]["error"], "Stream read error");
  EXPECT_EQ(objects[2]["file"], second);
  EXPECT_EQ(objects[2]["label2"], "26105");  // a fresh window for every picture
}

TEST_F(Razpoznaj, ExactPathGivesTheSameResultsAndTimingsGoToStderr) {
  const Result fast = Run("--json --timings");
  const Result exact = Run("--json --exact");
  EXPECT_EQ(fast.out, exact.out);
  EXPECT_NE(fast.err.find("timings: scan "), std::string::npos) << fast.err;
  EXPECT_EQ(exact.err, "");
}

TEST_F(Razpoznaj, HelpNamesEverySettingWithItsDefault) {
  const Result r = Run("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* text : {"--angle-factor", "--offset-factor", "--angle-tolerance", "--offset-tolerance",
                           "--search-width", "--min-length", "--json", "--save", "--marked", "Default 300."}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(Run("--version").status, 0);
}

// "-" and a name without an extension are read by content, from a file or a pipe alike.
TEST_F(Razpoznaj, ReadsAPictureFromStandardInput) {
  Picture picture(200, 120);
  testing_pictures::BlackRow(picture, 50, 20, 79);
  const std::string file = WritePicture("row.bmp", picture);
  const Result named = Run(file);
  ASSERT_EQ(named.status, 0) << named.err;
  const std::vector<std::uint8_t> png = EncodePng(picture);
  std::ofstream(folder / "row", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  for (const auto& [arguments, before] : std::vector<std::pair<std::string, std::string>>{
           {"- < " + file, ""}, {"-", "cat " + file + " | "}, {"/dev/stdin < " + file, ""},
           {"- < " + Path("row"), ""}, {Path("row"), ""},
           {"/dev/stdin", "cat " + file + " | "}, {"--json - < " + file, ""}}) {
    const Result r = Run(arguments, before);
    EXPECT_EQ(r.status, 0) << arguments << ": " << r.err;
    if (arguments.rfind("--json", 0) == 0) {
      EXPECT_EQ(json::parse(r.out)["memo2"], json::parse(R"(["Z: X=20,Y=50", "K: X=78,Y= 50"])"));
      EXPECT_EQ(json::parse(r.out)["file"], "-");
    } else {
      EXPECT_EQ(r.out, named.out) << before << arguments;
    }
  }
  const Result empty = Run("-");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "razpoznaj: (standard input): The file is empty (0 bytes)\n");
  EXPECT_EQ(Run("- -").status, 2);

  // Without a picture the built-in one is recognised whatever standard input holds, with a warning
  // when that looks like a picture meant to be read.
  const Result piped = Run("", "cat " + file + " | ");
  EXPECT_EQ(piped.out, "a=90, b=-184\nZ: X=184,Y=30\nK: X=184,Y= 257\n");
  EXPECT_EQ(piped.err, "razpoznaj: no picture named, recognising the built-in one (name - to read standard input)\n");
  EXPECT_EQ(Run("").err, "");
}

TEST_F(Razpoznaj, WritesAPictureToStandardOutputAndTheListsToStderr) {
  const Result toFile = Run("--overlay " + Path("overlay.bmp"));
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  const Result toStdout = Run("--overlay -");
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, ReadFile(folder / "overlay.bmp"));
  EXPECT_EQ(toStdout.err, toFile.out);
  EXPECT_EQ(Run("--marked - --json").status, 0);

  for (const char* arguments : {"--marked - --overlay -", "--marked - a.bmp b.bmp"}) {
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.err.rfind("razpoznaj: --marked - ", 0), 0u) << r.err;
  }
}

// Every failure is one line naming the picture once and, for a file, the reason.
TEST_F(Razpoznaj, FailuresNameTheFileAndTheReason) {
  fs::create_directory(folder / "folder.bmp");
  std::ofstream(folder / "broken.bmp") << "BM";
  std::ofstream(folder / "plain") << "x";
  const std::string good = WritePicture("good.bmp", DefaultPicture());
  const std::string missing = Path("missing.bmp");
  struct Case {
    std::string arguments;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {missing, "razpoznaj: Cannot open file " + missing + ": No such file or directory\n"},
           {Path("folder.bmp"), "razpoznaj: Cannot open file " + Path("folder.bmp") + ": Is a directory\n"},
           {Path("broken.bmp"), "razpoznaj: " + Path("broken.bmp") + ": Stream read error\n"},
           {Path("x.gif"), "razpoznaj: " + Path("x.gif") + ": Unknown picture file extension (.gif)\n"},
           // A device is read no further than its first bytes show it holds no picture.
           {"/dev/zero", "razpoznaj: /dev/zero: not a picture: its first 4,096 bytes are all zero\n"},
           {"-j 1 " + missing + " " + Path("broken.bmp"),
            "razpoznaj: Cannot open file " + missing + ": No such file or directory\nrazpoznaj: " +
                Path("broken.bmp") + ": Stream read error\n"},
           {"--save " + Path("plain") + " " + good,
            "razpoznaj: " + good + ": Cannot create folder " + Path("plain") + ": Not a directory\n"},
           {"--marked " + Path("nowhere/m.bmp") + " " + good,
            "razpoznaj: " + good + ": Cannot create file " + Path("nowhere/m.bmp") + ": No such file or directory\n"},
           {"--marked " + Path("folder.bmp") + " " + good,
            "razpoznaj: " + good + ": Cannot create file " + Path("folder.bmp") + ": Is a directory\n"},
       }) {
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err, c.err) << c.arguments;
  }
}

// A name holding a newline or an escape stays on its one failure line, written escaped.
TEST_F(Razpoznaj, ControlCharactersInNamesAreEscaped) {
  const std::string shown = Path("a\\nb\\x1b[2J.bmp");
  const Result r = Run("'" + Path("a\nb\x1b[2J.bmp") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "razpoznaj: Cannot open file " + shown + ": No such file or directory\n");
  // In a batch the name lines on standard output are escaped too; JSON keeps the name as it is.
  const std::string good = WritePicture("good.bmp", DefaultPicture());
  const Result batch = Run(good + " '" + Path("c\rd.bmp") + "'");
  EXPECT_NE(batch.out.find(Path("c\\rd.bmp") + ":\n"), std::string::npos) << batch.out;
  const Result asJson = Run("--json '" + Path("c\rd.bmp") + "'");
  EXPECT_EQ(json::parse(asJson.out)["file"], Path("c\rd.bmp"));
}

// An output that cannot be written is an error of the picture's JSON object too, with its reason.
TEST_F(Razpoznaj, OutputFailureIsTheJsonError) {
  const std::string good = WritePicture("good.bmp", DefaultPicture());
  const Result r = Run("--json --marked " + Path("nowhere/m.bmp") + " " + good);
  EXPECT_EQ(r.status, 1);
  const json j = json::parse(r.out);
  EXPECT_EQ(j["error"], "Cannot create file " + Path("nowhere/m.bmp") + ": No such file or directory");
  EXPECT_EQ(j["memo1"], json::parse(R"(["a=90, b=-184"])"));  // the run itself went through
}

// A picture over the size limit says so, with the limit; one whose data cannot fill its declared
// size says what it declares.
TEST_F(Razpoznaj, TooLargeAndUnfilledPicturesSaySo) {
  const auto header = [&](const std::string& name, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = EncodeBmp(Picture(1, 1));
    for (int i = 0; i < 4; ++i) {
      bytes[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
      bytes[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  };
  const std::string big = header("big.bmp", 50000, 50000);
  Result r = Run(big);
  EXPECT_EQ(r.err, "razpoznaj: " + big + ": Bitmap image is not valid (too large: it declares 50000 \u00D7 50000 "
                   "pixels, over the limit of 268,435,456 pixels (1 GiB held))\n");
  const std::string unfilled = header("unfilled.bmp", 16384, 16384);
  r = Run("--json " + unfilled);
  EXPECT_EQ(json::parse(r.out)["error"], "Stream read error (it declares 16384 \u00D7 16384 pixels of 24 bits, which "
                                         "need 805,306,368 bytes; the file holds 4 after its pixel offset)");
}

// What stands under an output's name, and whether the write may replace it.
enum class Standing { Fifo, CharacterDevice, Socket, LinkToFile, LinkToFifo };

struct Occupant {
  Standing standing;
  const char* name;
};
constexpr Occupant kOccupants[] = {
    {Standing::Fifo, "a FIFO"},
    {Standing::CharacterDevice, "a character device"},
    {Standing::Socket, "a socket"},
    {Standing::LinkToFile, "a link to a regular file"},
    {Standing::LinkToFifo, "a link to a FIFO"},
};

// Puts `standing` at `path`; false when the system does not let this process (mknod wants root).
bool Occupy(Standing standing, const fs::path& path, int& socketFd) {
  switch (standing) {
    case Standing::Fifo: return ::mkfifo(path.c_str(), 0644) == 0;
    case Standing::CharacterDevice: return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;  // null
    case Standing::Socket: {
      socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
      return ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    case Standing::LinkToFile:
      std::ofstream(path.string() + ".real") << "old";
      fs::create_symlink(path.filename().string() + ".real", path);
      return true;
    case Standing::LinkToFifo:
      fs::create_symlink(path.filename().string() + ".fifo", path);
      return ::mkfifo((path.string() + ".fifo").c_str(), 0644) == 0;
  }
  return false;
}

fs::file_type TypeOf(const fs::path& path) { return fs::symlink_status(path).type(); }

// Only a regular file, or a name where nothing is, becomes an output: a device, FIFO or socket is
// refused and stays, and a link is followed, its file replaced and the link kept. Every output
// of the table and the saved lists (each of the pair) are tried against each.
TEST_F(Razpoznaj, OutputsReplaceOnlyRegularFilesAndFollowLinks) {
  const std::string good = WritePicture("good.bmp", DefaultPicture());
  struct Output {
    std::string option;
    std::string file;  // under the case's folder
  };
  const std::vector<Output> outputs = {{"--marked", "m.bmp"}, {"--overlay", "o.png"},    {"--svg", "s.svg"},
                                       {"--dxf", "d.dxf"},    {"--save", "a-b.txt"}, {"--save", "Koordinate.txt"}};
  for (const Occupant& occupant : kOccupants) {
    for (const Output& output : outputs) {
      const std::string label = std::string(occupant.name) + " as " + output.option + " " + output.file;
      const fs::path place = folder / ("case" + std::to_string(&occupant - kOccupants) + output.file);
      fs::create_directory(place);
      const fs::path target = place / output.file;
      int socketFd = -1;
      if (!Occupy(occupant.standing, target, socketFd)) {
        // Only root may make a device (mknod); the other occupants are tried all the same.
        if (socketFd >= 0) ::close(socketFd);
        ASSERT_EQ(occupant.standing, Standing::CharacterDevice) << "cannot make " << occupant.name;
        continue;
      }
      const bool save = output.option == "--save";
      const Result r = Run(output.option + " " + (save ? place : target).string() + " " + good);
      if (socketFd >= 0) ::close(socketFd);
      if (occupant.standing == Standing::LinkToFile) {
        EXPECT_EQ(r.status, 0) << label << r.err;
        EXPECT_EQ(TypeOf(target), fs::file_type::symlink) << label;
        EXPECT_NE(ReadFile(target.string() + ".real"), "old") << label;
        EXPECT_EQ(std::distance(fs::directory_iterator(place), fs::directory_iterator()), save ? 3 : 2) << label;
        continue;
      }
      const fs::file_type before = TypeOf(target);
      EXPECT_EQ(r.status, 1) << label;
      EXPECT_EQ(r.err, "razpoznaj: " + good + ": Cannot create file " + target.string() + ": Not a regular file\n")
          << label;
      EXPECT_EQ(TypeOf(target), before) << label;
      // The pair: one list refused, the other is not written either; no temporary is left.
      const std::size_t left = occupant.standing == Standing::LinkToFifo ? 2 : 1;
      EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(place), fs::directory_iterator())), left)
          << label;
    }
  }
  // "-" is standard output, and /dev/stdout, a link to it, is refused rather than replaced.
  EXPECT_EQ(Run("--svg - " + good).status, 0);
  const Result link = Run("--svg /dev/stdout " + good);  // a pipe, to the test
  EXPECT_EQ(link.status, 1);
  EXPECT_EQ(link.err, "razpoznaj: " + good + ": Cannot create file /dev/stdout: Not a regular file\n");
}

// Standard output is flushed and checked at the end: the lists, the JSON or a drawing lost to a
// full or closed standard output fail the program, never an exit 0.
TEST_F(Razpoznaj, LostStandardOutputFailsWithTheReason) {
  const std::string good = WritePicture("good.bmp", DefaultPicture());
  struct Case {
    std::string arguments;
    std::string lastLine;  // of stderr; an output to "-" puts the lists there before it
  };
  const std::string full = "razpoznaj: Cannot write standard output: No space left on device\n";
  const std::string closed = "razpoznaj: Cannot write standard output: Bad file descriptor\n";
  const std::string drawingLost = "razpoznaj: " + good + ": Stream write error (standard output)\n";
  for (const Case& c : std::vector<Case>{
           {good + " >/dev/full", full},
           {"--json " + good + " >/dev/full", full},
           {"--help >/dev/full", full},
           {good + " >&-", closed},
           {"--svg - " + good + " >/dev/full", drawingLost},
           {"--json --dxf - " + good + " >&-", drawingLost},
           {"--marked - " + good + " >/dev/full", drawingLost},
       }) {
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_TRUE(r.err.ends_with(c.lastLine)) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.err.find("razpoznaj:"), r.err.rfind("razpoznaj:")) << c.arguments << ": one message";
  }
  // A closed standard output is never taken over by a file razpoznaj opens meanwhile.
  const Result written = Run("--svg " + Path("s.svg") + " --save " + folder.string() + " " + good + " >&-");
  EXPECT_EQ(written.status, 1);
  EXPECT_EQ(ReadFile(Path("a-b.txt")), "a=90, b=-184\r\n");
  EXPECT_EQ(ReadFile(Path("s.svg")).rfind("<?xml", 0), 0u);
}

// A run that stopped with an error writes none of its outputs, so older complete ones stay; after
// a good run an output that fails leaves the others to be written, each failure on its own line.
TEST_F(Razpoznaj, FailedRunWritesNothingAndOneFailedOutputLeavesTheOthers) {
  const std::vector<std::string> files = {"m.bmp", "o.bmp", "s.svg", "d.dxf", "a-b.txt", "Koordinate.txt"};
  for (const std::string& file : files) std::ofstream(folder / file) << "old";
  const std::string all = "--marked " + Path("m.bmp") + " --overlay " + Path("o.bmp") + " --svg " + Path("s.svg") +
                          " --dxf " + Path("d.dxf") + " --save " + folder.string() + " ";
  const std::string black = WritePicture("black.bmp", Picture(150, 100, kBlack));  // too many pairs, exact
  const Result failed = Run("--exact " + all + black);
  EXPECT_EQ(failed.status, 1);
  for (const std::string& file : files) EXPECT_EQ(ReadFile(Path(file)), "old") << file;

  const std::string good = WritePicture("good.bmp", DefaultPicture());
  fs::remove(folder / "o.bmp");
  fs::create_directory(folder / "o.bmp");
  const std::string refused = "--marked " + Path("nowhere/m.bmp") + " --overlay " + Path("o.bmp") + " --svg " +
                              Path("s.svg") + " --dxf " + Path("d.dxf") + " --save " + folder.string() + " ";
  const Result r = Run("--json " + refused + good);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "razpoznaj: " + good + ": Cannot create file " + Path("nowhere/m.bmp") +
                       ": No such file or directory\nrazpoznaj: " + good + ": Cannot create file " + Path("o.bmp") +
                       ": Is a directory\n");
  EXPECT_EQ(json::parse(r.out)["error"], "Cannot create file " + Path("nowhere/m.bmp") + ": No such file or directory");
  for (const char* file : {"s.svg", "d.dxf", "a-b.txt", "Koordinate.txt"}) EXPECT_NE(ReadFile(Path(file)), "old") << file;
}

TEST_F(Razpoznaj, UsageErrorsAreOneShortLine) {
  struct Case {
    const char* arguments;
    const char* err;
  };
  for (const Case& c : std::vector<Case>{
           {"-j 0", "razpoznaj: --jobs: must be a whole number of at least 1 (see razpoznaj --help)\n"},
           {"--min-length", "razpoznaj: --min-length needs a value (see razpoznaj --help)\n"},
           {"--search-width x", "razpoznaj: --search-width: must be a whole number (see razpoznaj --help)\n"},
           {"--bogus", "razpoznaj: unknown option --bogus (see razpoznaj --help)\n"},
           {"--save a --save b", "razpoznaj: --save is given more than once (see razpoznaj --help)\n"},
           {"--marked m.jpg", "razpoznaj: --marked m.jpg: only BMP and PNG pictures can be written (name the file .bmp or .png)\n"},
           {"--overlay o.GIF x.bmp", "razpoznaj: --overlay o.GIF: only BMP and PNG pictures can be written (name the file .bmp or .png)\n"},
           {"--dark 256", "razpoznaj: --dark: must be a whole number from 0 to 255, or auto (see razpoznaj --help)\n"},
           {"--dark -1", "razpoznaj: --dark: must be a whole number from 0 to 255, or auto (see razpoznaj --help)\n"},
           {"--page 0", "razpoznaj: --page: must be a whole number of at least 1 (see razpoznaj --help)\n"},
           {"--dpi 0 --units mm", "razpoznaj: --dpi: must be a number above 0 (see razpoznaj --help)\n"},
           {"--dpi 300", "razpoznaj: --dpi needs --units of a length (in, ft, mm, cm or m)\n"},
           {"--dpi 300 --units unitless", "razpoznaj: --dpi needs --units of a length (in, ft, mm, cm or m)\n"},
           {"--dpi 300 --units mm --scale 2", "razpoznaj: --dpi and --scale both set the DXF's scale: give one\n"},
       }) {
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(r.err, c.err) << c.arguments;
  }
}

// A TIFF file's first page unless another is asked for; its JSON says how many pages it has, a
// BMP's says nothing of pages. A JPEG named .bmp is read as the JPEG it is.
TEST_F(Razpoznaj, ReadsTheAskedPageOfATiffAndScansOfAnyName) {
  const std::string scans = (std::filesystem::path(DALJICE_TEST_DATA) / "scans").string();
  const std::string pages = scans + "/pages.tif";
  const json first = json::parse(Run("--json " + pages).out);
  EXPECT_EQ(first["pages"], 2);
  EXPECT_EQ(first.count("dpi"), 0u);
  const json second = json::parse(Run("--json --page 2 " + pages).out);
  EXPECT_EQ(second["pages"], 2);
  EXPECT_NE(first["label1"], second["label1"]);  // the two pages hold other pictures
  const Result beyond = Run("--page 3 " + pages);
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.err, "razpoznaj: " + pages + ": TIFF image is not valid (it has 2 pages; page 3 was asked for)\n");
  EXPECT_EQ(json::parse(Run("--json").out).count("pages"), 0u);
  std::filesystem::copy_file(scans + "/baseline.jpg", folder / "photo.bmp");
  const json photo = json::parse(Run("--json " + Path("photo.bmp")).out);
  EXPECT_EQ(photo["width"], 227);
  EXPECT_EQ(photo.count("error"), 0u);
}

// Over 65,535 pixels on a side more than a million pairs are refused at once, naming the limit,
// where the exact transform once ran for minutes; near pairs and --exact still serve, and so do
// fewer pairs (the golden pictures of tests/FastPathTest.cpp).
TEST_F(Razpoznaj, PointsBeyondThePairStagesLimitAreRefusedAtOnce) {
  Picture wide(70000, 2);
  for (int x = 10; x < 70000; x += 46) wide.At(x, 1) = kBlack;  // 1,522 points, 1,157,481 pairs
  const std::string picture = WritePicture("wide.bmp", wide);
  const Result refused = Run(picture);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "razpoznaj: " + picture +
                             ": Points beyond the pair stage's limit: a point lies at column 69,976, and every pair is "
                             "counted only within 65,535 pixels of the picture's top left corner (beyond it, at most "
                             "1,000,000 pairs); count near pairs (--pair-distance N, or the drawing mode) or use "
                             "--exact (at most 100,000,000 pairs)\n");
  for (const char* options : {"--exact ", "--pair-distance 5 "}) {
    const Result r = Run(options + picture);
    EXPECT_EQ(r.status, 0) << options << r.err;
  }
}

TEST_F(Razpoznaj, OutputFoldersAreCreated) {
  const Result one = Run("--save " + Path("a/b/c"));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(ReadFile(folder / "a/b/c/a-b.txt"), "a=90, b=-184\r\n");

  const std::string first = WritePicture("first.bmp", DefaultPicture());
  const std::string second = WritePicture("second.bmp", DefaultPicture());
  const Result several = Run("--save " + Path("s/t") + " --marked " + Path("m/n") + " --overlay " +
                             Path("o") + " " + first + " " + second);
  ASSERT_EQ(several.status, 0) << several.err;
  for (const char* file : {"s/t/first/a-b.txt", "s/t/second/Koordinate.txt", "m/n/first.bmp", "m/n/second.bmp",
                           "o/first.bmp", "o/second.bmp"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
  }
}

// Segments point at their line in "lines", so a script needs no geometry to pair them.
TEST_F(Razpoznaj, JsonSegmentsNameTheirLine) {
  Picture cross(200, 200);
  testing_pictures::BlackRow(cross, 100, 50, 149);
  for (int y = 50; y < 150; ++y) cross.At(30, y) = kBlack;
  const Result r = Run("--json " + WritePicture("cross.bmp", cross));
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  ASSERT_EQ(j["segments"].size(), 2u);
  for (const json& segment : j["segments"]) {
    const json& line = j["lines"].at(segment["line"].get<std::size_t>());
    const bool vertical = segment["start"][0] == segment["end"][0];
    EXPECT_EQ(line["a"], vertical ? 90 : 0) << segment;
  }
}

// The bar shares the terminal with the results: each result line must read clean once the
// terminal has applied the carriage returns, and no bar may be left at the end.
TEST_F(Razpoznaj, ProgressBarNeverMixesWithResults) {
  std::string pictures;
  for (const char* name : {"p1.bmp", "p2.bmp", "p3.bmp"}) pictures += " " + WritePicture(name, DefaultPicture());
  const Result plain = Run(pictures);
  const std::string command = std::string(RAZPOZNAJ_PATH) + " -j 2" + pictures;
  const Result onTerminal = Shell("script -qec '" + command + "' /dev/null </dev/null");
  std::string screen;
  std::istringstream in(onTerminal.out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the terminal's CR LF
    std::string shown;  // what remains visible after each carriage return overwrites the line
    std::size_t column = 0;
    for (char c : line) {
      if (c == '\r') {
        column = 0;
        continue;
      }
      if (column < shown.size()) shown[column] = c; else shown += c;
      ++column;
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    screen += shown + "\n";
  }
  while (screen.size() > 1 && screen.substr(screen.size() - 2) == "\n\n") screen.pop_back();
  if (screen == "\n") screen.clear();
  EXPECT_EQ(screen, plain.out) << onTerminal.out;
  EXPECT_NE(onTerminal.out.find("3/3"), std::string::npos) << "no bar was drawn";
}

// 80 columns is the narrowest terminal in common use; the manual page is written by hand apart
// from the settings, so an option added to the program could be missing from it.
TEST_F(Razpoznaj, HelpFitsATerminalAndTheManualNamesEveryOption) {
  const Result help = Run("--help");
  ASSERT_EQ(help.status, 0);
  const std::string manual = std::regex_replace(ReadFile(RAZPOZNAJ_MANUAL), std::regex(R"(\\-)"), "-");
  std::istringstream in(help.out);
  int options = 0;
  for (std::string line; std::getline(in, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_FALSE(std::regex_search(line, std::regex("[A-Z]:[A-Z]"))) << line;
    const std::regex option(R"((?:^  |, )(--?[a-z][a-z-]*))");
    for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
      ++options;
      EXPECT_NE(manual.find((*it)[1].str()), std::string::npos) << (*it)[1] << " is not in the manual";
    }
  }
  EXPECT_GE(options, 15);  // the six settings and nine more: the pattern still finds them
}

// Running out of memory fails the picture, not the program; the batch goes on. The limit is on
// address space, which AddressSanitizer reserves by terabytes, so it cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
#define DALJICE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DALJICE_UNDER_ASAN 1
#endif
#endif
TEST_F(Razpoznaj, OutOfMemoryFailsOnePicture) {
#ifdef DALJICE_UNDER_ASAN
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
  // A 1-bit 10000 x 10000 BMP takes 12.5 MB as a file and 400 MB held: far above the limit, while
  // the built-in picture's run needs far less than it (about 60 MB of address space here).
  const int side = 10000;
  const int rowBytes = (side + 31) / 32 * 4;
  std::string bmp = "BM";
  const auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i)); };
  const auto put16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) bmp += static_cast<char>(v >> (8 * i)); };
  put32(62 + rowBytes * side); put32(0); put32(62);
  put32(40); put32(side); put32(side); put16(1); put16(1); put32(0); put32(rowBytes * side);
  put32(2835); put32(2835); put32(2); put32(0);
  put32(0x00FFFFFF); put32(0);  // palette: 0 white, 1 black
  bmp.resize(bmp.size() + static_cast<std::size_t>(rowBytes) * side, '\0');
  std::ofstream(folder / "big.bmp", std::ios::binary) << bmp;
  const std::string small = WritePicture("small.bmp", DefaultPicture());

  const std::string limit = "ulimit -v 250000; ";
  const Result alone = Run(Path("big.bmp"), limit);
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.err, "razpoznaj: " + Path("big.bmp") + ": Out of memory\n");
  const Result batch = Run("-j 1 --json " + Path("big.bmp") + " " + small, limit);
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.err, "razpoznaj: " + Path("big.bmp") + ": Out of memory\n");
  std::istringstream lines(batch.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(json::parse(first)["error"], "Out of memory");
  EXPECT_EQ(json::parse(second)["memo1"], json::parse(R"(["a=90, b=-184"])")) << batch.out;
}

// The drawing options are opt-in and add to the JSON: each line and segment gets its pass, each
// segment its ends on the line, and the refined list; under --drawing "segments" is the refined
// list and "listed_segments" the raw one, while the text lists keep the raw ends.
TEST_F(Razpoznaj, DrawingOptionsGatherThePassesAndRefineTheEnds) {
  Picture picture = testing_pictures::Drawn(300, 200, [](int x, int y) { return x >= 40 && x <= 80 && y == 160 - (x - 40); });
  testing_pictures::BlackRow(picture, 30, 10, 289);
  testing_pictures::BlackRow(picture, 180, 10, 289);
  const std::string file = WritePicture("drawing.bmp", picture);
  const json plain = json::parse(Run("--json " + file).out);
  EXPECT_EQ(plain.count("passes"), 0u);
  EXPECT_EQ(plain["segments"].size(), 2u);

  const json passes = json::parse(Run("--json --passes 3 --refine " + file).out);
  EXPECT_EQ(passes["passes"], 3);
  ASSERT_EQ(passes["segments"].size(), 3u);
  EXPECT_EQ(passes["segments"][2]["pass"], 2);
  EXPECT_EQ(passes["lines"][passes["segments"][2]["line"].get<int>()]["pass"], 2);
  EXPECT_EQ(passes["segments"][0]["on_line"], json::parse(R"({"start": [10.0, 30.0], "end": [289.0, 30.0]})"));
  EXPECT_EQ(passes["segments"][0]["end"], json::parse("[289, 30]"));
  EXPECT_EQ(passes["refined"].size(), 3u);
  EXPECT_EQ(passes["memo2"].size(), 6u);

  const Result drawing = Run("--json --drawing " + file);
  EXPECT_EQ(drawing.status, 0);
  // --drawing finds the strokes with the stroke engine: the same three, each end within half a
  // pixel of the passes' refined ends.
  const json asDrawing = json::parse(drawing.out);
  ASSERT_EQ(asDrawing["segments"].size(), 3u);
  for (const json& refined : passes["refined"]) {
    const auto near = [&](const json& s) {
      const auto close = [](const json& p, const json& q) {
        return std::hypot(p[0].get<double>() - q[0].get<double>(), p[1].get<double>() - q[1].get<double>()) <= 0.5;
      };
      return (close(s["start"], refined["start"]) && close(s["end"], refined["end"])) ||
             (close(s["start"], refined["end"]) && close(s["end"], refined["start"]));
    };
    EXPECT_TRUE(std::any_of(asDrawing["segments"].begin(), asDrawing["segments"].end(), near)) << refined;
  }
  EXPECT_EQ(asDrawing["listed_segments"].size(), 3u);
  EXPECT_EQ(asDrawing["passes"], 1);
  // The shortest segment is the setting both engines read: the 57 px diagonal goes at 100.
  EXPECT_EQ(json::parse(Run("--json --drawing --min-length 100 " + file).out)["segments"].size(), 2u);
  EXPECT_EQ(Run("--drawing " + file).out.substr(0, 9), "a=0, b=30");
  // A drawing's overlay shows its segments in green and none of its lines in grey.
  const std::string overlay = (folder / "overlay.bmp").string();
  ASSERT_EQ(Run("--drawing --overlay " + overlay + " " + file).status, 0);
  const std::string bytes = ReadFile(overlay);
  const Picture drawn = DecodeBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_EQ(drawn.At(150, 30), 0x0000FF00u);  // the overlay's green
  EXPECT_EQ(drawn.At(150, 100), kWhite);
  EXPECT_EQ(drawn.At(5, 30), kWhite);

  for (const char* arguments : {"--passes 0", "--pair-distance -1", "--dark light"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(Run(std::string(arguments) + " " + file).status, 2);
  }
  EXPECT_EQ(Run("--dark auto --json " + file).status, 0);
}

// What --drawing's stroke engine writes says what it found: reals to 0.01 (never "-0.0" or a
// fit's last digits), each segment naming its own line, the marked picture painted with the
// found segments, and the engine's own steps timed.
TEST_F(Razpoznaj, StrokeEngineOutputsSayWhatTheyDid) {
  Picture picture = testing_pictures::Drawn(300, 200, [](int x, int y) { return x >= 40 && x <= 80 && y == 160 - (x - 40); });
  testing_pictures::BlackRow(picture, 30, 10, 289);
  testing_pictures::BlackRow(picture, 180, 10, 289);
  const std::string file = WritePicture("drawing.bmp", picture);
  const std::string marked = (folder / "marked.bmp").string();
  const Result r = Run("--json --drawing --timings --marked " + marked + " " + file);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("-0.0"), std::string::npos) << r.out;
  EXPECT_FALSE(std::regex_search(r.out, std::regex("\\.[0-9]{3,}"))) << r.out;
  const json j = json::parse(r.out);
  ASSERT_EQ(j["segments"].size(), 3u);
  for (std::size_t k = 0; k < j["segments"].size(); ++k) {
    const json& segment = j["segments"][k];
    ASSERT_EQ(segment["line"], k);
    EXPECT_EQ(j["listed_segments"][k]["line"], k);
    // Its line is the one it lies on: a horizontal wall's inclination is 0, its offset its row.
    if (segment["start"][1] == segment["end"][1]) {
      EXPECT_EQ(j["lines"][k]["a"].get<double>(), 0.0);
      EXPECT_EQ(j["lines"][k]["b"], segment["start"][1]);
    }
  }
  EXPECT_TRUE(std::regex_search(r.err, std::regex("timings: ink [0-9.]+ ms, runs [0-9.]+ ms, joining [0-9.]+ ms, "
                                                   "total [0-9.]+ ms\n")))
      << r.err;
  const std::string bytes = ReadFile(marked);
  const Picture painted = DecodeBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_EQ(painted.At(150, 30), 0x0000FF00u);  // a found segment, in the overlay's green
  EXPECT_EQ(painted.At(150, 100), kWhite);

  // Each segment would be a line across the picture: --with-lines is refused, and nothing written.
  const std::string dxf = (folder / "d.dxf").string();
  const Result withLines = Run("--drawing --with-lines --dxf " + dxf + " " + file);
  EXPECT_EQ(withLines.status, 2);
  EXPECT_NE(withLines.err.find("stroke engine"), std::string::npos) << withLines.err;
  EXPECT_FALSE(fs::exists(dxf));
}

// Under refining the segment list, its JSON copy and the saved Koordinate.txt give the refined
// segments at whole pixels, so a wall's ends lie on the wall and at its corners even where the
// trace's square saw the wall beside it; under --drawing the JSON coordinates are given to 0.01 px.
TEST_F(Razpoznaj, UnderRefiningTheListsGiveTheEndsOnTheStrokes) {
  Picture room(260, 160);
  testing_pictures::BlackRow(room, 30, 30, 230);
  testing_pictures::BlackRow(room, 130, 30, 230);
  testing_pictures::BlackColumn(room, 30, 30, 130);
  testing_pictures::BlackColumn(room, 230, 30, 130);
  const std::string file = WritePicture("room.bmp", room);
  using Ends = std::array<int, 4>;
  const std::set<Ends> walls = {{30, 30, 230, 30}, {30, 130, 230, 130}, {30, 30, 30, 130}, {230, 30, 230, 130}};
  // The segments of "Z: X=..,Y=.." and "K: X=..,Y= .." line pairs, each from its smaller end.
  const auto segmentsOf = [](const std::vector<std::string>& lines) {
    std::set<Ends> found;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      Ends e{};
      EXPECT_EQ(std::sscanf(lines[i].c_str(), "Z: X=%d,Y=%d", &e[0], &e[1]), 2) << lines[i];
      EXPECT_EQ(std::sscanf(lines[i + 1].c_str(), "K: X=%d,Y= %d", &e[2], &e[3]), 2) << lines[i + 1];
      if (std::pair(e[2], e[3]) < std::pair(e[0], e[1])) e = {e[2], e[3], e[0], e[1]};
      found.insert(e);
    }
    return found;
  };
  const auto linesOf = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };

  const json j = json::parse(Run("--json --drawing " + file).out);
  const std::vector<std::string> memo2 = j["memo2"];
  EXPECT_EQ(segmentsOf(memo2), walls) << j["memo2"].dump();
  EXPECT_EQ(memo2.size(), 2 * j["segments"].size());
  for (const json& segment : j["segments"]) {
    for (const char* end : {"start", "end"}) {
      for (const json& v : segment[end]) EXPECT_EQ(v.get<double>(), std::round(v.get<double>() * 100) / 100) << v;
    }
  }
  const std::vector<std::string> memo1 = j["memo1"];
  std::vector<std::string> text = memo1;
  text.insert(text.end(), memo2.begin(), memo2.end());
  EXPECT_EQ(linesOf(Run("--drawing --save " + Path("saved") + " " + file).out), text);
  std::string saved;
  for (const std::string& line : memo2) saved += line + "\r\n";
  EXPECT_EQ(ReadFile(Path("saved") + "/Koordinate.txt"), saved);
  // Refining alone lists the same way; the passes alone keep the traced ends.
  EXPECT_EQ(segmentsOf(json::parse(Run("--json --refine --passes 8 --pair-distance 20 " + file).out)["memo2"]), walls);
  const json passes = json::parse(Run("--json --passes 3 " + file).out);
  EXPECT_EQ(passes["memo2"].size(), 2 * passes["segments"].size());
  EXPECT_EQ(passes["segments"][0]["start"][0].get<int>(), std::stoi(passes["memo2"][0].get<std::string>().substr(5)));
}

// A plain run that lists segments passing by most of the points (strokes in many directions)
// points to the drawing mode; one that explains its points says nothing.
TEST_F(Razpoznaj, PlainRunThatMissesMostPointsSuggestsTheDrawingMode) {
  // Nine strokes of 50 pixels, each through the middle of its cell of a 3 x 3 grid, at 0, 20, ...
  // 160 degrees: no direction or offset stands out much against the pairs of all of them.
  Picture sticks(360, 360);
  for (int k = 0; k < 9; ++k) {
    const double angle = k * 20 * 3.14159265358979 / 180, cx = 60 + 120 * (k % 3), cy = 60 + 120 * (k / 3);
    for (int t = -25; t <= 25; ++t) {
      sticks.At(static_cast<int>(std::lround(cx + t * std::cos(angle))), static_cast<int>(std::lround(cy - t * std::sin(angle)))) = kBlack;
    }
  }
  const std::string file = WritePicture("sticks.bmp", sticks);
  const Result r = Run(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find(": the listed segments pass by "), std::string::npos) << r.err << r.out;
  EXPECT_NE(r.err.find(" points: for a line drawing try --drawing\n"), std::string::npos) << r.err;
  EXPECT_EQ(Run("--drawing " + file).err, "");
  EXPECT_EQ(Run("").err, "");
}

}  // namespace
}  // namespace daljice

