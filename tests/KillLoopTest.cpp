// Every file razpoznaj writes is written atomically, shown by killing it: for N = 1, 2, ... the
// preloaded KillShim kills the process at its N-th write, flush or rename, until a run gets to
// its end. After each kill every target holds its old complete content (or is still absent) or
// its complete new content, and anything else in the output folders is a temporary named
// ".<target name>.XXXXXX" beside its target, which is how a user recognises the leftover of an
// interrupted write. A killed process cannot clean up after itself, and a later run leaves such a
// file alone: by its name it cannot be told from the temporary of another run writing now.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FileContents.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "surface/BmpFile.h"

extern char** environ;

namespace daljice {
namespace {

namespace fs = std::filesystem;
namespace tp = testing_pictures;
using testing_files::ReadFile;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string BmpOf(const Picture& picture) {
  const auto bytes = EncodeBmp(picture);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The files under a folder, by path, with their contents.
using Files = std::map<fs::path, std::string>;

Files FilesUnder(const fs::path& folder) {
  Files files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path()] = ReadFile(entry.path());
  }
  return files;
}

bool IsTemporaryOf(const fs::path& file, const fs::path& target) {
  const std::string name = file.filename().string();
  const std::string prefix = "." + target.filename().string() + ".";
  return file.parent_path() == target.parent_path() && name.size() == prefix.size() + 6 &&
         name.compare(0, prefix.size(), prefix) == 0;
}

struct Case {
  const char* name;
  std::vector<std::string> pictures;  // names in the input folder
  std::string options;                // "%" stands for the output folder
  std::vector<std::string> folders;   // made in the output folder beforehand
  bool targetsExist;                  // the targets hold an older run's results beforehand
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KillLoop : public testing_files::TempFolderTest, public testing::WithParamInterface<Case> {
 protected:
  // Runs razpoznaj with its standard output and error in files; the kill point 0 never comes.
  int Run(long killAt) {
    const Case& c = GetParam();
    std::vector<std::string> arguments{RAZPOZNAJ_PATH};
    std::string options = c.options;
    for (std::size_t at; (at = options.find('%')) != std::string::npos;) options.replace(at, 1, (folder / "out").string());
    for (std::size_t start = 0, end; start < options.size(); start = end + 1) {
      end = options.find(' ', start);
      if (end == std::string::npos) end = options.size();
      if (end > start) arguments.push_back(options.substr(start, end - start));
    }
    for (const std::string& picture : c.pictures) arguments.push_back((folder / "in" / picture).string());

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) environment.push_back(entry);
    }
    environment.push_back(std::string("LD_PRELOAD=") + KILL_SHIM_PATH);
    environment.push_back("DALJICE_KILL_AT=" + std::to_string(killAt));
    environment.push_back("DALJICE_WRITE_CHUNK=16384");
    // The preloaded shim comes before the sanitizer's runtime in the library list, which the
    // runtime refuses unless told that it is intended.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");

    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  void PutPictures(const std::vector<Picture>& pictures) {
    fs::create_directories(folder / "in");
    for (std::size_t i = 0; i < GetParam().pictures.size(); ++i) {
      WriteFile(folder / "in" / GetParam().pictures[i], BmpOf(pictures[i % pictures.size()]));
    }
  }

  // The output folder as it was before the run under test: the older results or nothing.
  void ResetOutput(const Files& old) {
    fs::remove_all(folder / "out");
    fs::create_directories(folder / "out");
    for (const std::string& name : GetParam().folders) fs::create_directories(folder / "out" / name);
    for (const auto& [path, bytes] : old) {
      fs::create_directories(path.parent_path());
      WriteFile(path, bytes);
    }
  }
};

TEST_P(KillLoop, EveryTargetIsOldOrNewAfterEveryKill) {
  const Case& c = GetParam();
  // The older results come from other pictures under the same names.
  Files old;
  if (c.targetsExist) {
    PutPictures({tp::Crossing(), tp::RisingDiagonal()});
    ResetOutput({});
    ASSERT_EQ(Run(0), 0) << ReadFile(folder / "stderr.txt");
    old = FilesUnder(folder / "out");
  }
  PutPictures({tp::SlopeOneHalf(), tp::RowWithGap(100)});
  ResetOutput(old);
  ASSERT_EQ(Run(0), 0) << ReadFile(folder / "stderr.txt");
  const Files fresh = FilesUnder(folder / "out");
  ASSERT_GE(fresh.size(), 2u);
  if (c.targetsExist) {
    ASSERT_EQ(old.size(), fresh.size());
    for (const auto& [path, bytes] : fresh) ASSERT_NE(old.at(path), bytes) << path;
  }

  std::set<fs::path> seenOld, seenNew;
  int temporaries = 0, mixed = 0;
  long killAt = 1;
  for (;; ++killAt) {
    ASSERT_LT(killAt, 2000) << "the run never got to its end";
    ResetOutput(old);
    const int status = Run(killAt);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << ReadFile(folder / "stderr.txt");
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill point " << killAt;
    const Files now = FilesUnder(folder / "out");
    int newOnes = 0;
    for (const auto& [path, bytes] : fresh) {
      const auto found = now.find(path);
      if (found == now.end()) {
        EXPECT_FALSE(c.targetsExist) << path << " vanished at kill point " << killAt;
        seenOld.insert(path);
      } else if (found->second == bytes) {
        seenNew.insert(path);
        ++newOnes;
      } else {
        EXPECT_TRUE(c.targetsExist && found->second == old.at(path))
            << path << " is half-written at kill point " << killAt;
        seenOld.insert(path);
      }
    }
    if (newOnes > 0 && newOnes < static_cast<int>(fresh.size())) ++mixed;
    for (const auto& [path, bytes] : now) {
      if (fresh.count(path) != 0) continue;
      bool named = false;
      for (const auto& target : fresh) named = named || IsTemporaryOf(path, target.first);
      EXPECT_TRUE(named) << "unrecognisable leftover " << path << " at kill point " << killAt;
      ++temporaries;
    }
  }
  // The loop reached into the writing: each target was caught before its rename and after it,
  // some kills fell between two targets and some inside a temporary.
  EXPECT_EQ(seenOld.size(), fresh.size());
  EXPECT_EQ(seenNew.size(), fresh.size());
  EXPECT_GT(mixed, 0);
  EXPECT_GT(temporaries, 0);
  // The run that got to its end left the targets complete and nothing beside them.
  EXPECT_EQ(FilesUnder(folder / "out"), fresh);
  RecordProperty("kill_points", static_cast<int>(killAt - 1));
  std::printf("%ld kill points, %d temporaries left by them\n", killAt - 1, temporaries);
}

INSTANTIATE_TEST_SUITE_P(
    Razpoznaj, KillLoop,
    testing::Values(
        Case{"OverOlderResults", {"p.bmp"}, "--save %/save --marked %/marked.bmp --overlay %/overlay.bmp", {"save"}, true},
        Case{"IntoAnEmptyFolder", {"p.bmp"}, "--save %/save --marked %/marked.bmp --overlay %/overlay.bmp", {"save"}, false},
        Case{"PngPictures", {"p.bmp"}, "--marked %/marked.png --overlay %/overlay.png", {}, true},
        Case{"BatchOnTwoThreads", {"p.bmp", "q.bmp"}, "-j 2 --save %/save --marked %/marked --overlay %/overlay",
             {"save", "marked", "overlay"}, true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace daljice
