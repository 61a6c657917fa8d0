#pragma once
// razpoznaj's standard output, checked: the lists, the JSON or a picture written to "-" are the
// program's result, so a write that fails (a full disk, a closed or read-only descriptor) fails
// the program with one message on stderr, "razpoznaj: Cannot write standard output: <reason>"
// (for instance "No space left on device"), rather than exiting 0 with the text lost.

#include <string_view>

namespace daljice {

// Called first in main: a standard descriptor (0, 1, 2) that is closed gets /dev/null opened
// read-only in its place. Otherwise the first file razpoznaj opens would take its number and
// receive what is printed; on the read-only stand-in a write fails ("Bad file descriptor"), as it
// would on the closed descriptor.
void GuardStandardDescriptors();

// Writes `text` to std::cout and flushes it. False when this or an earlier write failed; the
// message is printed at the first failure only.
bool WriteStandardOutput(std::string_view text);

// Flushes std::cout. False when this flush or an earlier write to std::cout failed; the message
// is printed at the first failure only.
bool FlushStandardOutput();

// A failed write to standard output was reported in another form (a picture's "Stream write
// error (standard output)"): no further message.
void NoteStandardOutputReported();

}  // namespace daljice
