// Image intake: the open dialog and dropped files, the file list and the
// working image they replace, the decode of a single file away from the
// window thread, the headers of several files read there too (their sizes,
// and why a file cannot be read, marked in the list at once), and the
// information line's account of the image, with a warning when the grid
// leaves slices without pixels or thinner than 2 pixels. It owns the
// loader, the busy state and the files dragged over the window.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/image_loader.h"
#include "app/main_controls.h"
#include "app/shared_state.h"
#include "app/window_services.h"

class QWidget;

namespace tamberlo::app {

class PreviewController;
class SettingsPanel;

class IntakeController : public QObject {
  Q_OBJECT

 public:
  // `window` owns the open dialog.
  IntakeController(QWidget& window, const MainControls& c, SharedState& state,
                   const WindowServices& services, PreviewController& preview,
                   SettingsPanel& panel);
  ~IntakeController() override;  // waits for a decode under way

  void OpenCommand();
  void DropCommand(const QStringList& paths);
  void LoadImageList(const QStringList& paths);
  // Asked before an import replaces the files; false keeps them (the
  // hand-placed cuts' question).
  void SetReplaceCheck(std::function<bool()> check) { replace_check_ = std::move(check); }
  // True while the single file of an import is being decoded.
  bool Loading() const { return busy_; }

  // The image size, why its file could not be read, whether it is loading.
  void WriteImageInfo();

  // While an export runs no import is taken: the run reads the file list by
  // position. The drop target refuses drags meanwhile.
  void AcceptFiles(bool accept);
  // Files dragged over the window at the moment (the window frames itself).
  int DraggedFiles() const { return dragged_files_; }

  // Each file's size in list order once known (an invalid size for a file
  // that cannot be read); empty until then.
  const std::vector<QSize>& FileSizes() const { return sizes_; }
  // True while the headers of several files are being read.
  bool Checking() const { return checking_; }

  // A file's size, or why it cannot be read, from its header.
  struct FileCheck {
    QSize size;
    std::string reason;
  };
  static std::vector<FileCheck> CheckFiles(const std::vector<std::string>& files);

 signals:
  void DragChanged();

 private:
  void OnImageLoaded(std::shared_ptr<LoadedImage> result);
  void OnDragEntered(int count);
  void OnDragLeft();
  void SetBusy(bool busy);
  void OnFilesChecked(const std::vector<FileCheck>& checks);
  void OnGridChanged();
  QString GridWarning() const;

  QWidget& window_;
  const MainControls& c_;
  SharedState& state_;
  const WindowServices& services_;
  PreviewController& preview_;
  SettingsPanel& panel_;
  std::unique_ptr<ImageLoader> loader_;
  bool accepting_ = true;
  QString load_failure_;  // why the single file of the list could not be read
  bool busy_ = false;     // decoding: busy cursor, "loading" on the information line
  QString loading_name_;  // the file name being decoded
  int dragged_files_ = 0;
  QString info_before_drag_;
  std::vector<QSize> sizes_;
  bool checking_ = false;
  int check_generation_ = 0;  // the import whose headers are read
  QString grid_warning_;      // as last written
  QThreadPool check_pool_;    // one thread: the headers of several files
  std::function<bool()> replace_check_;
};

}  // namespace tamberlo::app
