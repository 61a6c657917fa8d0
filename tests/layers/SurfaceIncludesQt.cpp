// Must not compile: no core layer sees Qt.
#include <QtCore/QString>
