// The razpoznaj command line, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <nlohmann/json.hpp>

#include "TestPictures.h"
#include "TempFolder.h"
#include "surface/BmpFile.h"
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

  Result Run(const std::string& arguments) {
    const fs::path err = folder / "stderr.txt";
    const std::string command = std::string(RAZPOZNAJ_PATH) + " " + arguments + " 2>" + err.string();
    FILE* pipe = ::popen(command.c_str(), "r");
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
  EXPECT_EQ(j["segments"], json::parse(R"([{"start": [184, 30], "end": [184, 257]}])"));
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
  EXPECT_EQ(r.err, "razpoznaj: Cannot open file " + missing + "\n");
  const Result asJson = Run("--json " + (folder / "picture.gif").string());
  EXPECT_EQ(asJson.status, 1);
  EXPECT_EQ(json::parse(asJson.out)["error"], "Unknown picture file extension (.gif)");
}

TEST_F(Razpoznaj, RunStoppedByAnErrorReportsWhatItProduced) {
  const Result r = Run("--json --offset-factor -1");
  EXPECT_EQ(r.status, 1);
  const json j = json::parse(r.out);
  EXPECT_EQ(j["error"], "Too many candidates (more than 1000)");
  EXPECT_EQ(j["caption"], "Graditev pogostostne tabele...");
  EXPECT_EQ(j["points"], 229);
  EXPECT_EQ(r.err, "razpoznaj: Too many candidates (more than 1000)\n");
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

}  // namespace
}  // namespace daljice
