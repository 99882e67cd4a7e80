// The preview: what the canvas shows of the working image (fitted or at
// actual size, mirrored and rotated as set) with the cut lines and the base
// names, the list of names or the stitched strip of several images, the
// slices window, and the slice options the preview and the export follow.
// It owns the reduced copy of the working image, the view, the slice
// options with their window, and the stitched strip read for them. The
// only place that enables the export button.
//
// Its code is spread by subject: preview_controller.cpp (the view, the
// slices window), preview.cpp (the redraw), slice_options.cpp (the options
// and the strip asked for), workflow_preview.cpp (smart and stitched cuts),
// hand_cut_preview.cpp (hand-placed cuts on the picture shown).
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/actual_size.h"
#include "app/cut_editor.h"
#include "app/hand_cuts.h"
#include "app/image_loader.h"
#include "app/main_controls.h"
#include "app/shared_state.h"
#include "export/geometry.h"

class QWidget;

namespace tamberlo::app {

class SlicesWindow;
class SliceOptionsWindow;
struct SliceOptions;
struct StitchedStrip;
struct WorkflowPreview;

class PreviewController : public QObject {
  Q_OBJECT

 public:
  // `window` parents the slices and slice options windows.
  PreviewController(QWidget& window, const MainControls& c, SharedState& state);
  ~PreviewController() override;

  void RedrawPreview();
  int RedrawCount() const { return redraw_count_; }
  void OnCutPreviewClicked();
  void OnRedrawTimer();

  // A new file list: the reduced copy dropped, the view fitted again, the
  // stitched strip asked for; with a single file the canvas shows the
  // (still empty) working image.
  void StartOver();
  // The reduced copy that came with a decoded working image.
  void AdoptPreviewImage(PreviewImage preview);
  // The working image fitted to the canvas, without lines.
  void ShowFitted();

  // The picture fitted to the canvas or at actual size, scrolled by the
  // wheel or by dragging.
  void SetActualSize(bool on);
  bool ActualSize() const { return actual_size_; }
  void ScrollView(QPoint by);  // device pixels
  QPoint ViewOrigin() const { return view_origin_; }
  // At actual size: the picture's extent the view scrolls over, and the view
  // itself, in device pixels (view_navigation.cpp).
  QSize PictureExtent() const;
  QSize ViewExtent() const { return ViewSize(); }

  // The slices as they will be written, in a window of their own.
  void ShowSlices();
  SlicesWindow* Slices() const;

  // The slice options (smart cuts, stitching, overlap): the one entry point
  // that shows their window (also Ctrl+K), and the options the preview and
  // the export follow.
  void ShowSliceOptions();
  SliceOptionsWindow* SliceOptionsShown() const;  // null while not loaded
  const SliceOptions& CurrentSliceOptions() const;
  // Replaces the slice options (remembered ones at start-up), their window
  // too when it is loaded.
  void SetSliceOptions(const SliceOptions& options);
  // During an export the options window shows its options unchangeable.
  void LockSliceOptions(bool locked);
  // Several images loaded with stitching on: they act as one picture.
  bool Stitching() const;
  // While stitching: the joined picture's size; else invalid.
  QSize JoinedSize() const;
  // The size of the picture the grid cuts where it is not the working
  // image's: the joined picture's while stitching, else the single image
  // as the slice options shape it (a preset's resizing, padding or
  // cropping); invalid otherwise.
  QSize GridSize() const;
  // The options window's summary of the request (the preset and container
  // in effect, or why the export would be refused), written again.
  void RefreshPublishSummary();
  // True while the stitched strip of the preview is being read.
  bool BuildingStrip() const;
  // An export runs: the options and the cut lines cannot change.
  bool Locked() const { return options_locked_; }

  // Hand-placed cuts (hand_cut_preview.cpp): the list and its history; the
  // one picture the canvas shows (a single image, or several stitched;
  // invalid otherwise); the row cuts of the grid and the ones shown (the
  // hand-placed ones where they are set for that picture); where the last
  // redraw placed their lines (none while no row lines are drawn on one
  // picture); the smart cut rule's row within `reach` rows of `row` when
  // smart cuts are on (else `row`).
  HandCuts& Hand() { return *hand_cuts_; }
  const HandCuts& Hand() const { return *hand_cuts_; }
  CutPicture ShownPicture() const;
  std::vector<int32_t> GridCuts();
  std::vector<int32_t> ShownCuts();
  // The hand-placed cuts of the picture shown, for the export; empty when
  // the grid cuts it.
  std::vector<int32_t> CutsForExport() const;
  std::optional<CutPlacement> Placement() const { return placement_; }
  int32_t SnapRow(int32_t row, int32_t reach);

 signals:
  // The user changed the slice options; the stitched size may have changed
  // with them.
  void SliceOptionsChanged();
  // The user chose a preset in the options window: the settings panel is
  // to take what it fills (see FillPanelFromPreset).
  void PresetChosen(const QString& name);

 private:
  void BindSliceOptions();  // slice_options.cpp
  void ShowPlainWorkingImage();
  const PreviewImage& CurrentPreview();
  Processing PreviewProcessing() const;
  // The single image's base name, clear of the picture where there is room.
  void WriteCaption(const QRect& picture);
  // With a rotation set: the corner badge that says how each slice turns.
  QString RotationBadge() const;
  preview::Picture ProcessedPicture();
  QSize ViewSize() const;  // the canvas in device pixels
  void RefreshSlices();
  void OnSliceOptionsChanged();
  void OnFilesChanged();  // a new file list: the page order starts over
  void RequestStitchedStrip();
  void OnStripBuilt(std::shared_ptr<StitchedStrip> strip);
  // workflow_preview.cpp: the stitched strip in place of the list of names,
  // and the smart cut lines; false when they do not apply.
  bool DrawStitchedPreview();
  // `placed`: the length the lines are placed on; at actual size the view
  // starts `from` it, at `to_canvas` logical pixels per unit.
  bool DrawSmartRowLines(const QRect& picture, int32_t placed, int32_t from = 0,
                         double to_canvas = 1.0);
  // The smart row slices of the working image; null while smart cuts are off.
  const std::vector<exporter::Span>* SmartRowSpans();
  // hand_cut_preview.cpp: where the row lines of a picture `rows` high go
  // (see CutPlacement); the hand-placed lines drawn, false when none apply.
  void PlaceRowLines(const QRect& picture, int32_t rows, int32_t placed, int32_t from,
                     double to_canvas);
  bool DrawHandCuts();

  QWidget& window_;
  const MainControls& c_;
  SharedState& state_;
  PreviewImage preview_;                 // the reduced copy of the working image
  const uint8_t* preview_of_ = nullptr;  // the working image block it was made from
  int redraw_count_ = 0;
  bool actual_size_ = false;  // the canvas shows the picture at actual size
  QPoint view_origin_;        // at actual size: the view's corner in the processed picture
  QPointer<SlicesWindow> slices_window_;
  bool options_locked_ = false;  // an export is running
  std::unique_ptr<WorkflowPreview> workflow_;
  HandCuts* hand_cuts_;                    // a child
  std::optional<CutPlacement> placement_;  // the row lines as the last redraw placed them
};

}  // namespace tamberlo::app
