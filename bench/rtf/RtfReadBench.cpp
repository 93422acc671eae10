// Reading a 1 MB RTF file written by LibreOffice into a QTextDocument, against
// `unrtf --html` on the same file. Prints both times and their ratio; exits
// with 1 when reading takes longer than unrtf (ratio above 1.0).
//
// The source document is generated here (flat ODF with formatted paragraphs,
// bullets and non-ASCII text) and converted by `soffice --headless`, so the
// RTF is what the word processor really writes. Needs soffice and unrtf.

#include "PeerDocument.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/BenchSupport.h"
#include "testing/Office.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype kTargetBytes = 1024 * 1024;
constexpr int kRounds = 9;

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QGuiApplication app(argc, argv);

    Office office;
    QString problem;
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (!office.start(&problem) || unrtf.isEmpty()) {
        std::fprintf(stderr, "rtf_read_bench needs soffice (libreoffice-writer-nogui) and unrtf on PATH %s\n",
                     qPrintable(problem));
        return 2;
    }

    // One trial conversion tells how many paragraphs make a megabyte.
    int paragraphs = 400;
    QByteArray rtf = peerRtf(office, paragraphs);
    if (rtf.isEmpty())
        return 2;
    paragraphs = int(paragraphs * double(kTargetBytes) / double(rtf.size())) + 1;
    rtf = peerRtf(office, paragraphs);
    if (rtf.size() < kTargetBytes)
        rtf = peerRtf(office, paragraphs = int(paragraphs * 1.05) + 1);
    if (rtf.size() < kTargetBytes || !Rtf::isRtf(rtf)) {
        std::fprintf(stderr, "LibreOffice wrote %lld bytes, not a megabyte of RTF\n",
                     static_cast<long long>(rtf.size()));
        return 2;
    }
    const QString rtfPath = office.path(QStringLiteral("source.rtf"));

    std::vector<double> readMs;
    int blocks = 0;
    for (int round = 0; round < kRounds; ++round) {
        QTextDocument document;
        readMs.push_back(bench::millisecondsOf([&] { Rtf::read(rtf, document); }));
        blocks = document.blockCount();
    }

    std::vector<double> unrtfMs;
    for (int round = 0; round < kRounds; ++round) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(unrtf, {QStringLiteral("--html"), rtfPath});
        if (!process.waitForFinished(300000) || process.exitCode() != 0) {
            std::fprintf(stderr, "unrtf failed\n");
            return 2;
        }
        unrtfMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double ours = bench::median(readMs);
    const double theirs = bench::median(unrtfMs);
    const double ratio = ours / theirs;
    std::printf("RTF written by LibreOffice: %lld bytes, %d paragraphs read\n", static_cast<long long>(rtf.size()),
                blocks);
    std::printf("Rtf::read into QTextDocument: %.1f ms (median of %d)\n", ours, kRounds);
    std::printf("unrtf --html:                 %.1f ms (median of %d)\n", theirs, kRounds);
    std::printf("ratio read / unrtf: %.3f (goal: at most 1.0) %s\n", ratio, ratio <= 1.0 ? "PASS" : "FAIL");
    return ratio <= 1.0 ? 0 : 1;
}
