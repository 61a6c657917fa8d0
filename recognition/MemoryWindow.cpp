/*
 * Takes over the picture and gives each setting in kSettings its default text.
 */
#include "recognition/MemoryWindow.h"

namespace daljice {

MemoryWindow::MemoryWindow(Picture initial) : picture(std::move(initial)) {
  for (const SettingInfo& info : kSettings) Field(info.setting) = std::string(info.defaultText);
}

}  // namespace daljice
