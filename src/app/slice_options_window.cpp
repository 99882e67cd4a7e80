/*
 * Edits a SliceOptions and turns it into the core's slice request. The constructor loads the form
 * into a scroll area, finds its controls by object name, adds a draggable page list after the
 * stitching group, and emits Changed() for every edit. Options() reads the controls back;
 * SetOptions() writes them with signals blocked, then emits Changed() once. The page list shows
 * the files in the order Ordered() gives until the user drags a page or presses a button. From
 * then on pages_arranged_ makes Options() carry the listed order. FillRequest builds the request,
 * and Workflow() and Ordered() reuse it on a fresh request.
 */
#include "app/slice_options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ui_slice_options_window.h"

namespace tamberlo::app {

namespace {

constexpr int kPageIcon = 40;  // the pages' small pictures, logical pixels

// findChild searches the window recursively, so controls inside the scroll area are found. The
// constructor uses the result without a null check, so the form must hold every name it asks for.
template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

}  // namespace

void SliceOptions::FillRequest(exporter::SliceRequest& request) const {
  // Reset first, so smart-cut settings from an earlier fill never survive when smart is off.
  request.smart = {};
  if (smart) {
    request.smart.on = true;
    request.smart.sensitivity = sensitivity;
    // A negative range leaves the range as the reset gave it.
    if (range >= 0) request.smart.range = range;
    request.smart.margin = margin;
  }
  request.stitch = stitch;
  request.natural_order = stitch && natural_order;
  // Sorted copies are compared, so the page order applies only when it holds exactly the request's
  // files, duplicates included. For example, {b, a} against files {a, b} matches and replaces the
  // file order. After a file is added the order no longer matches, and the natural or loaded order
  // applies instead.
  std::vector<std::string> sorted_order = page_order, sorted_files = request.files;
  std::sort(sorted_order.begin(), sorted_order.end());
  std::sort(sorted_files.begin(), sorted_files.end());
  if (stitch && !page_order.empty() && sorted_order == sorted_files) {
    request.files = page_order;
    // The explicit order already fixes the sequence, so natural sorting is turned off.
    request.natural_order = false;
  }
  // The common width counts only while stitching; 0 means no resizing.
  request.fit_width = stitch ? fit_width : 0;
  request.overlap = overlap;
  FillPublish(request);
}

exporter::WorkflowOptions SliceOptions::Workflow() const {
  // The request has no files, so a non-empty page order never matches it and only the other
  // options reach WorkflowOf.
  exporter::SliceRequest request;
  FillRequest(request);
  return exporter::WorkflowOf(request, nullptr);
}

std::vector<std::string> SliceOptions::Ordered(const std::vector<std::string>& files) const {
  exporter::SliceRequest request;
  // Files are filled in first so that FillRequest can swap in the page order; OrderedFiles then
  // applies the order the request asks for.
  request.files = files;
  FillRequest(request);
  return exporter::OrderedFiles(request);
}

SliceOptionsWindow::SliceOptionsWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool), ui_(std::make_unique<Ui::SliceOptionsForm>()) {
  // The form's controls in a scroll area that fills the window, so that a
  // window smaller than they need (a small screen, a large scale) scrolls.
  content_ = new QWidget();
  // The form is built on the inner widget, so its layout is what scrolls; the window takes its
  // title from the form.
  ui_->setupUi(content_);
  setWindowTitle(content_->windowTitle());
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(QStringLiteral("options_scroller"));
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setWidget(content_);
  // A resizable widget stretches to the window when the window is larger than the controls need.
  scroller_->setWidgetResizable(true);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(scroller_);
  smart_ = Child<QGroupBox>(this, "分组框_智能切线");
  sensitivity_ = Child<QSpinBox>(this, "数值框_灵敏度");
  range_ = Child<QSpinBox>(this, "数值框_搜索范围");
  margin_ = Child<QSpinBox>(this, "数值框_忽略边距");
  stitch_ = Child<QGroupBox>(this, "分组框_拼接");
  natural_order_ = Child<QCheckBox>(this, "选择框_自然排序");
  fit_width_ = Child<QSpinBox>(this, "数值框_统一宽度");
  overlap_ = Child<QSpinBox>(this, "数值框_重叠");

  sensitivity_->setToolTip(QCoreApplication::translate(
      "Tamberlo",
      "空白行：相邻像素的灰度差都不超过 (100 − 灵敏度)% × 255。0 时每一行都算空白，即普通切线"));
  range_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "每条切线最多向上移动的像素数；切片因此不会比设定的更高"));
  margin_->setToolTip(
      QCoreApplication::translate("Tamberlo", "判断空白行时不看左右两侧各这么多像素"));
  stitch_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "载入多张图片时，把它们从上到下拼成一张长图再切；切片以第一个文件命名"));
  fit_width_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "把每张图片等比缩放到这个宽度后再拼接；为 0 时各图宽度必须相同"));
  overlap_->setToolTip(
      QCoreApplication::translate("Tamberlo", "除最后一行外，每行切片向下多带这么多像素"));

  for (QGroupBox* group : {smart_, stitch_})
    connect(group, &QGroupBox::toggled, this, &SliceOptionsWindow::Changed);
  connect(natural_order_, &QCheckBox::toggled, this, &SliceOptionsWindow::Changed);
  for (QSpinBox* box : {sensitivity_, range_, margin_, fit_width_, overlap_})
    connect(box, &QSpinBox::valueChanged, this, &SliceOptionsWindow::Changed);
  connect(Child<QPushButton>(this, "按钮_关闭"), &QPushButton::clicked, this, &QWidget::close);

  // The page order: the loaded files as they will be stitched, dragged into
  // place or put in natural or reverse order by the buttons.
  auto* pages = new QGroupBox(QCoreApplication::translate("Tamberlo", "页面顺序"), this);
  pages->setObjectName(QStringLiteral("page_order_group"));
  pages->setToolTip(
      QCoreApplication::translate("Tamberlo", "拼接时图片从上到下的顺序：拖动可调整"));
  auto* column = new QVBoxLayout(pages);
  pages_ = new QListWidget(pages);
  pages_->setObjectName(QStringLiteral("page_list"));
  pages_->setIconSize(QSize(kPageIcon, kPageIcon));
  // Drags only reorder rows within the list, and the resulting rowsMoved (connected below) marks
  // the order as the user's.
  pages_->setDragDropMode(QAbstractItemView::InternalMove);
  pages_->setDefaultDropAction(Qt::MoveAction);
  pages_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Room for about three pages: 3 × (40 + 6) = 138 pixels.
  pages_->setMinimumHeight(3 * (kPageIcon + 6));
  column->addWidget(pages_);
  auto* buttons = new QHBoxLayout();
  auto* natural = new QPushButton(QCoreApplication::translate("Tamberlo", "自然排序"), pages);
  natural->setObjectName(QStringLiteral("natural_pages_button"));
  auto* reverse = new QPushButton(QCoreApplication::translate("Tamberlo", "倒序"), pages);
  reverse->setObjectName(QStringLiteral("reverse_pages_button"));
  buttons->addWidget(natural);
  buttons->addWidget(reverse);
  buttons->addStretch();
  column->addLayout(buttons);
  // The group is placed only when the form's top layout is a box layout.
  if (auto* layout = qobject_cast<QBoxLayout*>(content_->layout()))
    layout->insertWidget(layout->indexOf(stitch_) + 1, pages);
  connect(natural, &QPushButton::clicked, this, &SliceOptionsWindow::SortPagesNaturally);
  connect(reverse, &QPushButton::clicked, this, &SliceOptionsWindow::ReversePages);
  connect(pages_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
    pages_arranged_ = true;
    emit Changed();
  });
  // Toggling natural order drops any hand-made arrangement and relists the pages by the new rule.
  connect(natural_order_, &QCheckBox::toggled, this, [this] {
    pages_arranged_ = false;
    ListPages(Options().Ordered(files_));
  });
  connect(stitch_, &QGroupBox::toggled, pages, &QWidget::setEnabled);
  // The page order only matters when stitching, so the group follows the stitching box from the
  // start.
  pages->setEnabled(stitch_->isChecked());
  BuildPublishGroups();
  // By keyboard the controls follow one another as they are laid out, top
  // to bottom: the page order after the stitching, the publishing groups
  // after the overlap, Close last.
  QWidget* chain[] = {fit_width_,     pages_,     natural,
                      reverse,        overlap_,   preset_list_,
                      max_width_,     max_size_,  max_total_,
                      pad_,           crop_,      pack_list_,
                      pack_only_,     dpi_,       paper_list_,
                      poster_across_, landscape_, Child<QPushButton>(this, "按钮_关闭")};
  // Each control in the chain tabs to the next one.
  for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
  // StrongFocus means these boxes do not take focus from the wheel. The filter therefore sees them
  // unfocused until clicked or tabbed to.
  for (QWidget* box : content_->findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractSpinBox*>(box) == nullptr && qobject_cast<QComboBox*>(box) == nullptr)
      continue;
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
  }
}

