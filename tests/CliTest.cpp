// The razpoznaj command line, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "TestPictures.h"
#include "surface/BmpFile.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Result {
  int status;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Razpoznaj : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/daljice-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override { fs::remove_all(folder); }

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

  fs::path folder;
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
  EXPECT_EQ(j["lines"], json::parse(R"([{"a": 90, "b": -184}])"));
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
        "--offset-tolerance ''", "--bogus", "a.bmp b.bmp"}) {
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
  const Result asJson = Run("--json " + (folder / "picture.png").string());
  EXPECT_EQ(asJson.status, 1);
  EXPECT_EQ(json::parse(asJson.out)["error"], "Unknown picture file extension (.png)");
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
