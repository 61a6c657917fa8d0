#include "cli/MarkedOutput.h"

#include "cli/PictureFiles.h"

namespace daljice {

std::string MarkedOutput(const OutputContext& context, std::string_view name) {
  return PictureBytesFor(name, context.run.window->picture);
}

}  // namespace daljice
