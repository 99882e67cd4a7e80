// Creation of the main window, its layout pass, the About window and the
// window's own events.
#include "app/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "app/about_window.h"
#include "app/layout.h"
#include "app/platform.h"
#include "app/preview_canvas.h"
#include "app/progress_window.h"
#include "app/start_up.h"
#include "app/toolkit.h"
#include "ui_main_window.h"

// The pictures are compiled into the library; a static library must ask
// for them to be registered.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace tamberlo::app {

namespace {

constexpr QRgb kGreyText = qRgb(0x80, 0x80, 0x80);

template <typename T>
T* Find(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(QString::fromUtf8(name));
  if (control == nullptr)
    FatalError(std::nullopt, QCoreApplication::translate("Tamberlo", "载入启动窗口失败"));
  return control;
}

void SetTextColour(QWidget* control, QRgb colour) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, colour);
  control->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(SharedState& state, QWidget* parent)
    : QWidget(parent), state_(state), ui_(std::make_unique<Ui::MainWindowForm>()) {
  InitResources();
  ui_->setupUi(this);
  ResolveControls();
  CompleteDescription();
  BindEvents();

  ask_for_images = [](QWidget* owner, const QString& title, const QString& filter) {
    return AskForImages(owner, title, filter);
  };
  browse_for_folder = [](QWidget* owner, const QString& title) {
    return BrowseForFolder(owner, title);
  };
  open_folder = [](const QString& folder) { OpenFolder(folder); };
  wait_between_slices = [] { WaitProcessingEvents(10); };
}

MainWindow::~MainWindow() = default;

void MainWindow::ResolveControls() {
#define TAMBERLO_FIND(type, name) c_.name = Find<type>(this, #name)
  TAMBERLO_FIND(QCheckBox, 选择框_导出原目录);
  TAMBERLO_FIND(QPushButton, 按钮_载入图片);
  TAMBERLO_FIND(QPushButton, 按钮_保存);
  TAMBERLO_FIND(QComboBox, 组合框_文件类型);
  TAMBERLO_FIND(QComboBox, 组合框_JPG品质);
  TAMBERLO_FIND(QPushButton, 按钮_关于);
  TAMBERLO_FIND(QCheckBox, 选择框_垂直镜像);
  TAMBERLO_FIND(QCheckBox, 选择框_水平镜像);
  TAMBERLO_FIND(EditBox, 编辑框_旋转角度);
  TAMBERLO_FIND(QCheckBox, 选择框_黑白图片);
  TAMBERLO_FIND(QCheckBox, 选择框_位图处理);
  TAMBERLO_FIND(QCheckBox, 选择框_切线预览);
  TAMBERLO_FIND(QLabel, 标签_关于);
  TAMBERLO_FIND(QCheckBox, 选择框_垂直划分);
  TAMBERLO_FIND(QGroupBox, 分组框_横向分隔);
  TAMBERLO_FIND(EditBox, 编辑框_横向切片像素);
  TAMBERLO_FIND(EditBox, 编辑框_横向切片数量);
  TAMBERLO_FIND(QRadioButton, 单选框_横向切片像素);
  TAMBERLO_FIND(QRadioButton, 单选框_横向切片数量);
  TAMBERLO_FIND(QCheckBox, 选择框_水平划分);
  TAMBERLO_FIND(QGroupBox, 分组框_纵向分隔);
  TAMBERLO_FIND(EditBox, 编辑框_纵向切片像素);
  TAMBERLO_FIND(EditBox, 编辑框_纵向切片数量);
  TAMBERLO_FIND(QRadioButton, 单选框_纵向切片像素);
  TAMBERLO_FIND(QRadioButton, 单选框_纵向切片数量);
  TAMBERLO_FIND(QGroupBox, 分组框_划分切片);
  TAMBERLO_FIND(PreviewCanvas, 画板_展示);
  TAMBERLO_FIND(QLabel, 标签_图片信息);
  TAMBERLO_FIND(QGroupBox, 分组框_位图处理);
  TAMBERLO_FIND(QCheckBox, 选择框_旋转图片);
  TAMBERLO_FIND(QLabel, 标签_导出设置);
#undef TAMBERLO_FIND

  // The two controls without a face.
  c_.拖放对象_载入 = new FileDropTarget(this, this);
  c_.拖放对象_载入->setObjectName(QStringLiteral("拖放对象_载入"));
  c_.时钟_划分切片 = new PeriodTimer(this);
  c_.时钟_划分切片->setObjectName(QStringLiteral("时钟_划分切片"));
}

