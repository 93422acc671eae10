// Opening and saving a large RTF written by LibreOffice (7 MB of formatted
// paragraphs; a small conversion first tells how many make that size)
// through the document loader and saver of a shown document control.
//
// Open: from the call into the loader until the control answers again (the
// first queued event after the load is handled), against a shown bare
// QTextEdit given the same text by setPlainText, timed the same way in the
// same run: whatever reads a formatted file must at least hold its text. No
// target of its own: today's ratio (kTodayOpenRatio) is kept, and a ratio more
// than 25% above it is a regression.
// Save: the document written as RTF to a file, against writing the same
// bytes to a file with fdatasync. Reported.
// Prints the medians and ratios; exits with 1 when the open regressed.
// Needs soffice.

#include "PeerDocument.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/BenchSupport.h"
#include "testing/Office.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qsizetype kRtfBytes = 7 * 1000 * 1000;
constexpr int kTrialParagraphs = 1000;
constexpr int kRunsPerParagraph = 3;
constexpr int kRounds = 5;
constexpr double kTodayOpenRatio = 3.22;  // with the stock layout
constexpr double kOpenTarget = kTodayOpenRatio * 1.25;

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

// Lets a widget finish what runs in the background (the lazy layout).
void settle()
{
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 300)
        QApplication::processEvents();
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
    const QByteArray rtf =
        peerRtf(office, int(double(kTrialParagraphs) * double(kRtfBytes) / double(trial.size())), kRunsPerParagraph);
    if (!Rtf::isRtf(rtf))
        return 2;
    const QString rtfPath = office.path(QStringLiteral("source.rtf"));
    QString text;
    {
        QTextDocument document;
        Rtf::read(rtf, document);
        text = document.toPlainText();
    }

    std::vector<double> ours, bare, write, synced;
    int blocks = 0;
    qsizetype written = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            QTextEdit edit;
            edit.resize(1000, 700);
            edit.show();
            settle();
            bare.push_back(untilAnswering([&] { edit.setPlainText(text); }));
            settle();
        }
        {
            DocumentControl control;
            control.resize(1000, 700);
            control.show();
            settle();
            ours.push_back(untilAnswering([&] { DocumentIO::loadFromFile(control, rtfPath); }));
            blocks = control.document()->blockCount();
            settle();

            const QString out = office.path(QStringLiteral("saved.rtf"));
            write.push_back(bench::millisecondsOf([&] { DocumentIO::saveToFile(control, out); }));
            const QByteArray bytes = Rtf::write(*control.document());
            written = bytes.size();
            const QString syncedPath = office.path(QStringLiteral("synced.rtf"));
            bool stored = false;
            synced.push_back(bench::millisecondsOf([&] { stored = bench::writeSynced(syncedPath, bytes); }));
            if (!stored)
                return 2;
        }
    }

    const double open = bench::median(ours) / bench::median(bare);
    const double save = bench::median(write) / bench::median(synced);
    std::printf("RTF written by LibreOffice: %lld bytes, %lld characters of text, %d paragraphs\n",
                static_cast<long long>(rtf.size()), static_cast<long long>(text.size()), blocks);
    std::printf("open into a shown DocumentControl until answering: %.1f ms (median of %d)\n", bench::median(ours),
                kRounds);
    std::printf("bare QTextEdit::setPlainText until answering:      %.1f ms (median of %d)\n", bench::median(bare),
                kRounds);
    std::printf("open ratio: %.2f (today %.2f, +25%%: at most %.2f) %s\n", open, kTodayOpenRatio, kOpenTarget,
                open <= kOpenTarget ? "MET" : "MISSED");
    std::printf("save as RTF: %.1f ms; the same %lld bytes written with fdatasync: %.1f ms; ratio %.2f\n",
                bench::median(write), static_cast<long long>(written), bench::median(synced), save);
    return open <= kOpenTarget ? 0 : 1;
}
