// The slice options window (切片选项): smart cuts with their sensitivity,
// search range and margin, stitching with natural order and a common
// width, and the overlap of row slices. A tool window owned by the main
// window, non-modal; it tells every change at once. The options it holds
// become the core's workflow options, the ones the command line's --smart,
// --smart-range, --smart-margin, --stitch, --natural-order, --fit-width and
// --overlap fill, so both front ends cut by one rule. Everything off by
// default: then the main window slices exactly as without this window.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/slice_request.h"
#include "export/workflow_options.h"

class QCheckBox;
class QListWidget;
class QGroupBox;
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

  bool operator==(const SliceOptions&) const = default;

  // Fills the request's smart cuts, stitching, order, common width and
  // overlap: what the command line's --smart, --smart-range,
  // --smart-margin, --stitch, --natural-order, --fit-width and --overlap
  // fill; a page order of the request's files becomes its file order (the
  // order the command line is given them in).
  void FillRequest(exporter::SliceRequest& request) const;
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

 signals:
  // Any option changed: typed, stepped, clicked or set.
  void Changed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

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
};

}  // namespace tamberlo::app
