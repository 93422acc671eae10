// The picture page and what it reads: metafiles compared with LibreOffice's
// renderings of them, metafiles the renderer library would spin or swell on,
// the worker's time bound, bit-field bitmaps compared with ImageMagick's
// readings, the icon image the viewer picks, and pictures past the reader's
// limit. The files come from make-viewer-fixtures.sh and make-icons.sh.

#include "accessories/FileViewer.h"
#include "accessories/IconPicture.h"
#include "accessories/PictureLoader.h"
#include "platform/fileformats/Metafiles.h"
#include "platform/system/IniFile.h"
#include "testing/TestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace {

QString iconFixture(const QString& name)
{
    return QStringLiteral(TESSALY_ICON_FIXTURES "/") + name;
}

bool near(QColor seen, QColor expected, int tolerance)
{
    return std::abs(seen.red() - expected.red()) <= tolerance &&
           std::abs(seen.green() - expected.green()) <= tolerance &&
           std::abs(seen.blue() - expected.blue()) <= tolerance;
}

// LibreOffice draws a metafile in the middle of an A4 page at 96 dots per
// inch; the part of the page under a picture of the given size.
QImage officePart(const QString& page, QSize size)
{
    const QImage whole = QImage(page).convertToFormat(QImage::Format_RGB32);
    return whole.copy((whole.width() - size.width()) / 2, (whole.height() - size.height()) / 2, size.width(),
                      size.height());
}

// The share of pixels that differ clearly (by more than a quarter of the
// range in a channel) once both pictures are shrunk to a quarter: edges drawn
// a pixel apart and characters of another face of the same size no longer
// differ then; misplaced shapes and missing characters still do.
double clearlyDifferent(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    const QSize quarter = (a.size() / 4).expandedTo(QSize(1, 1));
    const QImage small = a.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage other = b.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 different = 0;
    for (int y = 0; y < quarter.height(); ++y) {
        for (int x = 0; x < quarter.width(); ++x) {
            if (!near(small.pixelColor(x, y), other.pixelColor(x, y), 64))
                ++different;
        }
    }
    return double(different) / (qint64(quarter.width()) * quarter.height());
}

// The cells of 8 x 8 pixels where one picture draws (ink: pixels clearly
// off white cover a quarter of the cell) and the other draws nothing in the
// cell or its neighbours: a character or a shape drawn by one only.
QStringList drawnByOneOnly(const QImage& a, const QImage& b)
{
    constexpr int Cell = 8;
    const auto inkMap = [](const QImage& image) {
        const int columns = (image.width() + Cell - 1) / Cell;
        const int rows = (image.height() + Cell - 1) / Cell;
        std::vector<double> ink(size_t(columns * rows), 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!near(image.pixelColor(x, y), Qt::white, 96))
                    ink[size_t((y / Cell) * columns + x / Cell)] += 1.0 / (Cell * Cell);
            }
        }
        return ink;
    };
    const int columns = (a.width() + Cell - 1) / Cell;
    const int rows = (a.height() + Cell - 1) / Cell;
    const std::vector<double> inkA = inkMap(a);
    const std::vector<double> inkB = inkMap(b);
    QStringList out;
    const auto check = [&](const std::vector<double>& drawn, const std::vector<double>& other, const char* by) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (drawn[size_t(row * columns + column)] < 0.25)
                    continue;
                double around = 0;
                for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r)
                    for (int c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c)
                        around = std::max(around, other[size_t(r * columns + c)]);
                if (around < 0.05)
                    out << QStringLiteral("%1 only at %2,%3").arg(by).arg(column * Cell).arg(row * Cell);
            }
        }
    };
    check(inkA, inkB, "ours");
    check(inkB, inkA, "office");
    return out;
}

}  // namespace

class PictureViewerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void metafilesLookAsLibreOfficeDrawsThem_data();
    void metafilesLookAsLibreOfficeDrawsThem();
    void bitmapInAMetafileTheLibraryWouldSpinOnIsRefused();
    void metafileDeclaringAHugeFrameIsRenderedAtTheSizeShown();
    void onlyThePartShownIsDrawnAndPensAreBounded();
    void workerOverItsTimeIsStoppedAndThePictureRefused();
    void viewerAnswersWhileAMetafileRendersAndShowsIt();
    void bitFieldBitmapsShowTheColoursImageMagickReads_data();
    void bitFieldBitmapsShowTheColoursImageMagickReads();
    void viewerShowsTheStandardSizeOfAnIconElseTheLargest_data();
    void viewerShowsTheStandardSizeOfAnIconElseTheLargest();
    void photographPastTheReaderLimitIsShownScaledToThePage();
    void bitmapPastTheMemoryBoundIsRefusedWithItsSize();

private:
    QString picture(const QString& name) const { return m_fixtures.filePath("pictures/" + name); }
    QTemporaryDir m_fixtures;
    QTemporaryDir m_scratch;
};

void PictureViewerTest::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    const QString script = qEnvironmentVariable("TESSALY_SOURCE_DIR") + "/accessories/tests/make-viewer-fixtures.sh";
    QProcess maker;
    maker.start(script, {m_fixtures.path(), QStringLiteral(TESSALY_PARADOX_WRITER)});
    QVERIFY(maker.waitForFinished(180000));
    QVERIFY2(maker.exitCode() == 0, maker.readAllStandardError().constData());
    setSettingsFilePathForTesting(m_scratch.filePath("tessaly.ini"));
}

void PictureViewerTest::metafilesLookAsLibreOfficeDrawsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");  // the frame at 96 dots per inch
    // clang-format off
    QTest::newRow("drawing inside a larger frame") << "margins" << QSize(282, 206);
    QTest::newRow("filled polygons and curves") << "polygons" << QSize(282, 206);
    QTest::newRow("no placeable header: the window's extent") << "window-only" << QSize(400, 200);
    QTest::newRow("state set before a SaveDC") << "after-savedc" << QSize(300, 200);
    QTest::newRow("Symbol and accented text") << "symbol" << QSize(300, 160);
    // clang-format on
}

void PictureViewerTest::metafilesLookAsLibreOfficeDrawsThem()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(Metafiles::pictureSize(picture(name + ".wmf")), std::optional<QSize>(size));
    const std::optional<QImage> rendered = Metafiles::RenderWorker::renderAndWait(picture(name + ".wmf"));
    QVERIFY(rendered);
    QCOMPARE(rendered->size(), size);
    const QImage ours = rendered->convertToFormat(QImage::Format_RGB32);
    const QImage office = officePart(picture("office/" + name + ".png"), size);
    const double different = clearlyDifferent(ours, office);
    QVERIFY2(different <= 0.06, qPrintable(QString("%1% of the pixels differ").arg(different * 100, 0, 'f', 1)));
    const QStringList alone = drawnByOneOnly(ours, office);
    QVERIFY2(alone.isEmpty(), qPrintable(alone.join(", ")));
}

// Its header declares 20 bytes: the library would loop over four thousand
// million bytes before it drew anything.
void PictureViewerTest::bitmapInAMetafileTheLibraryWouldSpinOnIsRefused()
{
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Metafiles::render(picture("bitmap-header-20.wmf")));
    QVERIFY(!Metafiles::RenderWorker::renderAndWait(picture("bitmap-header-20.wmf")));
    QVERIFY2(clock.elapsed() < Metafiles::RenderWorker::TimeBound.count(),
             qPrintable(QString::number(clock.elapsed())));
}

