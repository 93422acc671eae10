// One editor in a process of its own, for the drivers that time it from the
// outside (keys through XTest, repaints as the X server's damage, memory from
// the kernel's figures):
//
//   bench_editor_subject KIND [--file PATH] [--caret top|middle|end] [--open-on-command]
//
// KIND is `window`, the program's main window (File > Open, as a user opens a
// file), or one of the floors, each given the same text by setPlainText:
// `plain`, a bare QPlainTextEdit (the stock editor whose layout knows only
// plain lines: what a key can cost), and `textedit`, a bare QTextEdit (the
// rich-text widget the document control is built on: what holding and opening
// the text costs Qt itself). All are 1000 x 700 pixels.
//
// With --file the text is opened at start and laid out to the end (the size
// of the document has not changed for half a second), the caret placed and
// the view scrolled to it; then it prints "ready X Y WIDTH HEIGHT", the
// screen area of the text. With --open-on-command it prints "ready ..." first
// and opens the file when it reads the line "open" on its standard input, then
// prints "settled" once the layout has finished; "caret PLACE" moves the caret
// there and prints "placed".

#include "WindowBench.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int SettleQuietMs = 500;
constexpr int SettleLimitMs = 180'000;

// Until the document's laid-out size has not changed for a while: the stock
// layouts go on laying out a large document in the background.
void settle(QTextDocument* document)
{
    QElapsedTimer quiet;
    quiet.start();
    const QMetaObject::Connection connection = QObject::connect(
        document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, [&quiet] { quiet.restart(); });
    QElapsedTimer total;
    total.start();
    while (quiet.elapsed() < SettleQuietMs && total.elapsed() < SettleLimitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
}

// The Qt position of a caret place: the start, the start of the middle line
// (the middle character of a single line), or the end.
int qtPositionOf(const QTextDocument& document, const QByteArray& place)
{
    if (place == "middle")
        return document.blockCount() > 1 ? document.findBlockByNumber(document.blockCount() / 2).position()
                                         : document.characterCount() / 2;
    if (place == "end")
        return document.characterCount() - 1;
    return 0;
}

void printReady(QAbstractScrollArea& editor)
{
    const QPoint at = editor.viewport()->mapToGlobal(QPoint(0, 0));
    std::printf("ready %d %d %d %d\n", at.x(), at.y(), editor.viewport()->width(), editor.viewport()->height());
    std::fflush(stdout);
}

struct Subject {
    QAbstractScrollArea* editor = nullptr;
    QTextDocument* document = nullptr;
    std::function<void()> open;                 // opens the file
    std::function<void(int qtPosition)> place;  // puts the caret there and scrolls to it
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s window|plain|textedit [--file PATH] [--caret PLACE] [--open-on-command]\n",
                     argv[0]);
        return 2;
    }
    const QByteArray kind = argv[1];
    QString path;
    QByteArray caret = "top";
    bool onCommand = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc)
            path = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--caret") == 0 && i + 1 < argc)
            caret = argv[++i];
        else if (std::strcmp(argv[i], "--open-on-command") == 0)
            onCommand = true;
    }

    QTemporaryDir folder;
    std::unique_ptr<TForm1> window;
    std::unique_ptr<QPlainTextEdit> plain;
    std::unique_ptr<QTextEdit> rich;
    Subject subject;
    // The floors read the file as the program does, whole, and decode it.
    auto readText = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    if (kind == "window") {
        window = shownMainWindow(folder);
        if (!window)
            return 1;
        FileDialogs::setResponder([&path](const FileDialogs::Request&) {
            return FileDialogs::Result{true, path, false};
        });
        DocumentControl* control = window->RichEdit1;
        subject.editor = control;
        subject.open = [&window] { window->menuItem(QStringLiteral("Open1"))->trigger(); };
        subject.place = [control](int qtPosition) {
            const int at = control->toEditorPosition(qtPosition);
            control->setSelection(at, at);
            control->scrollCaret();
        };
    } else if (kind == "plain" || kind == "textedit") {
        QTextEdit* textEdit = nullptr;
        QPlainTextEdit* plainEdit = nullptr;
        if (kind == "plain") {
            plain = std::make_unique<QPlainTextEdit>();
            plainEdit = plain.get();
            subject.editor = plainEdit;
            subject.open = [plainEdit, readText] { plainEdit->setPlainText(readText()); };
        } else {
            rich = std::make_unique<QTextEdit>();
            textEdit = rich.get();
            subject.editor = textEdit;
            subject.open = [textEdit, readText] { textEdit->setPlainText(readText()); };
        }
        subject.place = [plainEdit, textEdit](int qtPosition) {
            QTextCursor cursor = plainEdit ? plainEdit->textCursor() : textEdit->textCursor();
            cursor.setPosition(qtPosition);
            if (plainEdit) {
                plainEdit->setTextCursor(cursor);
                plainEdit->ensureCursorVisible();
            } else {
                textEdit->setTextCursor(cursor);
                textEdit->ensureCursorVisible();
            }
        };
        QWidget* top = subject.editor;
        top->resize(1000, 700);
        top->show();
        if (!QTest::qWaitForWindowExposed(top))
            return 1;
        subject.editor->setFocus();
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.constData());
        return 2;
    }
    auto documentOf = [&subject] {
        if (auto* p = qobject_cast<QPlainTextEdit*>(subject.editor))
            return p->document();
        return static_cast<QTextEdit*>(subject.editor)->document();
    };

    auto openAndSettle = [&] {
        subject.open();
        settle(documentOf());
    };
    if (!path.isEmpty() && !onCommand) {
        openAndSettle();
        subject.place(qtPositionOf(*documentOf(), caret));
        settle(documentOf());
    } else {
        settle(documentOf());
    }
    subject.editor->setFocus();
    printReady(*subject.editor);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(chunk, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "open") {
                openAndSettle();
                std::printf("settled\n");
            } else if (command.startsWith("caret ")) {
                subject.place(qtPositionOf(*documentOf(), command.mid(6)));
                settle(documentOf());
                std::printf("placed\n");
            }
            std::fflush(stdout);
        }
    });
    const int code = app.exec();
    if (window)
        window->RichEdit1->setModified(false);
    return code;
}
