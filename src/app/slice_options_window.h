// The slice options window (切片选项): smart cuts with their sensitivity,
// search range and margin, stitching with natural order and a common
// width, the overlap of row slices, the page order, and publishing: a
// preset with the shaping and size budgets it fills, and a pack. A tool
// window owned by the main window, non-modal, its controls in a scroll
// area so that it fits small screens; it tells every change at once. The
// options it holds become the core's workflow options, the ones the
// command line's --smart, --smart-range, --smart-margin, --stitch,
// --natural-order, --fit-width, --overlap, --preset, --max-width,
// --max-size, --max-total, --pad, --crop, --pack, --pack-only, --dpi,
// --poster, --paper and --landscape fill, so both front ends cut by one
// rule. Everything off by default: then the main window slices exactly as
// without this window. The publishing controls are made in
// publish_options.cpp.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/slice_request.h"
#include "export/workflow_options.h"
#include "pack/pack.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QGroupBox;
class QScrollArea;
class QSpinBox;

namespace Ui {
class SliceOptionsForm;
}

namespace tamberlo::app {

struct SliceOptions {
  bool smart = false;
  int sensitivity = 90;  // 0..100
  int32_t range = -1;    // < 0: a quarter of the row height
  int32_t margin = 0;
  bool stitch = false;
  bool natural_order = false;  // with stitch: 2.png before 10.png
  int32_t fit_width = 0;       // with stitch: resize every picture to this width; 0: none
  int32_t overlap = 0;
  // With stitch: the loaded files in the order the user arranged them;
  // empty, or no longer the loaded files, for the order above.
  std::vector<std::string> page_order;

  // Publishing (publish_options.cpp). The preset chosen (empty: none):
  // choosing one writes what it fills into the fields below and into the
  // settings panel, which stay editable; the request takes the preset
  // first and the fields on top, as the command line takes --preset and
  // the options given with it. What no field holds comes from the preset
  // alone: the height it scales to and the canvas it pads or crops onto.
  std::string preset;
  int32_t max_width = 0;  // wider pictures resized to this width; 0: none
  std::string max_size;   // each slice's size budget ("2M"); empty: none
  std::string max_total;  // the run's slices together; empty: none
  std::string pad;        // a canvas preset's padding colour; empty: white
  bool crop = false;      // a canvas preset: centre-cropped in place of padded
  // The container: none, a pack of one of the core's kinds, or poster
  // pages (a PDF) of the paper, pages across and orientation.
  std::optional<pack::PackKind> pack;
  bool poster = false;
  bool pack_only = false;  // no loose slices beside the container
  int dpi = 96;            // a PDF pack's resolution
  int32_t poster_across = 2;
  pack::Paper paper = pack::Paper::kA4;
  bool landscape = false;

  bool operator==(const SliceOptions&) const = default;

  // What the chosen preset fills, applied to the request before the
  // settings panel's values and FillRequest go on top; nothing without a
  // preset.
  void ApplyPresetFirst(exporter::SliceRequest& request) const;

  // Fills the request's smart cuts, stitching, order, common width and
  // overlap: what the command line's --smart, --smart-range,
  // --smart-margin, --stitch, --natural-order, --fit-width and --overlap
  // fill; a page order of the request's files becomes its file order (the
  // order the command line is given them in). Then the publishing fields:
  // the shaping, the size budgets (only for a format that takes them, as
  // with a preset on the command line), and the container.
  void FillRequest(exporter::SliceRequest& request) const;
  // FillRequest's publishing part.
  void FillPublish(exporter::SliceRequest& request) const;
  // A field the request cannot take as typed (a size budget or colour it
  // cannot read), in the window's words; empty when there is none.
  QString Problem() const;
  // The core's options for an export run (and for the preview's cuts), as
  // the request gives them.
  exporter::WorkflowOptions Workflow() const;
  // Whether an export runs other than the plain grid.
  bool Active() const { return Workflow().ShapesRows(); }
  // The files in the order the run reads them: the page order when one is
  // set, naturally sorted when stitching asks for it, else as given.
  std::vector<std::string> Ordered(const std::vector<std::string>& files) const;
};

class SliceOptionsWindow : public QWidget {
  Q_OBJECT

 public:
  // Loads the window, hidden, owned by `owner`, with every option off.
  explicit SliceOptionsWindow(QWidget* owner);
  ~SliceOptionsWindow() override;

