// The canvas's context menu and what it offers: the picture fitted to the
// canvas or at actual size (scrolled by the wheel or by dragging), the
// slices window, and the output folder. Shortcuts Ctrl+0 and Ctrl+1 switch
// between fitted and actual size.
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QShortcut>

#include "app/main_window.h"
#include "app/preview_canvas.h"
#include "app/slices_window.h"
#include "app/window_settings.h"

namespace tamberlo::app {

std::unique_ptr<QMenu> MainWindow::MakeCanvasMenu() {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("canvas_menu"));
  const bool one_image = state_.file_list.size() == 1 && !state_.working_image->Empty();
  QAction* fit = menu->addAction(QCoreApplication::translate("Tamberlo", "适合窗口"), this,
                                 [this] { SetActualSize(false); });
  fit->setObjectName(QStringLiteral("fit_action"));
  fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* actual = menu->addAction(QCoreApplication::translate("Tamberlo", "实际大小（100%）"),
                                    this, [this] { SetActualSize(true); });
  actual->setObjectName(QStringLiteral("actual_size_action"));
  actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  auto* zoom = new QActionGroup(menu.get());  // one of the two, shown as a choice
  for (QAction* action : {fit, actual}) {
    action->setCheckable(true);
    action->setEnabled(one_image);
    zoom->addAction(action);
  }
  fit->setChecked(!actual_size_);
  actual->setChecked(actual_size_);
  menu->addSeparator();
  QAction* slices = menu->addAction(QCoreApplication::translate("Tamberlo", "显示切片……"), this,
                                    &MainWindow::ShowSlices);
  slices->setObjectName(QStringLiteral("show_slices_action"));
  slices->setEnabled(one_image);
  QAction* options = menu->addAction(QCoreApplication::translate("Tamberlo", "切片选项……"), this,
                                     &MainWindow::ShowSliceOptions);
  options->setObjectName(QStringLiteral("slice_options_action"));
  options->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  QAction* folder = menu->addAction(QCoreApplication::translate("Tamberlo", "打开输出文件夹"), this,
                                    &MainWindow::OpenOutputFolder);
  folder->setObjectName(QStringLiteral("open_output_folder_action"));
  folder->setEnabled(!OutputFolder().isEmpty());
  return menu;
}

void MainWindow::ShowCanvasMenu(QPoint global) {
  if (export_running_) return;
  MakeCanvasMenu()->exec(global);
}

void MainWindow::AddShortcuts() {
  auto* fit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
  connect(fit, &QShortcut::activated, this, [this] { SetActualSize(false); });
  auto* actual = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), this);
  connect(actual, &QShortcut::activated, this, [this] { SetActualSize(true); });
}

QSize MainWindow::ViewSize() const {
  return (QSizeF(c_.canvas->Surface().Size()) * c_.canvas->devicePixelRatioF()).toSize();
}

// Actual size needs the one loaded image; several files show their names.
void MainWindow::SetActualSize(bool on) {
  if (on && (state_.file_list.size() != 1 || state_.working_image->Empty())) return;
  if (on == actual_size_) return;
  actual_size_ = on;
  view_origin_ = QPoint();  // long images start at their top
  if (!on) c_.canvas->SetPictureMode(preview::kPictureCentredFit);
  if (c_.cut_preview->isChecked()) {
    RedrawPreview();
  } else {
    ShowPlainWorkingImage();
  }
}

void MainWindow::ScrollView(QPoint by) {
  if (!actual_size_) return;
  view_origin_ += by;
  if (c_.cut_preview->isChecked()) {
    RedrawPreview();
  } else {
    ShowPlainWorkingImage();
  }
}

void MainWindow::ShowSlices() {
  if (state_.file_list.size() != 1 || state_.working_image->Empty()) return;
  if (!slices_window_) slices_window_ = new SlicesWindow(this);
  RefreshSlices();
  slices_window_->show();
  slices_window_->raise();
  slices_window_->activateWindow();
}

SlicesWindow* MainWindow::Slices() const { return slices_window_.data(); }

void MainWindow::RefreshSlices() {
  if (!slices_window_) return;
  if (state_.file_list.size() != 1 || state_.working_image->Empty()) {
    slices_window_->Show(SliceThumbnails());
    return;
  }
  WindowSettings settings(c_, state_.file_list);
  slices_window_->Show(MakeSliceThumbnails(*state_.working_image, state_.file_list.front(),
                                           settings, SlicesWindow::kLimit, SlicesWindow::kSide));
}

QString MainWindow::OutputFolder() const {
  if (!last_output_folder_.isEmpty()) return last_output_folder_;
  if (c_.to_source_folder->isChecked() && state_.file_list.size() == 1) {
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(state_.file_list.front())))
        .absolutePath();
  }
  return QString();
}

void MainWindow::OpenOutputFolder() {
  const QString folder = OutputFolder();
  if (folder.isEmpty()) return;
  if (!open_folder(folder)) {
    c_.info_line->setText(QCoreApplication::translate("Tamberlo", "无法打开文件夹 %1").arg(folder));
  }
}

}  // namespace tamberlo::app
