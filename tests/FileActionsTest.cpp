// Loading a picture by name and writing the two result files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "files/FileActions.h"
#include "files/PngFile.h"
#include "TempFolder.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"
#include "FileContents.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// These tests exercise picture loading and result writing against real files in a temporary folder
// that the base fixture supplies. Each test prepares files, links or limits, calls the function
// under test, then compares the resulting pictures, bytes, modes or error texts exactly. Refusals
// go through a helper that turns a thrown Error into its message, so an expected failure becomes a
// plain string comparison. Tests that change process-wide state, such as the umask or the file
// size limit, put it back before they check results.
class TempFolder : public testing_files::TempFolderTest {
 protected:
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // next one can already read the file. Binary mode keeps bytes such as CR LF as given.
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const { return testing_files::ReadFile(Path(name)); }
  // Only Error is turned into text; any other exception escapes and fails the test. The fallback
  // text matches no expected message, so an action that wrongly succeeds shows up as a mismatch.
  std::string MessageOf(const std::function<void()>& action) const {
    try {
      action();
    } catch (const Error& error) {
      return error.what();
    }
    return "(no error)";
  }
};

TEST(ExtensionOf, TakesTheTextAfterTheLastDotUnlessASeparatorFollows) {
  // Slash, backslash and colon all count as separators. In "/a.dir/file" and "x.bmp:stream" one
  // follows the last dot, so the result is empty, while ".bmp" counts as all extension.
  const std::pair<const char*, const char*> cases[] = {
      {"picture.bmp", "bmp"}, {"/a/b/PICTURE.BMP", "BMP"}, {"archive.tar.gz", "gz"},
      {"noextension", ""}, {"", ""}, {"trailing.", ""}, {"/a.dir/file", ""},
      {"c:\\pictures.old\\file", ""}, {"c:file", ""}, {"x.bmp:stream", ""}, {".bmp", "bmp"},
  };
  for (const auto& [name, extension] : cases) EXPECT_EQ(ExtensionOf(name), extension) << name;
}

using LoadPicture_ = TempFolder;

TEST_F(LoadPicture_, RefusesWithTheLoadMessages) {
  // A valid encoding is the starting point, so each damaged copy below is wrong in just one
  // respect.
  const std::string bmp = [] {
    const auto bytes = EncodeBmp(Picture(3, 2));
    return std::string(bytes.begin(), bytes.end());
  }();
  // Ten bytes keep the "BM" signature but end inside the 14-byte file header, so the expected
  // failure is a read error, not an invalid bitmap.
  WriteBytes("short.bmp", bmp.substr(0, 10));
  WriteBytes("notbm.bmp", "XM" + bmp.substr(2));
  WriteBytes("picture.gif", std::string("\x01\x02\x03", 3));
  WriteBytes("gif.gif", "GIF89a\x01\x00");
  WriteBytes("gif-named.bmp", "GIF87a\x01\x00");
  WriteBytes("text.bmp", "not a picture\n");
  WriteBytes("text.txt", "not a picture\n");
  WriteBytes("empty.png", "");
  // This and the JPEG below are signatures cut short: a little-endian TIFF needs a zero byte after
  // "II*". The expected messages therefore report a missing signature.
  WriteBytes("text.tif", "II*");
  WriteBytes("text.jpg", "\xFF\xD8");
  fs::create_directory(folder / "folder.bmp");
  // Neither "noext" nor "missing.jpg" exists, yet only the second is reported as impossible to
  // open: a name without a known extension gets the extension message instead.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Unknown picture file extension (.)"},
      {Path("picture.gif"), "Unknown picture file extension (.gif)"},
      {Path("gif.gif"), "a GIF picture: not read; convert it to PNG"},
      {Path("gif-named.bmp"), "a GIF picture: not read; convert it to PNG"},
      {Path("text.bmp"), "Bitmap image is not valid"},  // the name chooses the reader of what is no picture
      {Path("text.txt"), "a text file, not a picture"},
      {Path("text.tif"), "TIFF image is not valid (no TIFF signature)"},
      {Path("text.jpg"), "JPEG image is not valid (no JPEG signature)"},
      {Path("empty.png"), "The file is empty (0 bytes)"},
      {Path("missing.jpg"), "Cannot open file " + Path("missing.jpg")},
      {Path("noext"), "Unknown picture file extension (.)"},
      {Path("missing.bmp"), "Cannot open file " + Path("missing.bmp")},
      {Path("folder.bmp"), "Cannot open file " + Path("folder.bmp")},
      {Path("short.bmp"), "Stream read error"},
      {Path("notbm.bmp"), "Bitmap image is not valid"},
  };
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(MessageOf([&] { LoadPicture(name); }), message) << name;
  }
}

