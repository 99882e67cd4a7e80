// What the window remembers across runs: the import and export folders kept
// apart, the files imported last in the canvas menu's "Recent files", and
// with "Remember settings" chosen the panel's values and slice options
// (the preset and container among them).
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>

#include "app/folder_memory.h"
#include "app/preview_controller.h"
#include "app/remembered_settings.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

class RememberedTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    SetUpTestApplication();
    QVERIFY(dir_.isValid());
  }

  // The open dialog and the folder browser each start where they were used
  // last, and the one does not move the other.
  void importAndExportKeepTheirOwnFolders() {
    const QDir dir(dir_.path());
    QVERIFY(dir.mkpath(QStringLiteral("in")) && dir.mkpath(QStringLiteral("out")));
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString picture = WriteImage(QDir(in), QStringLiteral("p.png"), 8, 8);
    {
      LoadedWindow w;
      w.chosen_images = {picture};
      w.window->OpenCommand();
      WaitForLoad(*w.window);
      w.chosen_folder = out;
      w.c().to_source_folder->setChecked(false);
      w.window->ExportSlices();
    }
    LoadedWindow next;
    next.window->OpenCommand();
    WaitForLoad(*next.window);
    LoadAndWait(*next.window, {picture});
    next.c().to_source_folder->setChecked(false);
    next.window->ExportSlices();  // cancelled: no folder chosen
    QCOMPARE(next.dialog_folders, (QStringList{in, out}));
    QCOMPARE(LastFolder(FolderUse::kImport), in);
    QCOMPARE(LastFolder(FolderUse::kExport), out);
  }

  // The canvas menu lists the last ten files imported, the newest first;
  // choosing one imports it again.
  void recentFilesInTheCanvasMenu() {
    const QDir dir(dir_.path());
    QStringList files;
    for (int i = 0; i < 12; ++i)
      files << WriteImage(dir, QStringLiteral("r%1.png").arg(i), 4, 4 + i);
    LoadedWindow w;
    for (const QString& file : files) w.window->LoadImageList({file});
    WaitForLoad(*w.window);
    QCOMPARE(RecentFiles().size(), kRecentFiles);
    QCOMPARE(RecentFiles().front(), files.back());
    std::unique_ptr<QMenu> menu = w.window->MakeCanvasMenu();
    auto* recent = menu->findChild<QMenu*>(QStringLiteral("recent_files_menu"));
    QVERIFY(recent != nullptr && recent->isEnabled());
    const QList<QAction*> actions = recent->actions();
    QCOMPARE(actions.size(), kRecentFiles);
    QCOMPARE(actions.front()->text(), QStringLiteral("r11.png"));
    QCOMPARE(actions.back()->text(), QStringLiteral("r2.png"));
    actions.back()->trigger();
    WaitForLoad(*w.window);
    QCOMPARE(w.state.file_list,
             std::vector<std::string>{QFile::encodeName(files[2]).toStdString()});
    QCOMPARE(w.state.image_height, 6);
    QCOMPARE(RecentFiles().front(), files[2]);
  }

  // Off by default: a new window starts as described whatever the last one
  // held. Chosen in the canvas menu, the values of the window closed last
  // come back in the next one.
  void rememberSettingsIsOptIn() {
    auto set_up = [](LoadedWindow& w) {
      QTest::mouseClick(w.c().row_pixels_radio, Qt::LeftButton);
      w.c().row_count_box->Write(QStringLiteral("7"));
      w.c().angle_box->Write(QStringLiteral("90"));
      w.c().mirror_vertical->setChecked(true);
      w.c().format_list->setCurrentIndex(1);
      SliceOptions options;
      options.smart = true;
      options.overlap = 12;
      options.preset = "tapas";
      options.max_width = 700;
      options.max_size = "1M";
      options.pad = "#102030";
      options.pack = tamberlo::pack::PackKind::kEpub;
      options.pack_only = true;
      options.dpi = 150;
      options.poster_across = 3;
      options.paper = tamberlo::pack::Paper::kLetter;
      options.landscape = true;
      w.window->Preview().SetSliceOptions(options);
      w.window->close();
    };
    {
      LoadedWindow w;
      set_up(w);
    }
    {
      LoadedWindow fresh;
      QVERIFY(fresh.c().row_count_radio->isChecked());
      QVERIFY(!fresh.c().rotate->isChecked());
      QCOMPARE(fresh.c().format_list->currentIndex(), 0);
      QVERIFY(!fresh.window->CurrentSliceOptions().Active());
      std::unique_ptr<QMenu> menu = fresh.window->MakeCanvasMenu();
      auto* remember = menu->findChild<QAction*>(QStringLiteral("remember_settings_action"));
      QVERIFY(remember != nullptr && remember->isCheckable() && !remember->isChecked());
      remember->trigger();
      set_up(fresh);
    }
    LoadedWindow next;
    QVERIFY(next.c().row_pixels_radio->isChecked());
    QVERIFY(next.c().row_pixels_box->isEnabled());
    QCOMPARE(next.c().angle_box->text(), QStringLiteral("90"));
    QVERIFY(next.c().rotate->isChecked());
    QVERIFY(next.c().mirror_vertical->isChecked());
    QCOMPARE(next.c().format_list->currentIndex(), 1);
    QVERIFY(next.window->CurrentSliceOptions().smart);
    QCOMPARE(next.window->CurrentSliceOptions().overlap, 12);
    // The preset and container chosen come back too.
    const SliceOptions& kept = next.window->CurrentSliceOptions();
    QCOMPARE(kept.preset, std::string("tapas"));
    QCOMPARE(kept.max_width, 700);
    QCOMPARE(kept.max_size, std::string("1M"));
    QCOMPARE(kept.pad, std::string("#102030"));
    QVERIFY(kept.pack == tamberlo::pack::PackKind::kEpub && !kept.poster && kept.pack_only);
    QCOMPARE(kept.dpi, 150);
    QCOMPARE(kept.poster_across, 3);
    QVERIFY(kept.paper == tamberlo::pack::Paper::kLetter && kept.landscape);
    SetRememberSettings(false);
  }
};

QTEST_MAIN(RememberedTest)
#include "test_remembered.moc"
