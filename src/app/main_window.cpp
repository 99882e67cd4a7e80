// Creation of the main window and its controllers, its layout pass, the
// About window, the window's own events, and the controllers' commands.
#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include "app/about_window.h"
#include "app/cut_editor.h"
#include "app/export_controller.h"
#include "app/guidance.h"
#include "app/intake_controller.h"
#include "app/language.h"
#include "app/layout.h"
#include "app/page_scroll.h"
#include "app/platform.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/progress_window.h"
#include "app/publish_options.h"
#include "app/remembered_settings.h"
#include "app/screen_fit.h"
#include "app/settings_panel.h"
#include "app/start_up.h"
#include "app/toolkit.h"
#include "export/formats.h"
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
  tops_ = {c_.about_button->y(), c_.credits_label->y(), c_.settings_group->y(), c_.canvas->y()};
  page_scroll_ = new PageScroll(this, kMinimumSize.height(), [this] { LayoutMainWindow(); });
  // A control given the focus by the keyboard is scrolled into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == nullptr || !isAncestorOf(now)) return;
    const QPoint at = now->mapTo(this, QPoint(0, page_scroll_->Offset()));
    page_scroll_->Reveal(QRect(at, now->size()));
  });
  CompleteDescription();

  ask_for_images = [](QWidget* owner, const QString& title, const QString& filter,
                      const QString& folder) { return AskForImages(owner, title, filter, folder); };
  browse_for_folder = [](QWidget* owner, const QString& title, const QString& folder) {
    return BrowseForFolder(owner, title, folder);
  };
  ask_yes_no = [](QWidget* owner, const QString& question) { return AskYesNo(owner, question); };
  open_folder = [](const QString& folder) { return OpenFolder(folder); };
  frame_margins = [this] { return FrameMargins(this); };
  wait_between_slices = [] {};
  MakeControllers();
}

MainWindow::~MainWindow() = default;

void MainWindow::MakeControllers() {
  preview_ = std::make_unique<PreviewController>(*this, c_, state_);
  panel_ = std::make_unique<SettingsPanel>(c_, state_, *preview_);
  intake_ = std::make_unique<IntakeController>(*this, c_, state_, *this, *preview_, *panel_);
  export_ = std::make_unique<ExportController>(*this, c_, state_, *this, *intake_, *preview_);
  cut_editor_ = std::make_unique<CutEditor>(*this, c_, *this, *preview_);
  intake_->SetReplaceCheck([this] { return cut_editor_->MayReplaceFiles(); });
  connect(preview_.get(), &PreviewController::SliceOptionsChanged, this,
          &MainWindow::OnSliceOptionsChanged);
  connect(preview_.get(), &PreviewController::PresetChosen, this, &MainWindow::OnPresetChosen);
  connect(intake_.get(), &IntakeController::DragChanged, this, qOverload<>(&QWidget::update));
  connect(panel_.get(), &SettingsPanel::SeveralImagesNoteChanged, intake_.get(),
          &IntakeController::WriteImageInfo);
  connect(c_.about_button, &QPushButton::clicked, this, &MainWindow::ToggleAbout);
  connect(c_.canvas, &PreviewCanvas::MenuAsked, this, &MainWindow::ShowCanvasMenu);
  AddShortcuts();
  AddCommandKeys();
}

// The slice options changed: the stitched or shaped size may have with
// them, and the preset or container the information line names.
void MainWindow::OnSliceOptionsChanged() {
  panel_->RecomputeDivision();  // redraws soon
  intake_->WriteImageInfo();
}

// A preset chosen: the panel takes its format, rows and columns.
void MainWindow::OnPresetChosen(const QString& name) {
  const exporter::Preset* preset = exporter::FindPreset(name.toStdString());
  if (preset == nullptr) return;
  FillPanelFromPreset(c_, *preset);
  panel_->ApplyQualityEnableRule();
  panel_->UpdateEnableStates();  // recomputes the division
  intake_->WriteImageInfo();
}

