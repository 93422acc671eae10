// A key typed at the top, in the middle and at the end of documents of 1, 4
// and 8 MB of 80-character lines, and Ctrl+End at the top of the 8 MB one:
// the time from the key (XTest) to its repaint on the screen, in the program's
// main window and in a bare QPlainTextEdit, each a fresh process, in turns
// (one of each a round), against FeatherPad and KWrite for reference. The
// keys are typed once the opened document is laid out and the editor idle;
// Ctrl+End is pressed as soon as the opened document shows.
//
//   bench_keys [rounds [keys]]
//
// The floor is QPlainTextEdit: its layout lays out only the lines it shows
// and never relays the lines after an edit, which is what a key can cost in
// Qt. Targets: a key at most 16 ms and at most 3x QPlainTextEdit's in the
// same text, everywhere; Ctrl+End at most 100 ms. The figures are medians of
// the keys of a process, then of the rounds; the ratio is taken round by
// round and its median kept. Runs under Xvfb with openbox.

#include "Editors.h"
#include "testing/LargeText.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace xbench;

namespace {

constexpr double KeyTargetMs = 16;
constexpr double RatioTarget = 3;
constexpr double CtrlEndTargetMs = 100;

struct Figures {
    std::vector<double> keys;  // each round's median key
    bool failed = false;
};

std::string shown(const std::vector<double>& values)
{
    const double m = median(values);
    if (m < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", m);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int keys = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    Screen screen;
    if (!screen.open())
        return 2;
    QTemporaryDir folder;
    struct Document {
        const char* name;
        long lines;
    };
    // 8 MB stops 80 positions short of the text limit, so that the keys fit.
    const Document documents[] = {{"1 MB", 12'500}, {"4 MB", 50'000}, {"8 MB", 99'999}};
    const Editor peers[] = {Editor::PlainTextEdit, Editor::FeatherPad, Editor::KWrite};
    std::printf(
        "key to repaint, median of %d keys a process and of %d rounds; targets: <= %.0f ms and <= %.0fx "
        "QPlainTextEdit\n",
        keys, rounds, KeyTargetMs, RatioTarget);
    std::fflush(stdout);
    bool met = true;
    for (const Document& document : documents) {
        const QByteArray text = LargeText::lines(document.lines);
        for (const char* placeName : {"top", "middle", "end"}) {
            const Place place = placeIn(placeName, document.lines + 1, 0);
            std::map<Editor, Figures> figures;
            std::vector<double> ratios;
            for (int round = 0; round < rounds; ++round) {
                double ours = -1;
                for (const Editor editor : {Editor::Ours, peers[0], peers[1], peers[2]}) {
                    // A copy for each process: an editor that typed into a file may leave a
                    // swap file beside it, which the next would offer to recover.
                    const QString path = folder.filePath(QStringLiteral("round-%1-%2.txt").arg(round).arg(int(editor)));
                    QFile file(path);
                    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                        return 2;
                    file.close();
                    Figures& f = figures[editor];
                    Session session = launch(screen, BENCH_EDITOR_SUBJECT, editor, path.toStdString(), place);
                    if (!session.ok()) {
                        std::printf("  %s: %s\n", nameOf(editor), session.problem.c_str());
                        f.failed = true;
                        continue;
                    }
                    const std::vector<double> times = typeKeys(screen, session, keys);
                    if (times.size() < std::size_t(keys) || times.back() < 0)
                        f.failed = true;
                    const double m = median(times);
                    f.keys.push_back(m);
                    if (editor == Editor::Ours)
                        ours = m;
                    if (editor == Editor::PlainTextEdit && ours > 0 && m > 0)
                        ratios.push_back(ours / m);
                    session.child->stop();
                    QFile::remove(path);
                }
            }
            const Figures& o = figures[Editor::Ours];
            const double oursMs = median(o.keys);
            const double ratio = median(ratios);
            const bool ok = !o.failed && !figures[Editor::PlainTextEdit].failed && oursMs >= 0 &&
                            oursMs <= KeyTargetMs && ratio >= 0 && ratio <= RatioTarget;
            met = met && ok;
            std::printf("%s, %-6s Tessaly %9s  QPlainTextEdit %8s (x%.1f)  FeatherPad %8s  KWrite %8s  %s\n",
                        document.name, place.name.c_str(), shown(o.keys).c_str(),
                        shown(figures[Editor::PlainTextEdit].keys).c_str(), ratio,
                        shown(figures[Editor::FeatherPad].keys).c_str(), shown(figures[Editor::KWrite].keys).c_str(),
                        ok         ? "MET"
                        : o.failed ? "MISSED (a key was not shown)"
                                   : "MISSED");
            std::fflush(stdout);
        }
    }

    // Ctrl+End as soon as the opened document is shown and the window answers,
    // as a user presses it: the layout of what lies before the end has not
    // been done in the background yet.
    const QString path = folder.filePath(QStringLiteral("ctrl-end.txt"));
    {
        const QByteArray text = LargeText::lines(99'999);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 2;
    }
    std::map<Editor, std::vector<double>> ctrlEnd;
    bool ctrlEndFailed = false;
    for (int round = 0; round < rounds; ++round) {
        for (const Editor editor : {Editor::Ours, peers[0], peers[1], peers[2]}) {
            const bool own = editor == Editor::Ours || editor == Editor::PlainTextEdit;
            Session session = launch(screen, BENCH_EDITOR_SUBJECT, editor, path.toStdString(), Place{"top"}, own);
            double t = -1;
            if (session.ok() && own) {
                // Opened on command: shown, then answering, then the key.
                const double opened =
                    screen.actionToChange(session.area, 120'000, [&] { session.child->writeLine("open"); });
                if (opened < 0 || screen.ping(session.window, 120'000) < 0)
                    session.problem = "the open was not shown";
            }
            if (session.ok())
                t = screen.keyToChange(session.area, "End", "Control_L", 120'000);
            else
                std::printf("  %s: %s\n", nameOf(editor), session.problem.c_str());
            if (t >= 0)
                ctrlEnd[editor].push_back(t);
            else if (editor == Editor::Ours)
                ctrlEndFailed = true;
            session.child->stop();
        }
    }
    const double oursEnd = median(ctrlEnd[Editor::Ours]);
    const bool endMet = !ctrlEndFailed && oursEnd >= 0 && oursEnd <= CtrlEndTargetMs;
    std::printf(
        "8 MB, Ctrl+End right after the open: Tessaly %s  QPlainTextEdit %s  FeatherPad %s  KWrite %s  "
        "(target <= %.0f ms) %s\n",
        shown(ctrlEnd[Editor::Ours]).c_str(), shown(ctrlEnd[Editor::PlainTextEdit]).c_str(),
        shown(ctrlEnd[Editor::FeatherPad]).c_str(), shown(ctrlEnd[Editor::KWrite]).c_str(), CtrlEndTargetMs,
        endMet ? "MET" : "MISSED");
    return met && endMet ? 0 : 1;
}