// What the form file cannot say: item values, fonts, colours, the stacking
// order and the background.
void MainWindow::CompleteDescription() {
  watermark_ = QPixmap(QStringLiteral(":/watermark_window.png"));

  // Where two controls overlap, the one described first lies above.
  const QList<QWidget*> in_description_order = {
      c_.选择框_导出原目录,   c_.按钮_载入图片,       c_.按钮_保存,
      c_.组合框_文件类型,     c_.组合框_JPG品质,      c_.按钮_关于,
      c_.选择框_垂直镜像,     c_.选择框_水平镜像,     c_.编辑框_旋转角度,
      c_.选择框_黑白图片,     c_.选择框_位图处理,     c_.选择框_切线预览,
      c_.标签_关于,           c_.选择框_垂直划分,     c_.分组框_横向分隔,
      c_.编辑框_横向切片像素, c_.编辑框_横向切片数量, c_.单选框_横向切片像素,
      c_.单选框_横向切片数量, c_.选择框_水平划分,     c_.分组框_纵向分隔,
      c_.编辑框_纵向切片像素, c_.编辑框_纵向切片数量, c_.单选框_纵向切片像素,
      c_.单选框_纵向切片数量, c_.分组框_划分切片,     c_.画板_展示,
      c_.标签_图片信息,       c_.分组框_位图处理,     c_.选择框_旋转图片,
      c_.标签_导出设置};
  for (QWidget* control : in_description_order) control->lower();

  for (int i = 0; i < c_.组合框_JPG品质->count(); ++i) {
    c_.组合框_JPG品质->setItemData(i, c_.组合框_JPG品质->itemText(i).toInt());
  }
  for (QComboBox* list : {c_.组合框_文件类型, c_.组合框_JPG品质}) {
    list->setMaxVisibleItems(10);  // a list of at least 160 pixels
    list->setMinimumContentsLength(0);
    // 45 pixels wide: a narrow arrow leaves room for "100".
    list->setStyleSheet(
        QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; }"
                       "QComboBox::drop-down { width: 12px; }"));
  }

  QFont about_font = c_.按钮_关于->font();
  about_font.setPixelSize(12);
  about_font.setWeight(QFont::Normal);
  c_.按钮_关于->setFont(about_font);

  c_.标签_导出设置->setAutoFillBackground(true);  // a plain label: face colour behind it
  SetTextColour(c_.标签_关于, kGreyText);
  SetTextColour(c_.标签_图片信息, kGreyText);

  // The angle box: no border, face-coloured background, right-aligned.
  QPalette angle = c_.编辑框_旋转角度->palette();
  angle.setColor(QPalette::Base, angle.color(QPalette::Window));
  c_.编辑框_旋转角度->setPalette(angle);
  c_.编辑框_旋转角度->setAutoFillBackground(true);

  // The canvas: the watermark tiled on black.
  c_.画板_展示->SetPictureMode(preview::kPictureTiled);
}

