// Opening an 8 MB text in the program's main window (File > Open) until it is
// shown on the screen and the window answers, and the process's peak memory
// once the text is laid out, against a bare QTextEdit given the same file's
// text by setPlainText in a process of its own, in turns; the same peak with
// a 7 MB RTF that LibreOffice wrote, against a bare QTextEdit holding its
// text. A bare QPlainTextEdit for reference.
//
// The floor is the bare QTextEdit: the widget the document control is built
// on, doing no more than reading the file, decoding it and holding its text.
// Targets: the open at most 1.0x, each peak at most 1.0x (medians of the
// round-by-round ratios). Needs soffice for the RTF.
//
//   bench_open_text [rounds]

#include "../rtf/PeerDocument.h"
#include "Editors.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/LargeText.h"
#include "testing/Office.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace xbench;

namespace {

constexpr double OpenTarget = 1.0;
constexpr double MemoryTarget = 1.0;
constexpr qsizetype RtfBytes = 7 * 1000 * 1000;

struct Opened {
    double shownMs = -1;  // from the command until shown and answering
    long peakKb = -1;     // the process's peak once laid out
};

// Starts the editor empty, tells it to open `file`, and measures.
Opened openOnce(Screen& screen, Editor editor, const std::string& file)
{
    Opened result;
    Session session = launch(screen, BENCH_EDITOR_SUBJECT, editor, file, Place{"top"}, true);
    if (!session.ok()) {
        std::printf("  %s: %s\n", nameOf(editor), session.problem.c_str());
        return result;
    }
    const double shown = screen.actionToChange(session.area, 120'000, [&] { session.child->writeLine("open"); });
    const double answered = shown < 0 ? -1 : screen.ping(session.window, 120'000);
    if (shown >= 0 && answered >= 0)
        result.shownMs = shown + answered;
    if (session.child->readLineStartingWith("settled", 300'000))
        result.peakKb = session.child->peakMemoryKb();
    session.child->stop();
    return result;
}

// LibreOffice's RTF of about `bytes` bytes: one small conversion tells how
// many paragraphs make it.
QByteArray rtfOfSize(Office& office, qsizetype bytes)
{
    const int trial = 1000;
    const QByteArray small = peerRtf(office, trial, 3);
    if (small.isEmpty())
        return {};
    return peerRtf(office, int(double(trial) * double(bytes) / double(small.size())), 3);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QGuiApplication app(argc, argv);  // for the RTF reader's fonts
    Screen screen;
    if (!screen.open())
        return 2;
    QTemporaryDir folder;
    const QString textPath = folder.filePath(QStringLiteral("large.txt"));
    if (!writeFile(textPath, LargeText::lines(99'999)))
        return 2;

    bool met = true;
    std::map<Editor, std::vector<double>> shown, peak;
    std::vector<double> openRatios, memoryRatios;
    for (int round = 0; round < rounds; ++round) {
        std::map<Editor, Opened> opened;
        for (const Editor editor : {Editor::Ours, Editor::TextEdit, Editor::PlainTextEdit}) {
            opened[editor] = openOnce(screen, editor, textPath.toStdString());
            if (opened[editor].shownMs >= 0)
                shown[editor].push_back(opened[editor].shownMs);
            if (opened[editor].peakKb >= 0)
                peak[editor].push_back(double(opened[editor].peakKb) / 1024);
        }
        const Opened& a = opened[Editor::Ours];
        const Opened& b = opened[Editor::TextEdit];
        if (a.shownMs < 0 || b.shownMs < 0 || a.peakKb < 0 || b.peakKb < 0)
            met = false;
        else {
            openRatios.push_back(a.shownMs / b.shownMs);
            memoryRatios.push_back(double(a.peakKb) / double(b.peakKb));
        }
    }
    const double openRatio = median(openRatios);
    const double memoryRatio = median(memoryRatios);
    const bool openMet = openRatio > 0 && openRatio <= OpenTarget;
    const bool memoryMet = memoryRatio > 0 && memoryRatio <= MemoryTarget;
    std::printf(
        "open 8 MB of text until shown and answering, median of %d: Tessaly %.1f ms, bare QTextEdit %.1f ms, "
        "QPlainTextEdit %.1f ms; ratio %.2f (target <= %.2f) %s\n",
        rounds, median(shown[Editor::Ours]), median(shown[Editor::TextEdit]), median(shown[Editor::PlainTextEdit]),
        openRatio, OpenTarget, openMet ? "MET" : "MISSED");
    std::printf(
        "peak memory with the 8 MB text open: Tessaly %.1f MB, bare QTextEdit %.1f MB, QPlainTextEdit %.1f MB; "
        "ratio %.2f (target <= %.2f) %s\n",
        median(peak[Editor::Ours]), median(peak[Editor::TextEdit]), median(peak[Editor::PlainTextEdit]), memoryRatio,
        MemoryTarget, memoryMet ? "MET" : "MISSED");
    std::fflush(stdout);
    met = met && openMet && memoryMet;

    // The RTF: the program opens LibreOffice's file, the floor holds its text.
    Office office;
    QString problem;
    if (!office.start(&problem)) {
        std::printf("peak memory with a 7 MB RTF: soffice (libreoffice-writer-nogui) is needed %s MISSED\n",
                    qPrintable(problem));
        return 1;
    }
    const QByteArray rtf = rtfOfSize(office, RtfBytes);
    const QString rtfPath = folder.filePath(QStringLiteral("large.rtf"));
    const QString rtfTextPath = folder.filePath(QStringLiteral("large-rtf.txt"));
    QTextDocument document;
    Rtf::read(rtf, document);
    if (!Rtf::isRtf(rtf) || !writeFile(rtfPath, rtf) || !writeFile(rtfTextPath, document.toPlainText().toUtf8()))
        return 2;
    std::vector<double> rtfOurs, rtfFloor, rtfRatios;
    for (int round = 0; round < rounds; ++round) {
        const Opened a = openOnce(screen, Editor::Ours, rtfPath.toStdString());
        const Opened b = openOnce(screen, Editor::TextEdit, rtfTextPath.toStdString());
        if (a.peakKb < 0 || b.peakKb < 0) {
            met = false;
            continue;
        }
        rtfOurs.push_back(double(a.peakKb) / 1024);
        rtfFloor.push_back(double(b.peakKb) / 1024);
        rtfRatios.push_back(double(a.peakKb) / double(b.peakKb));
    }
    const double rtfRatio = median(rtfRatios);
    const bool rtfMet = rtfRatio > 0 && rtfRatio <= MemoryTarget;
    std::printf(
        "peak memory with a %.1f MB RTF open (%d paragraphs, %lld characters): Tessaly %.1f MB, bare QTextEdit "
        "holding its text %.1f MB; ratio %.2f (target <= %.2f) %s\n",
        double(rtf.size()) / 1e6, document.blockCount(), static_cast<long long>(document.characterCount()),
        median(rtfOurs), median(rtfFloor), rtfRatio, MemoryTarget, rtfMet ? "MET" : "MISSED");
    return met && rtfMet ? 0 : 1;
}
