// The pictures of the player bars' buttons: every kind is drawn at the size
// asked for, and its disabled form can be told from its enabled one.

#include "platform/media/PlayerButtonPictures.h"
#include "testing/TestSupport.h"

#include <QImage>

using PlayerButtonPictures::Kind;

Q_DECLARE_METATYPE(PlayerButtonPictures::Kind)

class PlayerButtonPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindIsDrawn_data();
    void everyKindIsDrawn();
};

void PlayerButtonPicturesTest::everyKindIsDrawn_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("size");
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::Play, "play"}, {Kind::Pause, "pause"},       {Kind::Stop, "stop"},
        {Kind::Next, "next"}, {Kind::Previous, "previous"}, {Kind::Step, "step"},
        {Kind::Back, "back"}, {Kind::Record, "record"},     {Kind::Eject, "eject"},
    };
    for (auto [kind, name] : kinds) {
        for (int size : {16, 24})
            QTest::addRow("%s %d", name, size) << kind << size;
    }
}

void PlayerButtonPicturesTest::everyKindIsDrawn()
{
    QFETCH(Kind, kind);
    QFETCH(int, size);
    const QPalette palette = QApplication::palette();
    const QIcon icon = PlayerButtonPictures::icon(kind, size, palette);
    QVERIFY(!icon.isNull());
    const QImage enabled = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(enabled.size(), QSize(size, size));
    // Something is drawn, and it is a sign with clear corners, not a filled square.
    QImage blank(size, size, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    QVERIFY(enabled != blank);
    QCOMPARE(qAlpha(enabled.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(enabled.pixel(size - 1, size - 1)), 0);
    const QImage disabled =
        icon.pixmap(QSize(size, size), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(disabled.size(), QSize(size, size));
    QVERIFY(disabled != enabled);
}

TESSALY_WIDGET_TEST_MAIN(PlayerButtonPicturesTest, QApplication)

#include "PlayerButtonPicturesTest.moc"
