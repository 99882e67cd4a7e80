// Presets and packs: the slice options' publishing fields and how they fill
// the request (the preset first, the fields on top), the window's preset
// and pack groups, the settings panel written from a preset, and the
// refusals and notes in the window's words. The presets, pack kinds and
// papers are the core's tables; none is listed here. The presets'
// descriptions are shown as the core words them (English).
#include "app/publish_options.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>
#include <optional>

#include "app/slice_options_window.h"
#include "app/toolkit.h"
#include "export/formats.h"
#include "export/presets.h"
#include "export/size_budget.h"

namespace tamberlo::app {

namespace {

// Translates at run time, in the same context, the texts that are only marked with
// QT_TRANSLATE_NOOP below.
QString Translated(const char* text) { return QCoreApplication::translate("Tamberlo", text); }

// The pack list's item data: a kind of the core's, or these.
constexpr int kNoPack = -1;
// Both markers are negative, and ReadPublish takes any value of 0 or more as one of the core's
// pack kinds.
constexpr int kPosterPack = -2;

// Capitalises only the first letter of the core's paper name; an empty name stays empty.
QString PaperText(pack::Paper paper) {
  QString name = QString::fromLatin1(pack::PaperName(paper));
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name;
}

// A size budget applies only to lossy output whose format, with the write settings its quality
// gives, takes one.
bool TakesBudget(const exporter::SliceRequest& r) {
  return !r.lossless &&
         exporter::TakesSizeBudget(r.format, exporter::WriteSettingsOf(r.format, r.quality));
}

// A budget as the request holds it: nothing for an empty or unreadable text.
void SetBudget(const std::string& text, uint64_t& bytes, std::string& shown) {
  // Both are cleared first, so an unreadable text leaves no earlier budget in the request.
  bytes = 0;
  shown.clear();
  if (const std::optional<uint64_t> parsed = exporter::ParseByteSize(text)) {
    bytes = *parsed;
    shown = text;
  }
}

}  // namespace

// The pack's file extension in capitals, as the pack list, the note and the summary name it.
QString PackName(pack::PackKind kind) {
  return QString::fromLatin1(pack::PackExtension(kind)).toUpper();
}

// Does nothing when FindPreset finds no preset for the name, so the request keeps what it had.
void SliceOptions::ApplyPresetFirst(exporter::SliceRequest& request) const {
  if (const exporter::Preset* found = exporter::FindPreset(preset))
    exporter::ApplyPreset(*found, request);
}

void SliceOptions::FillPublish(exporter::SliceRequest& r) const {
  // The width is copied whatever it is; 0 is the box's "no resizing" value.
  r.shape.max_width = max_width;
  // Cropped or padded, as the command line takes --crop or --pad.
  if (r.shape.canvas != exporter::Canvas::kNone) {
    r.shape.crop = crop;
    // With crop on, or a pad text that does not parse, the request's pad stays as it was; Problem
    // reports the unparsed text.
    if (const auto colour = crop ? std::nullopt : exporter::ParsePadColour(pad)) {
      r.shape.pad = *colour;
      r.pad_text = pad;
    }
  }
  // As with a preset on the command line: a format that takes no budget
  // drops them.
  SetBudget(TakesBudget(r) ? max_size : std::string(), r.max_bytes, r.max_size_text);
  SetBudget(TakesBudget(r) ? max_total : std::string(), r.episode_bytes, r.episode_text);
  // Reset first, so no poster or pack from the request as it came remains.
  r.publish = exporter::PublishRequest();
  // A poster takes precedence over a pack when both are set.
  if (poster) {
    r.publish.poster = poster_across;
    r.publish.paper = paper;
    r.publish.landscape = landscape;
  } else if (pack) {
    r.publish.pack = *pack;
    // At 96, the dpi box's starting value, the request's dpi is left unset.
    if (*pack == pack::PackKind::kPdf && dpi != 96) r.publish.dpi = dpi;
  }
  // pack_only has no effect without a poster or a pack to keep.
  r.publish.pack_only = pack_only && (poster || pack);
}

// An empty text is no problem, as it means no limit; the pad text is checked only while crop is
// off, since FillPublish ignores it with crop on.
QString SliceOptions::Problem() const {
  if (!max_size.empty() && !exporter::ParseByteSize(max_size))
    return QCoreApplication::translate(
               "Tamberlo", "无法识别每个切片的大小上限“%1”：应写成 500K 或 2M 这样的大小")
        .arg(QString::fromStdString(max_size));
  if (!max_total.empty() && !exporter::ParseByteSize(max_total))
    return QCoreApplication::translate(
               "Tamberlo", "无法识别全部切片的大小上限“%1”：应写成 500K 或 20M 这样的大小")
        .arg(QString::fromStdString(max_total));
  if (!pad.empty() && !crop && !exporter::ParsePadColour(pad))
    return QCoreApplication::translate("Tamberlo",
                                       "无法识别填充颜色“%1”：应为 white、black 或 #RRGGBB")
        .arg(QString::fromStdString(pad));
  return {};
}

void FillPanelFromPreset(const MainControls& c, const exporter::Preset& preset) {
  // The format list moves to JPG only when the core's format table has it.
  if (const std::optional<int> jpeg = exporter::FormatIndexOf("jpg"))
    c.format_list->setCurrentIndex(*jpeg);
  // The boxes take the preset's values as they are: their handlers, which
  // would bound a pixel size by the picture (or make it -1 before one is
  // loaded), do not run; the recompute that follows links the other box.
  auto fill = [](QCheckBox* cut, QRadioButton* count_radio, EditBox* count_box,
                 QRadioButton* pixel_radio, EditBox* pixel_box, int32_t count, int32_t pixels) {
    // Only the two edit boxes are blocked; the check box and radio buttons still signal.
    const QSignalBlocker quiet_count(count_box), quiet_pixels(pixel_box);
    // A count wins over a pixel size; with neither above zero that direction is left as it was.
    // E.g. columns 0 and column_width 800 checks column cutting, picks the pixel radio and writes
    // 800.
    if (count > 0) {
      cut->setChecked(true);
      count_radio->setChecked(true);
      count_box->Write(count);
    } else if (pixels > 0) {
      cut->setChecked(true);
      pixel_radio->setChecked(true);
      pixel_box->Write(pixels);
    }
  };
  fill(c.cut_columns, c.column_count_radio, c.column_count_box, c.column_pixels_radio,
       c.column_pixels_box, preset.columns, preset.column_width);
  fill(c.cut_rows, c.row_count_radio, c.row_count_box, c.row_pixels_radio, c.row_pixels_box,
       preset.rows, preset.row_height);
}

// The options' own unreadable texts come first, then the core's validation; the known ties are
// told in the window's words, and any other failure by the core's reason.
QString RefusalOf(const SliceOptions& options, const exporter::SliceRequest& r) {
  if (QString problem = options.Problem(); !problem.isEmpty()) return problem;
  const Status valid = exporter::Validate(r);
  if (valid.ok()) return {};
  // The ties the window's controls can break, in their words.
  const exporter::PublishRequest& p = r.publish;
  // A poster prints the whole picture: it needs exactly one row and one column by count, no
  // hand-placed cuts, no smart cuts and no overlap.
  if (p.poster > 0 && (r.rows.mode != exporter::CutMode::kCount || r.rows.count != 1 ||
                       !r.cuts.empty() || r.columns.mode != exporter::CutMode::kCount ||
                       r.columns.count != 1 || r.smart.on || r.overlap > 0))
    return QCoreApplication::translate(
        "Tamberlo", "海报 PDF 打印整张图片：切片数量须为 1 行 1 列，且不用智能切线和重叠");
  const QString preset = QString::fromStdString(r.preset);
  // Shaping each image on a canvas and stitching them cannot both be on.
  if (r.shape.canvas != exporter::Canvas::kNone && r.stitch)
    return QCoreApplication::translate("Tamberlo", "预设 %1 逐张切开每张图片：不能与拼接同用")
        .arg(preset);
  // A preset height or canvas resizes each image, which clashes with the stitch's common fit
  // width.
  if ((r.shape.height > 0 || r.shape.canvas != exporter::Canvas::kNone) && r.fit_width > 0)
    return QCoreApplication::translate("Tamberlo",
                                       "预设 %1 自行缩放每张图片：不能与拼接的统一宽度同用")
        .arg(preset);
  return QString::fromStdString(valid.reason());
}

// Empty when neither a preset nor a container is chosen; a poster is named instead of a pack.
QString PublishNote(const SliceOptions& o) {
  QStringList parts;
  if (!o.preset.empty())
    parts
        << QCoreApplication::translate("Tamberlo", "预设 %1").arg(QString::fromStdString(o.preset));
  if (o.poster) {
    parts << QCoreApplication::translate("Tamberlo", "海报 PDF");
  } else if (o.pack) {
    parts << QCoreApplication::translate("Tamberlo", "打包 %1").arg(PackName(*o.pack));
  }
  return parts.join(QCoreApplication::translate("Tamberlo", "，"));
}

// The groups below the overlap: the preset with the fields it fills, then
// the container, then the summary of what the export will do.
void SliceOptionsWindow::BuildPublishGroups() {
  auto* presets = new QGroupBox(
      QCoreApplication::translate("Tamberlo", "预设（按平台的限制填写选项）"), content_);
  presets->setObjectName(QStringLiteral("preset_group"));
  auto* preset_form = new QFormLayout(presets);
  preset_list_ = new QComboBox(presets);
  preset_list_->setObjectName(QStringLiteral("preset_list"));
  // The "none" entry carries an empty string as its data, which ReadPublish stores as the preset
  // name.
  preset_list_->addItem(QCoreApplication::translate("Tamberlo", "无"), QString());
  for (const exporter::Preset& preset : exporter::Presets()) {
    // Each preset's name is both its text and its data; the core's description is its tooltip.
    preset_list_->addItem(QString::fromLatin1(preset.name), QString::fromLatin1(preset.name));
    preset_list_->setItemData(preset_list_->count() - 1, QString::fromUtf8(preset.description),
                              Qt::ToolTipRole);
  }
  preset_list_->setToolTip(QCoreApplication::translate(
      "Tamberlo",
      "选择预设即把它的值填入下面的选项和主窗口的设置（JPG、行与列）；之后仍可修改，修改的值优先"));
  auto* preset_label = new QLabel(QCoreApplication::translate("Tamberlo", "预设"), presets);
  preset_label->setBuddy(preset_list_);
  preset_form->addRow(preset_label, preset_list_);
  preset_about_ = new QLabel(presets);
  preset_about_->setObjectName(QStringLiteral("preset_about"));
  preset_about_->setWordWrap(true);
  preset_form->addRow(preset_about_);

  max_width_ = new QSpinBox(presets);
  max_width_->setObjectName(QStringLiteral("max_width_box"));
  // At 0 the box shows its special text, meaning no resizing.
  max_width_->setRange(0, 1000000);
  max_width_->setSpecialValueText(QCoreApplication::translate("Tamberlo", "不缩放"));
  max_width_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "比这更宽的图片先等比缩小到这个宽度再切（Lanczos-3）；0 为不缩放"));
  max_size_ = new QLineEdit(presets);
  max_size_->setObjectName(QStringLiteral("max_size_box"));
  max_size_->setPlaceholderText(QCoreApplication::translate("Tamberlo", "不限（如 2M）"));
  max_size_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "每个切片至多这么大（如 500K、2M）：超出的切片降低品质重写。仅用于 JPG 和 WebP"));
  max_total_ = new QLineEdit(presets);
  max_total_->setObjectName(QStringLiteral("max_total_box"));
  max_total_->setPlaceholderText(QCoreApplication::translate("Tamberlo", "不限（如 20M）"));
  max_total_->setToolTip(QCoreApplication::translate(
      "Tamberlo",
      "全部切片合计至多这么大：所有切片一同降低品质重做，直到合计不超过。仅用于 JPG 和 WebP"));
  pad_ = new QLineEdit(presets);
  pad_->setObjectName(QStringLiteral("pad_box"));
  pad_->setPlaceholderText(QStringLiteral("white"));
  pad_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "按面板或方格切的预设：画布空出部分的颜色，white、black 或 #RRGGBB"));
  crop_ = new QCheckBox(QCoreApplication::translate("Tamberlo", "居中裁切（不填充）"), presets);
  crop_->setObjectName(QStringLiteral("crop_box"));
  crop_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "按面板或方格切的预设：把图片居中裁成整数个面板或正方形，不填充"));
  // The labels are only marked here and translated by Translated when the rows are built.
  const std::pair<const char*, QWidget*> rows[] = {
      {QT_TRANSLATE_NOOP("Tamberlo", "最大宽度（像素）"), max_width_},
      {QT_TRANSLATE_NOOP("Tamberlo", "每个切片至多"), max_size_},
      {QT_TRANSLATE_NOOP("Tamberlo", "全部切片合计至多"), max_total_},
      {QT_TRANSLATE_NOOP("Tamberlo", "画布填充颜色"), pad_}};
  for (const auto& [text, field] : rows) {
    auto* label = new QLabel(Translated(text), presets);
    label->setBuddy(field);
    preset_form->addRow(label, field);
  }
  preset_form->addRow(crop_);

  auto* packs = new QGroupBox(QCoreApplication::translate("Tamberlo", "打包"), content_);
  packs->setObjectName(QStringLiteral("pack_group"));
  auto* pack_form = new QFormLayout(packs);
  pack_list_ = new QComboBox(packs);
  pack_list_->setObjectName(QStringLiteral("pack_list"));
  // Item data, in order: kNoPack, each core kind as its int value, then kPosterPack; ReadPublish
  // and WritePublish map these back.
  pack_list_->addItem(QCoreApplication::translate("Tamberlo", "无"), kNoPack);
  for (pack::PackKind kind : pack::PackKinds())
    pack_list_->addItem(PackName(kind), static_cast<int>(kind));
  pack_list_->addItem(QCoreApplication::translate("Tamberlo", "海报 PDF"), kPosterPack);
  pack_list_->setToolTip(QCoreApplication::translate(
      "Tamberlo",
      "把每张图片的切片（拼接时为全部切片）另存为一个文件，每个切片一页；海报 PDF "
      "把整张图片按横向页数铺到多张纸上打印"));
  pack_only_ = new QCheckBox(
      QCoreApplication::translate("Tamberlo", "只留打包文件（不留单独的切片）"), packs);
  pack_only_->setObjectName(QStringLiteral("pack_only_box"));
  dpi_ = new QSpinBox(packs);
  dpi_->setObjectName(QStringLiteral("dpi_box"));
  dpi_->setRange(1, 9600);
  // Starts at 96, the value FillPublish treats as leaving the dpi unset.
  dpi_->setValue(96);
  dpi_->setToolTip(QCoreApplication::translate(
      "Tamberlo", "PDF：每页为切片的像素按这个分辨率（每英寸点数）的大小"));
  paper_list_ = new QComboBox(packs);
  paper_list_->setObjectName(QStringLiteral("paper_list"));
  for (pack::Paper paper : pack::Papers())
    paper_list_->addItem(PaperText(paper), static_cast<int>(paper));
  poster_across_ = new QSpinBox(packs);
  poster_across_->setObjectName(QStringLiteral("poster_across_box"));
  poster_across_->setRange(1, 100);
  poster_across_->setValue(2);
  poster_across_->setToolTip(
      QCoreApplication::translate("Tamberlo", "海报横向铺几张纸；纵向张数随图片的比例而定"));
  landscape_ = new QCheckBox(QCoreApplication::translate("Tamberlo", "纸张横放"), packs);
  landscape_->setObjectName(QStringLiteral("landscape_box"));
  auto* pack_label = new QLabel(QCoreApplication::translate("Tamberlo", "打包为"), packs);
  pack_label->setBuddy(pack_list_);
  pack_form->addRow(pack_label, pack_list_);
  pack_form->addRow(pack_only_);
  const std::pair<const char*, QWidget*> pack_rows[] = {
      {QT_TRANSLATE_NOOP("Tamberlo", "PDF 分辨率（dpi）"), dpi_},
      {QT_TRANSLATE_NOOP("Tamberlo", "海报纸张"), paper_list_},
      {QT_TRANSLATE_NOOP("Tamberlo", "海报横向页数"), poster_across_}};
  for (const auto& [text, field] : pack_rows) {
    auto* label = new QLabel(Translated(text), packs);
    label->setBuddy(field);
    pack_form->addRow(label, field);
  }
  pack_form->addRow(landscape_);

  summary_ = new QLabel(content_);
  summary_->setObjectName(QStringLiteral("publish_summary"));
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // Below the overlap, above the Close button.
  if (auto* layout = qobject_cast<QBoxLayout*>(content_->layout())) {
    // The last item is the Close button; each insert lands before it and after the previous one,
    // so the three groups keep their order.
    const int at = layout->count() - 1;
    layout->insertWidget(at, presets);
    layout->insertWidget(at + 1, packs);
    layout->insertWidget(at + 2, summary_);
  }
  // The summary is no wider than the groups above it.
  summary_->setMaximumWidth(presets->sizeHint().width() * 3 / 2);

  // activated fires only on a user's choice, not on setCurrentIndex, so WritePublish never refills
  // the fields from a preset.
  connect(preset_list_, &QComboBox::activated, this, &SliceOptionsWindow::OnPresetActivated);
  connect(max_width_, &QSpinBox::valueChanged, this, &SliceOptionsWindow::Changed);
  connect(dpi_, &QSpinBox::valueChanged, this, &SliceOptionsWindow::Changed);
  connect(poster_across_, &QSpinBox::valueChanged, this, &SliceOptionsWindow::Changed);
  for (QLineEdit* box : {max_size_, max_total_, pad_})
    connect(box, &QLineEdit::textChanged, this, &SliceOptionsWindow::Changed);
  for (QCheckBox* box : {crop_, pack_only_, landscape_})
    connect(box, &QCheckBox::toggled, this, &SliceOptionsWindow::Changed);
  // Crop also decides whether the pad box is enabled.
  connect(crop_, &QCheckBox::toggled, this, &SliceOptionsWindow::UpdatePublishStates);
  for (QComboBox* list : {pack_list_, paper_list_}) {
    // A pack or paper change first updates what is enabled, then reports the change.
    connect(list, &QComboBox::currentIndexChanged, this, [this] {
      UpdatePublishStates();
      emit Changed();
    });
  }
  UpdatePublishStates();
}

