// libFuzzer target for the settings text (IniText). The input is a file and a
// list of edits. Every read must not crash; every edit is followed by re-reads:
// the key written reads back as written (line breaks as blanks), an erased
// section reads as missing, and every other key probed reads as before.
// A wrong result aborts, so libFuzzer keeps the input.

#include "platform/system/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

struct Probe {
    QString section;
    QString key;
};

[[noreturn]] void fail(const char* what, const Probe& probe, const std::optional<QString>& before,
                       const std::optional<QString>& after)
{
    std::fprintf(stderr, "ini_fuzz: %s: [%s] %s: '%s' -> '%s'\n", what, qPrintable(probe.section),
                 qPrintable(probe.key), before ? qPrintable(*before) : "(none)", after ? qPrintable(*after) : "(none)");
    std::abort();
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool hasBreakOrBlankEdge(const QString& name)
{
    return name.isEmpty() || isBlank(name.front()) || isBlank(name.back()) || name.contains(u'\n') ||
           name.contains(u'\r');
}

// Names the line form can hold: a section without ']', a key without '=' that
// does not look like a header or a comment.
bool validSection(const QString& name)
{
    return !hasBreakOrBlankEdge(name) && !name.contains(u']');
}

bool validKey(const QString& name)
{
    return !hasBreakOrBlankEdge(name) && !name.contains(u'=') && name.front() != u'[' && name.front() != u';';
}

QString text(FuzzedDataProvider& input, std::size_t longest)
{
    const std::string bytes = input.ConsumeRandomLengthString(longest);
    // Both decodings, so that Windows-1252 characters and non-Latin text occur.
    return input.ConsumeBool() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QString expectedRead(const QString& value)
{
    QString t = value;
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    return t;
}

// The section and key names a plain look at the file finds.
void probesOfFile(const QByteArray& file, QList<Probe>& probes)
{
    QString section;
    for (const QByteArray& rawLine : file.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[') && line.contains(u']')) {
            section = line.mid(1, line.indexOf(u']') - 1).trimmed();
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
            probes.append({section, line.left(eq).trimmed()});
        }
        if (probes.size() >= 48)
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    QByteArray file = QByteArray::fromStdString(input.ConsumeRandomLengthString(4096));

    QList<Probe> probes;
    probesOfFile(file, probes);
    for (const Probe& p : std::as_const(probes)) {
        if (const auto v = IniText::value(file, p.section, p.key))
            (void)IniText::toInteger(*v, 7);
    }

    for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step) {
        const int kind = input.ConsumeIntegralInRange(0, 3);
        Probe target;
        target.section = text(input, 24);
        if (kind != 3)
            target.key = text(input, 24);
        if (!validSection(target.section) || (kind != 3 && !validKey(target.key)))
            continue;
        // Reuse a name of the file now and then, in another case.
        if (!probes.isEmpty() && input.ConsumeBool()) {
            const Probe& known = probes[input.ConsumeIntegralInRange<qsizetype>(0, probes.size() - 1)];
            if (validSection(known.section))
                target.section = input.ConsumeBool() ? known.section.toUpper() : known.section;
            if (kind != 3 && validKey(known.key))
                target.key = input.ConsumeBool() ? known.key.toLower() : known.key;
        }
        if (probes.size() < 64)
            probes.append(target);

        QList<std::optional<QString>> before;
        for (const Probe& p : std::as_const(probes))
            before.append(IniText::value(file, p.section, p.key));

        QString written;
        if (kind == 3) {
            file = IniText::withoutSection(file, target.section);
        } else {
            if (kind == 0)
                written = text(input, 80);
            else if (kind == 1)
                written = QString::number(input.ConsumeIntegral<int>());
            else
                written = input.ConsumeBool() ? QStringLiteral("1") : QStringLiteral("0");
            file = IniText::withValue(file, target.section, target.key, written);
        }

        for (qsizetype i = 0; i < probes.size(); ++i) {
            const Probe& p = probes[i];
            const std::optional<QString> now = IniText::value(file, p.section, p.key);
            const bool inSection = same(p.section, target.section);
            if (kind == 3 && inSection) {
                if (now)
                    fail("a key of an erased section still reads", p, before[i], now);
            } else if (kind != 3 && inSection && same(p.key, target.key)) {
                if (now != expectedRead(written))
                    fail("the key written reads back otherwise", p, expectedRead(written), now);
                if (kind == 1 && IniText::toInteger(*now, 7) != written.toInt())
                    fail("the number written reads back otherwise", p, written, now);
            } else if (now != before[i]) {
                fail("another key changed", p, before[i], now);
            }
        }
    }
    return 0;
}