void MainWindow::ResolveControls() {
#define TAMBERLO_FIND(type, member, name) c_.member = Find<type>(this, name)
  TAMBERLO_FIND(QCheckBox, to_source_folder, "选择框_导出原目录");
  TAMBERLO_FIND(QPushButton, import_button, "按钮_载入图片");
  TAMBERLO_FIND(QPushButton, export_button, "按钮_保存");
  TAMBERLO_FIND(QComboBox, format_list, "组合框_文件类型");
  TAMBERLO_FIND(QComboBox, quality_list, "组合框_JPG品质");
  TAMBERLO_FIND(QPushButton, about_button, "按钮_关于");
  TAMBERLO_FIND(QCheckBox, mirror_vertical, "选择框_垂直镜像");
  TAMBERLO_FIND(QCheckBox, mirror_horizontal, "选择框_水平镜像");
  TAMBERLO_FIND(EditBox, angle_box, "编辑框_旋转角度");
  TAMBERLO_FIND(QCheckBox, grey, "选择框_黑白图片");
  TAMBERLO_FIND(QCheckBox, bitmap_processing, "选择框_位图处理");
  TAMBERLO_FIND(QCheckBox, cut_preview, "选择框_切线预览");
  TAMBERLO_FIND(QLabel, credits_label, "标签_关于");
  TAMBERLO_FIND(QCheckBox, cut_columns, "选择框_垂直划分");
  TAMBERLO_FIND(QGroupBox, columns_group, "分组框_横向分隔");
  TAMBERLO_FIND(EditBox, column_pixels_box, "编辑框_横向切片像素");
  TAMBERLO_FIND(EditBox, column_count_box, "编辑框_横向切片数量");
  TAMBERLO_FIND(QRadioButton, column_pixels_radio, "单选框_横向切片像素");
  TAMBERLO_FIND(QRadioButton, column_count_radio, "单选框_横向切片数量");
  TAMBERLO_FIND(QCheckBox, cut_rows, "选择框_水平划分");
  TAMBERLO_FIND(QGroupBox, rows_group, "分组框_纵向分隔");
  TAMBERLO_FIND(EditBox, row_pixels_box, "编辑框_纵向切片像素");
  TAMBERLO_FIND(EditBox, row_count_box, "编辑框_纵向切片数量");
  TAMBERLO_FIND(QRadioButton, row_pixels_radio, "单选框_纵向切片像素");
  TAMBERLO_FIND(QRadioButton, row_count_radio, "单选框_纵向切片数量");
  TAMBERLO_FIND(QGroupBox, settings_group, "分组框_划分切片");
  TAMBERLO_FIND(PreviewCanvas, canvas, "画板_展示");
  TAMBERLO_FIND(QLabel, info_line, "标签_图片信息");
  TAMBERLO_FIND(QGroupBox, bitmap_group, "分组框_位图处理");
  TAMBERLO_FIND(QCheckBox, rotate, "选择框_旋转图片");
  TAMBERLO_FIND(QLabel, export_settings_label, "标签_导出设置");
#undef TAMBERLO_FIND

  // The two controls without a face.
  c_.drop_target = new FileDropTarget(this, this);
  c_.drop_target->setObjectName(QStringLiteral("拖放对象_载入"));
  c_.redraw_timer = new PeriodTimer(this);
  c_.redraw_timer->setObjectName(QStringLiteral("时钟_划分切片"));
}

// What the form file cannot say: item values, fonts, colours, the stacking
// order and the background.
void MainWindow::CompleteDescription() {
  watermark_ = QPixmap(LanguagePicture(QStringLiteral("watermark_window.png")));

  // Where two controls overlap, the one described first lies above.
  const QList<QWidget*> in_description_order = {c_.to_source_folder,
                                                c_.import_button,
                                                c_.export_button,
                                                c_.format_list,
                                                c_.quality_list,
                                                c_.about_button,
                                                c_.mirror_vertical,
                                                c_.mirror_horizontal,
                                                c_.angle_box,
                                                c_.grey,
                                                c_.bitmap_processing,
                                                c_.cut_preview,
                                                c_.credits_label,
                                                c_.cut_columns,
                                                c_.columns_group,
                                                c_.column_pixels_box,
                                                c_.column_count_box,
                                                c_.column_pixels_radio,
                                                c_.column_count_radio,
                                                c_.cut_rows,
                                                c_.rows_group,
                                                c_.row_pixels_box,
                                                c_.row_count_box,
                                                c_.row_pixels_radio,
                                                c_.row_count_radio,
                                                c_.settings_group,
                                                c_.canvas,
                                                c_.info_line,
                                                c_.bitmap_group,
                                                c_.rotate,
                                                c_.export_settings_label};
  for (QWidget* control : in_description_order) control->lower();

  for (int i = 0; i < c_.quality_list->count(); ++i) {
    c_.quality_list->setItemData(i, c_.quality_list->itemText(i).toInt());
  }
  for (QComboBox* list : {c_.format_list, c_.quality_list}) {
    list->setMaxVisibleItems(10);  // a list of at least 160 pixels
    list->setMinimumContentsLength(0);
    // 45 pixels wide: a narrow arrow leaves room for "100".
    list->setStyleSheet(
        QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; }"
                       "QComboBox::drop-down { width: 12px; }"));
  }

  QFont about_font = c_.about_button->font();
  about_font.setPixelSize(12);
  about_font.setWeight(QFont::Normal);
  c_.about_button->setFont(about_font);

  c_.export_settings_label->setAutoFillBackground(true);  // a plain label: face colour behind it
  SetTextColour(c_.credits_label, kGreyText);
  SetTextColour(c_.info_line, kGreyText);

  // The angle box: no border, face-coloured background, right-aligned.
  QPalette angle = c_.angle_box->palette();
  angle.setColor(QPalette::Base, angle.color(QPalette::Window));
  c_.angle_box->setPalette(angle);
  c_.angle_box->setAutoFillBackground(true);

  // Captions spaced for a control between their words keep the room
  // under the English texts' proportional font.
  if (InstalledUiLanguage() == UiLanguage::kEnglish) {
    c_.export_settings_label->setText(KeepGapsOfFixedLayout(
        c_.export_settings_label->text(), c_.export_settings_label->fontMetrics()));
    c_.rotate->setText(KeepGapsOfFixedLayout(c_.rotate->text(), c_.rotate->fontMetrics()));
  }

  AddTooltips(c_);
  SetVisualTabOrder(c_);

  // The canvas: the watermark tiled on black.
  c_.canvas->SetPictureMode(preview::kPictureTiled);
}