  SliceOptions Options() const;
  // Shows the options in the controls; Changed() follows.
  void SetOptions(const SliceOptions& options);
  // The loaded files, listed in the page order with a small picture and
  // their size; the order as loaded (or natural) until the user changes it.
  void SetFiles(const std::vector<std::string>& files);
  QListWidget* PageList() const { return pages_; }
  // The page order buttons: natural order, reverse.
  void SortPagesNaturally();
  void ReversePages();

  QGroupBox* SmartGroup() const { return smart_; }
  QSpinBox* SensitivityBox() const { return sensitivity_; }
  QSpinBox* RangeBox() const { return range_; }
  QSpinBox* MarginBox() const { return margin_; }
  QGroupBox* StitchGroup() const { return stitch_; }
  QCheckBox* NaturalOrderBox() const { return natural_order_; }
  QSpinBox* FitWidthBox() const { return fit_width_; }
  QSpinBox* OverlapBox() const { return overlap_; }
  // Publishing (publish_options.cpp).
  QComboBox* PresetList() const { return preset_list_; }
  QSpinBox* MaxWidthBox() const { return max_width_; }
  QLineEdit* MaxSizeBox() const { return max_size_; }
  QLineEdit* MaxTotalBox() const { return max_total_; }
  QLineEdit* PadBox() const { return pad_; }
  QCheckBox* CropBox() const { return crop_; }
  QComboBox* PackList() const { return pack_list_; }
  QCheckBox* PackOnlyBox() const { return pack_only_; }
  QSpinBox* DpiBox() const { return dpi_; }
  QComboBox* PaperList() const { return paper_list_; }
  QSpinBox* PosterAcrossBox() const { return poster_across_; }
  QCheckBox* LandscapeBox() const { return landscape_; }
  QLabel* PublishSummary() const { return summary_; }
  QScrollArea* Scroller() const { return scroller_; }

  // The request the window's settings make, as the export would take it:
  // its summary (the preset in effect and its values, the container), or
  // why the export would be refused, shown under the pack; the size
  // budgets enabled only for a format that takes them.
  void ShowRequest(const exporter::SliceRequest& request, const QString& refusal);
  // The window's size for its controls, within `available` (a screen's
  // free area): smaller ones scroll.
  QSize FittedSize(const QRect& available) const;

 signals:
  // Any option changed: typed, stepped, clicked or set.
  void Changed();
  // The user chose a preset (not "none"): the window's fields hold its
  // values; the settings panel is to take its grid and format. Follows
  // the Changed() the choice gives.
  void PresetChosen(const QString& name);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The wheel over a box or list that has no focus scrolls the window
  // rather than changing its value unseen.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::SliceOptionsForm> ui_;
  QGroupBox* smart_ = nullptr;
  QSpinBox* sensitivity_ = nullptr;
  QSpinBox* range_ = nullptr;
  QSpinBox* margin_ = nullptr;
  QGroupBox* stitch_ = nullptr;
  QCheckBox* natural_order_ = nullptr;
  QSpinBox* fit_width_ = nullptr;
  QSpinBox* overlap_ = nullptr;
  QListWidget* pages_ = nullptr;
  std::vector<std::string> files_;  // as loaded
  bool pages_arranged_ = false;     // the user set the page order
  void ListPages(const std::vector<std::string>& order);
  std::vector<std::string> ListedPages() const;

  // Publishing (publish_options.cpp).
  QComboBox* preset_list_ = nullptr;
  QLabel* preset_about_ = nullptr;
  QSpinBox* max_width_ = nullptr;
  QLineEdit* max_size_ = nullptr;
  QLineEdit* max_total_ = nullptr;
  QLineEdit* pad_ = nullptr;
  QCheckBox* crop_ = nullptr;
  QComboBox* pack_list_ = nullptr;
  QCheckBox* pack_only_ = nullptr;
  QSpinBox* dpi_ = nullptr;
  QComboBox* paper_list_ = nullptr;
  QSpinBox* poster_across_ = nullptr;
  QCheckBox* landscape_ = nullptr;
  QLabel* summary_ = nullptr;
  QScrollArea* scroller_ = nullptr;
  QWidget* content_ = nullptr;  // the controls inside the scroll area
  // Makes the preset and pack groups below the overlap.
  void BuildPublishGroups();
  void OnPresetActivated(int index);
  void UpdatePublishStates();  // what applies to the preset and pack chosen
  void ReadPublish(SliceOptions& o) const;
  void WritePublish(const SliceOptions& o);
};

}  // namespace tamberlo::app
