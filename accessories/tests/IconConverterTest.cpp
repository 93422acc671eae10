// The icon converter: the frame's pixels, icons of every kind drawn and written
// as bitmaps read back pixel by pixel, and the guards of Convert. The icons are
// made at build time by ImageMagick and icoutils (make-icons.sh).

#include "accessories/IconConverter.h"
#include "accessories/IconPicture.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "testing/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(TESSALY_ICON_FIXTURES "/") + name;
}

// Answers the dialogs of one converter session and remembers what was asked.
struct Answers {
    QString iconPath;  // the open dialog's choice; empty: Cancel
    Dialogs::Answer overwrite = Dialogs::Answer::Ok;
    QList<Dialogs::Request> asked;

    Answers()
    {
        FileDialogs::setResponder([this](const FileDialogs::Request& request) {
            filter = request.filter;
            offersReadOnly = request.offersReadOnly;
            FileDialogs::Result result;
            result.accepted = !iconPath.isEmpty();
            result.path = iconPath;
            return result;
        });
        Dialogs::setResponder([this](const Dialogs::Request& request) {
            asked << request;
            return request.kind == Dialogs::Kind::Question ? overwrite : Dialogs::Answer::Ok;
        });
    }
    ~Answers()
    {
        FileDialogs::setResponder(nullptr);
        Dialogs::setResponder(nullptr);
    }
    QString filter;
    bool offersReadOnly = true;
};

void choose(TForm10& form, Answers& answers, const QString& path)
{
    answers.iconPath = path;
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
}

// What the converter should draw: the reference picture over white, then the
// frame in the window's light and dark colours.
QImage expectedPicture(const QImage& reference, bool frame, const QPalette& palette)
{
    QImage expected(32, 32, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.drawImage(QRect(0, 0, 32, 32), reference);
    painter.end();
    if (frame)
        IconPicture::drawButtonFrame(expected, palette.color(QPalette::Light), palette.color(QPalette::Dark));
    return expected;
}

// The pixels that differ by more than tolerance in any channel, as "x,y".
QStringList differences(const QImage& actual, const QImage& expected, int tolerance)
{
    QStringList out;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(e)) > tolerance || std::abs(qGreen(a) - qGreen(e)) > tolerance ||
                std::abs(qBlue(a) - qBlue(e)) > tolerance)
                out << QStringLiteral("%1,%2: %3 not %4").arg(x).arg(y).arg(a, 8, 16).arg(e, 8, 16);
        }
    return out;
}

}  // namespace

class IconConverterTest : public QObject {
    Q_OBJECT

private slots:
    void frameHasItsExactPixels();
    void convertsIcons_data();
    void convertsIcons();
    void picksTheStandardSize_data();
    void picksTheStandardSize();
    void uncheckingRedrawsWithoutFrame();
    void convertBeforeAnyIconDoesNothing();
    void overwriteAnsweredCancelWritesNothing();
    void notAnIconReportsAndLeavesWhite();
    void cancelledChoiceChangesNothing();
};

void IconConverterTest::frameHasItsExactPixels()
{
    const QRgb inside = qRgb(0x12, 0x34, 0x56);
    const QRgb light = qRgb(0xf0, 0xf0, 0xf0);
    const QRgb dark = qRgb(0x40, 0x40, 0x40);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(inside);
    IconPicture::drawButtonFrame(image, QColor(light), QColor(dark));

    struct Pixel {
        int x, y;
        QRgb colour;
        const char* what;
    };
    const Pixel pixels[] = {
        {0, 0, light, "outer top-left corner"},
        {31, 0, dark, "outer top-right corner"},
        {0, 31, dark, "outer bottom-left corner"},
        {31, 31, dark, "outer bottom-right corner"},
        {1, 1, light, "inner top-left corner"},
        {30, 1, dark, "inner top-right corner"},
        {1, 30, dark, "inner bottom-left corner"},
        {30, 30, dark, "inner bottom-right corner"},
        {30, 0, light, "outer top edge's end"},
        {0, 30, light, "outer left edge's end"},
        {29, 1, light, "inner top edge's end"},
        {1, 29, light, "inner left edge's end"},
        {31, 1, dark, "outer right edge"},
        {1, 31, dark, "outer bottom edge"},
        {1, 0, light, "outer top edge"},
        {0, 1, light, "outer left edge"},
        {15, 0, light, "top"},
        {15, 1, light, "top, inner"},
        {0, 15, light, "left"},
        {1, 15, light, "left, inner"},
        {31, 15, dark, "right"},
        {30, 15, dark, "right, inner"},
        {15, 31, dark, "bottom"},
        {15, 30, dark, "bottom, inner"},
        {2, 2, inside, "inside the frame"},
        {29, 29, inside, "inside, bottom right"},
        {2, 15, inside, "third column"},
        {15, 29, inside, "third row from the bottom"},
    };
    for (const Pixel& p : pixels)
        QVERIFY2(image.pixel(p.x, p.y) == p.colour, p.what);

    int lightCount = 0, darkCount = 0, insideCount = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb c = image.pixel(x, y);
            lightCount += c == light;
            darkCount += c == dark;
            insideCount += c == inside;
        }
    QCOMPARE(lightCount, 61 + 57);
    QCOMPARE(darkCount, 63 + 59);
    QCOMPARE(insideCount, 28 * 28);
}