void MainWindow::BindEvents() {
  connect(c_.按钮_载入图片, &QPushButton::clicked, this, &MainWindow::OpenCommand);
  connect(c_.按钮_保存, &QPushButton::clicked, this, &MainWindow::ExportSlices);
  connect(c_.组合框_文件类型, &QComboBox::activated, this, &MainWindow::ApplyQualityEnableRule);
  connect(c_.按钮_关于, &QPushButton::clicked, this, &MainWindow::ToggleAbout);
  for (QCheckBox* box :
       {c_.选择框_垂直镜像, c_.选择框_水平镜像, c_.选择框_黑白图片, c_.选择框_旋转图片}) {
    connect(box, &QCheckBox::clicked, this, &MainWindow::RedrawPreview);
  }
  connect(c_.编辑框_旋转角度, &EditBox::Changed, this, &MainWindow::OnAngleChanged);
  connect(c_.编辑框_旋转角度, &EditBox::KeyPressed, this, &MainWindow::OnAngleKey);
  connect(c_.选择框_切线预览, &QCheckBox::clicked, this, &MainWindow::OnCutPreviewClicked);
  connect(c_.拖放对象_载入, &FileDropTarget::FilesDropped, this, &MainWindow::DropCommand);
  connect(c_.时钟_划分切片, &PeriodTimer::Tick, this, &MainWindow::OnRedrawTimer);
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(c_.选择框_垂直划分),
                                  static_cast<QAbstractButton*>(c_.选择框_水平划分),
                                  static_cast<QAbstractButton*>(c_.单选框_横向切片像素),
                                  static_cast<QAbstractButton*>(c_.单选框_横向切片数量),
                                  static_cast<QAbstractButton*>(c_.单选框_纵向切片像素),
                                  static_cast<QAbstractButton*>(c_.单选框_纵向切片数量)}) {
    connect(button, &QAbstractButton::clicked, this, &MainWindow::UpdateEnableStates);
  }
  for (Direction d : {Direction::kRows, Direction::kColumns}) {
    connect(CountBox(d), &EditBox::Changed, this, [this, d] { OnCountBoxChanged(d); });
    connect(CountBox(d), &EditBox::KeyPressed, this, [this, d](int key) { OnCountBoxKey(d, key); });
    connect(PixelBox(d), &EditBox::Changed, this, [this, d] { OnPixelBoxChanged(d); });
  }
}

void MainWindow::OnMainWindowCreated() {
  setWindowTitle(QStringLiteral("Tamberlo 0.1"));
  c_.画板_展示->SetBackgroundPicture(
      preview::PictureFromImage(QImage(QStringLiteral(":/watermark_canvas.png"))));
  UpdateEnableStates();
  // The drop target watches the whole window from its creation on.
}

QSize MainWindow::OuterSize() const { return size().grownBy(FrameMargins(this)); }

void MainWindow::LayoutMainWindow() {
  const QSize outer = OuterSize();
  LayoutInputs in;
  in.group_width = c_.分组框_划分切片->width();
  in.about_width = c_.按钮_关于->width();
  in.credits_width = c_.标签_关于->width();
  in.canvas_top = c_.画板_展示->y();
  const MainLayout at = ComputeMainLayout(outer.width(), outer.height(), in);

  c_.分组框_划分切片->move(at.group_left, c_.分组框_划分切片->y());
  c_.按钮_关于->move(at.about_left, c_.按钮_关于->y());
  c_.标签_关于->move(at.credits_left, c_.标签_关于->y());
  // Sizes below zero show as empty controls.
  c_.画板_展示->resize(std::max(0, at.canvas_width), std::max(0, at.canvas_height));
  c_.标签_图片信息->setGeometry(at.info_left, at.info_top, std::max(0, at.info_width),
                                c_.标签_图片信息->height());
  RedrawPreview();
}

void MainWindow::ToggleAbout() {
  if (About() != nullptr) {
    about_->close();
    return;
  }
  about_ = new AboutWindow(this);
  OnAboutCreated();
  about_->show();
}

void MainWindow::OnAboutCreated() {
  if (!about_) return;
  const QSize outer = about_->size();
  about_->setParent(c_.画板_展示);  // a child from now on: clipped by the canvas
  about_->setAttribute(Qt::WA_DeleteOnClose);
  about_->setGeometry(QRect(QPoint(5, 5), outer));
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.drawTiledPixmap(rect(), watermark_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The pass before the window is first shown is made by its loader; Qt
  // delivers the pending resize of a hidden window once more at show time.
  if (isVisible()) LayoutMainWindow();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Closing the window during an export aborts the run; the window closes
// when the run has ended, without opening the output folder.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (export_running_) {
    close_after_run_ = true;
    Abort();
    event->ignore();
    return;
  }
  if (progress_) progress_->close();
  if (About() != nullptr) about_->close();
  QWidget::closeEvent(event);
}

}  // namespace tamberlo::app
