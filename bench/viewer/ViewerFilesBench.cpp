// The file viewer showing a large table and a large picture: from choosing
// the file in its list until the page has painted it, in a fresh viewer each
// time (median of `rounds`, default 5).
//
// A dBASE table of 100,000 records (python3-dbf's) against `dbview -b`, a
// whole process that reads every record and prints it: the viewer shows the
// first rows at once and reads the rest in the background; until it has read
// them all and painted, it need not take longer than reading and formatting
// all of it (the first rows' time is reported). A JPEG of 30 megapixels
// (ImageMagick's) against a bare QImageReader decoding the same file: the
// viewer shows the picture whole, so decoding all of it is the floor. The
// viewer shows JPEGs as pictures once its settings name the extension, as a
// user sets it up ([Viewer] Pictures).
// Targets: the whole table at most 1.0x dbview, the picture at most 1.2x the reader.
//
//   bench_viewer_files [rounds]

#include "accessories/FileViewer.h"
#include "accessories/TableGridModel.h"
#include "accessories/ViewerSettings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "testing/BenchSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Records = 100'000;
constexpr int PhotoWidth = 6400;
constexpr int PhotoHeight = 4800;  // 30.7 megapixels
constexpr double TableTarget = 1.0;
constexpr double PictureTarget = 1.2;

bool makeFixture(const QStringList& arguments)
{
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QStringLiteral("bash"),
                QStringList{QStringLiteral(TESSALY_SOURCE_DIR "/testing/make-large-fixtures.sh")} + arguments);
    return maker.waitForFinished(600'000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

// Milliseconds from choosing `name` in a freshly shown viewer of `folder`
// until the page has painted; -1 when the file is not in the list.
// With `whole`, also the milliseconds until the table page has read the
// whole table and painted again.
double showInViewer(const QString& folder, const QString& name, QWidget* (*page)(TForm9&), double* whole = nullptr)
{
    TForm9 viewer;
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        return -1;
    viewer.setDirectory(folder);
    while (viewer.isListing())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    viewer.FilterComboBox1->setCurrentIndex(viewer.FilterComboBox1->count() - 1);  // All Files
    const QList<QListWidgetItem*> items = viewer.FileListBox1->findItems(name, Qt::MatchExactly);
    if (items.size() != 1)
        return -1;
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    items.first()->setSelected(true);
    QApplication::processEvents();
    page(viewer)->repaint();
    const double shown = clock.nsecsElapsed() / 1e6;
    if (whole) {
        while (viewer.tableModel()->progress() == TableGridModel::Progress::Reading && clock.elapsed() < 120'000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        page(viewer)->repaint();
        const bool complete = viewer.tableModel()->progress() == TableGridModel::Progress::Complete &&
                              viewer.tableModel()->rowCount() == Records;
        *whole = complete ? clock.nsecsElapsed() / 1e6 : -1;
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir folder;
    setSettingsFilePathForTesting(folder.filePath(QStringLiteral("tessaly.ini")));
    ViewerSettings settings = ViewerSettings::defaults();
    settings.pictures += QStringLiteral(".JPG");
    writeViewerSettings(settingsFilePath(), settings);
    Dialogs::setResponder([](const Dialogs::Request&) { return Dialogs::Answer::Ok; });
    const QString files = folder.filePath(QStringLiteral("files"));
    QDir().mkpath(files);
    const QString table = files + QStringLiteral("/customers.dbf");
    const QString photo = files + QStringLiteral("/photo.jpg");
    if (!makeFixture({QStringLiteral("dbase"), table, QString::number(Records)}) ||
        !makeFixture({QStringLiteral("photo"), photo, QString::number(PhotoWidth), QString::number(PhotoHeight)})) {
        std::printf("the fixtures could not be made (python3-dbf, imagemagick) MISSED\n");
        return 1;
    }
    bool met = true;

    std::vector<double> first, ours, peer;
    for (int round = 0; round < rounds; ++round) {
        double whole = -1;
        first.push_back(showInViewer(
            files, QStringLiteral("customers.dbf"), [](TForm9& v) -> QWidget* { return v.DBGrid1->viewport(); },
            &whole));
        ours.push_back(whole);
    }
    const QString dbview = QStandardPaths::findExecutable(QStringLiteral("dbview"));
    for (int round = 0; round < rounds && !dbview.isEmpty(); ++round) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        peer.push_back(bench::millisecondsOf([&] {
            process.start(dbview, {QStringLiteral("-b"), table});
            process.waitForFinished(60'000);
        }));
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            peer.back() = -1;
    }
    const double tableMs = bench::median(ours);
    const double dbviewMs = peer.empty() ? -1 : bench::median(peer);
    std::printf(
        "dBASE table of %d records: viewer %.1f ms until its first rows are painted, %.1f ms until all are "
        "read and painted; dbview -b %.1f ms (medians of %d)\n",
        Records, bench::median(first), tableMs, dbviewMs, rounds);
    if (tableMs < 0 || dbviewMs <= 0) {
        std::printf("the table was not read whole or dbview did not run (make bench installs it) MISSED\n");
        met = false;
    } else {
        bench::verdict("whole table in the viewer vs dbview", tableMs / dbviewMs, TableTarget, false);
        met = met && tableMs / dbviewMs <= TableTarget;
    }

    ours.clear();
    peer.clear();
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(showInViewer(files, QStringLiteral("photo.jpg"),
                                    [](TForm9& v) -> QWidget* { return v.Image1->parentWidget(); }));
        QImage image;
        peer.push_back(bench::millisecondsOf([&] { image = QImageReader(photo).read(); }));
        if (image.width() != PhotoWidth)
            peer.back() = -1;
    }
    const double pictureMs = bench::median(ours);
    const double readerMs = bench::median(peer);
    std::printf("JPEG of %d x %d: viewer %.1f ms until painted, QImageReader::read %.1f ms (medians of %d)\n",
                PhotoWidth, PhotoHeight, pictureMs, readerMs, rounds);
    if (pictureMs < 0 || readerMs <= 0) {
        std::printf("the picture was not shown or not read MISSED\n");
        met = false;
    } else {
        bench::verdict("picture in the viewer vs QImageReader", pictureMs / readerMs, PictureTarget, false);
        met = met && pictureMs / readerMs <= PictureTarget;
    }
    return met ? 0 : 1;
}
