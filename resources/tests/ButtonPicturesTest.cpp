// The button pictures without an icon theme (our drawings), with one (the
// theme's own), and the product pictures.

#include "resources/ButtonPictures.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The share of a picture's pixels that are not transparent.
double coverage(const QImage& image)
{
    // One fixed format, so that qAlpha reads a real alpha value whatever the picture was stored
    // in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype painted = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            painted += qAlpha(argb.pixel(x, y)) > 0;
    }
    // An empty image gives 0 / 0, which is not a number; it compares false with any limit, so the
    // check using it fails.
    return double(painted) / double(argb.width() * argb.height());
}

// Asks for one size and one pixel format, so that two images can be compared directly. An icon may
// return less than the size asked for, which is why some tests check the size as well.
QImage imageOf(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Tests the pictures through their public functions, first without an icon theme and then with a
// small one built on disk. Qt Test runs initTestCase first and the slots in their declared order.
// The theme settings of QIcon are shared by the whole program, so the slot that needs a theme
// comes last and sets them back.
class ButtonPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPictureIsDrawn_data();
    void everyPictureIsDrawn();
    void picturesDifferFromEachOther();
    void unknownNameGetsTheNeutralPicture();
    void productPictures();
    void themeWinsWhereItHasThePicture();
};

void ButtonPicturesTest::initTestCase()
{
    // No icon theme at all: every button picture must come from our drawings.
    QIcon::setThemeSearchPaths({});
    // The fallback path and fallback theme could supply a picture too, so they are cleared along
    // with the main ones.
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("tessaly-no-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("tessaly-no-theme"));
    QVERIFY(!QIcon::hasThemeIcon(QStringLiteral("document-new")));
}

void ButtonPicturesTest::everyPictureIsDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    const QStringList names = Pictures::buttonPictureNames();
    for (const QString& name : names) {
        // At 16 a unit is exactly one pixel; at 24 it is 1.5, so the rounding in Grid comes into
        // play.
        for (int size : {16, 24})
            QTest::addRow("%s %d", qPrintable(name), size) << name << size;
    }
}

void ButtonPicturesTest::everyPictureIsDrawn()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QIcon icon = Pictures::buttonPicture(name);
    QVERIFY(!icon.isNull());
    const QImage image = imageOf(icon, size);
    QCOMPARE(image.size(), QSize(size, size));
    // Something is drawn, and it is a picture, not a filled square.
    const double painted = coverage(image);
    QVERIFY2(painted > 0.15 && painted < 0.95, qPrintable(QString::number(painted)));
    // The disabled look (Save and Undo are often disabled) is still a picture.
    QVERIFY(coverage(icon.pixmap(QSize(size, size), QIcon::Disabled).toImage()) > 0.15);
}

void ButtonPicturesTest::picturesDifferFromEachOther()
{
    const QStringList names = Pictures::buttonPictureNames();
    // Adding or removing a drawing means changing this count.
    QCOMPARE(names.size(), 22);
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            // Compared at 16, the smallest size drawn, where there are the fewest pixels to tell
            // pictures apart. The 22 names make 231 pairs.
            QVERIFY2(imageOf(Pictures::buttonPicture(names[i]), 16) != imageOf(Pictures::buttonPicture(names[j]), 16),
                     qPrintable(names[i] + " looks like " + names[j]));
        }
    }
}

void ButtonPicturesTest::unknownNameGetsTheNeutralPicture()
{
    const QImage unknown = imageOf(Pictures::buttonPicture(QStringLiteral("no-such-picture")), 16);
    QCOMPARE(unknown, imageOf(Pictures::buttonPicture(Pictures::neutralPictureName), 16));
    QVERIFY(coverage(unknown) > 0.15);
}

void ButtonPicturesTest::productPictures()
{
    const QPixmap product = Pictures::productPicture();
    QCOMPARE(product.size(), QSize(96, 95));
    QVERIFY(coverage(product.toImage()) > 0.3);

    const QIcon icon = Pictures::windowIcon();
    for (int size : {16, 32, 48, 256}) {
        const QImage image = imageOf(icon, size);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY2(coverage(image) > 0.3, qPrintable(QString::number(size)));
    }
}

void ButtonPicturesTest::themeWinsWhereItHasThePicture()
{
    // A one-picture theme: its document-new is solid magenta.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString themeDir = root.filePath(QStringLiteral("probe"));
    QVERIFY(QDir().mkpath(themeDir + "/16x16/actions"));
    QFile index(themeDir + "/index.theme");
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=probe\nDirectories=16x16/actions\n\n"
        "[16x16/actions]\nSize=16\nType=Fixed\n");
    // Closed so that the index is written out before Qt reads the theme.
    index.close();
    QImage magenta(16, 16, QImage::Format_ARGB32);
    magenta.fill(QColor(Qt::magenta));
    QVERIFY(magenta.save(themeDir + "/16x16/actions/document-new.png"));

    QIcon::setThemeSearchPaths({root.path()});
    QIcon::setThemeName(QStringLiteral("probe"));

    // The middle pixel is enough, as no drawing of ours uses magenta.
    QCOMPARE(QColor(imageOf(Pictures::buttonPicture(QStringLiteral("document-new")), 16).pixel(8, 8)),
             QColor(Qt::magenta));
    // What the theme lacks is still ours.
    QCOMPARE(imageOf(Pictures::buttonPicture(QStringLiteral("edit-cut")), 16),
             imageOf(Pictures::drawnButtonPicture(QStringLiteral("edit-cut")), 16));

    // Restores what initTestCase set, since these settings outlast the slot.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QStringLiteral("tessaly-no-theme"));
}

// QPixmap needs a GUI application object, which this macro creates.
QTEST_MAIN(ButtonPicturesTest)
#include "ButtonPicturesTest.moc"
