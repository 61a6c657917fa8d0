#pragma once
// The one exception type of the project. Its message is the exact text the user sees: the window
// shows it in a message box, the command line prints it to stderr and exits non-zero. Core code
// throws it where a failure is found and never catches it.
#include <stdexcept>
#include <string>

namespace daljice {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace daljice
