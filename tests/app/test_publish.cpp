// Presets and packs in the slice options window: a preset fills the
// window's fields and the settings panel, which stay editable; an export
// with a preset or a container writes what tamberlo-cli writes with the
// same --preset, --pack, --poster and --paper options (containers compared
// entry by entry where they carry the time they were made); a combination
// the request refuses is shown and keeps Export from running; the window
// fits a small screen, is worked by keyboard in the order it is laid out,
// and the wheel scrolls it without changing a value unseen.
#include <zip.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

#include "app/slice_options_window.h"
#include "app_test_support.h"
#include "export/presets.h"

using namespace tamberlo;
using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

SliceOptionsWindow* OpenOptions(LoadedWindow& w) {
  w.window->activateWindow();
  if (!QTest::qWaitForWindowActive(w.window.get())) return nullptr;
  QTest::keyClick(w.window.get(), Qt::Key_K, Qt::ControlModifier);
  return w.window->SliceOptionsShown();
}

// Chooses the item as the user does: its index, then activated.
void Choose(QComboBox* list, int index) {
  list->setCurrentIndex(index);
  emit list->activated(index);
}

void ChoosePreset(SliceOptionsWindow* o, const QString& name) {
  Choose(o->PresetList(), o->PresetList()->findData(name));
}

// A zip's entries in their order, each with its bytes; the EPUB's time of
// making (dcterms:modified) left out, as the container's times are.
QList<QPair<QString, QByteArray>> ZipEntries(const QString& path) {
  QList<QPair<QString, QByteArray>> entries;
  int error = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (zip == nullptr) return entries;
  static const QRegularExpression kModified(
      QStringLiteral("<meta property=\"dcterms:modified\">[^<]*</meta>"));
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (file != nullptr) {
      zip_fread(file, bytes.data(), stat.size);
      zip_fclose(file);
    }
    const QString name = QString::fromUtf8(stat.name);
    if (name.endsWith(QStringLiteral(".opf")))
      bytes = QString::fromUtf8(bytes).remove(kModified).toUtf8();
    entries.append({name, bytes});
  }
  zip_close(zip);
  return entries;
}

// Both folders hold the same files: equal bytes, or for a CBZ or EPUB equal
// entries (their zip headers carry the time they were written).
void CompareFolders(const QString& window_out, const QString& cli_out) {
  const QMap<QString, QByteArray> written = FolderDigests(window_out);
  const QMap<QString, QByteArray> expected = FolderDigests(cli_out);
  QCOMPARE(written.keys(), expected.keys());
  for (const QString& name : expected.keys()) {
    if (name.endsWith(QStringLiteral(".cbz")) || name.endsWith(QStringLiteral(".epub"))) {
      const auto entries = ZipEntries(QDir(cli_out).filePath(name));
      QVERIFY2(!entries.isEmpty(), qPrintable(name));
      QCOMPARE(ZipEntries(QDir(window_out).filePath(name)), entries);
    } else {
      QVERIFY2(written[name] == expected[name], qPrintable(name));
    }
  }
}

// A picture to export, and the folders the window's export and
// tamberlo-cli's write it into.
struct Compared {
  QString source, window_out, cli_out;
};
Compared Comparison(const QString& root, const QString& name, QSize picture) {
  QDir dir(root);
  Compared c{WriteImage(dir, name, picture.width(), picture.height()),
             dir.filePath(QStringLiteral("window")), dir.filePath(QStringLiteral("cli"))};
  if (!dir.mkpath(c.window_out) || !dir.mkpath(c.cli_out))
    throw std::runtime_error("cannot make the output folders");
  return c;
}

// `tamberlo-cli slice ARGS --quiet`: empty when it succeeds, else why not.
QString RunCli(QStringList args) {
  args.prepend(QStringLiteral("slice"));
  args << QStringLiteral("--quiet");
  return CliFailure(args);
}

}  // namespace

class PublishTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

 private slots:
  void initTestCase() { SetUpTestApplication(); }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // The presets listed are the core's; choosing one (before a picture is
  // loaded too) writes its values into the window's fields and the panel,
  // and the information line and the window's summary name it.
  void aPresetFillsTheFields() {
    LoadedWindow w;
    SliceOptionsWindow* o = OpenOptions(w);
    QCOMPARE(o->PresetList()->count(), static_cast<int>(exporter::Presets().size()) + 1);
    w.c().format_list->setCurrentIndex(1);  // PNG: the preset sets JPG
    ChoosePreset(o, QStringLiteral("webtoon-canvas"));
    QCOMPARE(w.c().row_pixels_box->text(), QStringLiteral("1280"));
    LoadAndWait(*w.window, {WriteImage(dir_->path(), QStringLiteral("long.png"), 1000, 3000)});
    QCOMPARE(o->MaxWidthBox()->value(), 800);
    QCOMPARE(o->MaxSizeBox()->text(), QStringLiteral("2M"));
    QCOMPARE(o->MaxTotalBox()->text(), QStringLiteral("20M"));
    QVERIFY(o->SmartGroup()->isChecked());
    QVERIFY(!o->PadBox()->isEnabled());  // no canvas to pad
    QCOMPARE(w.c().format_list->currentText(), QStringLiteral("JPG"));
    QVERIFY(w.c().row_pixels_radio->isChecked());
    QCOMPARE(w.c().row_pixels_box->text(), QStringLiteral("1280"));
    // The grid works on the picture as the preset shapes it: 800 wide.
    QCOMPARE(w.state.image_width, 800);
    QCOMPARE(w.state.image_height, 2400);
    QCOMPARE(w.c().row_count_box->text(), QStringLiteral("2"));
    QVERIFY2(w.c().info_line->text().contains(QStringLiteral("webtoon-canvas")),
             qPrintable(w.c().info_line->text()));
    QVERIFY2(o->PublishSummary()->text().startsWith(QStringLiteral("preset webtoon-canvas:")),
             qPrintable(o->PublishSummary()->text()));

    // A canvas preset enables the padding and crop.
    ChoosePreset(o, QStringLiteral("grid-3x3"));
    QVERIFY(o->PadBox()->isEnabled() && o->CropBox()->isEnabled());
    QVERIFY(!o->SmartGroup()->isChecked());
    QCOMPARE(o->MaxWidthBox()->value(), 0);
    QVERIFY(o->MaxSizeBox()->text().isEmpty());
    QVERIFY(w.c().row_count_radio->isChecked() && w.c().column_count_radio->isChecked());
    QCOMPARE(w.c().row_count_box->text(), QStringLiteral("3"));
    QCOMPARE(w.c().column_count_box->text(), QStringLiteral("3"));
    QCOMPARE(w.state.image_width, 3000);  // padded to a square
    QCOMPARE(w.state.image_height, 3000);

    // "None": the preset's own part (the canvas) goes, the fields stay.
    Choose(o->PresetList(), 0);
    QVERIFY(w.window->CurrentSliceOptions().preset.empty());
    QCOMPARE(w.c().row_count_box->text(), QStringLiteral("3"));
    QCOMPARE(w.state.image_width, 1000);
    QVERIFY(!w.c().info_line->text().contains(QStringLiteral("grid-3x3")));
  }

  // The window's export with a preset chosen, and with fields edited after
  // it, writes what the command line writes with --preset and the same
  // options given.
  void aPresetExportsAsTheCommandLine_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("edit");  // "", "width+rows", "png", "crop", "pad"
    QTest::addColumn<QStringList>("cliArgs");
    QTest::newRow("webtoon-canvas") << "webtoon-canvas" << QSize(1000, 2600) << "" << QStringList{};
    QTest::newRow("instagram-carousel")
        << "instagram-carousel" << QSize(1500, 1000) << "" << QStringList{};
    QTest::newRow("grid-3x3") << "grid-3x3" << QSize(300, 200) << "" << QStringList{};
    QTest::newRow("edited: width and rows")
        << "webtoon-canvas" << QSize(1000, 2600) << "width+rows"
        << QStringList{"--max-width", "600", "--row-height", "900"};
    QTest::newRow("edited: png drops the budgets")
        << "tapas" << QSize(1000, 5000) << "png" << QStringList{"--format", "png"};
    QTest::newRow("edited: cropped, wide")
        << "instagram-carousel" << QSize(2500, 1000) << "crop" << QStringList{"--crop"};
    // Narrower than a panel: padded centred in white even when cropped, as
    // the command line takes no colour with --crop.
    QTest::newRow("edited: cropped, narrow")
        << "instagram-carousel" << QSize(700, 1000) << "crop" << QStringList{"--crop"};
    QTest::newRow("edited: padded in a colour")
        << "instagram-carousel" << QSize(1500, 1000) << "pad" << QStringList{"--pad", "#102030"};
  }
  void aPresetExportsAsTheCommandLine() {
    QFETCH(QString, preset);
    QFETCH(QSize, picture);
    QFETCH(QString, edit);
    QFETCH(QStringList, cliArgs);
    const auto [source, window_out, cli_out] =
        Comparison(dir_->path(), QStringLiteral("page.png"), picture);

    LoadedWindow w;
    LoadAndWait(*w.window, {source});
    SliceOptionsWindow* o = OpenOptions(w);
    ChoosePreset(o, preset);
    if (edit == QStringLiteral("width+rows")) {
      o->MaxWidthBox()->setValue(600);
      w.c().row_pixels_box->Write(QStringLiteral("900"));
    } else if (edit == QStringLiteral("png")) {
      w.c().format_list->setCurrentIndex(1);
    } else if (edit == QStringLiteral("crop")) {
      o->PadBox()->setText(QStringLiteral("black"));
      o->CropBox()->setChecked(true);
      QVERIFY(!o->PadBox()->isEnabled());
    } else if (edit == QStringLiteral("pad")) {
      o->PadBox()->setText(QStringLiteral("#102030"));
    }
    w.chosen_folder = window_out;
    w.window->ExportSlices();
    QVERIFY2(w.c().info_line->text().startsWith(QStringLiteral("导出完成")),
             qPrintable(w.c().info_line->text()));

    QCOMPARE(RunCli(QStringList{source, QStringLiteral("--preset"), preset, QStringLiteral("--out"),
                                cli_out} +
                    cliArgs),
             QString());
    QVERIFY(!FolderDigests(cli_out).isEmpty());
    CompareFolders(window_out, cli_out);
  }

  // Each container the pack list offers, written by the window's export as
  // by the command line: the slices and the container.
  void eachPackExportsAsTheCommandLine_data() {
    QTest::addColumn<int>("packIndex");  // in the list: none, CBZ, PDF, EPUB, poster PDF
    QTest::addColumn<QStringList>("cliArgs");
    QTest::newRow("cbz") << 1 << QStringList{"--rows", "3", "--pack", "cbz"};
    QTest::newRow("pdf at 150 dpi")
        << 2 << QStringList{"--rows", "3", "--pack", "pdf", "--dpi", "150"};
    QTest::newRow("epub, pack only")
        << 3 << QStringList{"--rows", "3", "--pack", "epub", "--pack-only"};
    QTest::newRow("poster, a3, 3 across, landscape")
        << 4 << QStringList{"--poster", "3", "--paper", "a3", "--landscape"};
  }
  void eachPackExportsAsTheCommandLine() {
    QFETCH(int, packIndex);
    QFETCH(QStringList, cliArgs);
    const auto [source, window_out, cli_out] =
        Comparison(dir_->path(), QStringLiteral("comic.png"), QSize(300, 900));

    LoadedWindow w;
    LoadAndWait(*w.window, {source});
    SliceOptionsWindow* o = OpenOptions(w);
    const bool poster = packIndex == 4;
    if (!poster) w.c().row_count_box->Write(QStringLiteral("3"));
    Choose(o->PackList(), packIndex);
    o->DpiBox()->setValue(150);  // used by the PDF pack only
    o->PackOnlyBox()->setChecked(cliArgs.contains(QStringLiteral("--pack-only")));
    if (poster) {
      QVERIFY(o->PaperList()->isEnabled() && !o->DpiBox()->isEnabled());
      Choose(o->PaperList(), o->PaperList()->findText(QStringLiteral("A3")));
      o->PosterAcrossBox()->setValue(3);
      o->LandscapeBox()->setChecked(true);
    }
    QVERIFY2(!o->PublishSummary()->text().startsWith(QStringLiteral("无法导出")),
             qPrintable(o->PublishSummary()->text()));
    // The run keeps the container it starts with: its window is locked.
    bool locked = true;
    w.between_slices = [&] { locked &= !o->PackList()->isEnabled(); };
    w.chosen_folder = window_out;
    w.window->ExportSlices();
    QVERIFY(locked);
    QVERIFY(o->PackList()->isEnabled());
    const QString line = w.c().info_line->text();
    QVERIFY2(line.startsWith(QStringLiteral("导出完成")) &&
                 line.contains(QStringLiteral("已打包 comic.")),
             qPrintable(line));

    QCOMPARE(RunCli(QStringList{source, QStringLiteral("--out"), cli_out} + cliArgs), QString());
    CompareFolders(window_out, cli_out);
    const int loose =
        static_cast<int>(QDir(window_out).entryList({QStringLiteral("*.JPG")}, QDir::Files).size());
    QCOMPARE(loose, cliArgs.contains(QStringLiteral("--pack-only")) ? 0 : poster ? 1 : 3);
  }

  // A choice the request refuses is shown in the window as it is made, and
  // Export then writes nothing and says why on the information line.
  void aRefusedChoiceBlocksTheExport_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("reason");  // the start of the reason shown
    QTest::newRow("poster of a grid") << "poster"
                                      << "海报 PDF 打印整张图片";
    QTest::newRow("canvas preset, stitched") << "stitch"
                                             << "预设 grid-3x3 逐张切开";
    QTest::newRow("unreadable budget") << "budget"
                                       << "无法识别每个切片的大小上限";
  }
  void aRefusedChoiceBlocksTheExport() {
    QFETCH(QString, choice);
    QFETCH(QString, reason);
    QDir dir(dir_->path());
    const QString a = WriteImage(dir, QStringLiteral("a.png"), 60, 90);
    const QString b = WriteImage(dir, QStringLiteral("b.png"), 60, 90);
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(dir.mkpath(out));
    LoadedWindow w;
    LoadAndWait(*w.window, choice == QStringLiteral("stitch") ? QStringList{a, b} : QStringList{a});
    SliceOptionsWindow* o = OpenOptions(w);
    if (choice == QStringLiteral("poster")) {
      w.c().row_count_box->Write(QStringLiteral("3"));
      Choose(o->PackList(), o->PackList()->count() - 1);
    } else if (choice == QStringLiteral("stitch")) {
      ChoosePreset(o, QStringLiteral("grid-3x3"));
      o->StitchGroup()->setChecked(true);
    } else {
      o->MaxSizeBox()->setText(QStringLiteral("2Q"));
    }
    w.window->RedrawPreview();
    const QString shown = o->PublishSummary()->text();
    QVERIFY2(shown.startsWith(QStringLiteral("无法导出：") + reason), qPrintable(shown));
    w.chosen_folder = out;
    w.window->ExportSlices();
    QVERIFY2(w.c().info_line->text().startsWith(QStringLiteral("无法导出：") + reason),
             qPrintable(w.c().info_line->text()));
    QCOMPARE(w.folder_browsers_shown, 0);
    QVERIFY(QDir(out).isEmpty());
    QVERIFY(w.c().settings_group->isEnabled() && o->isEnabled());  // nothing stays locked
  }

  // At twice the scale on a 1024 x 600 screen (512 x 300 logical pixels)
  // the window fits and its controls scroll; by keyboard the controls
  // follow one another as laid out, each scrolled into view.
  void theWindowFitsAndWorksByKeyboard() {
    LoadedWindow w;
    SliceOptionsWindow* o = OpenOptions(w);
    const QRect small(0, 0, 512, 300);
    const QSize fitted = o->FittedSize(small);
    QVERIFY(fitted.width() <= small.width() && fitted.height() <= small.height());
    o->resize(fitted);
    QTRY_VERIFY(o->Scroller()->verticalScrollBar()->maximum() > 0);

    QWidget* expected[] = {
        o->OverlapBox(), o->PresetList(),      o->MaxWidthBox(), o->MaxSizeBox(),  o->MaxTotalBox(),
        o->PadBox(),     o->CropBox(),         o->PackList(),    o->PackOnlyBox(), o->DpiBox(),
        o->PaperList(),  o->PosterAcrossBox(), o->LandscapeBox()};
    QWidget* at = o->OverlapBox();
    for (QWidget* next : expected) {
      while (at != next && at->nextInFocusChain() != o->OverlapBox()) at = at->nextInFocusChain();
      QCOMPARE(at, next);
    }
    // Tab from the overlap reaches the preset list, which is scrolled into
    // view.
    o->OverlapBox()->setFocus();
    QTest::keyClick(o->OverlapBox(), Qt::Key_Tab);
    QCOMPARE(o->focusWidget(), static_cast<QWidget*>(o->PresetList()));
    const QRect seen = o->Scroller()->viewport()->rect();
    const QRect list(o->PresetList()->mapTo(o->Scroller()->viewport(), QPoint()),
                     o->PresetList()->size());
    QVERIFY(seen.intersects(list));

    // The wheel over a list that has no focus scrolls the window; the list
    // keeps its choice.
    Choose(o->PackList(), o->PackList()->count() - 1);  // poster: the paper list enabled
    QScrollBar* bar = o->Scroller()->verticalScrollBar();
    const int paper = o->PaperList()->currentIndex();
    const int scrolled = bar->value();
    const QPoint turn(0, scrolled == bar->maximum() ? 120 : -120);
    QWheelEvent wheel(QPointF(5, 5), o->PaperList()->mapToGlobal(QPointF(5, 5)), QPoint(), turn,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(o->PaperList(), &wheel);
    QCOMPARE(o->PaperList()->currentIndex(), paper);
    QVERIFY(bar->value() != scrolled);
  }
};

QTEST_MAIN(PublishTest)
#include "test_publish.moc"
