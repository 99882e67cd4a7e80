// Image intake: the open dialog, dropped files, the file list and the
// working image, the information line.
#include "app/intake_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "app/folder_memory.h"
#include "app/platform.h"
#include "app/preview_controller.h"
#include "app/settings_panel.h"
#include "app/toolkit.h"

namespace tamberlo::app {

IntakeController::IntakeController(QWidget& window, const MainControls& c, SharedState& state,
                                   const WindowServices& services, PreviewController& preview,
                                   SettingsPanel& panel)
    : window_(window),
      c_(c),
      state_(state),
      services_(services),
      preview_(preview),
      panel_(panel),
      loader_(std::make_unique<ImageLoader>()) {
  connect(loader_.get(), &ImageLoader::Loaded, this, &IntakeController::OnImageLoaded);
  connect(c_.import_button, &QPushButton::clicked, this, &IntakeController::OpenCommand);
  connect(c_.drop_target, &FileDropTarget::FilesDropped, this, &IntakeController::DropCommand);
  connect(c_.drop_target, &FileDropTarget::DragEntered, this, &IntakeController::OnDragEntered);
  connect(c_.drop_target, &FileDropTarget::DragLeft, this, &IntakeController::OnDragLeft);
}

IntakeController::~IntakeController() { SetBusy(false); }

void IntakeController::AcceptFiles(bool accept) {
  accepting_ = accept;
  c_.drop_target->SetEnabled(accept);
}

void IntakeController::OpenCommand() {
  if (!accepting_) return;
  const QStringList paths = services_.ask_for_images(
      &window_, QCoreApplication::translate("Tamberlo", "请选择图片文件（可批量）"), ImageFilter(),
      LastFolder(FolderUse::kImport));
  if (paths.isEmpty()) return;
  RememberFolder(FolderUse::kImport, paths.front());
  LoadImageList(paths);
}

void IntakeController::DropCommand(const QStringList& paths) {
  if (!accepting_) return;
  LoadImageList(paths);
}

// The paths travel as a list: a name with ";" in it stays one entry. A
// single file is decoded away from the window thread; until it arrives the
// working image is empty, the information line says it is loading and the
// cursor is busy. Every import cancels one still loading.
void IntakeController::LoadImageList(const QStringList& paths) {
  loader_->Cancel();
  SetBusy(false);
  state_.file_list.clear();
  RememberRecentFiles(paths);
  for (const QString& path : paths)
    state_.file_list.push_back(QFile::encodeName(path).toStdString());
  state_.working_image->LoadData(std::vector<uint8_t>{});
  load_failure_.clear();
  preview_.StartOver();
  if (state_.file_list.size() == 1) {
    loader_->Start(state_.file_list.front());
    loading_name_ = QFileInfo(paths.front()).fileName();
    SetBusy(true);
  }
  panel_.RecomputeDivision();
  WriteImageInfo();
}

void IntakeController::OnImageLoaded(std::shared_ptr<LoadedImage> result) {
  SetBusy(false);
  if (result->image && !result->image->Empty()) {
    state_.working_image = std::move(result->image);
    preview_.AdoptPreviewImage(std::move(result->preview));
  } else {
    // A file that cannot be read leaves the working image empty.
    load_failure_ = QCoreApplication::translate("Tamberlo", "无法读取 %1：%2")
                        .arg(loading_name_, QString::fromStdString(result->reason));
  }
  preview_.ShowFitted();
  panel_.RecomputeDivision();
  WriteImageInfo();
}

void IntakeController::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void IntakeController::WriteImageInfo() {
  QString info = QCoreApplication::translate("Tamberlo", "[宽×高 | %1×%2]")
                     .arg(state_.image_width)
                     .arg(state_.image_height);
  // A file that could not be read: its name and the reason follow.
  if (!load_failure_.isEmpty()) info += QLatin1Char(' ') + load_failure_;
  // Several images cut by pixel size: how each of them is cut.
  if (const QString note = panel_.SeveralImagesNote(); !note.isEmpty())
    info += QLatin1Char(' ') + note;
  if (busy_) info += QCoreApplication::translate("Tamberlo", " 正在载入 %1……").arg(loading_name_);
  c_.info_line->setText(info);
}

// While files are dragged over the window it is framed and the information
// line says how many would be imported.
void IntakeController::OnDragEntered(int count) {
  if (dragged_files_ == 0) info_before_drag_ = c_.info_line->text();
  dragged_files_ = count;
  c_.info_line->setText(
      QCoreApplication::translate("Tamberlo", "松开鼠标即导入 %1 个文件").arg(count));
  emit DragChanged();
}

void IntakeController::OnDragLeft() {
  if (dragged_files_ == 0) return;
  dragged_files_ = 0;
  c_.info_line->setText(info_before_drag_);
  emit DragChanged();
}

}  // namespace tamberlo::app
