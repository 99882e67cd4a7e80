// The main window: the preview canvas on the left, the settings panel on the
// right, the information line below. Its handlers are spread over a few
// files by subject: main_window.cpp (creation, layout, About, window
// events), settings_panel.cpp, intake.cpp, preview.cpp, export.cpp.
#pragma once

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/about_window.h"
#include "app/actual_size.h"
#include "app/image_loader.h"
#include "app/progress_window.h"
#include "app/shared_state.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace Ui {
class MainWindowForm;
}

namespace tamberlo::exporter {
class ExportRun;
}

namespace tamberlo::app {

class EditBox;
class FileDropTarget;
class PeriodTimer;
class PreviewCanvas;
class SlicesWindow;
class SliceOptionsWindow;
struct SliceOptions;
struct StitchedStrip;
struct WorkflowPreview;

// Every control of the main window. The comment after each member is its
// object name, the name the window description gives it.
struct MainControls {
  QCheckBox* to_source_folder;        // 选择框_导出原目录
  QPushButton* import_button;         // 按钮_载入图片
  QPushButton* export_button;         // 按钮_保存
  QComboBox* format_list;             // 组合框_文件类型
  QComboBox* quality_list;            // 组合框_JPG品质
  QPushButton* about_button;          // 按钮_关于
  QCheckBox* mirror_vertical;         // 选择框_垂直镜像
  QCheckBox* mirror_horizontal;       // 选择框_水平镜像
  EditBox* angle_box;                 // 编辑框_旋转角度
  QCheckBox* grey;                    // 选择框_黑白图片
  QCheckBox* bitmap_processing;       // 选择框_位图处理
  QCheckBox* cut_preview;             // 选择框_切线预览
  QLabel* credits_label;              // 标签_关于
  FileDropTarget* drop_target;        // 拖放对象_载入
  PeriodTimer* redraw_timer;          // 时钟_划分切片
  QCheckBox* cut_columns;             // 选择框_垂直划分
  QGroupBox* columns_group;           // 分组框_横向分隔
  EditBox* column_pixels_box;         // 编辑框_横向切片像素
  EditBox* column_count_box;          // 编辑框_横向切片数量
  QRadioButton* column_pixels_radio;  // 单选框_横向切片像素
  QRadioButton* column_count_radio;   // 单选框_横向切片数量
  QCheckBox* cut_rows;                // 选择框_水平划分
  QGroupBox* rows_group;              // 分组框_纵向分隔
  EditBox* row_pixels_box;            // 编辑框_纵向切片像素
  EditBox* row_count_box;             // 编辑框_纵向切片数量
  QRadioButton* row_pixels_radio;     // 单选框_纵向切片像素
  QRadioButton* row_count_radio;      // 单选框_纵向切片数量
  QGroupBox* settings_group;          // 分组框_划分切片
  PreviewCanvas* canvas;              // 画板_展示
  QLabel* info_line;                  // 标签_图片信息
  QGroupBox* bitmap_group;            // 分组框_位图处理
  QCheckBox* rotate;                  // 选择框_旋转图片
  QLabel* export_settings_label;      // 标签_导出设置
};

// The two directions of the settings panel.
enum class Direction {
  kRows,     // 纵向: along the height
  kColumns,  // 横向: across the width
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Loads the window from its description, hidden, every control in its
  // described default state and bound to its handlers.
  explicit MainWindow(SharedState& state, QWidget* parent = nullptr);
  ~MainWindow() override;

  const MainControls& Controls() const { return c_; }
  SharedState& State() { return state_; }

  // Created event.
  void OnMainWindowCreated();

  // Layout and About window.
  void LayoutMainWindow();
  void ToggleAbout();
  void OnAboutCreated();
  // The About window while it is loaded, else null.
  AboutWindow* About() const { return about_ && !about_->IsClosed() ? about_.data() : nullptr; }

  // Settings panel.
  void UpdateEnableStates();
  void RecomputeDivision();
  void OnCountBoxChanged(Direction direction);
  void OnPixelBoxChanged(Direction direction);
  void OnCountBoxKey(Direction direction, int virtual_key);
  void OnAngleKey(int virtual_key);
  void OnAngleChanged();
  void ApplyQualityEnableRule();

  // Intake.
  void OpenCommand();
  void DropCommand(const QStringList& paths);
  void LoadImageList(const QStringList& paths);
  // True while the single file of an import is being decoded.
  bool Loading() const;

  // Preview.
  void RedrawPreview();
  void OnCutPreviewClicked();
  void OnRedrawTimer();
  int RedrawCount() const { return redraw_count_; }

