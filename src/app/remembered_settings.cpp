#include "app/remembered_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <utility>
#include <vector>

#include "app/toolkit.h"

namespace tamberlo::app {

namespace {

constexpr const char* kOnKey = "remember/on";
constexpr const char* kGroup = "remembered";

QSettings Store() { return QSettings(QStringLiteral("Tamberlo"), QStringLiteral("Tamberlo")); }

// The panel's controls under their keys.
std::vector<std::pair<const char*, QAbstractButton*>> Buttons(const MainControls& c) {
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

std::vector<std::pair<const char*, QLineEdit*>> Boxes(const MainControls& c) {
  return {{"row_count", c.row_count_box},
          {"row_pixels", c.row_pixels_box},
          {"column_count", c.column_count_box},
          {"column_pixels", c.column_pixels_box},
          {"angle", c.angle_box}};
}

std::vector<std::pair<const char*, QComboBox*>> Lists(const MainControls& c) {
  return {{"format", c.format_list}, {"quality", c.quality_list}};
}

}  // namespace

bool RememberSettings() { return Store().value(QLatin1String(kOnKey), false).toBool(); }

void SetRememberSettings(bool on) {
  QSettings store = Store();
  store.setValue(QLatin1String(kOnKey), on);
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
  store.endGroup();
  store.sync();
}

bool RestoreSettings(const MainControls& c, SliceOptions* o) {
  QSettings store = Store();
  store.beginGroup(QLatin1String(kGroup));
  if (!store.contains(QStringLiteral("row_count"))) return false;
  for (const auto& [key, button] : Buttons(c)) {
    const QSignalBlocker quiet(button);
    button->setChecked(store.value(QLatin1String(key), button->isChecked()).toBool());
  }
  for (const auto& [key, box] : Boxes(c)) {
    const QSignalBlocker quiet(box);
    box->setText(store.value(QLatin1String(key), box->text()).toString());
  }
  for (const auto& [key, list] : Lists(c)) {
    const int index = store.value(QLatin1String(key), list->currentIndex()).toInt();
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
  return true;
}

}  // namespace tamberlo::app
