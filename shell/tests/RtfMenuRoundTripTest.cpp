// RTF files of real constructs, made by LibreOffice, opened with File > Open
// and saved with File > Save As of the main window, survive as LibreOffice
// reads them: its reading of the saved file is compared, run by run, with
// its reading of the fixture; and a word typed into a table's cell is all a
// save of the edited document changes. Needs soffice (package
// libreoffice-writer-nogui); fails when it is missing.

#include "shell/tests/MainWindowHarness.h"
#include "testing/Office.h"
#include "testing/RtfConstructs.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTextFrame>
#include <QTextTable>

#include <deque>

using namespace RtfTest;

class RtfMenuRoundTripTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void survivesOpenAndSaveAs_data();
    void survivesOpenAndSaveAs();
    void aWordTypedInACellIsAllThatChanges();

private:
    // Opens `path` through File > Open and saves it through File > Save As
    // under `savedPath`.
    void openAndSaveAs(const QString& path, const QString& savedPath, const std::function<void()>& edit = {});
    QStringList reading(const QString& fodtName) const { return OdfReading(readFile(m_office.path(fodtName))).lines(); }

    Office m_office;
    std::deque<FileDialogs::Result> m_chosenFiles;
    QStringList m_messages;
};

void RtfMenuRoundTripTest::initTestCase()
{
    QString problem;
    QVERIFY2(m_office.start(&problem), qPrintable(problem));
    QStringList sources;
    for (const Construct& c : constructs()) {
        const QString name = constructFileName(c.name);
        QVERIFY(writeFile(m_office.path(name + QStringLiteral(".fodt")), constructDocument(c.body, c.parts)));
        sources << name + QStringLiteral(".fodt");
    }
    QVERIFY2(m_office.convert(sources, QStringLiteral("rtf:Rich Text Format"), {}, &problem), qPrintable(problem));
}

void RtfMenuRoundTripTest::init()
{
    makeProgramFolder();
    m_chosenFiles.clear();
    m_messages.clear();
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_messages << request.text;
        return Dialogs::Answer::Yes;
    });
    FileDialogs::setResponder([this](const FileDialogs::Request&) {
        if (m_chosenFiles.empty())
            return FileDialogs::Result{};
        const FileDialogs::Result chosen = m_chosenFiles.front();
        m_chosenFiles.pop_front();
        return chosen;
    });
    openWindow();
}

void RtfMenuRoundTripTest::cleanup()
{
    closeWindow();
}

void RtfMenuRoundTripTest::openAndSaveAs(const QString& path, const QString& savedPath,
                                         const std::function<void()>& edit)
{
    m_chosenFiles.push_back({true, path, false});
    item("Open1")->trigger();
    if (edit)
        edit();
    m_chosenFiles.push_back({true, savedPath, false});
    item("SaveAs1")->trigger();
    QVERIFY2(m_chosenFiles.empty(), "a file dialog was not asked for");
    QVERIFY(QFileInfo::exists(savedPath));
}

void RtfMenuRoundTripTest::survivesOpenAndSaveAs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("marker");
    for (const Construct& c : constructs())
        QTest::newRow(c.name) << constructFileName(c.name) << QString::fromUtf8(c.marker);
}

void RtfMenuRoundTripTest::survivesOpenAndSaveAs()
{
    QFETCH(QString, name);
    QFETCH(QString, marker);
    const QString saved = name + QStringLiteral("-menu");
    openAndSaveAs(m_office.path(name + QStringLiteral(".rtf")), m_office.path(saved + QStringLiteral(".rtf")));
    QCOMPARE(m_messages, QStringList());
    QString problem;
    QVERIFY2(m_office.convert({name + QStringLiteral(".rtf"), saved + QStringLiteral(".rtf")}, QStringLiteral("fodt"),
                              {}, &problem),
             qPrintable(problem));
    const QStringList original = reading(name + QStringLiteral(".fodt"));
    // The fixture holds what it stands for, as LibreOffice reads it.
    QVERIFY2(original.join(u'\n').contains(marker), qPrintable(original.join(u'\n')));
    QCOMPARE(reading(saved + QStringLiteral(".fodt")).join(u'\n'), original.join(u'\n'));
}

void RtfMenuRoundTripTest::aWordTypedInACellIsAllThatChanges()
{
    // A table, a picture, a link and a footnote.
    const QList<Construct> all = constructs();
    const QString body = all[0].body + all[2].body + all[4].body + all[5].body;
    QVERIFY(writeFile(m_office.path(QStringLiteral("report.fodt")), constructDocument(body)));
    QString problem;
    QVERIFY2(m_office.convert({QStringLiteral("report.fodt")}, QStringLiteral("rtf:Rich Text Format"), {}, &problem),
             qPrintable(problem));
    openAndSaveAs(m_office.path(QStringLiteral("report.rtf")), m_office.path(QStringLiteral("report-typed.rtf")), [&] {
        QTextTable* table = nullptr;
        for (QTextFrame* frame : document()->document()->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(frame);
        QVERIFY(table);
        document()->setTextCursor(table->cellAt(1, 0).lastCursorPosition());
        focusOn(document());
        QTest::keyClicks(document(), QStringLiteral(" typed"));
    });
    QVERIFY2(m_office.convert({QStringLiteral("report.rtf"), QStringLiteral("report-typed.rtf")},
                              QStringLiteral("fodt"), {}, &problem),
             qPrintable(problem));
    QStringList expected = reading(QStringLiteral("report.fodt"));
    int typedCells = 0;
    for (QString& line : expected) {
        if (line.trimmed().startsWith(u'P') && line.endsWith(u"]a")) {
            line += QStringLiteral(" typed");
            ++typedCells;
        }
    }
    QCOMPARE(typedCells, 1);
    QCOMPARE(reading(QStringLiteral("report-typed.fodt")).join(u'\n'), expected.join(u'\n'));
}

TESSALY_WIDGET_TEST_MAIN(RtfMenuRoundTripTest, QApplication)

#include "RtfMenuRoundTripTest.moc"
