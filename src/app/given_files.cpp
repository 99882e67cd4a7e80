/*
 * Turns command-line arguments into absolute paths and replays them as a drag-enter followed by a
 * drop on the window, so the window's own drop handling loads them.
 */
#include "app/given_files.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tamberlo::app {

QStringList GivenFiles(const QStringList& arguments) {
  QStringList files;
  bool options_ended = false;
  for (const QString& argument : arguments) {
    // Only the first "--" is dropped; any later one is kept as a file name.
    if (!options_ended && argument == QStringLiteral("--")) {
      options_ended = true;
      continue;
    }
    files << QFileInfo(argument).absoluteFilePath();
  }
  return files;
}

bool DropGivenFiles(QWidget& window, const QStringList& files) {
  if (files.isEmpty()) return false;
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  mime.setUrls(urls);
  const QPoint at = window.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  // As in a real drag, the drop is sent only when the window accepted the drag-enter.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  return drop.isAccepted();
}

}  // namespace tamberlo::app