void SliceOptionsWindow::OnPresetActivated(int index) {
  const QString name = preset_list_->itemData(index).toString();
  const exporter::Preset* preset = exporter::FindPreset(name.toStdString());
  if (preset != nullptr) {
    // The fields are blocked while they take the preset's values, so Changed is emitted once,
    // after all of them are set, instead of once per field.
    const QSignalBlocker blockers[] = {QSignalBlocker(max_width_), QSignalBlocker(max_size_),
                                       QSignalBlocker(max_total_), QSignalBlocker(pad_),
                                       QSignalBlocker(crop_),      QSignalBlocker(smart_)};
    max_width_->setValue(preset->max_width);
    // A preset without a per-slice or total limit empties the box.
    max_size_->setText(preset->max_size ? QString::fromLatin1(preset->max_size) : QString());
    max_total_->setText(preset->episode_size ? QString::fromLatin1(preset->episode_size)
                                             : QString());
    // Pad and crop start cleared for every preset, so a canvas preset starts padded with the pad
    // box empty.
    pad_->clear();
    crop_->setChecked(false);
    smart_->setChecked(preset->smart);
  }
  // Runs for the "none" entry too, so the description and enabled states follow; PresetChosen
  // comes only for a real preset, after Changed.
  UpdatePublishStates();
  emit Changed();
  if (preset != nullptr) emit PresetChosen(name);
}

