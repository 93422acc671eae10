// The button pictures without an icon theme (our drawings), with one (the
// theme's own), and the product pictures.

#include "resources/ButtonPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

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

QImage imageOf(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The relative luminance of a colour and the contrast of two, as the web's
// accessibility guidelines measure them: 1 for equal colours, 21 for black
// on white; 3 is their least for pictures that carry meaning.
double luminance(QRgb rgb)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The share of a picture's pixels that stand out from the toolbar behind it
// once the picture is drawn there.
double legibleShare(const QImage& picture, const QColor& background, double least)
{
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(background);
    QPainter(&shown).drawImage(0, 0, picture);
    qsizetype legible = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            legible += contrast(shown.pixel(x, y), background.rgb()) >= least;
    }
    return double(legible) / double(shown.width() * shown.height());
}

// A light and a dark desktop palette, as a desktop's theme sets them.
QPalette desktopPalette(bool dark)
{
    const QColor window = dark ? QColor(0x2d, 0x2d, 0x2d) : QColor(0xef, 0xef, 0xef);
    const QColor text = dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x00, 0x00, 0x00);
    const QColor disabledText = dark ? QColor(0x8a, 0x8a, 0x8a) : QColor(0x9a, 0x9a, 0x9a);
    QPalette palette(text, window, window.lighter(130), window.darker(130), window.darker(110), text,
                     dark ? QColor(0x1e, 0x1e, 0x1e) : Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    return palette;
}

}  // namespace

class ButtonPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPictureIsDrawn_data();
    void everyPictureIsDrawn();
    void picturesDifferFromEachOther();
    void unknownNameGetsTheNeutralPicture();
    void legibleOnLightAndDarkPalettes_data();
    void legibleOnLightAndDarkPalettes();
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
    QCOMPARE(names.size(), 23);
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = i + 1; j < names.size(); ++j) {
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

void ButtonPicturesTest::legibleOnLightAndDarkPalettes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    for (const QString& name : Pictures::buttonPictureNames()) {
        QTest::addRow("%s, light", qPrintable(name)) << name << false;
        QTest::addRow("%s, dark", qPrintable(name)) << name << true;
    }
}

void ButtonPicturesTest::legibleOnLightAndDarkPalettes()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    const QPalette before = QGuiApplication::palette();
    const QPalette palette = desktopPalette(dark);
    QGuiApplication::setPalette(palette);
    const QIcon icon = Pictures::buttonPicture(name);
    const QColor toolbar = palette.color(QPalette::Window);
    const double normal = legibleShare(imageOf(icon, 16), toolbar, 3.0);
    // Disabled, a picture is fainter, but still there.
    const double disabled = legibleShare(imageOf(icon, 16, QIcon::Disabled), toolbar, 1.5);
    QGuiApplication::setPalette(before);
    // The thinnest picture (the italic I) covers about a tenth of its square.
    QVERIFY2(normal >= 0.08, qPrintable(QString::number(normal)));
    QVERIFY2(disabled >= 0.025, qPrintable(QString::number(disabled)));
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
