// The main window's entries in the settings file: what a file asks for, and
// what a closing window writes, key by key.

#include "shell/WindowSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(WindowSettings::State)

class WindowSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_folder = std::make_unique<QTemporaryDir>(); }

    void missingFileShowsEverythingNormal();
    void stateFromItsKeys_data();
    void stateFromItsKeys();
    void writtenKeysInOrder_data();
    void writtenKeysInOrder();

private:
    QString path() const { return m_folder->filePath(QStringLiteral("tessaly.ini")); }
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void WindowSettingsTest::missingFileShowsEverythingNormal()
{
    const WindowSettings read = readWindowSettings(path());
    QVERIFY(read.toolbar && read.statusBar && read.hints);
    // Every missing state key counts as set: the last read, normal, wins.
    QCOMPARE(read.state, WindowSettings::State::Normal);
    QCOMPARE(read.top, 1);
    QCOMPARE(read.width, 1);
    QCOMPARE(read.height, 1);
}

void WindowSettingsTest::stateFromItsKeys_data()
{
    using State = WindowSettings::State;
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<WindowSettings::State>("state");
    QTest::newRow("maximized only") << QByteArray("Maximized=1\nMinimized=0\nNormal=0\n") << State::Maximized;
    QTest::newRow("minimized only") << QByteArray("Maximized=0\nMinimized=1\nNormal=0\n") << State::Minimized;
    QTest::newRow("normal only") << QByteArray("Maximized=0\nMinimized=0\nNormal=1\n") << State::Normal;
    QTest::newRow("none set: as built") << QByteArray("Maximized=0\nMinimized=0\nNormal=0\n") << State::Maximized;
    QTest::newRow("maximized and minimized") << QByteArray("Maximized=1\nMinimized=1\nNormal=0\n") << State::Minimized;
    QTest::newRow("normal missing") << QByteArray("Maximized=1\nMinimized=0\n") << State::Normal;
}

void WindowSettingsTest::stateFromItsKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(WindowSettings::State, state);
    writeFile("[Appearance]\nToolbar=0\nStatusBar=1\nHints=0\n[FormState]\n" + keys +
              "[FormSize]\nTop=40\nWidth=600\nHeight=-7\n");
    const WindowSettings read = readWindowSettings(path());
    QCOMPARE(read.state, state);
    QVERIFY(!read.toolbar);
    QVERIFY(read.statusBar);
    QVERIFY(!read.hints);
    QCOMPARE(read.top, 40);
    QCOMPARE(read.width, 600);
    QCOMPARE(read.height, -7);
}

void WindowSettingsTest::writtenKeysInOrder_data()
{
    using State = WindowSettings::State;
    QTest::addColumn<WindowSettings::State>("state");
    QTest::addColumn<QByteArray>("stateKeys");
    QTest::newRow("maximized") << State::Maximized << QByteArray("Maximized=1\nMinimized=0\nNormal=0\n");
    QTest::newRow("minimized") << State::Minimized << QByteArray("Minimized=1\nMaximized=0\nNormal=0\n");
    QTest::newRow("normal") << State::Normal << QByteArray("Normal=1\nMinimized=0\nMaximized=0\n");
}

void WindowSettingsTest::writtenKeysInOrder()
{
    QFETCH(WindowSettings::State, state);
    QFETCH(QByteArray, stateKeys);
    WindowSettings written;
    written.toolbar = false;
    written.statusBar = true;
    written.hints = false;
    written.state = state;
    written.top = 12;
    written.width = 538;
    written.height = 297;
    writeWindowSettings(path(), written);
    QCOMPARE(readFile(), "[Appearance]\nToolbar=0\nStatusBar=1\nHints=0\n[FormState]\n" + stateKeys +
                             "[FormSize]\nTop=12\nWidth=538\nHeight=297\n");

    const WindowSettings read = readWindowSettings(path());
    QCOMPARE(read.state, state);
    QCOMPARE(read.toolbar, written.toolbar);
    QCOMPARE(read.statusBar, written.statusBar);
    QCOMPARE(read.hints, written.hints);
    QCOMPARE(read.top, written.top);
    QCOMPARE(read.width, written.width);
    QCOMPARE(read.height, written.height);
}

QTEST_GUILESS_MAIN(WindowSettingsTest)

#include "WindowSettingsTest.moc"