  // The canvas's context menu (canvas_menu.cpp): the picture fitted to the
  // canvas or at actual size (Ctrl+0 / Ctrl+1), scrolled by the wheel or by
  // dragging; the slices window; the output folder.
  void ShowCanvasMenu(QPoint global);
  std::unique_ptr<QMenu> MakeCanvasMenu();
  void SetActualSize(bool on);
  bool ActualSize() const { return actual_size_; }
  void ScrollView(QPoint by);  // device pixels
  QPoint ViewOrigin() const { return view_origin_; }
  // The slices as they will be written, in a window of their own.
  void ShowSlices();
  SlicesWindow* Slices() const;
  // The folder the last export wrote to, else the single source's folder
  // when slices go next to it; empty when neither is known.
  QString OutputFolder() const;
  void OpenOutputFolder();

  // Export.
  void ExportSlices();
  void Abort();
  bool ExportRunning() const { return export_running_; }
  ProgressWindow* Progress() const { return progress_; }

  // Slice options (slice_options.cpp): smart cuts, stitching, overlap. The
  // one entry point that shows their window (also Ctrl+K); the options the
  // preview and the export follow.
  void ShowSliceOptions();
  SliceOptionsWindow* SliceOptionsShown() const;  // null while not loaded
  const SliceOptions& CurrentSliceOptions() const;
  // Several images loaded with stitching on: they act as one picture.
  bool Stitching() const;
  // True while the stitched strip of the preview is being read.
  bool BuildingStrip() const;

  // The window's outer size: its client size and the frame it had when it
  // was created. The frame a window manager adds later does not count, so
  // the layout stays a function of the client size alone.
  QSize OuterSize() const;

  // The smallest client size at which every control stays usable.
  static constexpr QSize kMinimumSize{420, 500};

  // Platform services; tests replace them so that nothing opens on the
  // desktop. An empty answer means the user cancelled. The dialogs start in
  // `folder` (empty: the platform's choice).
  std::function<QStringList(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder)>
      ask_for_images;
  std::function<QString(QWidget* owner, const QString& title, const QString& folder)>
      browse_for_folder;
  // False when the folder could not be shown.
  std::function<bool(const QString& folder)> open_folder;
  // The window's frame as the platform reports it at the moment; read once,
  // when the window is created (see OuterSize).
  std::function<QMargins()> frame_margins;
  // Runs between two slices of an export: lets pending events run for
  // about 10 ms.
  std::function<void()> wait_between_slices;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ResolveControls();
  void CompleteDescription();
  void BindEvents();

  EditBox* CountBox(Direction d) const;
  EditBox* PixelBox(Direction d) const;
  QRadioButton* CountRadio(Direction d) const;
  QRadioButton* PixelRadio(Direction d) const;
  int32_t ImageSize(Direction d) const;
  void RearmRedrawTimer();
  void ShowPlainWorkingImage();
  void WriteImageInfo();
  void OnImageLoaded(std::shared_ptr<LoadedImage> result);
  void OnDragEntered(int count);
  void OnDragLeft();
  void SetBusy(bool busy);
  const PreviewImage& CurrentPreview();
  Processing PreviewProcessing() const;
  preview::Picture ProcessedPicture();
  QSize ViewSize() const;  // the canvas in device pixels
  void RefreshSlices();
  void AddShortcuts();
  void BindSliceOptions();
  // While stitching: the joined picture's size; else invalid.
  QSize JoinedSize() const;
  void OnSliceOptionsChanged();
  // During an export the options window shows its options unchangeable.
  void LockSliceOptions(bool locked);
  void RequestStitchedStrip();
  void OnStripBuilt(std::shared_ptr<StitchedStrip> strip);
  // workflow_preview.cpp: the stitched strip in place of the list of names,
  // and the smart cut lines; false when they do not apply.
  bool DrawStitchedPreview();
  // `placed`: the length the lines are placed on; at actual size the view
  // starts `from` it, at `to_canvas` logical pixels per unit.
  bool DrawSmartRowLines(const QRect& picture, int32_t placed, int32_t from = 0,
                         double to_canvas = 1.0);

  friend class WindowHooks;

  SharedState& state_;
  std::unique_ptr<Ui::MainWindowForm> ui_;
  MainControls c_{};
  QPixmap watermark_;
  QPointer<AboutWindow> about_;
  QPointer<ProgressWindow> progress_;
  QMargins frame_at_creation_;
  QString load_failure_;  // why the single file of the list could not be read
  ImageLoader* loader_ = nullptr;
  int dragged_files_ = 0;  // files dragged over the window at the moment
  QString info_before_drag_;
  bool busy_ = false;                    // decoding: busy cursor, "loading" on the information line
  QString loading_name_;                 // the file name being decoded
  PreviewImage preview_;                 // the reduced copy of the working image
  const uint8_t* preview_of_ = nullptr;  // the working image block it was made from
  exporter::ExportRun* run_ = nullptr;   // the run in progress
  bool export_running_ = false;
  bool close_after_run_ = false;
  int redraw_count_ = 0;
  bool actual_size_ = false;  // the canvas shows the picture at actual size
  QPoint view_origin_;        // at actual size: the view's corner in the processed picture
  QPointer<SlicesWindow> slices_window_;
  QString last_output_folder_;  // where the last export wrote
  std::unique_ptr<WorkflowPreview> workflow_;
};

}  // namespace tamberlo::app