void MainWindow::OnMainWindowCreated() {
  frame_at_creation_ = frame_margins();
  frame_seen_ = frame_at_creation_;
  page_scroll_->SetPageHeight(height());  // a low window scrolls the start-up layout
  setWindowTitle(QStringLiteral("Tamberlo 0.1"));
  FitMinimumToScreen();
  // The result of an export names its folder: it can be selected and copied.
  c_.info_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
  c_.canvas->SetBackgroundPicture(preview::PictureFromImage(
      QPixmap(LanguagePicture(QStringLiteral("watermark_canvas.png"))).toImage()));
  // Formats beyond the list's ten items follow them, in the table's order.
  for (size_t i = exporter::kListSize; i < kit::kFormatCount; ++i) {
    c_.format_list->addItem(QString::fromLatin1(kit::kFormatTable[i].text));
  }
  // Values remembered from the last run, when the user asked for that.
  if (SliceOptions options; RememberSettings() && RestoreSettings(c_, &options)) {
    preview_->SetSliceOptions(options);
    panel_->ApplyQualityEnableRule();
  }
  panel_->UpdateEnableStates();
  // The drop target watches the whole window from its creation on.
}

// The minimum size never exceeds the screen's available area (a small
// screen, or a large scale), so the whole window, caption included, fits.
void MainWindow::FitMinimumToScreen() {
  QScreen* on = screen();
  setMinimumSize(on == nullptr
                     ? kMinimumSize
                     : MinimumOnScreen(kMinimumSize, frame_margins(), on->availableGeometry()));
}

QSize MainWindow::OuterSize() const { return size().grownBy(frame_at_creation_); }

// The controls are laid out on the page (the client area, or a taller one
// on a short screen; page_scroll.h) and moved up by its scroll offset.
void MainWindow::LayoutMainWindow() {
  const QSize page = page_scroll_->Page(size());
  page_scroll_->Fit(size());
  const int up = page_scroll_->Offset();
  const QSize outer = page.grownBy(frame_at_creation_);
  LayoutInputs in;
  in.group_width = c_.settings_group->width();
  in.about_width = c_.about_button->width();
  in.credits_width = c_.credits_label->width();
  in.canvas_top = tops_.canvas;
  const MainLayout at = ComputeMainLayout(outer.width(), outer.height(), in);

  c_.settings_group->move(at.group_left, tops_.group - up);
  c_.about_button->move(at.about_left, tops_.about - up);
  c_.credits_label->move(at.credits_left, tops_.credits - up);
  // Sizes below zero show as empty controls.
  c_.canvas->move(c_.canvas->x(), tops_.canvas - up);
  c_.canvas->resize(std::max(0, at.canvas_width), std::max(0, at.canvas_height));
  c_.info_line->setGeometry(at.info_left, at.info_top - up, std::max(0, at.info_width),
                            c_.info_line->height());
  preview_->RedrawPreview();
}