// A picture is what its first bytes say, whatever its name: a PNG named .bmp is a PNG.
TEST_F(LoadPicture_, ReadsAPictureByItsContentWhateverItsName) {
  Picture picture(5, 4);
  // One black pixel off centre in a picture that is not square: mirrored rows would move it to (1,
  // 1) and mirrored columns to (3, 2), so either mistake breaks the comparison.
  picture.At(1, 2) = kBlack;
  const auto bmp = EncodeBmp(picture);
  const auto png = EncodePng(picture);
  for (const char* name : {"bmp.png", "bmp.gif", "bmp.jpg", "bmp"}) {
    WriteBytes(name, std::string(bmp.begin(), bmp.end()));
    EXPECT_EQ(LoadPicture(Path(name)), picture) << name;
  }
  for (const char* name : {"png.bmp", "png.TIF", "png.txt"}) {
    WriteBytes(name, std::string(png.begin(), png.end()));
    EXPECT_EQ(LoadPicture(Path(name)), picture) << name;
  }
}

TEST_F(LoadPicture_, ReadsABitmapWhateverTheCaseOfItsExtension) {
  Picture picture(5, 4);
  picture.At(1, 2) = kBlack;
  const auto bytes = EncodeBmp(picture);
  WriteBytes("PICTURE.BMP", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(LoadPicture(Path("PICTURE.BMP")), picture);
}


// The size a file states only sizes the first read: a file that holds more or less than it says,
// and a pipe that says nothing, are read to their end across several chunks. 3 MB: the bytes
// outgrow a small block into a large one as they are read.
TEST_F(LoadPicture_, ReadsBytesToTheirEndWhateverSizeIsStated) {
  std::string content(3'000'000, '\0');
  // 7 and 251 share no factor, so the pattern repeats only every 251 bytes. A block of a
  // power-of-two size that was dropped, doubled or misplaced would not line up with it.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  WriteBytes("bytes", content);
  for (const std::size_t stated : {std::size_t{0}, std::size_t{10}, content.size(), std::size_t{1} << 20}) {
    // Reading moves the descriptor's offset, so each stated size gets a freshly opened one that
    // starts at byte 0.
    const int fd = ::open(Path("bytes").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    PictureBytes bytes;
    EXPECT_TRUE(ReadPictureBytes(fd, stated, bytes));
    ::close(fd);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content) << "stated " << stated;
  }
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // A pipe holds far less than 3 MB, so writing it all before reading would block forever; a
  // second thread feeds it. The reader sees the end only once the write end is closed, which is
  // the thread's last step.
  std::thread writer([&] {
    for (std::size_t done = 0; done < content.size();) {
      // One write may take only part of what is left, so the loop advances by the count actually
      // written.
      const ssize_t wrote = ::write(ends[1], content.data() + done, content.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(ends[1]);
  });
  PictureBytes piped;
  EXPECT_TRUE(ReadPictureBytes(ends[0], 0, piped));
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(std::string(piped.begin(), piped.end()), content);
}
using ResultFiles = TempFolder;

TEST_F(ResultFiles, HoldEachLineWithCrLfAndNothingElse) {
  const std::pair<Lines, std::string> cases[] = {
      {{}, ""},
      {{""}, "\r\n"},
      {{"a=90, b=-184"}, "a=90, b=-184\r\n"},
      {{"Z: X=184,Y=30", "K: X=184,Y= 257"}, "Z: X=184,Y=30\r\nK: X=184,Y= 257\r\n"},
  };
  for (const auto& [lines, bytes] : cases) {
    WriteListFile(Path("list.txt"), lines);
    EXPECT_EQ(ReadBytes("list.txt"), bytes);
  }
}

TEST_F(ResultFiles, SaveWritesBothFilesAndReplacesOldOnes) {
  // The old text is longer than the new, so writing over it without truncating would leave a tail
  // and spoil the size check.
  WriteBytes("a-b.txt", "old content that is longer than the new one\r\n");
  SaveResultsToFolder(folder.string(), {"a=90, b=-184"}, {"Z: X=184,Y=30", "K: X=184,Y= 257"});
  // 12 characters plus CR LF make 14; in the other file, 13 + 2 and 15 + 2 make 32.
  EXPECT_EQ(ReadBytes("a-b.txt").size(), 14u);
  EXPECT_EQ(ReadBytes("Koordinate.txt").size(), 32u);
  SaveResultsToFolder(folder.string(), {}, {""});
  EXPECT_EQ(ReadBytes("a-b.txt"), "");
  EXPECT_EQ(ReadBytes("Koordinate.txt"), "\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);  // no leftovers
}

TEST_F(ResultFiles, NewFilesGetTheUsualMode) {
  // With a fixed umask the usual creation mode 0666 becomes 0644, whatever the caller's setting. A
  // file left with the private mode 0600 that mkstemp gives would fail here.
  const mode_t old = ::umask(022);
  WriteListFile(Path("list.txt"), {"x"});
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(Path("list.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ResultFiles, MissingFolderCannotBeCreated) {
  const std::string missing = Path("missing");
  EXPECT_EQ(MessageOf([&] { SaveResultsToFolder(missing, {"x"}, {"y"}); }),
            "Cannot create file " + missing + "/a-b.txt");
}

TEST_F(ResultFiles, ReadOnlyFolderCannotBeCreated) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(MessageOf([&] { SaveResultsToFolder(folder.string(), {"x"}, {"y"}); }),
            "Cannot create file " + Path("a-b.txt"));
}

TEST_F(ResultFiles, FailureOnTheFirstFileLeavesTheSecondUnwritten) {
  // The folder is not empty, so it can't simply be removed or replaced by a file.
  fs::create_directories(folder / "a-b.txt" / "inside");  // a folder where the file should go
  EXPECT_EQ(MessageOf([&] { SaveResultsToFolder(folder.string(), {"x"}, {"y"}); }),
            "Cannot create file " + Path("a-b.txt"));
  EXPECT_FALSE(fs::exists(folder / "Koordinate.txt"));
}

// A file size limit makes the write itself fail, as a full disk would.
TEST_F(ResultFiles, FailedWriteKeepsTheOldContent) {
  // Exceeding the size limit raises SIGXFSZ, which by default ends the process. Once ignored, the
  // write returns an error instead.
  WriteBytes("a-b.txt", "old\r\n");
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tiny = saved;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again afterwards.
  tiny.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // The message is kept and checked only after the limit is restored, since the test framework's
  // own output could also go to a file.
  const std::string message =
      MessageOf([&] { WriteListFile(Path("a-b.txt"), {"a line much longer than eight bytes"}); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(message, "Stream write error");
  EXPECT_EQ(ReadBytes("a-b.txt"), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A write through a symbolic link replaces the file it leads to (creating it where the link
// leads nowhere yet) and keeps the link; links that lead to no file that may be replaced are
// refused with the system's reason, the name as given.
TEST_F(ResultFiles, LinksAreFollowedToTheFileTheyLeadTo) {
  WriteBytes("real.txt", "old");
  fs::create_directory(folder / "sub");
  fs::create_symlink("real.txt", folder / "link.txt");
  // Relative targets are resolved from the link's own folder: twice.txt leads through sub and back
  // up to link.txt, and from there to real.txt.
  fs::create_symlink("sub/../link.txt", folder / "twice.txt");  // a link to a link, relative
  fs::create_symlink("sub/new.txt", folder / "dangling.txt");
  fs::create_symlink("loop.txt", folder / "loop.txt");
  fs::create_symlink("sub", folder / "folder.txt");
  WriteListFile(Path("twice.txt"), {"new"});
  EXPECT_EQ(ReadBytes("real.txt"), "new\r\n");
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(folder / "twice.txt"));
  WriteListFile(Path("dangling.txt"), {"made"});
  EXPECT_EQ(ReadBytes("sub/new.txt"), "made\r\n");
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));
  // Works as MessageOf does, but takes the detailed text, in which the reason follows the message
  // after a colon.
  const auto detailed = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const Error& error) {
      return std::string(error.Detailed());
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(detailed([&] { WriteListFile(Path("loop.txt"), {"x"}); }),
            "Cannot create file " + Path("loop.txt") + ": Too many levels of symbolic links");
  EXPECT_EQ(detailed([&] { WriteListFile(Path("folder.txt"), {"x"}); }),
            "Cannot create file " + Path("folder.txt") + ": Is a directory");
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so the refusal
  // has to come without such a wait.
  ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0644), 0);
  EXPECT_EQ(detailed([&] { WriteListFile(Path("fifo.txt"), {"x"}); }),
            "Cannot create file " + Path("fifo.txt") + ": Not a regular file");
  // The pair: the second list's link is followed too, the first list stays a plain file.
  fs::create_symlink("sub/k.txt", folder / "Koordinate.txt");
  SaveResultsToFolder(folder.string(), {"a"}, {"k"});
  EXPECT_EQ(ReadBytes("sub/k.txt"), "k\r\n");
  EXPECT_EQ(ReadBytes("a-b.txt"), "a\r\n");
  EXPECT_TRUE(fs::is_symlink(folder / "Koordinate.txt"));
}

// The separator itself is kept, so "/x" gives "/" and not an empty name; a name without any
// separator gives the empty string.
TEST(FolderOfConfirmedName, IsTheNameUpToItsLastSeparator) {
  EXPECT_EQ(FolderOfConfirmedName("/home/user/results/x"), "/home/user/results/");
  EXPECT_EQ(FolderOfConfirmedName("/x"), "/");
  EXPECT_EQ(FolderOfConfirmedName("x"), "");
}

}  // namespace
}  // namespace daljice
