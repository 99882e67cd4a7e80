// Image intake: the open dialog and dropped files, the file list and the
// working image they replace, the decode of a single file away from the
// window thread, and the information line's account of the image. It owns
// the loader, the busy state and the files dragged over the window.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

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
  // True while the single file of an import is being decoded.
  bool Loading() const { return busy_; }

  // The image size, why its file could not be read, whether it is loading.
  void WriteImageInfo();

  // While an export runs no import is taken: the run reads the file list by
  // position. The drop target refuses drags meanwhile.
  void AcceptFiles(bool accept);
  // Files dragged over the window at the moment (the window frames itself).
  int DraggedFiles() const { return dragged_files_; }

 signals:
  void DragChanged();

 private:
  void OnImageLoaded(std::shared_ptr<LoadedImage> result);
  void OnDragEntered(int count);
  void OnDragLeft();
  void SetBusy(bool busy);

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
};

}  // namespace tamberlo::app
