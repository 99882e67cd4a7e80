#include "app/slices_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QShortcut>
#include <QVBoxLayout>

namespace tamberlo::app {

SlicesWindow::SlicesWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("slices_window"));
  setWindowTitle(QCoreApplication::translate("Tamberlo", "切片一览"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(this);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  list_ = new QListWidget(this);
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(QSize(kSide, kSide));
  list_->setGridSize(QSize(kSide + 40, kSide + 40));
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setUniformItemSizes(true);
  list_->setWordWrap(true);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  layout->addWidget(summary_);
  layout->addWidget(list_);
  resize(4 * (kSide + 40) + 40, 2 * (kSide + 40) + 80);
}

void SlicesWindow::Show(const SliceThumbnails& thumbnails) {
  list_->clear();
  for (const SliceThumbnail& slice : thumbnails.slices) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(slice.image)), slice.name, list_);
    item->setToolTip(QCoreApplication::translate("Tamberlo", "第 %1 行，第 %2 列：%3 × %4 像素")
                         .arg(slice.row)
                         .arg(slice.column)
                         .arg(slice.size.width())
                         .arg(slice.size.height()));
  }
  const int64_t shown = static_cast<int64_t>(thumbnails.slices.size());
  summary_->setText(
      shown < thumbnails.total
          ? QCoreApplication::translate("Tamberlo", "共 %1 个切片，显示前 %2 个")
                .arg(thumbnails.total)
                .arg(shown)
          : QCoreApplication::translate("Tamberlo", "共 %1 个切片").arg(thumbnails.total));
}

}  // namespace tamberlo::app
