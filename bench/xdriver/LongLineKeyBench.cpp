// Single lines of 100,000, 1,000,000 and 7,900,000 characters of words:
// opening each until it is shown and the window answers, then keys typed in
// the middle of the line, from the key (XTest) to its repaint on the screen.
// The program's main window against a bare QPlainTextEdit given the same
// text, each in a fresh process, in turns; KWrite (told not to break long
// lines) and FeatherPad for reference, keys only, as they open the file
// while they start, in the first round only.
//
// Targets: in the lines of 100,000 and 1,000,000 characters a key at most
// 16 ms and at most 3x QPlainTextEdit's (as anywhere in a document); the line
// of 7,900,000 characters shown within 1 s and each of its keys (the slowest
// of a process) within 50 ms. Medians over the rounds. Runs under Xvfb with
// openbox.
//
//   bench_long_lines [rounds [keys [characters]]]   (one line of that length alone)

#include "Editors.h"
#include "testing/LargeText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

using namespace xbench;

namespace {

constexpr double KeyTargetMs = 16;
constexpr double RatioTarget = 3;
constexpr double HugeShownTargetMs = 1000;
constexpr double HugeKeyTargetMs = 50;
constexpr double KeyTimeoutMs = 30'000;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// KTextEditor breaks lines longer than its limit (10,000 characters) when it
// loads a file, and then keeps the document read-only: lifted, so that it
// edits the same line.
bool liftKWriteLineLimit()
{
    const QString config = QDir::homePath() + QStringLiteral("/.config");
    QDir().mkpath(config);
    const QByteArray settings = "[KTextEditor Document]\nLine Length Limit=20000000\n";
    return writeFile(config + QStringLiteral("/katerc"), settings) &&
           writeFile(config + QStringLiteral("/kwriterc"), settings);
}

std::string ms(double value)
{
    if (value < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", value);
    return text;
}

struct Run {
    double shownMs = -1;
    std::vector<double> keys;
    bool complete = false;  // every key was shown
};

Run runOnce(Screen& screen, Editor editor, const QString& path, long characters, int keys)
{
    Run run;
    const bool own = editor == Editor::Ours || editor == Editor::PlainTextEdit;
    const Place middle = placeIn("middle", 1, characters);
    // The editors from Debian get a minute to start with the file.
    Session session =
        launch(screen, BENCH_EDITOR_SUBJECT, editor, path.toStdString(), middle, own, own ? 300'000 : 60'000);
    if (own && session.ok()) {
        run.shownMs = screen.actionToChange(session.area, 120'000, [&] { session.child->writeLine("open"); });
        const double answered = run.shownMs < 0 ? -1 : screen.ping(session.window, 120'000);
        run.shownMs = answered < 0 ? -1 : run.shownMs + answered;
        if (run.shownMs < 0 || !session.child->readLineStartingWith("settled", 300'000) ||
            !session.child->writeLine("caret middle") || !session.child->readLineStartingWith("placed", 300'000) ||
            !screen.settle(session.window, session.area, 400, 300'000))
            session.problem = "did not open the line";
    }
    if (!session.ok()) {
        std::printf("  %s: %s\n", nameOf(editor), session.problem.c_str());
        return run;
    }
    run.keys = typeKeys(screen, session, keys, KeyTimeoutMs);
    run.complete = run.keys.size() == std::size_t(keys) && run.keys.back() >= 0;
    if (!run.complete) {
        std::printf("  %s: key %zu was not shown within %.0f s\n", nameOf(editor), run.keys.size(),
                    KeyTimeoutMs / 1000);
        run.keys.clear();
    }
    session.child->stop();
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int keys = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<long> lengths{100'000L, 1'000'000L, 7'900'000L};
    if (argc > 3)
        lengths = {std::max(1L, std::atol(argv[3]))};
    Screen screen;
    if (!screen.open())
        return 2;
    if (!liftKWriteLineLimit())
        return 2;
    QTemporaryDir folder;
    std::printf("one line of words, keys in its middle; median of %d keys a process and of %d rounds\n", keys, rounds);
    std::fflush(stdout);
    bool met = true;
    for (const long characters : lengths) {
        const QByteArray text = LargeText::line(characters);
        const bool huge = characters > 1'000'000;
        std::map<Editor, std::vector<double>> shown, key, slowest;
        std::vector<double> ratios;
        bool failed = false;
        for (int round = 0; round < rounds; ++round) {
            double ours = -1;
            for (const Editor editor : {Editor::Ours, Editor::PlainTextEdit, Editor::FeatherPad, Editor::KWrite}) {
                // The editors from Debian, for reference, in the first round only: in the
                // longest line each of their keys may take seconds.
                if (round > 0 && (editor == Editor::FeatherPad || editor == Editor::KWrite))
                    continue;
                // A copy for each process, as an editor may leave a swap file beside what it edited.
                const QString path = folder.filePath(QStringLiteral("line-%1-%2.txt").arg(round).arg(int(editor)));
                if (!writeFile(path, text))
                    return 2;
                const Run run = runOnce(screen, editor, path, characters, keys);
                QFile::remove(path);
                if (run.shownMs >= 0)
                    shown[editor].push_back(run.shownMs);
                if (run.complete) {
                    key[editor].push_back(median(run.keys));
                    slowest[editor].push_back(*std::max_element(run.keys.begin(), run.keys.end()));
                } else if (editor == Editor::Ours || (editor == Editor::PlainTextEdit && !huge)) {
                    failed = true;
                }
                if (editor == Editor::Ours && run.complete)
                    ours = median(run.keys);
                if (editor == Editor::PlainTextEdit && run.complete && ours > 0)
                    ratios.push_back(ours / median(run.keys));
            }
        }
        const double ratio = median(ratios);
        bool ok = !failed;
        if (huge)
            ok = ok && median(shown[Editor::Ours]) >= 0 && median(shown[Editor::Ours]) <= HugeShownTargetMs &&
                 median(slowest[Editor::Ours]) >= 0 && median(slowest[Editor::Ours]) <= HugeKeyTargetMs;
        else
            ok = ok && median(key[Editor::Ours]) >= 0 && median(key[Editor::Ours]) <= KeyTargetMs && ratio > 0 &&
                 ratio <= RatioTarget;
        met = met && ok;
        std::printf(
            "%9ld characters: shown Tessaly %s, QPlainTextEdit %s; key Tessaly %s (slowest %s), "
            "QPlainTextEdit %s (x%.1f), FeatherPad %s, KWrite %s; ",
            characters, ms(median(shown[Editor::Ours])).c_str(), ms(median(shown[Editor::PlainTextEdit])).c_str(),
            ms(median(key[Editor::Ours])).c_str(), ms(median(slowest[Editor::Ours])).c_str(),
            ms(median(key[Editor::PlainTextEdit])).c_str(), ratio, ms(median(key[Editor::FeatherPad])).c_str(),
            ms(median(key[Editor::KWrite])).c_str());
        if (huge)
            std::printf("targets: shown <= %.0f ms, each key <= %.0f ms ", HugeShownTargetMs, HugeKeyTargetMs);
        else
            std::printf("targets: key <= %.0f ms and <= %.0fx QPlainTextEdit ", KeyTargetMs, RatioTarget);
        std::printf("%s\n", ok ? "MET" : failed ? "MISSED (a key or an open was not shown)" : "MISSED");
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}