void PictureViewerTest::metafileDeclaringAHugeFrameIsRenderedAtTheSizeShown()
{
    const QString path = picture("declares-8192.wmf");
    QCOMPARE(Metafiles::pictureSize(path), std::optional<QSize>(QSize(8192, 8192)));
    // Shown on a page of 400 x 300: drawn at 300 x 300, a quarter red.
    const std::optional<QImage> shown = Metafiles::RenderWorker::renderAndWait(path, QSize(400, 300));
    QVERIFY(shown);
    QCOMPARE(shown->size(), QSize(300, 300));
    QVERIFY(near(shown->pixelColor(70, 70), Qt::red, 8));
    QVERIFY(near(shown->pixelColor(230, 230), Qt::blue, 8));
    // Without a page, never past the picture reader's limit.
    const QSize largest = Metafiles::renderedSize(QSize(8192, 8192), {});
    QVERIFY(qint64(largest.width()) * largest.height() <= Metafiles::MaxPixels);
    QVERIFY(largest.width() > 4096);
    QCOMPARE(Metafiles::renderedSize(QSize(4000, 3000), QSize(400, 300)), QSize(4000, 3000));
}

void PictureViewerTest::onlyThePartShownIsDrawnAndPensAreBounded()
{
    // 1200 x 900 on a page of 400 x 300: its middle, at its own scale.
    const std::optional<QImage> middle = Metafiles::render(picture("larger-than-page.wmf"), QSize(400, 300));
    QVERIFY(middle);
    QCOMPARE(middle->size(), QSize(400, 300));
    QVERIFY(near(middle->pixelColor(100, 150), Qt::red, 8));
    QVERIFY(near(middle->pixelColor(300, 150), Qt::blue, 8));
    QCOMPARE(Metafiles::render(picture("larger-than-page.wmf"))->size(), QSize(1200, 900));
    // Found by the metafile fuzz target: a pen 25,968 units wide on a frame of
    // 8192, which the device spent minutes stamping along the outlines.
    const QString pen = qEnvironmentVariable("TESSALY_SOURCE_DIR") +
                        "/platform/fileformats/fuzz/corpus-wmf/pen-wider-than-the-picture.wmf";
    const std::optional<QImage> outlined = Metafiles::render(pen, QSize(400, 300));
    QVERIFY(outlined);
    QCOMPARE(outlined->size(), QSize(300, 300));
    QVERIFY(near(outlined->pixelColor(225, 225), Qt::blue, 8));
}

