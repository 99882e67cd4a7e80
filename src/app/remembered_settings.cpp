/*
 * Keeps the settings panel's controls and the slice options in the user's settings store, under
 * one group, with an on/off switch outside it. Each control is stored under a fixed key from the
 * shared Buttons, Boxes and Lists tables, so save and restore always walk the same pairs.
 * SaveSettings writes every key. RestoreSettings reads each key back, using the current value as
 * the fallback, and keeps the controls' handlers silent, so the caller must recompute the panel
 * afterwards.
 */
#include "app/remembered_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/toolkit.h"
#include "export/presets.h"
#include "pack/pack.h"

namespace tamberlo::app {

namespace {

// Kept outside the "remembered" group, so the switch is read and written without touching the
// saved values.
constexpr const char* kOnKey = "remember/on";
constexpr const char* kGroup = "remembered";

// Each call opens a fresh settings object on the same organization and application names, and no
// object is kept between calls.
QSettings Store() { return QSettings(QStringLiteral("Tamberlo"), QStringLiteral("Tamberlo")); }

// The panel's controls under their keys.
std::vector<std::pair<const char*, QAbstractButton*>> Buttons(const MainControls& c) {
  // The keys are the stored names: renaming one loses its saved value, and restore then keeps the
  // control's current state.
  return {{"cut_preview", c.cut_preview},
          {"rows_by_count", c.row_count_radio},
          {"rows_by_pixels", c.row_pixels_radio},
          {"columns_by_count", c.column_count_radio},
          {"columns_by_pixels", c.column_pixels_radio},
          {"flip_h", c.mirror_horizontal},
          {"flip_v", c.mirror_vertical},
          {"rotate", c.rotate},
          {"grey", c.grey},
          {"in_place", c.to_source_folder}};
}

// Box text is stored as typed, not parsed, so restore puts back exactly what was shown.
std::vector<std::pair<const char*, QLineEdit*>> Boxes(const MainControls& c) {
  return {{"row_count", c.row_count_box},
          {"row_pixels", c.row_pixels_box},
          {"column_count", c.column_count_box},
          {"column_pixels", c.column_pixels_box},
          {"angle", c.angle_box}};
}

// Lists are stored by index, so reordering a list's entries changes what a saved index selects.
std::vector<std::pair<const char*, QComboBox*>> Lists(const MainControls& c) {
  return {{"format", c.format_list}, {"quality", c.quality_list}};
}

}  // namespace

// False when the switch has never been set.
bool RememberSettings() { return Store().value(QLatin1String(kOnKey), false).toBool(); }

void SetRememberSettings(bool on) {
  QSettings store = Store();
  store.setValue(QLatin1String(kOnKey), on);
  // sync writes the switch to storage at once rather than waiting for the object to go.
  store.sync();
}

void SaveSettings(const MainControls& c, const SliceOptions& o) {
  QSettings store = Store();
  store.beginGroup(QLatin1String(kGroup));
  for (const auto& [key, button] : Buttons(c))
    store.setValue(QLatin1String(key), button->isChecked());
  for (const auto& [key, box] : Boxes(c)) store.setValue(QLatin1String(key), box->text());
  for (const auto& [key, list] : Lists(c)) store.setValue(QLatin1String(key), list->currentIndex());
  store.setValue(QStringLiteral("smart"), o.smart);
  store.setValue(QStringLiteral("sensitivity"), o.sensitivity);
  store.setValue(QStringLiteral("range"), o.range);
  store.setValue(QStringLiteral("margin"), o.margin);
  store.setValue(QStringLiteral("stitch"), o.stitch);
  store.setValue(QStringLiteral("natural_order"), o.natural_order);
  store.setValue(QStringLiteral("fit_width"), o.fit_width);
  store.setValue(QStringLiteral("overlap"), o.overlap);
  store.setValue(QStringLiteral("preset"), QString::fromStdString(o.preset));
  store.setValue(QStringLiteral("max_width"), o.max_width);
  store.setValue(QStringLiteral("max_size"), QString::fromStdString(o.max_size));
  store.setValue(QStringLiteral("max_total"), QString::fromStdString(o.max_total));
  store.setValue(QStringLiteral("pad"), QString::fromStdString(o.pad));
  store.setValue(QStringLiteral("crop"), o.crop);
  // The container by the core's names: "cbz", "pdf", "epub"; "poster"; "".
  store.setValue(QStringLiteral("pack"), o.poster ? QStringLiteral("poster")
                                         : o.pack
                                             ? QString::fromLatin1(pack::PackExtension(*o.pack))
                                             : QString());
  store.setValue(QStringLiteral("pack_only"), o.pack_only);
  store.setValue(QStringLiteral("dpi"), o.dpi);
  store.setValue(QStringLiteral("poster_across"), o.poster_across);
  store.setValue(QStringLiteral("paper"), QString::fromLatin1(pack::PaperName(o.paper)));
  store.setValue(QStringLiteral("landscape"), o.landscape);
  store.endGroup();
  store.sync();
}

bool RestoreSettings(const MainControls& c, SliceOptions* o) {
  QSettings store = Store();
  store.beginGroup(QLatin1String(kGroup));
  // SaveSettings always writes "row_count" (it is one of the boxes), so its absence means nothing
  // was ever saved, and no control or option is touched.
  if (!store.contains(QStringLiteral("row_count"))) return false;
  for (const auto& [key, button] : Buttons(c)) {
    // Blocking signals stops each toggle or edit from running the panel's linking while the other
    // values are only half restored.
    const QSignalBlocker quiet(button);
    button->setChecked(store.value(QLatin1String(key), button->isChecked()).toBool());
  }
  for (const auto& [key, box] : Boxes(c)) {
    const QSignalBlocker quiet(box);
    box->setText(store.value(QLatin1String(key), box->text()).toString());
  }
  for (const auto& [key, list] : Lists(c)) {
    const int index = store.value(QLatin1String(key), list->currentIndex()).toInt();
    // An index outside the list is ignored: a saved 7 with five entries keeps the current choice.
    if (index >= 0 && index < list->count()) list->setCurrentIndex(index);
  }
  o->smart = store.value(QStringLiteral("smart"), o->smart).toBool();
  o->sensitivity = store.value(QStringLiteral("sensitivity"), o->sensitivity).toInt();
  o->range = store.value(QStringLiteral("range"), o->range).toInt();
  o->margin = store.value(QStringLiteral("margin"), o->margin).toInt();
  o->stitch = store.value(QStringLiteral("stitch"), o->stitch).toBool();
  o->natural_order = store.value(QStringLiteral("natural_order"), o->natural_order).toBool();
  o->fit_width = store.value(QStringLiteral("fit_width"), o->fit_width).toInt();
  o->overlap = store.value(QStringLiteral("overlap"), o->overlap).toInt();
  // Reads a string key through QString, falling back to the given value when the key is missing.
  auto text = [&](const char* key, const std::string& fallback) {
    return store.value(QLatin1String(key), QString::fromStdString(fallback))
        .toString()
        .toStdString();
  };
  o->preset = text("preset", o->preset);
  // A preset name that is no longer known is cleared rather than kept.
  if (exporter::FindPreset(o->preset) == nullptr) o->preset.clear();
  // Widths are clamped to 0 or more; dpi and poster_across further down are clamped to at least 1.
  o->max_width = std::max(0, store.value(QStringLiteral("max_width"), o->max_width).toInt());
  o->max_size = text("max_size", o->max_size);
  o->max_total = text("max_total", o->max_total);
  o->pad = text("pad", o->pad);
  o->crop = store.value(QStringLiteral("crop"), o->crop).toBool();
  // "poster" turns the poster on and leaves no container. A name ParsePackKind knows, such as
  // "cbz", sets that container. Anything else, including the missing key's "", gives neither.
  const std::string pack_name = text("pack", "");
  o->poster = pack_name == "poster";
  pack::PackKind kind;
  // Reset first, so a name that fails to parse leaves no container from before.
  o->pack.reset();
  if (!o->poster && pack::ParsePackKind(pack_name, &kind)) o->pack = kind;
  o->pack_only = store.value(QStringLiteral("pack_only"), o->pack_only).toBool();
  o->dpi = std::max(1, store.value(QStringLiteral("dpi"), o->dpi).toInt());
  o->poster_across =
      std::max(1, store.value(QStringLiteral("poster_across"), o->poster_across).toInt());
  pack::Paper paper;
  // A missing or unknown paper name keeps the paper the options already had.
  if (pack::ParsePaper(text("paper", ""), &paper)) o->paper = paper;
  o->landscape = store.value(QStringLiteral("landscape"), o->landscape).toBool();
  // True even when some keys are missing; those keep their prior values.
  return true;
}

}  // namespace tamberlo::app