void SliceOptionsWindow::UpdatePublishStates() {
  const exporter::Preset* preset =
      exporter::FindPreset(preset_list_->currentData().toString().toStdString());
  preset_about_->setText(
      preset ? QString::fromUtf8(preset->description)
             : QCoreApplication::translate("Tamberlo", "不用预设：下面的值由你填写"));
  // Pad and crop apply only to a preset with a canvas; the pad box also needs crop off.
  const bool canvas = preset != nullptr && preset->canvas != exporter::Canvas::kNone;
  pad_->setEnabled(canvas && !crop_->isChecked());
  crop_->setEnabled(canvas);
  // The dpi box is for the core's PDF kind only; the paper, sheet count and landscape controls
  // only for the poster entry.
  const int pack = pack_list_->currentData().toInt();
  pack_only_->setEnabled(pack != kNoPack);
  dpi_->setEnabled(pack == static_cast<int>(pack::PackKind::kPdf));
  for (QWidget* poster : std::initializer_list<QWidget*>{paper_list_, poster_across_, landscape_})
    poster->setEnabled(pack == kPosterPack);
}

void SliceOptionsWindow::ReadPublish(SliceOptions& o) const {
  o.preset = preset_list_->currentData().toString().toStdString();
  o.max_width = max_width_->value();
  // Texts are trimmed so spaces around a value such as 2M do not make it unreadable.
  o.max_size = max_size_->text().trimmed().toStdString();
  o.max_total = max_total_->text().trimmed().toStdString();
  o.pad = pad_->text().trimmed().toStdString();
  o.crop = crop_->isChecked();
  const int pack = pack_list_->currentData().toInt();
  o.poster = pack == kPosterPack;
  // Reset first; the two negative markers leave no pack, so a poster is stored as poster with no
  // pack.
  o.pack.reset();
  if (pack >= 0) o.pack = static_cast<pack::PackKind>(pack);
  // These are read even while disabled; FillPublish ignores what does not apply.
  o.pack_only = pack_only_->isChecked();
  o.dpi = dpi_->value();
  o.poster_across = poster_across_->value();
  o.paper = static_cast<pack::Paper>(paper_list_->currentData().toInt());
  o.landscape = landscape_->isChecked();
}