void PictureViewerTest::workerOverItsTimeIsStoppedAndThePictureRefused()
{
    // A renderer that never answers, and leaves its process id behind.
    const QString pidFile = m_scratch.filePath("spinning.pid");
    const QString spinner = m_scratch.filePath("spinning-renderer");
    QVERIFY(
        TestSupport::writeFile(spinner, QString("#!/bin/sh\necho $$ > '%1'\nexec sleep 600\n").arg(pidFile).toUtf8()));
    QFile::setPermissions(spinner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Metafiles::setRendererProgramForTesting(spinner);
    QObject owner;
    Metafiles::RenderWorker worker(&owner);
    bool told = false;
    std::optional<QImage> result = QImage(1, 1, QImage::Format_RGB32);
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    worker.start(picture("margins.wmf"), {}, [&](std::optional<QImage> picture) {
        told = true;
        result = std::move(picture);
    });
    QTRY_VERIFY_WITH_TIMEOUT(told, Metafiles::RenderWorker::TimeBound.count() + 5000);
    Metafiles::setRendererProgramForTesting({});
    QVERIFY(!result);
    QVERIFY(clock.elapsed() >= Metafiles::RenderWorker::TimeBound.count() - 100);
    // The event loop ran on meanwhile, and the worker is gone.
    QVERIFY2(ticks >= 30, qPrintable(QString::number(ticks)));
    const QByteArray pid = TestSupport::readAll(pidFile).trimmed();
    QVERIFY(!pid.isEmpty());
    QTRY_VERIFY(!QFile::exists("/proc/" + pid + "/cmdline") ||
                TestSupport::readAll("/proc/" + pid + "/stat").contains(") Z "));
}

void PictureViewerTest::viewerAnswersWhileAMetafileRendersAndShowsIt()
{
    TForm9 viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setDirectory(m_fixtures.filePath("pictures"));
    viewer.FilterComboBox1->setCurrentIndex(viewer.FilterComboBox1->count() - 1);
    const auto select = [&](const QString& name) {
        const QList<QListWidgetItem*> items = viewer.FileListBox1->findItems(name, Qt::MatchExactly);
        QVERIFY(items.size() == 1);
        viewer.FileListBox1->clearSelection();
        items.first()->setSelected(true);
    };
    select("margins.wmf");
    QCOMPARE(viewer.TabNB->currentIndex(), 1);
    QTRY_VERIFY(!viewer.renderingPicture());
    QVERIFY(!viewer.Image1->isHidden());
    QCOMPARE(viewer.Image1->pixmap().size(), QSize(282, 206));
    QCOMPARE(viewer.Label2->text(), picture("margins.wmf").toUpper());
    // Another file chosen while one renders: only the last is shown.
    select("window-only.wmf");
    select("polygons.wmf");
    QTRY_VERIFY(!viewer.renderingPicture());
    QCOMPARE(viewer.Label2->text(), picture("polygons.wmf").toUpper());
    QCOMPARE(viewer.Image1->pixmap().size(), QSize(282, 206));
    // The huge frame is drawn within the page.
    select("declares-8192.wmf");
    QTRY_VERIFY(!viewer.renderingPicture());
    QVERIFY(!viewer.Image1->isHidden());
    QVERIFY(viewer.Image1->pixmap().width() <= viewer.Image1->width());
    QVERIFY(viewer.Image1->pixmap().height() <= viewer.Image1->height());
    select("bitmap-header-20.wmf");
    QTRY_COMPARE(viewer.Label2->text(), TForm9::CannotOpen);
    QVERIFY(viewer.Image1->isHidden());
}

void PictureViewerTest::bitFieldBitmapsShowTheColoursImageMagickReads_data()
{
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("32 bits, 11-11-10 fields") << "bits-11-11-10";
    QTest::newRow("32 bits, 10-10-10 fields") << "bits-10-10-10";
    QTest::newRow("16 bits, 5-6-5 fields") << "bits-5-6-5";
    QTest::newRow("version 3 header, 32 bits") << "v3-header-32";
    QTest::newRow("version 3 header, 16 bits") << "v3-header-16";
    // clang-format on
}

void PictureViewerTest::bitFieldBitmapsShowTheColoursImageMagickReads()
{
    QFETCH(QString, name);
    const LoadedPicture loaded = loadPicture(picture(name + ".bmp"));
    QVERIFY(loaded.image);
    const QImage reference(picture(name + ".magick.png"));
    QCOMPARE(loaded.image->size(), reference.size());
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QColor seen = loaded.image->pixelColor(x, y);
            QVERIFY2(near(seen, reference.pixelColor(x, y), 2) && seen.alpha() == 255,
                     qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(seen.name(QColor::HexArgb))));
        }
    }
}

void PictureViewerTest::viewerShowsTheStandardSizeOfAnIconElseTheLargest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("centre");
    // clang-format off
    QTest::newRow("16, 32 and 48: the 32") << "sizes-with-32.ico" << QSize(32, 32) << QColor(0, 0, 255);
    QTest::newRow("16, 64 and 48: the largest") << "sizes-without-32.ico" << QSize(64, 64) << QColor(255, 255, 0);
    QTest::newRow("16 only") << "only-16.ico" << QSize(16, 16) << QColor(0, 255, 255);
    QTest::newRow("PNG entry listed as 1 bit") << "png-entry-1bit.ico" << QSize(32, 32) << QColor(Qt::black);
    // clang-format on
}