void MainWindow::ToggleAbout() {
  if (About() != nullptr) {
    about_->close();
    return;
  }
  about_ = new AboutWindow(this);
  OnAboutCreated();
  about_->show();
  // The About window takes the focus, so that Esc closes it and not the
  // main window.
  about_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::OnAboutCreated() {
  if (!about_) return;
  const QSize outer = about_->size();
  about_->setParent(c_.canvas);  // a child from now on: clipped by the canvas
  about_->setAttribute(Qt::WA_DeleteOnClose);
  about_->setGeometry(QRect(QPoint(5, 5), outer));
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.drawTiledPixmap(rect(), watermark_);
  if (intake_->DraggedFiles() > 0) {
    // Files over the window: a frame in the canvas's pen colour.
    painter.setPen(QPen(QColor(0, 136, 255), 4));
    painter.drawRect(rect().adjusted(2, 2, -2, -2));
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitMinimumToScreen();  // the screen is known for certain now
  for (int after : {200, 1000}) QTimer::singleShot(after, this, &MainWindow::KeepFrameOnScreen);
}

// A window manager frames the window after it is shown, and tells the
// frame without an event: it is looked at again shortly after. A window
// that does not fit with its frame is bounded and placed again, so its
// caption stays on the screen.
void MainWindow::KeepFrameOnScreen() {
  const QMargins frame = frame_margins();
  if (frame == frame_seen_ || !isVisible() || isMaximized() || isFullScreen()) return;
  frame_seen_ = frame;
  FitMinimumToScreen();
  if (QScreen* on = screen(); on != nullptr && !on->availableGeometry().contains(frameGeometry()))
    PlaceOnScreen(this);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The pass before the window is first shown is made by its loader; Qt
  // delivers the pending resize of a hidden window once more at show time.
  if (isVisible()) LayoutMainWindow();
}

// On a short screen the wheel scrolls the controls (where no control
// under the pointer takes it).
void MainWindow::wheelEvent(QWheelEvent* event) {
  if (!page_scroll_->Wheel(event)) QWidget::wheelEvent(event);
}

// Esc aborts an export under way, as the abort button does; else it closes
// the window.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (export_->Running()) {
      export_->Abort();
    } else {
      close();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

// Closing the window during an export asks first; yes aborts the run and
// the window closes when the run has ended, without opening the output
// folder.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (export_->Running()) {
    event->ignore();
    if (!ask_yes_no(this,
                    QCoreApplication::translate("Tamberlo", "正在导出切片。中止导出并退出吗？")))
      return;
    if (export_->Running()) {
      export_->CloseAfterRun();
    } else {  // the run ended while the question was asked
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return;
  }
  if (ProgressWindow* progress = export_->Progress()) progress->close();
  if (About() != nullptr) about_->close();
  if (RememberSettings()) SaveSettings(c_, preview_->CurrentSliceOptions());
  QWidget::closeEvent(event);
}

void MainWindow::RecomputeDivision() { panel_->RecomputeDivision(); }
void MainWindow::OpenCommand() { intake_->OpenCommand(); }
void MainWindow::LoadImageList(const QStringList& paths) { intake_->LoadImageList(paths); }
bool MainWindow::Loading() const { return intake_->Loading(); }
void MainWindow::RedrawPreview() { preview_->RedrawPreview(); }
int MainWindow::RedrawCount() const { return preview_->RedrawCount(); }
void MainWindow::SetActualSize(bool on) { preview_->SetActualSize(on); }
bool MainWindow::ActualSize() const { return preview_->ActualSize(); }
void MainWindow::ScrollView(QPoint by) { preview_->ScrollView(by); }
QPoint MainWindow::ViewOrigin() const { return preview_->ViewOrigin(); }
void MainWindow::ShowSlices() { preview_->ShowSlices(); }
SlicesWindow* MainWindow::Slices() const { return preview_->Slices(); }
void MainWindow::ShowSliceOptions() { preview_->ShowSliceOptions(); }
SliceOptionsWindow* MainWindow::SliceOptionsShown() const { return preview_->SliceOptionsShown(); }
const SliceOptions& MainWindow::CurrentSliceOptions() const {
  return preview_->CurrentSliceOptions();
}
bool MainWindow::BuildingStrip() const { return preview_->BuildingStrip(); }
void MainWindow::ExportSlices() { export_->ExportSlices(); }
bool MainWindow::ExportRunning() const { return export_->Running(); }
ProgressWindow* MainWindow::Progress() const { return export_->Progress(); }
void MainWindow::OpenOutputFolder() { export_->OpenOutputFolder(); }

}  // namespace tamberlo::app
