#include "app/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace daljice {
namespace {

constexpr char kFamily[] = "MS Sans Serif";

// Wine's free redrawing of the face, outside fontconfig's search path. The .ttf wraps the same
// bitmap strikes as the .fon; either loads through FreeType.
constexpr const char* kLookAlikeFiles[] = {
    "/usr/share/wine/fonts/ms_sans_serif.ttf",
    "/usr/share/wine/fonts/sserife.fon",
};

void RegisterLookAlike() {
  if (QFontDatabase::hasFamily(kFamily)) return;
  for (const char* path : kLookAlikeFiles) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(kFamily)) return;
  }
}

}  // namespace

QFont WindowFont() {
  static const bool registered = [] {
    RegisterLookAlike();
    return true;
  }();
  Q_UNUSED(registered);
  QFont font;
  font.setFamilies({kFamily, "Liberation Sans", "Arial"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace daljice
