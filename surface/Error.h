#pragma once
// The one exception type of the project. Its message is the exact text the user sees: the window
// shows it in a message box, the command line prints it to stderr and exits non-zero. Core code
// throws it where a failure is found and never catches it.
//
// An error may carry a longer text beside its message: the file it was reading or writing and the
// system's reason, or the size a picture declares and the limit it passes. The window keeps its
// short messages (their exact texts are documented per reader and writer); the command line prints
// Detailed(), which is the message itself when nothing more is known.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace daljice {

// What a front end may need to know of an error beside its texts.
enum class ErrorKind {
  Other,
  CannotOpenFile,  // "Cannot open file NAME": the texts name the file already
};

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message), detailed_(message) {}
  Error(const std::string& message, const std::string& detailed, ErrorKind kind = ErrorKind::Other)
      : std::runtime_error(message), detailed_(detailed), kind_(kind) {}

  const char* Detailed() const noexcept { return detailed_.what(); }
  ErrorKind Kind() const noexcept { return kind_; }

 private:
  std::runtime_error detailed_;  // copies without throwing, as an exception must
  ErrorKind kind_ = ErrorKind::Other;
};

// "Cannot open file NAME" for the window, with the system's reason for the command line
// ("Cannot open file NAME: No such file or directory").
Error CannotOpenFile(const std::string& name, const std::string& reason);

// A held picture takes at most 1 GiB (four bytes a pixel): the limit of both readers.
inline constexpr std::uint64_t kMaxHeldBytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kMaxHeldPixels = kMaxHeldBytes / 4;

// Digits in groups of three: 268435456 gives "268,435,456".
std::string GroupedDigits(std::uint64_t value);

// "16384 × 16384 pixels"
std::string DeclaredPixels(std::uint64_t width, std::uint64_t height);

// "too large: it declares 50000 × 50000 pixels, over the limit of 268,435,456 pixels (1 GiB held)"
std::string TooLargeText(std::uint64_t width, std::uint64_t height);

// The text with every control character (below 0x20, and 0x7F) written as an escape ("\n", "\r",
// "\t", "\x1b"), so a file name holding one cannot split or repaint a line of output. Everything
// else, bytes of UTF-8 included, is kept as it is.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace daljice
