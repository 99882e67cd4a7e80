#include "app/slice_options_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>

#include "ui_slice_options_window.h"

namespace tamberlo::app {

namespace {

template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

}  // namespace

void SliceOptions::FillRequest(exporter::SliceRequest& request) const {
  request.smart = {};
  if (smart) {
    request.smart.on = true;
    request.smart.sensitivity = sensitivity;
    if (range >= 0) request.smart.range = range;
    request.smart.margin = margin;
  }
  request.stitch = stitch;
  request.natural_order = stitch && natural_order;
  request.fit_width = stitch ? fit_width : 0;
  request.overlap = overlap;
}

exporter::WorkflowOptions SliceOptions::Workflow() const {
  exporter::SliceRequest request;
  FillRequest(request);
  return exporter::WorkflowOf(request, nullptr);
}

std::vector<std::string> SliceOptions::Ordered(const std::vector<std::string>& files) const {
  exporter::SliceRequest request;
  FillRequest(request);
  request.files = files;
  return exporter::OrderedFiles(request);
}

SliceOptionsWindow::SliceOptionsWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool), ui_(std::make_unique<Ui::SliceOptionsForm>()) {
  ui_->setupUi(this);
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
  return o;
}

void SliceOptionsWindow::SetOptions(const SliceOptions& o) {
  {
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
  }
  emit Changed();
}

void SliceOptionsWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tamberlo::app
