// RTF files of real constructs survive an open and a save through the
// document loader and saver: LibreOffice writes each fixture as RTF from a
// flat ODF document of testing/RtfConstructs, the program opens and saves it, and
// LibreOffice's reading of the saved file is compared, run by run, with its
// reading of the fixture. Needs soffice (package libreoffice-writer-nogui);
// fails when it is missing.

#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/Office.h"
#include "testing/RtfConstructs.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

using namespace RtfTest;

class RtfRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void survivesOpenAndSave_data();
    void survivesOpenAndSave();
    void keepsWhatAnEditLeaves();

private:
    bool convert(const QStringList& names, const QString& target, QString* problem)
    {
        return m_office.convert(names, target, {}, problem);
    }

    Office m_office;
    QHash<QString, QStringList> m_original;
    QHash<QString, QStringList> m_saved;
    int m_survived = 0;
};

void RtfRoundTripTest::initTestCase()
{
    QString problem;
    QVERIFY2(m_office.start(&problem), qPrintable(problem));
    QStringList sources;
    for (const Construct& c : constructs()) {
        const QString name = constructFileName(c.name);
        QVERIFY(writeFile(m_office.path(name + QStringLiteral(".fodt")), constructDocument(c.body, c.parts)));
        sources << name + QStringLiteral(".fodt");
    }
    // The fixtures, LibreOffice's reading of them, and of what the program saves.
    QVERIFY2(convert(sources, QStringLiteral("rtf:Rich Text Format"), &problem), qPrintable(problem));
    QStringList fixtures;
    QStringList saved;
    for (const Construct& c : constructs()) {
        const QString name = constructFileName(c.name);
        fixtures << name + QStringLiteral(".rtf");
        DocumentControl control;
        DocumentIO::loadFromFile(control, m_office.path(name + QStringLiteral(".rtf")));
        DocumentIO::saveToFile(control, m_office.path(name + QStringLiteral("-saved.rtf")));
        saved << name + QStringLiteral("-saved.rtf");
    }
    QVERIFY2(convert(fixtures + saved, QStringLiteral("fodt"), &problem), qPrintable(problem));
    for (const Construct& c : constructs()) {
        const QString name = constructFileName(c.name);
        const OdfReading original(readFile(m_office.path(name + QStringLiteral(".fodt"))));
        const OdfReading afterSave(readFile(m_office.path(name + QStringLiteral("-saved.fodt"))));
        QCOMPARE(original.error(), QString());
        QCOMPARE(afterSave.error(), QString());
        m_original.insert(name, original.lines());
        m_saved.insert(name, afterSave.lines());
        if (original.lines() == afterSave.lines())
            ++m_survived;
    }
}

void RtfRoundTripTest::cleanupTestCase()
{
    qInfo("%d of %d constructs survive an open and a save as LibreOffice reads them", m_survived,
          int(constructs().size()));
}

void RtfRoundTripTest::survivesOpenAndSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("marker");
    for (const Construct& c : constructs())
        QTest::newRow(c.name) << constructFileName(c.name) << QString::fromUtf8(c.marker);
}

void RtfRoundTripTest::survivesOpenAndSave()
{
    QFETCH(QString, name);
    QFETCH(QString, marker);
    const QStringList original = m_original.value(name);
    // The fixture holds what it stands for, as LibreOffice reads it.
    QVERIFY2(original.join(u'\n').contains(marker), qPrintable(original.join(u'\n')));
    QCOMPARE(m_saved.value(name).join(u'\n'), original.join(u'\n'));
}

void RtfRoundTripTest::keepsWhatAnEditLeaves()
{
    // A table, a picture, a link and a footnote; a word typed into a cell,
    // the picture deleted and the deletion undone.
    const QString body = constructs()[0].body + constructs()[2].body + constructs()[4].body + constructs()[5].body;
    QVERIFY(writeFile(m_office.path(QStringLiteral("edited.fodt")), constructDocument(body)));
    QString problem;
    QVERIFY2(convert({QStringLiteral("edited.fodt")}, QStringLiteral("rtf:Rich Text Format"), &problem),
             qPrintable(problem));
    DocumentControl control;
    control.resize(800, 600);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    DocumentIO::loadFromFile(control, m_office.path(QStringLiteral("edited.rtf")));

    QTextTable* table = nullptr;
    for (QTextFrame* frame : control.document()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    QVERIFY(table);
    QTextCursor inCell = table->cellAt(1, 0).lastCursorPosition();
    control.setTextCursor(inCell);
    QTest::keyClicks(&control, QStringLiteral(" typed"));

    QTextCursor picture(control.document());
    while (!picture.atEnd() && !picture.charFormat().isImageFormat())
        picture.movePosition(QTextCursor::NextCharacter);
    QVERIFY(picture.charFormat().isImageFormat());
    picture.movePosition(QTextCursor::PreviousCharacter);
    picture.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    control.setTextCursor(picture);
    QTest::keyClick(&control, Qt::Key_Delete);
    QVERIFY(!Rtf::richContent(*control.document()).pictures);
    QTest::keyClick(&control, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Rtf::richContent(*control.document()).pictures);

    DocumentIO::saveToFile(control, m_office.path(QStringLiteral("edited-saved.rtf")));
    QVERIFY2(
        convert({QStringLiteral("edited.rtf"), QStringLiteral("edited-saved.rtf")}, QStringLiteral("fodt"), &problem),
        qPrintable(problem));
    const QStringList original = OdfReading(readFile(m_office.path(QStringLiteral("edited.fodt")))).lines();
    const QStringList saved = OdfReading(readFile(m_office.path(QStringLiteral("edited-saved.fodt")))).lines();
    // Everything as it was but the one cell.
    QStringList expected = original;
    for (QString& line : expected) {
        if (line.trimmed().startsWith(u'P') && line.endsWith(u"]a"))
            line += QStringLiteral(" typed");
    }
    QCOMPARE(saved.join(u'\n'), expected.join(u'\n'));
}

QTEST_MAIN(RtfRoundTripTest)
#include "RtfRoundTripTest.moc"
