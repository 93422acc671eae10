// Opening RTF written by LibreOffice through the document loader of a shown
// document control, and saving it, for two documents: 7 MB of formatted
// paragraphs (a small conversion first tells how many make that size), and
// 1,000 table cells with 100 pictures.
//
// Open: from the call into the loader until the control answers again (the
// first queued event after the load is handled), and until the whole
// document is laid out; against a shown bare QTextEdit given the same text by
// setPlainText, timed the same way in the same run: whatever reads a
// formatted file must at least hold its text.
// Targets: the large document keeps today's answering ratio (kTodayOpenRatio;
// more than 25% above it is a regression) and, laid out whole, stays within
// 1.3x the bare control; the tables and pictures answer within 2x.
// Save: the document written as RTF to a file, against writing the same
// bytes to a file with fdatasync. Reported.
// Prints the medians and ratios; exits with 1 when an open misses its target.
// Needs soffice.

#include "PeerDocument.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/BenchSupport.h"
#include "testing/Office.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype kRtfBytes = 7 * 1000 * 1000;
constexpr int kTrialParagraphs = 1000;
constexpr int kRunsPerParagraph = 3;
constexpr int kTables = 50;  // of 20 cells each
constexpr int kPictures = 100;
constexpr int kRounds = 5;
constexpr double kTodayOpenRatio = 3.22;  // with the stock layout
constexpr double kAnswerTarget = kTodayOpenRatio * 1.25;
constexpr double kLaidOutTarget = 1.3;
constexpr double kTablesTarget = 2.0;

// Milliseconds from the start of `work` until the event loop has handled an
// event queued after it, with the widget shown.
double untilAnswering(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    while (!answered)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e6;
}

// Lays out the whole document: every paragraph's place asked for. Qt's own
// layout lays out all before the first it is asked; the control's lays out
// each paragraph it is asked for, and estimates the rest.
void layOutAll(QTextEdit& edit)
{
    QTextDocument* document = edit.document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous())
        layout->blockBoundingRect(block);
}

// Lets a widget finish what runs in the background (the lazy layout).
void settle()
{
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 300)
        QApplication::processEvents();
}

struct Timings {
    std::vector<double> ours, bare, oursLaidOut, bareLaidOut, save, synced;
    int blocks = 0;
    qsizetype written = 0;
    qsizetype characters = 0;
};

bool measure(Office& office, const QString& name, Timings& t)
{
    const QString rtfPath = office.path(name + QStringLiteral(".rtf"));
    QString text;
    {
        QTextDocument document;
        Rtf::read(readFile(rtfPath), document);
        text = document.toPlainText();
    }
    t.characters = text.size();
    for (int round = 0; round < kRounds; ++round) {
        for (bool laidOut : {false, true}) {
            QTextEdit edit;
            edit.resize(1000, 700);
            edit.show();
            settle();
            const double ms = untilAnswering([&] {
                edit.setPlainText(text);
                if (laidOut)
                    layOutAll(edit);
            });
            (laidOut ? t.bareLaidOut : t.bare).push_back(ms);
            settle();
        }
        for (bool laidOut : {false, true}) {
            DocumentControl control;
            control.resize(1000, 700);
            control.show();
            settle();
            const double ms = untilAnswering([&] {
                DocumentIO::loadFromFile(control, rtfPath);
                if (laidOut)
                    layOutAll(control);
            });
            (laidOut ? t.oursLaidOut : t.ours).push_back(ms);
            t.blocks = control.document()->blockCount();
            settle();
            if (!laidOut)
                continue;
            const QString out = office.path(name + QStringLiteral("-saved.rtf"));
            t.save.push_back(bench::millisecondsOf([&] { DocumentIO::saveToFile(control, out); }));
            const QByteArray bytes = Rtf::write(*control.document());
            t.written = bytes.size();
            bool stored = false;
            t.synced.push_back(bench::millisecondsOf(
                [&] { stored = bench::writeSynced(office.path(name + QStringLiteral("-synced.rtf")), bytes); }));
            if (!stored)
                return false;
        }
    }
    return true;
}

bool report(const char* what, qsizetype bytes, const Timings& t, double answerTarget, double laidOutTarget)
{
    const double answer = bench::median(t.ours) / bench::median(t.bare);
    const double laidOut = bench::median(t.oursLaidOut) / bench::median(t.bareLaidOut);
    const bool met = answer <= answerTarget && (laidOutTarget <= 0 || laidOut <= laidOutTarget);
    std::printf("%s: %lld bytes of RTF, %lld characters of text, %d blocks\n", what, static_cast<long long>(bytes),
                static_cast<long long>(t.characters), t.blocks);
    std::printf("  open into a shown DocumentControl until answering: %8.1f ms, laid out: %8.1f ms (medians of %d)\n",
                bench::median(t.ours), bench::median(t.oursLaidOut), kRounds);
    std::printf("  bare QTextEdit::setPlainText until answering:      %8.1f ms, laid out: %8.1f ms\n",
                bench::median(t.bare), bench::median(t.bareLaidOut));
    std::printf("  answering ratio %.2f (target at most %.1f)", answer, answerTarget);
    if (laidOutTarget > 0)
        std::printf(", laid-out ratio %.2f (target at most %.1f)", laidOut, laidOutTarget);
    else
        std::printf(", laid-out ratio %.2f (reported)", laidOut);
    std::printf(" %s\n", met ? "MET" : "MISSED");
    std::printf("  save as RTF: %.1f ms; the same %lld bytes written with fdatasync: %.1f ms; ratio %.2f\n",
                bench::median(t.save), static_cast<long long>(t.written), bench::median(t.synced),
                bench::median(t.save) / bench::median(t.synced));
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);

    Office office;
    QString problem;
    if (!office.start(&problem)) {
        std::fprintf(stderr, "rtf_open_bench needs soffice (libreoffice-writer-nogui) on PATH %s\n",
                     qPrintable(problem));
        return 2;
    }
    const QByteArray trial = peerRtf(office, kTrialParagraphs, kRunsPerParagraph);
    if (trial.isEmpty())
        return 2;
    const int paragraphs = int(double(kTrialParagraphs) * double(kRtfBytes) / double(trial.size()));
    const QByteArray large = convertedRtf(office, QStringLiteral("large"),
                                          RtfTest::flatOdt(generatedDocument(paragraphs, kRunsPerParagraph)));
    const QByteArray tables = convertedRtf(office, QStringLiteral("tables"), tablesAndPictures(kTables, kPictures));
    if (!Rtf::isRtf(large) || !Rtf::isRtf(tables))
        return 2;

    Timings largeTimings, tableTimings;
    if (!measure(office, QStringLiteral("large"), largeTimings) ||
        !measure(office, QStringLiteral("tables"), tableTimings))
        return 2;
    const bool largeMet =
        report("RTF of formatted paragraphs", large.size(), largeTimings, kAnswerTarget, kLaidOutTarget);
    const bool tablesMet =
        report("RTF of 1,000 table cells and 100 pictures", tables.size(), tableTimings, kTablesTarget, 0);
    return largeMet && tablesMet ? 0 : 1;
}
