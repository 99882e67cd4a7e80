// Image intake: the open dialog, dropped files, the file list and the
// working image, the files' headers, the information line.
#include "app/intake_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/background.h"
#include "app/folder_memory.h"
#include "app/platform.h"
#include "app/preview_controller.h"
#include "app/publish_options.h"
#include "app/settings_panel.h"
#include "app/slice_count.h"
#include "app/toolkit.h"
#include "app/window_settings.h"
#include "convert/kit.h"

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
  // After the settings panel's own handlers: the linked boxes are computed.
  for (EditBox* box :
       {c_.row_count_box, c_.row_pixels_box, c_.column_count_box, c_.column_pixels_box}) {
    connect(box, &EditBox::Changed, this, &IntakeController::OnGridChanged);
  }
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{c_.row_count_radio, c_.row_pixels_radio,
                                               c_.column_count_radio, c_.column_pixels_radio}) {
    connect(button, &QAbstractButton::clicked, this, &IntakeController::OnGridChanged);
  }
  check_pool_.setMaxThreadCount(1);
}

IntakeController::~IntakeController() {
  SetBusy(false);
  check_pool_.waitForDone();
}

std::vector<IntakeController::FileCheck> IntakeController::CheckFiles(
    const std::vector<std::string>& files) {
  std::vector<FileCheck> checks(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    kit::RowSource probe;
    if (const Status opened = probe.Open(files[i]); !opened.ok()) {
      checks[i].reason = opened.reason();
      if (checks[i].reason.empty()) checks[i].reason = kit::ResultText(kit::CodeOf(opened));
      continue;
    }
    checks[i].size = QSize(probe.width(), probe.height());
  }
  return checks;
}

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
  if (replace_check_ && !replace_check_()) return;
  loader_->Cancel();
  SetBusy(false);
  state_.file_list.clear();
  RememberRecentFiles(paths);
  for (const QString& path : paths)
    state_.file_list.push_back(QFile::encodeName(path).toStdString());
  state_.working_image->LoadData(std::vector<uint8_t>{});
  state_.file_problems.clear();
  sizes_.clear();
  load_failure_.clear();
  preview_.StartOver();
  const int generation = ++check_generation_;
  checking_ = false;
  if (state_.file_list.size() == 1) {
    loader_->Start(state_.file_list.front());
    loading_name_ = QFileInfo(paths.front()).fileName();
    SetBusy(true);
  } else if (state_.file_list.size() >= 2) {
    checking_ = true;
    RunInBackground(
        check_pool_, this, [files = state_.file_list] { return CheckFiles(files); },
        [this, generation](const std::vector<FileCheck>& checks) {
          if (generation == check_generation_) OnFilesChecked(checks);
        });
  }
  panel_.RecomputeDivision();
  WriteImageInfo();
}

void IntakeController::OnImageLoaded(std::shared_ptr<LoadedImage> result) {
  SetBusy(false);
  if (result->image && !result->image->Empty()) {
    state_.working_image = std::move(result->image);
    preview_.AdoptPreviewImage(std::move(result->preview));
    sizes_ = {QSize(state_.working_image->GetWidth(), state_.working_image->GetHeight())};
    state_.file_problems = {std::string()};
  } else {
    // A file that cannot be read leaves the working image empty.
    load_failure_ = QCoreApplication::translate("Tamberlo", "无法读取 %1：%2")
                        .arg(loading_name_, QString::fromStdString(result->reason));
    sizes_ = {QSize()};
    state_.file_problems = {result->reason.empty() ? std::string("?") : result->reason};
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

// The headers of several files have been read: the files that cannot be
// read are marked in the list and counted on the information line.
void IntakeController::OnFilesChecked(const std::vector<FileCheck>& checks) {
  checking_ = false;
  sizes_.clear();
  state_.file_problems.clear();
  for (const FileCheck& check : checks) {
    sizes_.push_back(check.size);
    state_.file_problems.push_back(check.reason);
  }
  preview_.RedrawPreview();
  WriteImageInfo();
}

// The warning for the picture the grid cuts: the single image, the joined
// one when stitching, else the first of several files that draws one.
QString IntakeController::GridWarning() const {
  WindowSettings settings(c_, state_.file_list);
  const exporter::AxisRequest rows{settings.RowMode(), settings.RowCount(), settings.RowHeight()};
  const exporter::AxisRequest columns{settings.ColumnMode(), settings.ColumnCount(),
                                      settings.ColumnWidth()};
  if (const QSize joined = preview_.GridSize(); joined.isValid())
    return CountWarning(joined, rows, columns);
  if (state_.file_list.size() == 1)
    return CountWarning(QSize(state_.image_width, state_.image_height), rows, columns);
  for (const QSize& size : sizes_) {
    if (QString warning = CountWarning(size, rows, columns); !warning.isEmpty()) return warning;
  }
  return {};
}

// A grid setting changed: the line is written again when its warning did.
void IntakeController::OnGridChanged() {
  if (GridWarning() != grid_warning_) WriteImageInfo();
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
  // Of several files, those that cannot be read: how many, the first named.
  if (state_.file_list.size() >= 2) {
    int64_t unreadable = 0;
    size_t first = 0;
    for (size_t i = 0; i < state_.file_problems.size(); ++i) {
      if (state_.file_problems[i].empty()) continue;
      if (unreadable++ == 0) first = i;
    }
    if (unreadable > 0) {
      info +=
          QLatin1Char(' ') +
          QCoreApplication::translate("Tamberlo", "%1 个文件无法读取（首个：%2 — %3）")
              .arg(unreadable)
              .arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(state_.file_list[first])))
                       .fileName(),
                   QString::fromStdString(state_.file_problems[first]));
    }
  }
  // The preset and container chosen in the slice options.
  if (const QString note = PublishNote(preview_.CurrentSliceOptions()); !note.isEmpty())
    info += QLatin1Char(' ') + note;
  grid_warning_ = GridWarning();
  if (!grid_warning_.isEmpty()) info += QLatin1Char(' ') + grid_warning_;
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
