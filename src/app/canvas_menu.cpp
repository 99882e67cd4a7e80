// The canvas's context menu and what it offers from the preview and the
// export: the picture fitted to the canvas or at actual size, undo and
// redo of the hand-placed cuts, the slices window, the slice options, the
// output folder and the files imported last ("Recent files"), and the
// "Remember settings" choice. Shortcuts Ctrl+0
// and Ctrl+1 switch between fitted and actual size.
#include <QActionGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>

#include "app/cut_editor.h"
#include "app/export_controller.h"
#include "app/folder_memory.h"
#include "app/intake_controller.h"
#include "app/main_window.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/remembered_settings.h"

namespace tamberlo::app {

std::unique_ptr<QMenu> MainWindow::MakeCanvasMenu() {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("canvas_menu"));
  const bool one_image = state_.file_list.size() == 1 && !state_.working_image->Empty();
  PreviewController* preview = preview_.get();
  QAction* fit = menu->addAction(QCoreApplication::translate("Tamberlo", "适合窗口"), preview,
                                 [preview] { preview->SetActualSize(false); });
  fit->setObjectName(QStringLiteral("fit_action"));
  fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* actual = menu->addAction(QCoreApplication::translate("Tamberlo", "实际大小（100%）"),
                                    preview, [preview] { preview->SetActualSize(true); });
  actual->setObjectName(QStringLiteral("actual_size_action"));
  actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  auto* zoom = new QActionGroup(menu.get());  // one of the two, shown as a choice
  for (QAction* action : {fit, actual}) {
    action->setCheckable(true);
    action->setEnabled(one_image);
    zoom->addAction(action);
  }
  fit->setChecked(!preview->ActualSize());
  actual->setChecked(preview->ActualSize());
  menu->addSeparator();
  // The hand-placed cuts' last edit undone, or redone.
  CutEditor* cuts = cut_editor_.get();
  QAction* undo = menu->addAction(QCoreApplication::translate("Tamberlo", "撤销切线改动"), cuts,
                                  &CutEditor::Undo);
  undo->setObjectName(QStringLiteral("undo_cut_action"));
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  undo->setEnabled(cuts->CanUndo());
  QAction* redo = menu->addAction(QCoreApplication::translate("Tamberlo", "重做切线改动"), cuts,
                                  &CutEditor::Redo);
  redo->setObjectName(QStringLiteral("redo_cut_action"));
  redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  redo->setEnabled(cuts->CanRedo());
  menu->addSeparator();
  QAction* slices = menu->addAction(QCoreApplication::translate("Tamberlo", "显示切片……"), preview,
                                    &PreviewController::ShowSlices);
  slices->setObjectName(QStringLiteral("show_slices_action"));
  slices->setEnabled(one_image);
  QAction* options = menu->addAction(QCoreApplication::translate("Tamberlo", "切片选项……"), preview,
                                     &PreviewController::ShowSliceOptions);
  options->setObjectName(QStringLiteral("slice_options_action"));
  options->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  QAction* folder = menu->addAction(QCoreApplication::translate("Tamberlo", "打开输出文件夹"),
                                    export_.get(), &ExportController::OpenOutputFolder);
  folder->setObjectName(QStringLiteral("open_output_folder_action"));
  folder->setEnabled(!export_->OutputFolder().isEmpty());
  // The files imported last, one click from being imported again.
  QMenu* recent = menu->addMenu(QCoreApplication::translate("Tamberlo", "最近的文件"));
  recent->setObjectName(QStringLiteral("recent_files_menu"));
  for (const QString& file : RecentFiles()) {
    QAction* again = recent->addAction(QFileInfo(file).fileName(), this,
                                       [this, file] { intake_->LoadImageList({file}); });
    again->setToolTip(file);
    again->setData(file);
  }
  recent->setEnabled(!recent->isEmpty() && !export_->Running());
  QAction* remember = menu->addAction(QCoreApplication::translate("Tamberlo", "记住设置"), this,
                                      [](bool on) { SetRememberSettings(on); });
  remember->setObjectName(QStringLiteral("remember_settings_action"));
  remember->setCheckable(true);
  remember->setChecked(RememberSettings());
  remember->setToolTip(
      QCoreApplication::translate("Tamberlo", "下次启动时沿用面板上的数值和切片选项"));
  return menu;
}

void MainWindow::ShowCanvasMenu(QPoint global) {
  if (export_->Running()) return;
  MakeCanvasMenu()->exec(global);
}

void MainWindow::AddShortcuts() {
  auto* fit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
  connect(fit, &QShortcut::activated, preview_.get(), [this] { preview_->SetActualSize(false); });
  auto* actual = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), this);
  connect(actual, &QShortcut::activated, preview_.get(), [this] { preview_->SetActualSize(true); });
}

}  // namespace tamberlo::app
