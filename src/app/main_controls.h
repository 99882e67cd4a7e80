// Every control of the main window, by the name the window description
// gives it, for the window and the controllers that work its controls.
#pragma once

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tamberlo::app {

class EditBox;
class FileDropTarget;
class PeriodTimer;
class PreviewCanvas;

// The comment after each member is its object name.
struct MainControls {
  QCheckBox* to_source_folder;        // 选择框_导出原目录
  QPushButton* import_button;         // 按钮_载入图片
  QPushButton* export_button;         // 按钮_保存
  QComboBox* format_list;             // 组合框_文件类型
  QComboBox* quality_list;            // 组合框_JPG品质
  QPushButton* about_button;          // 按钮_关于
  QCheckBox* mirror_vertical;         // 选择框_垂直镜像
  QCheckBox* mirror_horizontal;       // 选择框_水平镜像
  EditBox* angle_box;                 // 编辑框_旋转角度
  QCheckBox* grey;                    // 选择框_黑白图片
  QCheckBox* bitmap_processing;       // 选择框_位图处理
  QCheckBox* cut_preview;             // 选择框_切线预览
  QLabel* credits_label;              // 标签_关于
  FileDropTarget* drop_target;        // 拖放对象_载入
  PeriodTimer* redraw_timer;          // 时钟_划分切片
  QCheckBox* cut_columns;             // 选择框_垂直划分
  QGroupBox* columns_group;           // 分组框_横向分隔
  EditBox* column_pixels_box;         // 编辑框_横向切片像素
  EditBox* column_count_box;          // 编辑框_横向切片数量
  QRadioButton* column_pixels_radio;  // 单选框_横向切片像素
  QRadioButton* column_count_radio;   // 单选框_横向切片数量
  QCheckBox* cut_rows;                // 选择框_水平划分
  QGroupBox* rows_group;              // 分组框_纵向分隔
  EditBox* row_pixels_box;            // 编辑框_纵向切片像素
  EditBox* row_count_box;             // 编辑框_纵向切片数量
  QRadioButton* row_pixels_radio;     // 单选框_纵向切片像素
  QRadioButton* row_count_radio;      // 单选框_纵向切片数量
  QGroupBox* settings_group;          // 分组框_划分切片
  PreviewCanvas* canvas;              // 画板_展示
  QLabel* info_line;                  // 标签_图片信息
  QGroupBox* bitmap_group;            // 分组框_位图处理
  QCheckBox* rotate;                  // 选择框_旋转图片
  QLabel* export_settings_label;      // 标签_导出设置
};

}  // namespace tamberlo::app
