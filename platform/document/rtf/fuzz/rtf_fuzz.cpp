// libFuzzer target for the RTF reader; built in the fuzz build, not by
// the normal build. Beyond "no crash, no sanitizer report", every input must
// give a document that holds no character the control keeps for itself, whose
// text survives our own write and read, and whose written form is a fixed
// point after one such round.

#include "platform/document/rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString rawText(const QTextDocument& document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += u'\n';
        text += block.text();
    }
    return text;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "rtf_fuzz: %s\n", what);
    std::abort();
}

// Where two forms first differ, with a little of each around it, so that a
// finding says what changed.
[[noreturn]] void failWithDifference(const char* what, const QByteArray& before, const QByteArray& after)
{
    qsizetype at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 80);
    std::fprintf(stderr, "rtf_fuzz: first difference at byte %lld\n  before: %s\n  after:  %s\n",
                 static_cast<long long>(at), before.mid(from, 200).toPercentEncoding(" {}\\;*").constData(),
                 after.mid(from, 200).toPercentEncoding(" {}\\;*").constData());
    fail(what);
}

void checkCharacters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1)
            fail("a character the document control keeps for itself");
        if (QChar::isHighSurrogate(c) && !(i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())))
            fail("lone high surrogate");
        if (QChar::isLowSurrogate(c) && !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())))
            fail("lone low surrogate");
    }
}

}  // namespace

// Fontconfig keeps its data behind offsets the leak checker cannot follow;
// its allocations are no leak of the reader's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument first;
    Rtf::read(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), first);
    const QString text = rawText(first);
    checkCharacters(text);

    const QByteArray written = Rtf::write(first);
    QTextDocument second;
    Rtf::read(written, second);
    if (rawText(second) != text)
        failWithDifference("text changed by our own write and read", text.toUtf8(), rawText(second).toUtf8());
    const QByteArray again = Rtf::write(second);
    if (again != written)
        failWithDifference("written form is no fixed point after one write and read", written, again);
    return 0;
}
