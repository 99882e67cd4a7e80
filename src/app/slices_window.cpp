/*
 * Shows slice thumbnails in a separate top-level window, as a grid of icons with a summary line
 * above them. The constructor fixes equal cell sizes once. Show replaces the whole list, adding
 * one item per slice in the order given. Each item's icon comes from CellPicture, which centres
 * the slice inside a transparent kSide square. Each item also carries the unfitted image under
 * Qt::UserRole and a tooltip with its row, column and pixel size.
 */
#include "app/slices_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QVBoxLayout>

namespace tamberlo::app {

SlicesWindow::SlicesWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("slices_window"));
  setWindowTitle(QCoreApplication::translate("Tamberlo", "切片一览"));
  // Closing the window, Escape included, deletes it, so a pointer held to it must not be used
  // after it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(this);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  list_ = new QListWidget(this);
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(QSize(kSide, kSide));
  // Equal cells: the square picture, one line of name and a margin.
  const int name_height = list_->fontMetrics().height();
  // Each cell gets 24 extra pixels of width and 16 of height around the picture and its one name
  // line; with a 15-pixel font a cell is 184 x 191.
  list_->setGridSize(QSize(kSide + 24, kSide + name_height + 16));
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setUniformItemSizes(true);
  list_->setWordWrap(false);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setSpacing(0);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  layout->addWidget(summary_);
  layout->addWidget(list_);
  // Opens four cells wide and two cells tall, plus room for the frame margins and the summary
  // label; with a 15-pixel font that is 784 x 462.
  resize(4 * (kSide + 24) + 48, 2 * (kSide + name_height + 16) + 80);
}

QImage SlicesWindow::CellPicture(const QImage& slice, int side) {
  QImage cell(side, side, QImage::Format_ARGB32_Premultiplied);
  cell.fill(Qt::transparent);
  if (slice.isNull()) return cell;
  // Scaling keeps the aspect ratio, so a 400 x 100 slice becomes 160 x 40 and is drawn at y = 60,
  // with transparent bands above and below it.
  const QImage fitted = slice.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&cell);
  painter.drawImage((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted);
  return cell;
}

void SlicesWindow::Show(const SliceThumbnails& thumbnails) {
  list_->clear();
  for (const SliceThumbnail& slice : thumbnails.slices) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(CellPicture(slice.image, kSide))),
                                     slice.name, list_);
    item->setData(Qt::UserRole, slice.image);  // the picture before it was fitted to its cell
    item->setToolTip(slice.name + QLatin1Char('\n') +
                     QCoreApplication::translate("Tamberlo", "第 %1 行，第 %2 列：%3 × %4 像素")
                         .arg(slice.row)
                         .arg(slice.column)
                         .arg(slice.size.width())
                         .arg(slice.size.height()));
  }
  // total can exceed the number of thumbnails given, and the summary then says only the first ones
  // are shown.
  const int64_t shown = static_cast<int64_t>(thumbnails.slices.size());
  summary_->setText(
      shown < thumbnails.total
          ? QCoreApplication::translate("Tamberlo", "共 %1 个切片，显示前 %2 个")
                .arg(thumbnails.total)
                .arg(shown)
          : QCoreApplication::translate("Tamberlo", "共 %1 个切片").arg(thumbnails.total));
}

}  // namespace tamberlo::app
