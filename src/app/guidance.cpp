/*
 * Gives each control of the main window a translatable tooltip and chains the controls into one
 * tab order. Both functions only read the widget pointers from MainControls, so every control they
 * name must already exist when they are called.
 */
#include "app/guidance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/main_controls.h"
#include "app/toolkit.h"

namespace tamberlo::app {

void AddTooltips(const MainControls& c) {
  c.about_button->setToolTip(QCoreApplication::translate("Tamberlo", "关于本程序（再按一次关闭）"));
  c.cut_preview->setToolTip(QCoreApplication::translate(
      "Tamberlo", "在预览中画出切线、镜像和旋转，并列出文件名；取消后只显示原图"));
  c.cut_rows->setToolTip(
      QCoreApplication::translate("Tamberlo", "沿高度方向切成若干行（始终开启）"));
  c.cut_columns->setToolTip(
      QCoreApplication::translate("Tamberlo", "沿宽度方向切成若干列（始终开启）"));
  // One count text and one pixels text serve both rows and columns; the pixels text's %1 is filled
  // with the word for height or for width.
  const QString count = QCoreApplication::translate(
      "Tamberlo", "切片数量：1 及以上的整数；小于 1 时改为 1。方向键 ↑/↓ 加减 1");
  const QString pixels = QCoreApplication::translate(
      "Tamberlo", "每个切片的像素数：不大于图片的%1；切片数量随之按图片%1计算");
  c.row_count_radio->setToolTip(QCoreApplication::translate("Tamberlo", "按数量均匀切分高度"));
  c.row_count_box->setToolTip(count);
  c.row_pixels_radio->setToolTip(QCoreApplication::translate("Tamberlo", "按固定像素高度切分"));
  c.row_pixels_box->setToolTip(pixels.arg(QCoreApplication::translate("Tamberlo", "高度")));
  c.column_count_radio->setToolTip(QCoreApplication::translate("Tamberlo", "按数量均匀切分宽度"));
  c.column_count_box->setToolTip(count);
  c.column_pixels_radio->setToolTip(QCoreApplication::translate("Tamberlo", "按固定像素宽度切分"));
  c.column_pixels_box->setToolTip(pixels.arg(QCoreApplication::translate("Tamberlo", "宽度")));
  c.bitmap_processing->setToolTip(
      QCoreApplication::translate("Tamberlo", "对每个切片做镜像、旋转或黑白处理（始终开启）"));
  c.mirror_horizontal->setToolTip(QCoreApplication::translate("Tamberlo", "每个切片左右翻转"));
  c.mirror_vertical->setToolTip(QCoreApplication::translate("Tamberlo", "每个切片上下翻转"));
  c.rotate->setToolTip(QCoreApplication::translate("Tamberlo", "每个切片按右边的角度顺时针旋转"));
  // The angle's tooltip gives its range and says that only multiples of 90 rotate without loss.
  c.angle_box->setToolTip(QCoreApplication::translate(
      "Tamberlo",
      "旋转角度（度，顺时针）：-360 到 360；方向键 ↑/↓ 加减 1。90 的整数倍为无损旋转，"
      "其他角度会扩大画布并以黑色填充"));
  c.grey->setToolTip(QCoreApplication::translate("Tamberlo", "切片存为灰度图（预览中不显示）"));
  c.to_source_folder->setToolTip(QCoreApplication::translate(
      "Tamberlo", "切片写到各源文件所在的文件夹；不勾选时导出前选择文件夹"));
  c.import_button->setToolTip(
      QCoreApplication::translate("Tamberlo", "选择一个或多个图片文件；也可以把文件拖到窗口上"));
  c.export_button->setToolTip(
      QCoreApplication::translate("Tamberlo", "按当前设置切片并保存；预览画好后可用"));
  c.format_list->setToolTip(
      QCoreApplication::translate("Tamberlo", "切片的文件类型，也是切片文件的扩展名"));
  c.quality_list->setToolTip(QCoreApplication::translate(
      "Tamberlo", "JPG 和 WebP 的品质：1 到 100，越大越清晰、文件越大；其他类型不用它"));
}

void SetVisualTabOrder(const MainControls& c) {
  // The list runs in layout order, with rotate and its angle box placed between the two mirror
  // boxes.
  const QList<QWidget*> order = {c.about_button,      c.cut_preview,         c.cut_rows,
                                 c.row_count_radio,   c.row_count_box,       c.row_pixels_radio,
                                 c.row_pixels_box,    c.cut_columns,         c.column_count_radio,
                                 c.column_count_box,  c.column_pixels_radio, c.column_pixels_box,
                                 c.bitmap_processing, c.mirror_horizontal,   c.rotate,
                                 c.angle_box,         c.mirror_vertical,     c.grey,
                                 c.to_source_folder,  c.import_button,       c.export_button,
                                 c.format_list,       c.quality_list};
  // Each call links one widget to the next, so the 23 widgets form a single chain of 22 links; a
  // widget left out of the list keeps its default place in the tab order.
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace tamberlo::app
