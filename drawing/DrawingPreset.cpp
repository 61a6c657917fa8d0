/*
 * Holds the drawing mode's values as one constant, which the front ends read and
 * DrawingPresetOptions spells out as options. AutoPointRule is the measuring step behind the
 * preset's darkAuto.
 */
#include "drawing/DrawingPreset.h"

namespace daljice {
namespace {

// Weaker directions than the plain run's 300 % stand out among a drawing's many strokes; the
// offsets keep the plain share.
constexpr PresetSetting kPresetSettings[] = {
    {Setting::AngleFactor, "50"},
    {Setting::OffsetFactor, "300"},
};

constexpr DrawingPresetValues kPreset{
    .strokes = true,
    .darkAuto = true, .thin = true, .passes = 8, .pairDistance = 20, .refine = true, .settings = kPresetSettings};

}  // namespace

const DrawingPresetValues& DrawingPreset() { return kPreset; }

// The stroke engine has no word here: the listed --passes and --pair-distance themselves ask for
// the pass engine.
std::string DrawingPresetOptions() {
  const DrawingPresetValues& preset = DrawingPreset();
  std::string text;
  // Puts a space before each option but the first, so conditional ones leave no stray blanks.
  auto add = [&text](const std::string& option) { text += (text.empty() ? "" : " ") + option; };
  if (preset.darkAuto) add("--dark auto");
  if (preset.thin) add("--thin");
  add("--passes " + std::to_string(preset.passes));
  add("--pair-distance " + std::to_string(preset.pairDistance));
  if (preset.refine) add("--refine");
  for (const PresetSetting& setting : preset.settings) {
    add("--" + std::string(InfoOf(setting.setting).option) + " " + setting.text);
  }
  return text;
}

PointRule AutoPointRule(const Picture& picture, PointRule rule) {
  rule.darkness = InkDarkness(picture);
  rule.faint = FaintInkDarkness(picture);
  return rule;
}

}  // namespace daljice
