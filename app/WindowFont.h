#pragma once
// The window's font. The layout was drawn in 8-point "MS Sans Serif" at 96 dpi: an 11-pixel em in a
// 13-pixel cell. Substituting a common sans serif makes every caption about 15 % wider, enough for
// "Toleranca - odmik:" to run under the picture, so a metric look-alike is loaded when the system
// has one on disk but not registered, with Liberation Sans (Arial's metrics) as the runner-up.
#include <QFont>

namespace daljice {

// The 11-pixel window font; the first call registers the look-alike face if it is found.
QFont WindowFont();

}  // namespace daljice