// Called with the window's other controls' signals blocked.
void SliceOptionsWindow::WritePublish(const SliceOptions& o) {
  const QSignalBlocker blockers[] = {
      QSignalBlocker(preset_list_), QSignalBlocker(max_width_),     QSignalBlocker(max_size_),
      QSignalBlocker(max_total_),   QSignalBlocker(pad_),           QSignalBlocker(crop_),
      QSignalBlocker(pack_list_),   QSignalBlocker(pack_only_),     QSignalBlocker(dpi_),
      QSignalBlocker(paper_list_),  QSignalBlocker(poster_across_), QSignalBlocker(landscape_)};
  // findData gives -1 for a name not in the list, and max turns that into index 0, the "none"
  // entry; the same holds for the pack and paper lists below.
  preset_list_->setCurrentIndex(
      std::max(0, preset_list_->findData(QString::fromStdString(o.preset))));
  max_width_->setValue(o.max_width);
  max_size_->setText(QString::fromStdString(o.max_size));
  max_total_->setText(QString::fromStdString(o.max_total));
  pad_->setText(QString::fromStdString(o.pad));
  crop_->setChecked(o.crop);
  // A poster takes precedence over a pack, as in FillPublish.
  const int pack = o.poster ? kPosterPack : o.pack ? static_cast<int>(*o.pack) : kNoPack;
  pack_list_->setCurrentIndex(std::max(0, pack_list_->findData(pack)));
  pack_only_->setChecked(o.pack_only);
  dpi_->setValue(o.dpi);
  poster_across_->setValue(o.poster_across);
  paper_list_->setCurrentIndex(std::max(0, paper_list_->findData(static_cast<int>(o.paper))));
  landscape_->setChecked(o.landscape);
  // The blocked signals did not run it, so the enabled states are brought in line with the values
  // just written.
  UpdatePublishStates();
}