bool SliceOptionsWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QWidget*>(watched);
  // The wheel event goes to the window's vertical scroll bar and is consumed, so the box's value
  // stays as it was.
  if (event->type() == QEvent::Wheel && box != nullptr && !box->hasFocus()) {
    QCoreApplication::sendEvent(scroller_->verticalScrollBar(), event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Takes the controls' preferred size, leaves room for scroll bars, and fits it within the
// available area. For example, wanted 400×900 in 1920×800 gives room 1904×752. The height
// overflows, so the width grows by the bar's extent, say to 416, and the result is 416×752.
QSize SliceOptionsWindow::FittedSize(const QRect& available) const {
  QSize wanted = content_->sizeHint();
  // Room for a scroll bar where one will show.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QSize room = available.size() - QSize(16, 48);  // the window manager's frame
  if (wanted.height() > room.height()) wanted.rwidth() += bar;
  if (wanted.width() > room.width()) wanted.rheight() += bar;
  // The window is never made smaller than 200×150.
  return wanted.boundedTo(room).expandedTo(QSize(200, 150));
}

void SliceOptionsWindow::SetFiles(const std::vector<std::string>& files) {
  files_ = files;
  // New files start from the rule-based order, so an arrangement of the old files is dropped.
  pages_arranged_ = false;
  ListPages(Options().Ordered(files_));
}

void SliceOptionsWindow::ListPages(const std::vector<std::string>& order) {
  // While the list is rebuilt, none of the model's signals fire, rowsMoved included, so the
  // rebuild is not taken as the user's arrangement.
  const QSignalBlocker quiet(pages_->model());
  pages_->clear();
  for (const std::string& file : order) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));
    QImageReader reader(path);
    // Only the image header is read for the size. setScaledSize then decodes straight at icon
    // size: 800×3000 scales to 10×40.
    const QSize size = reader.size();
    // For an unreadable file the item shows only its name, and it gets no icon when reading fails.
    if (size.isValid())
      reader.setScaledSize(size.scaled(kPageIcon, kPageIcon, Qt::KeepAspectRatio));
    const QImage small = reader.read();
    auto* item = new QListWidgetItem(pages_);
    item->setText(size.isValid() ? QStringLiteral("%1 — %2 × %3")
                                       .arg(QFileInfo(path).fileName())
                                       .arg(size.width())
                                       .arg(size.height())
                                 : QFileInfo(path).fileName());
    if (!small.isNull()) item->setIcon(QIcon(QPixmap::fromImage(small)));
    // The full path is kept as the item's data; ListedPages reads it back, so the order does not
    // depend on the shown text.
    item->setData(Qt::UserRole, QByteArray::fromStdString(file));
    item->setToolTip(path);
  }
}