void PictureViewerTest::viewerShowsTheStandardSizeOfAnIconElseTheLargest()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QColor, centre);
    const LoadedPicture loaded = loadPicture(iconFixture(name));
    QVERIFY(loaded.image);
    QCOMPARE(loaded.image->size(), size);
    const QPoint middle(size.width() / 2, size.height() / 2 - (name == u"sizes-with-32.ico" ? 5 : 0));
    QVERIFY2(near(loaded.image->pixelColor(middle), centre, 8), qPrintable(loaded.image->pixelColor(middle).name()));
    // The converter keeps its own choice: the standard size, else the nearest larger.
    const QImage converted = IconPicture::standardSizeImage(iconFixture(name));
    QCOMPARE(converted.size(), QSize(32, 32));
    if (name == u"sizes-without-32.ico")
        QVERIFY(near(converted.pixelColor(16, 16), QColor(255, 0, 255), 8));
}

void PictureViewerTest::photographPastTheReaderLimitIsShownScaledToThePage()
{
    const QString path = picture("photo-40mp.jpg");
    const LoadedPicture loaded = loadPicture(path, QSize(400, 300));
    QVERIFY(loaded.image);
    QVERIFY(loaded.tooLarge.isEmpty());
    QVERIFY2(loaded.image->width() <= 400 && loaded.image->height() <= 300 && loaded.image->width() >= 390,
             qPrintable(QString("%1x%2").arg(loaded.image->width()).arg(loaded.image->height())));
    // Yellow at the top left, blue at the bottom right, as drawn.
    QVERIFY(near(loaded.image->pixelColor(20, 20), QColor(0xf0, 0xd0, 0x20), 12));
    QVERIFY(near(loaded.image->pixelColor(loaded.image->width() - 20, loaded.image->height() - 20),
                 QColor(0x30, 0x60, 0xc0), 12));
}

void PictureViewerTest::bitmapPastTheMemoryBoundIsRefusedWithItsSize()
{
    // Headers of a 30,000 x 20,000 bitmap of 32 bits: 2.4 GB of pixels.
    for (const quint32 compression : {0U, 3U}) {
        QByteArray bytes(14 + 40 + 12, '\0');
        auto* data = reinterpret_cast<uchar*>(bytes.data());
        data[0] = 'B';
        data[1] = 'M';
        qToLittleEndian<quint32>(14 + 40 + 12, data + 10);
        qToLittleEndian<quint32>(40, data + 14);
        qToLittleEndian<qint32>(30000, data + 18);
        qToLittleEndian<qint32>(20000, data + 22);
        qToLittleEndian<quint16>(1, data + 26);
        qToLittleEndian<quint16>(32, data + 28);
        qToLittleEndian<quint32>(compression, data + 30);
        const QString path = m_scratch.filePath(QString("huge-%1.bmp").arg(compression));
        QVERIFY(TestSupport::writeFile(path, bytes));
        const LoadedPicture loaded = loadPicture(path, QSize(400, 300));
        QVERIFY(!loaded.image);
        QCOMPARE(loaded.tooLarge, QSize(30000, 20000));
    }
    // Found by the picture fuzz target: sides whose product overflowed, and a
    // negative width multiplied into the length of the rows.
    for (const char* found : {"bitmap-sides-past-any-picture", "bitmap-of-negative-width"}) {
        const QByteArray fuzzed = TestSupport::readAll(qEnvironmentVariable("TESSALY_SOURCE_DIR") +
                                                       "/accessories/fuzz/corpus-picture/" + found);
        QVERIFY(fuzzed.size() > 1);
        const QString path = m_scratch.filePath(QString(found) + ".bmp");
        QVERIFY(TestSupport::writeFile(path, fuzzed.mid(1)));  // the harness's first byte picks the kind
        QVERIFY(!loadPicture(path, QSize(400, 300)).image);
    }
    QCOMPARE(tooLargeMessage(QSize(30000, 20000)),
             QStringLiteral("Error: Picture Too Large To Show (30000 x 20000 pixels)"));
}

TESSALY_WIDGET_TEST_MAIN(PictureViewerTest, QApplication)

#include "PictureViewerTest.moc"