void IconConverterTest::convertsIcons_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<int>("tolerance");
    // clang-format off
    QTest::newRow("32-bit alpha, framed") << "alpha32.ico" << "alpha-ramp.png" << true << 2;
    QTest::newRow("32-bit alpha, plain") << "alpha32.ico" << "alpha-ramp.png" << false << 2;
    QTest::newRow("8-bit with mask") << "mask8.ico" << "few-colours.png" << true << 0;
    QTest::newRow("4-bit with mask") << "mask4.ico" << "few-colours.png" << true << 0;
    QTest::newRow("4-bit with mask, plain") << "mask4.ico" << "few-colours.png" << false << 0;
    QTest::newRow("1-bit with mask") << "mask1.ico" << "black-white.png" << false << 0;
    QTest::newRow("1-bit with mask, framed") << "mask1.ico" << "black-white.png" << true << 0;
    QTest::newRow("several sizes with 32") << "sizes-with-32.ico" << "few-colours.png" << true << 0;
    QTest::newRow("written by ImageMagick") << "IMAGEMAGICK.ICO" << "few-colours.png" << false << 0;
    // clang-format on
}

void IconConverterTest::convertsIcons()
{
    QFETCH(QString, icon);
    QFETCH(QString, reference);
    QFETCH(bool, frame);
    QFETCH(int, tolerance);

    QTemporaryDir folder;
    const QString iconPath = folder.filePath(icon);
    QVERIFY(QFile::copy(fixture(icon), iconPath));
    QString bitmapPath = iconPath;
    bitmapPath.chop(3);
    bitmapPath += icon.endsWith(QLatin1String(".ICO")) ? QStringLiteral("BMP") : QStringLiteral("bmp");

    Answers answers;
    TForm10 form(nullptr);
    form.show();
    QVERIFY(form.CheckBox1->isChecked());
    if (!frame)
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    choose(form, answers, iconPath);
    QCOMPARE(answers.filter, QStringLiteral("Icon (*.ico)|*.ICO"));
    QVERIFY(!answers.offersReadOnly);  // an icon is only read
    QCOMPARE(form.Edit1->text(), iconPath.toUpper());
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked[0].kind, Dialogs::Kind::Notice);
    QCOMPARE(answers.asked[0].text, iconPath.toUpper() + QStringLiteral(" Saved to ") + bitmapPath);

    const QByteArray bytes = TestSupport::readAll(bitmapPath);
    QVERIFY(bytes.size() > 54);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 18), 32);
    QCOMPARE(std::abs(qFromLittleEndian<qint32>(bytes.constData() + 22)), 32);

    QImage written;
    QVERIFY(written.loadFromData(bytes, "BMP"));
    QCOMPARE(written.size(), QSize(32, 32));
    const QImage expected = expectedPicture(QImage(fixture(reference)), frame, form.palette());
    const QStringList wrong = differences(written, expected, tolerance);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(u'\n')));
    // Transparent parts leave white where no frame covers them: the masked
    // icons' corners, the alpha ramp's bottom row.
    const QPoint clear = reference == QLatin1String("alpha-ramp.png") ? QPoint(15, 31) : QPoint(0, 0);
    if (!frame)
        QCOMPARE(written.pixel(clear) & 0xffffff, 0xffffffu);
}

void IconConverterTest::picksTheStandardSize_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("centre");
    // clang-format off
    QTest::newRow("48 and 64 but no 32: the 48 scaled") << "sizes-without-32.ico" << QColor(0xff, 0x00, 0xff);
    QTest::newRow("only 16: scaled up") << "only-16.ico" << QColor(0x00, 0xff, 0xff);
    QTest::newRow("16, 32 and 48: the 32") << "sizes-with-32.ico" << QColor(0x00, 0x00, 0xff);
    // clang-format on
}