std::vector<std::string> SliceOptionsWindow::ListedPages() const {
  std::vector<std::string> order;
  for (int i = 0; i < pages_->count(); ++i)
    order.push_back(pages_->item(i)->data(Qt::UserRole).toByteArray().toStdString());
  return order;
}

void SliceOptionsWindow::SortPagesNaturally() {
  // The natural order is computed without ticking the check box, and the result is marked as the
  // user's arrangement, so Options() carries it.
  SliceOptions natural = Options();
  natural.page_order.clear();
  natural.natural_order = true;
  ListPages(natural.Ordered(files_));
  pages_arranged_ = true;
  emit Changed();
}

void SliceOptionsWindow::ReversePages() {
  // Reverses the order as currently listed, whether it came from a rule or a drag.
  std::vector<std::string> order = ListedPages();
  std::reverse(order.begin(), order.end());
  ListPages(order);
  pages_arranged_ = true;
  emit Changed();
}

SliceOptionsWindow::~SliceOptionsWindow() = default;

SliceOptions SliceOptionsWindow::Options() const {
  SliceOptions o;
  o.smart = smart_->isChecked();
  o.sensitivity = sensitivity_->value();
  o.range = range_->value();
  o.margin = margin_->value();
  o.stitch = stitch_->isChecked();
  o.natural_order = natural_order_->isChecked();
  o.fit_width = fit_width_->value();
  o.overlap = overlap_->value();
  // Without an arrangement the page order stays empty, so FillRequest falls back to the natural or
  // loaded order.
  if (pages_arranged_) o.page_order = ListedPages();
  ReadPublish(o);
  return o;
}

void SliceOptionsWindow::SetOptions(const SliceOptions& o) {
  {
    // Blocking keeps the controls quiet, so Changed fires once at the end rather than once per
    // control. It also silences the natural-order relisting, which is why the list is rebuilt
    // below.
    const QSignalBlocker blockers[] = {QSignalBlocker(smart_),     QSignalBlocker(sensitivity_),
                                       QSignalBlocker(range_),     QSignalBlocker(margin_),
                                       QSignalBlocker(stitch_),    QSignalBlocker(natural_order_),
                                       QSignalBlocker(fit_width_), QSignalBlocker(overlap_)};
    smart_->setChecked(o.smart);
    sensitivity_->setValue(o.sensitivity);
    range_->setValue(o.range);
    margin_->setValue(o.margin);
    stitch_->setChecked(o.stitch);
    natural_order_->setChecked(o.natural_order);
    fit_width_->setValue(o.fit_width);
    overlap_->setValue(o.overlap);
    WritePublish(o);
  }
  // A non-empty page order is taken as the user's arrangement and listed as given.
  pages_arranged_ = !o.page_order.empty();
  ListPages(pages_arranged_ ? o.page_order : o.Ordered(files_));
  emit Changed();
}

void SliceOptionsWindow::keyPressEvent(QKeyEvent* event) {
  // Escape closes the tool window rather than passing the key on.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tamberlo::app
