// Loading and saving an 8,000,000-character plain text through the document
// control, against QPlainTextEdit::setPlainText plus writing the text out
// (the stock widget that holds plain lines only: what reading, showing and
// writing such a text costs at the least in Qt). The saved file must be the
// file read. Target: at most 1.5x.

#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "testing/BenchSupport.h"
#include "testing/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>

#include <memory>

namespace {

// 98,765 lines of 79 characters and LF (81 positions each), then a last
// line of 35 characters: 8,000,000 editor positions.
QByteArray sampleText()
{
    // Decoded to a QString so that the index below counts characters. The é is one character here
    // but two bytes in the file, which makes the file larger than the character count.
    const QString words = QString::fromUtf8(
        "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod "
        "tempor incididunt ut labore et dolore magna aliqua café ");
    QString text;
    // Room for 7,901,280 characters. The text needs 98,765 times 80 plus 35, which is 7,901,235,
    // so it never has to grow.
    text.reserve(98'766 * 80);
    qsizetype at = 0;
    // The position in the phrase carries over from line to line. The phrase has 126 characters, so
    // the first line starts at 0, the second at 79 and the third at 158 - 126 = 32.
    auto line = [&](int characters) {
        for (int i = 0; i < characters; ++i) {
            text += words.at(at);
            at = (at + 1) % words.size();
        }
    };
    for (int i = 0; i < 98'765; ++i) {
        line(79);
        text += u'\n';
    }
    // No line feed follows, so the round trip also covers a last line without an ending.
    line(35);
    return text.toUtf8();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString in = dir.filePath("big.txt");
    const QString out = dir.filePath("saved.txt");
    const QString outPlain = dir.filePath("plain.txt");
    const QByteArray bytes = sampleText();
    if (!TestSupport::writeFile(in, bytes))
        return 1;

    std::unique_ptr<DocumentControl> control;
    double load = 0, shown = 0, save = 0;
    const double ours = bench::bestOf(
        3,
        [&] {
            QElapsedTimer t;
            t.start();
            DocumentIO::loadFromFile(*control, in);
            load = double(t.nsecsElapsed()) / 1e9;
            QApplication::processEvents();
            control->viewport()->repaint();
            shown = double(t.nsecsElapsed()) / 1e9;
            DocumentIO::saveToFile(*control, out);
            save = double(t.nsecsElapsed()) / 1e9 - shown;
        },
        [&] {
            control = std::make_unique<DocumentControl>();
            control->resize(1000, 700);
            control->show();
            QApplication::processEvents();
        });
    QFile check(out);
    check.open(QIODevice::ReadOnly);
    const bool identical = check.readAll() == bytes;

    const QString text = QString::fromUtf8(bytes);
    std::unique_ptr<QPlainTextEdit> plain;
    const double reference = bench::bestOf(
        3,
        [&] {
            plain->setPlainText(text);
            QApplication::processEvents();
            plain->viewport()->repaint();
            QFile f(outPlain);
            f.open(QIODevice::WriteOnly);
            f.write(plain->toPlainText().toUtf8());
        },
        [&] {
            plain = std::make_unique<QPlainTextEdit>();
            plain->resize(1000, 700);
            plain->show();
            QApplication::processEvents();
        });

    std::printf(
        "load + show + save of %lld positions: %.3f s (last run: load %.3f, show %.3f, save %.3f); "
        "saved file %s\n",
        static_cast<long long>(control->textLength()), ours, load, shown - load, save,
        identical ? "identical" : "DIFFERENT");
    std::printf("QPlainTextEdit::setPlainText + show + write:  %.3f s\n", reference);
    bench::verdict("plain text load and save vs QPlainTextEdit", ours / reference, 1.5, false);
    if (!identical)
        std::printf("the saved file differs from the file read MISSED\n");
    return identical && ours / reference <= 1.5 ? 0 : 1;
}