void IconConverterTest::picksTheStandardSize()
{
    QFETCH(QString, icon);
    QFETCH(QColor, centre);
    Answers answers;
    TForm10 form(nullptr);
    choose(form, answers, fixture(icon));
    const QImage& picture = form.picture();
    QCOMPARE(picture.size(), QSize(32, 32));
    QCOMPARE(QColor(picture.pixel(12, 10)), centre);
    QCOMPARE(QColor(picture.pixel(4, 27)), icon == QLatin1String("sizes-with-32.ico") ? QColor(Qt::red) : centre);
    QVERIFY(answers.asked.isEmpty());
}

void IconConverterTest::uncheckingRedrawsWithoutFrame()
{
    Answers answers;
    TForm10 form(nullptr);
    form.show();
    choose(form, answers, fixture("mask8.ico"));
    const QColor light = form.palette().color(QPalette::Light);
    QCOMPARE(QColor(form.picture().pixel(0, 0)), light);
    QCOMPARE(QColor(form.picture().pixel(3, 3)), QColor(Qt::red));
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QVERIFY(!form.CheckBox1->isChecked());
    QCOMPARE(QColor(form.picture().pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(form.picture().pixel(31, 31)), QColor(Qt::white));
    QCOMPARE(QColor(form.picture().pixel(3, 3)), QColor(Qt::red));
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QCOMPARE(QColor(form.picture().pixel(0, 0)), light);
}

void IconConverterTest::convertBeforeAnyIconDoesNothing()
{
    QTemporaryDir folder;
    QVERIFY(QDir::setCurrent(folder.path()));
    Answers answers;
    {
        TForm10 form(nullptr);
        form.show();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);  // nothing to redraw either
        QVERIFY(form.Edit1->text().isEmpty());
    }
    QVERIFY(answers.asked.isEmpty());
    QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void IconConverterTest::overwriteAnsweredCancelWritesNothing()
{
    QTemporaryDir folder;
    const QString iconPath = folder.filePath("app.ico");
    const QString bitmapPath = folder.filePath("app.bmp");
    QVERIFY(QFile::copy(fixture("mask4.ico"), iconPath));
    Answers answers;
    TForm10 form(nullptr);
    form.show();
    choose(form, answers, iconPath);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const QByteArray first = TestSupport::readAll(bitmapPath);
    QVERIFY(!first.isEmpty());
    answers.asked.clear();

    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);  // a different picture now
    answers.overwrite = Dialogs::Answer::Cancel;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(answers.asked.size(), 1);  // the question, and no notice
    QCOMPARE(answers.asked[0].kind, Dialogs::Kind::Question);
    QCOMPARE(answers.asked[0].caption, QStringLiteral("Save To Bitmap"));
    QCOMPARE(answers.asked[0].text, QStringLiteral("File Exist, Overwrite?"));
    QCOMPARE(TestSupport::readAll(bitmapPath), first);

    answers.asked.clear();
    answers.overwrite = Dialogs::Answer::Ok;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(answers.asked.size(), 2);
    QCOMPARE(answers.asked[1].kind, Dialogs::Kind::Notice);
    const QByteArray second = TestSupport::readAll(bitmapPath);
    QVERIFY(second != first);
    QImage written;
    QVERIFY(written.loadFromData(second, "BMP"));
    QCOMPARE(QColor(written.pixel(0, 0)), QColor(Qt::white));  // no frame this time
}

void IconConverterTest::notAnIconReportsAndLeavesWhite()
{
    Answers answers;
    TForm10 form(nullptr);
    form.show();
    choose(form, answers, fixture("broken.ico"));
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked[0].kind, Dialogs::Kind::ApplicationError);
    QVERIFY(answers.asked[0].text.contains(fixture("broken.ico")));
    QCOMPARE(form.Edit1->text(), fixture("broken.ico").toUpper());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QCOMPARE(form.picture().pixel(x, y) & 0xffffff, 0xffffffu);
}

void IconConverterTest::cancelledChoiceChangesNothing()
{
    Answers answers;
    TForm10 form(nullptr);
    form.show();
    choose(form, answers, fixture("mask8.ico"));
    const QImage before = form.picture();
    const QString shown = form.Edit1->text();
    choose(form, answers, QString());
    QCOMPARE(form.picture(), before);
    QCOMPARE(form.Edit1->text(), shown);
}

TESSALY_WIDGET_TEST_MAIN(IconConverterTest, QApplication)
#include "IconConverterTest.moc"
