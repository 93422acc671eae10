// Documents of one size in different shapes, opened through File > Open and
// scrolled to their end as a user does it: one unbroken line, one line of
// words, runs just short of the point where the editor stops wrapping at word
// boundaries, against the same number of characters in 80-character lines.

#include "WindowBench.h"
#include "platform/DocumentControl.h"
#include "platform/docio/FileDialogs.h"
#include "testing/BenchSupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <cstdio>

namespace {

// `size` characters: `run` letters, then a blank (a line break when the run
// is 78), again and again; a run of 0 is one line without any blank.
QByteArray shapedText(qsizetype size, int run)
{
    QByteArray text;
    text.reserve(size);
    qsizetype i = 0;
    while (text.size() < size) {
        if (run == 78 && i % 80 == 78) {
            text += "\r\n";
            i += 2;
            continue;
        }
        const bool blank = run > 0 && run != 78 && i % (run + 1) == run;
        text += blank ? ' ' : char('a' + i % 26);
        ++i;
    }
    text.truncate(size);
    return text;
}

// Seconds from File > Open until the end of the document is laid out, scrolled
// to and painted.
double openAndScroll(TForm1& window, QAction* open)
{
    DocumentControl& editor = *window.RichEdit1;
    editor.setModified(false);
    QElapsedTimer clock;
    clock.start();
    open->trigger();
    QTextDocument* doc = editor.document();
    auto laidOut = [doc] {
        const QTextLayout* layout = doc->lastBlock().layout();
        return layout && layout->lineCount() > 0;
    };
    while (!laidOut())
        QCoreApplication::processEvents();
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const std::unique_ptr<TForm1> shown = shownMainWindow(folder);
    if (!shown)
        return 1;
    TForm1& window = *shown;
    QAction* open = window.menuItem("Open1");
    QString path;
    FileDialogs::setResponder([&path](const FileDialogs::Request&) { return FileDialogs::Result{true, path, false}; });

    struct Shape {
        const char* name;
        int run;
    };
    const Shape shapes[] = {
        {"80-character lines", 78},
        {"one unbroken line", 0},
        {"one line of 6-letter words", 6},
        {"one line of runs just short of wrapping anywhere", DocumentControl::LongRunLength - 1},
    };
    bool met = true;
    for (const qsizetype size : {qsizetype(500'000), qsizetype(8'000'000)}) {
        double reference = 0;
        for (const Shape& shape : shapes) {
            path = folder.filePath(QStringLiteral("shape-%1-%2.txt").arg(size).arg(shape.run));
            {
                QFile file(path);
                const QByteArray bytes = shapedText(size, shape.run);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    return 1;
            }
            const double seconds = openAndScroll(window, open);
            std::printf("%9lld characters, %-50s open and scroll %.3f s\n", static_cast<long long>(size), shape.name,
                        seconds);
            if (shape.run == 78) {
                reference = seconds;
                continue;
            }
            const QString what = QStringLiteral("  %1 vs 80-character lines").arg(shape.name);
            bench::verdict(qPrintable(what), seconds / reference, 3.0, false);
            met = met && seconds / reference <= 3.0;
        }
    }
    window.RichEdit1->setModified(false);
    return met ? 0 : 1;
}
