// The information line in full: its tooltip holds the whole text, however
// narrow the window, and a click on it opens a details window with the
// whole text and, after an export, every failure with its reason.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;

namespace tamberlo::app {

class InfoLineDetails : public QObject {
  Q_OBJECT

 public:
  // `details` answers the full account of a line's text (the text itself
  // when there is nothing more to tell).
  InfoLineDetails(QLabel* line, std::function<QString(const QString&)> details);

  // Opens (or raises) the details window for the line as it stands.
  void ShowDetails();
  QDialog* Window() const { return window_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* line_;
  std::function<QString(const QString&)> details_;
  QPointer<QDialog> window_;
};

}  // namespace tamberlo::app
