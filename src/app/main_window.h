// The main window: the preview canvas on the left, the settings panel on the
// right, the information line below. It loads its controls from the window
// description and hands them to the controllers that work them: the
// settings panel, the intake (open, drop, decode), the preview (canvas,
// slices window, slice options) and the export. The window itself keeps its
// layout, the About window, its frame and background, the canvas's context
// menu (canvas_menu.cpp) and its own events. Hand-placed cuts are edited
// on the canvas by their own controller (cut_editor.h). The platform
// services the controllers call are its public fields (WindowServices).
#pragma once

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "app/about_window.h"
#include "app/main_controls.h"
#include "app/shared_state.h"
#include "app/window_services.h"

class QMenu;
class QWheelEvent;

namespace Ui {
class MainWindowForm;
}

namespace tamberlo::app {

class CutEditor;
class PageScroll;

class ExportController;
class IntakeController;
class PreviewController;
class ProgressWindow;
class SettingsPanel;
class SlicesWindow;
class SliceOptionsWindow;
struct SliceOptions;

// The help window listing every key of the main window (F1), owned by
// `owner`; raised when it is open already (window_commands.cpp).
void ShowKeyHelp(QWidget* owner);

class MainWindow : public QWidget, public WindowServices {
  Q_OBJECT

 public:
  // Loads the window from its description, hidden, every control in its
  // described default state and bound to its controller.
  explicit MainWindow(SharedState& state, QWidget* parent = nullptr);
  ~MainWindow() override;

  const MainControls& Controls() const { return c_; }
  SharedState& State() { return state_; }

  SettingsPanel& Panel() { return *panel_; }
  IntakeController& Intake() { return *intake_; }
  PreviewController& Preview() { return *preview_; }
  ExportController& Export() { return *export_; }
  CutEditor& Cuts() { return *cut_editor_; }

  // Created event.
  void OnMainWindowCreated();

  // Layout and About window.
  void LayoutMainWindow();
  void ToggleAbout();
  // The About window while it is loaded, else null.
  AboutWindow* About() const { return about_ && !about_->IsClosed() ? about_.data() : nullptr; }

  // The window's outer size: its client size and the frame it had when it
  // was created. The frame a window manager adds later does not count, so
  // the layout stays a function of the client size alone.
  QSize OuterSize() const;

  // The smallest client size at which every control stays usable; on a
  // screen too small for it, the screen's available area bounds it.
  static constexpr QSize kMinimumSize{420, 500};

  // The canvas's context menu (canvas_menu.cpp): the picture fitted to the
  // canvas or at actual size (Ctrl+0 / Ctrl+1), undo and redo of the
  // hand-placed cuts, the slices window, the slice options, the output
  // folder.
  void ShowCanvasMenu(QPoint global);
  std::unique_ptr<QMenu> MakeCanvasMenu();

  // The controllers' commands, for the start-up, the tools and the tests.
  void RecomputeDivision();
  void OpenCommand();
  void LoadImageList(const QStringList& paths);
  bool Loading() const;
  void RedrawPreview();
  int RedrawCount() const;
  void SetActualSize(bool on);
  bool ActualSize() const;
  void ScrollView(QPoint by);
  QPoint ViewOrigin() const;
  void ShowSlices();
  SlicesWindow* Slices() const;
  void ShowSliceOptions();
  SliceOptionsWindow* SliceOptionsShown() const;
  const SliceOptions& CurrentSliceOptions() const;
  bool BuildingStrip() const;
  void ExportSlices();
  bool ExportRunning() const;
  ProgressWindow* Progress() const;
  void OpenOutputFolder();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ResolveControls();
  void CompleteDescription();
  void MakeControllers();
  void AddShortcuts();
  void AddCommandKeys();  // window_commands.cpp
  void OnAboutCreated();
  void FitMinimumToScreen();
  void KeepFrameOnScreen();
  void OnSliceOptionsChanged();
  void OnPresetChosen(const QString& name);

  SharedState& state_;
  std::unique_ptr<Ui::MainWindowForm> ui_;
  MainControls c_{};
  QPixmap watermark_;
  // The tops the window description gives the controls the layout moves.
  struct {
    int about, credits, group, canvas;
  } tops_{};
  PageScroll* page_scroll_ = nullptr;  // on a short screen: scrolls the controls
  QPointer<AboutWindow> about_;
  QMargins frame_at_creation_;
  QMargins frame_seen_;  // the frame KeepFrameOnScreen last saw
  // Made in this order, each over the ones before it.
  std::unique_ptr<PreviewController> preview_;
  std::unique_ptr<SettingsPanel> panel_;
  std::unique_ptr<IntakeController> intake_;
  std::unique_ptr<ExportController> export_;
  std::unique_ptr<CutEditor> cut_editor_;  // hand-placed cuts on the canvas
};

}  // namespace tamberlo::app
