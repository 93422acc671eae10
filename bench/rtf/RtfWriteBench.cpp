// Writing a large document as RTF: the document LibreOffice's RTF of 30,000
// formatted paragraphs reads into (about 10 MB of RTF out), timed in memory
// (Rtf::write alone) and against writing the same bytes to a file with
// fdatasync. Prints the medians, their ratio and a digest of the bytes written,
// so that a change to the writer can be checked to write the same bytes.
//
// The synced write of the same bytes is what storing them costs at the least;
// it depends on the disk. The target is taken against Qt's own writer of the
// same document, QTextDocument::toHtml, which walks the same fragments and
// formats in memory: no target of its own, today's ratio to it (kTodayRatio)
// is kept, and a ratio more than 25% above it is a regression.
//
// Needs soffice to make the RTF. With a file name as its argument the RTF is
// kept in that file and read from it in later runs (for profiling the writer
// without the conversion).

#include "PeerDocument.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/BenchSupport.h"
#include "testing/Office.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kParagraphs = 30000;
constexpr int kRunsPerParagraph = 3;
constexpr int kRounds = 15;
constexpr double kTodayRatio = 0.15;
constexpr double kTarget = kTodayRatio * 1.25;

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QGuiApplication app(argc, argv);

    const QString kept = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QByteArray rtf;
    if (!kept.isEmpty())
        rtf = readFile(kept);
    if (rtf.isEmpty()) {
        Office office;
        QString problem;
        if (!office.start(&problem)) {
            std::fprintf(stderr, "rtf_write_bench needs soffice (libreoffice-writer-nogui) on PATH %s\n",
                         qPrintable(problem));
            return 2;
        }
        rtf = peerRtf(office, kParagraphs, kRunsPerParagraph);
        if (!kept.isEmpty() && !writeFile(kept, rtf))
            std::fprintf(stderr, "cannot keep the RTF in %s\n", qPrintable(kept));
    }
    if (!Rtf::isRtf(rtf)) {
        std::fprintf(stderr, "no RTF to read\n");
        return 2;
    }
    QTextDocument document;
    Rtf::read(rtf, document);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QString path = dir.filePath(QStringLiteral("synced.rtf"));

    std::vector<double> write, synced, html;
    QByteArray bytes;
    for (int round = 0; round < kRounds; ++round) {
        write.push_back(bench::millisecondsOf([&] { bytes = Rtf::write(document); }));
        QString markup;
        html.push_back(bench::millisecondsOf([&] { markup = document.toHtml(); }));
        bool stored = false;
        synced.push_back(bench::millisecondsOf([&] { stored = bench::writeSynced(path, bytes); }));
        if (!stored)
            return 2;
    }

    std::printf("document: %d paragraphs, %d characters; RTF out: %lld bytes, sha256 %s\n", document.blockCount(),
                document.characterCount(), static_cast<long long>(bytes.size()),
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().constData());
    const double ratio = bench::median(write) / bench::median(html);
    std::printf(
        "Rtf::write: %.1f ms; the same bytes written with fdatasync: %.1f ms; QTextDocument::toHtml: %.1f ms "
        "(medians of %d)\n",
        bench::median(write), bench::median(synced), bench::median(html), kRounds);
    std::printf("today's ratio to toHtml: %.2f\n", kTodayRatio);
    bench::verdict("RTF write vs toHtml (today's ratio +25%)", ratio, kTarget, false);
    return ratio <= kTarget ? 0 : 1;
}
