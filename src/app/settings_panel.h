// The settings panel: the enable states of its groups and boxes, the two
// linked boxes of each direction (count and pixels, one computed from the
// other and the image size), their silent correction and arrow-key
// stepping, the angle box, the quality list's enable rule, and the redraw
// timer rearmed by every change. Owns no state of its own but the image
// size it last read, kept in the shared state. With several images (not
// stitched) the pixel boxes are no longer linked: each takes any positive
// size and every image is cut by it, its own count following its size.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "app/main_controls.h"
#include "app/shared_state.h"

namespace tamberlo::app {

class PreviewController;

// The two directions of the settings panel.
enum class Direction {
  kRows,     // 纵向: along the height
  kColumns,  // 横向: across the width
};

class SettingsPanel : public QObject {
  Q_OBJECT

 public:
  // `preview` tells the joined size of stitched images.
  SettingsPanel(const MainControls& c, SharedState& state, const PreviewController& preview);

  void UpdateEnableStates();
  // The image size read again, the linked boxes computed from it, a redraw
  // due soon.
  void RecomputeDivision();
  void ApplyQualityEnableRule();
  // Several images loaded and not stitched: each is cut on its own.
  bool SeveralImages() const;
  // With several images cut by pixel size, what the run does with them
  // (for the information line); else empty.
  QString SeveralImagesNote() const;

 signals:
  // With several images, a pixel size or mode changed (the note with it).
  void SeveralImagesNoteChanged();

 private:
  void OnCountBoxChanged(Direction direction);
  void OnPixelBoxChanged(Direction direction);
  void OnCountBoxKey(Direction direction, int virtual_key);
  void OnAngleKey(int virtual_key);
  void OnAngleChanged();
  EditBox* CountBox(Direction d) const;
  EditBox* PixelBox(Direction d) const;
  QRadioButton* CountRadio(Direction d) const;
  QRadioButton* PixelRadio(Direction d) const;
  int32_t ImageSize(Direction d) const;
  void RearmRedrawTimer();
  void WritePixelTooltips();

  const MainControls& c_;
  SharedState& state_;
  const PreviewController& preview_;
};

}  // namespace tamberlo::app