void SliceOptionsWindow::ShowRequest(const exporter::SliceRequest& r, const QString& refusal) {
  // The budget boxes follow the request as filled, since its format and quality come from the main
  // window, not from this one.
  const bool budgets = TakesBudget(r);
  max_size_->setEnabled(budgets);
  max_total_->setEnabled(budgets);
  QPalette palette = summary_->palette();
  // Red text for a refusal, otherwise the content's own text colour.
  palette.setColor(QPalette::WindowText, refusal.isEmpty()
                                             ? content_->palette().color(QPalette::WindowText)
                                             : QColor(0xC0, 0x00, 0x00));
  summary_->setPalette(palette);
  if (!refusal.isEmpty()) {
    summary_->setText(QCoreApplication::translate("Tamberlo", "无法导出：") + refusal);
    return;
  }
  QStringList lines;
  if (!r.preset.empty()) lines << QString::fromStdString(exporter::PresetSummary(r));
  const exporter::PublishRequest& p = r.publish;
  if (p.poster > 0) {
    lines << QCoreApplication::translate("Tamberlo", "海报 PDF：%1 纸，横向 %2 页")
                     .arg(PaperText(p.paper.value_or(pack::Paper::kA4)))
                     .arg(p.poster) +
                 (p.landscape ? QCoreApplication::translate("Tamberlo", "，纸张横放") : QString());
  } else if (p.pack) {
    lines << QCoreApplication::translate(
                 "Tamberlo", "每张图片的切片另存为一个 %1 文件（拼接时共一个），每个切片一页")
                 .arg(PackName(*p.pack));
  }
  if (p.pack_only) lines << QCoreApplication::translate("Tamberlo", "不留单独的切片");
  // Budgets typed while the format takes none are noted as unused this time, since FillPublish
  // drops them without a word.
  if (!budgets &&
      (!max_size_->text().trimmed().isEmpty() || !max_total_->text().trimmed().isEmpty()))
    lines << QCoreApplication::translate("Tamberlo", "大小上限只用于 JPG 和 WebP 切片：这次不用");
  summary_->setText(lines.join(QLatin1Char('\n')));
}

}  // namespace tamberlo::app
