// The search of the find-and-replace panel, without widgets.

#include "editing/Search.h"
#include "editing/tests/EdgeCases.h"

#include <QTest>

#include <optional>
#include <random>
#include <sstream>
#include <string>

using namespace Search;

namespace Search {
// How QtTest shows a selection that differs.
char* toString(const Selection& s)
{
    return QTest::toString(QByteArray::number(qulonglong(s.start)) + "+" + QByteArray::number(qulonglong(s.length)));
}
}  // namespace Search

namespace {

std::string printable(std::u16string_view text)
{
    std::ostringstream out;
    out << '"';
    for (char16_t c : text) {
        if (c == u'\r')
            out << "\\r";
        else if (c == u'\n')
            out << "\\n";
        else if (c == u'\t')
            out << "\\t";
        else if (c >= 32 && c < 127)
            out << char(c);
        else
            out << "\\u" << std::hex << unsigned(c) << std::dec;
    }
    out << '"';
    return out.str();
}

// A text as the failure messages show it, breaks and all.
QString shown(std::u16string_view text)
{
    return QString::fromStdString(printable(text));
}

// QCOMPARE inside a loop: on a mismatch the iteration is named as well.
#define COMPARE_AT(actual, expected, context)                                             \
    do {                                                                                  \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__)) { \
            qWarning("at %s", std::string(context).c_str());                              \
            return;                                                                       \
        }                                                                                 \
    } while (false)

struct Flags {
    Options options;
    bool readOnly = false;
};

Flags parseFlags(std::string_view flags)
{
    Flags f;
    f.options.matchCase = flags.find('c') != flags.npos;
    f.options.wholeWord = flags.find('w') != flags.npos;
    f.options.searchUp = flags.find('u') != flags.npos;
    f.options.startAtTop = flags.find('t') != flags.npos;
    f.readOnly = flags.find('r') != flags.npos;
    return f;
}

struct Document {
    std::u16string text;
    Selection selection;
};

StepInput inputFor(const Document& d, const Options& options, std::u16string_view find, std::u16string_view replace,
                   bool readOnly = false, std::size_t limit = NoTextLimit)
{
    StepInput in;
    in.text = d.text;
    in.selection = d.selection;
    in.selectedText = std::u16string_view(d.text).substr(d.selection.start, d.selection.length);
    in.options = options;
    in.findText = find;
    in.replaceText = replace;
    in.readOnly = readOnly;
    in.textLimit = limit;
    return in;
}

// What the helpers below return for a step stopped by the text limit; the
// panel words that message itself.
const std::u16string AtTheLimit = u"(limit)";

// Applies one step to the document and returns its message.
std::u16string step(Document& d, const Options& options, std::u16string_view find, std::u16string_view replace,
                    bool readOnly = false, std::size_t limit = NoTextLimit)
{
    const StepOutcome out = findStep(inputFor(d, options, find, replace, readOnly, limit));
    if (out.replaced)
        d.text.replace(out.replacement.start, out.replacement.length, out.replacement.text);
    d.selection = out.selection;
    return out.exceedsLimit ? AtTheLimit : out.message;
}

std::u16string remaining(Document& d, const Options& options, std::u16string_view find, std::u16string_view replace,
                         bool readOnly = false, std::size_t limit = NoTextLimit)
{
    const RemainingOutcome out = replaceRemaining(inputFor(d, options, find, replace, readOnly, limit));
    d.text = applyEdits(d.text, out);
    d.selection = out.selection;
    return out.exceedsLimit ? AtTheLimit : out.message;
}

// --- the loop in one pass equals the loop of steps ---------------------------

// The loop as the panel would run it step by step, written plainly: each
// step reads the whole (folded) text and tries every position.
namespace plain {

std::u16string lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return s;
}

std::u16string stored(std::u16string_view typed)
{
    std::u16string out;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') {
            if (c == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n')
                ++i;
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

struct Step {
    bool found = false;
    std::u16string message;
};

Step step(Document& d, const Options& o, const std::u16string& findText, const std::u16string& replace, bool readOnly,
          std::size_t limit)
{
    if (o.startAtTop)
        d.selection = {0, 0};
    const std::u16string pattern = o.matchCase ? findText : lower(findText);
    const std::size_t patternLength = pattern.size();
    auto selected = [&] { return d.text.substr(d.selection.start, d.selection.length); };

    std::optional<std::size_t> replacedAt;
    if (lower(selected()) == lower(pattern) && !replace.empty() && !readOnly) {
        const std::u16string inserted = stored(replace);
        if (d.text.size() - d.selection.length + inserted.size() > limit)
            return {false, AtTheLimit};
        d.text.replace(d.selection.start, d.selection.length, inserted);
        replacedAt = d.selection.start;
        d.selection = {d.selection.start + inserted.size(), 0};
    }

    const std::u16string searched = o.matchCase ? d.text : lower(d.text);
    auto insideBreak = [&](std::size_t p) {
        return p > 0 && p < searched.size() && searched[p - 1] == u'\r' && searched[p] == u'\n';
    };
    auto hit = [&](std::size_t p, std::size_t boundary) {
        if (p + patternLength > searched.size() || searched.compare(p, patternLength, pattern) != 0 || insideBreak(p) ||
            insideBreak(p + patternLength))
            return false;
        if (!o.wholeWord)
            return true;
        const bool before = p == 0 || p == boundary || searched[p - 1] == u' ' || searched[p - 1] == u'\n';
        const bool after = p + patternLength == searched.size() || p + patternLength == boundary ||
                           searched[p + patternLength] == u' ' || searched[p + patternLength] == u'\r';
        return before && after;
    };
    if (!o.searchUp) {
        if (lower(selected()) == lower(pattern))
            d.selection = {d.selection.start + patternLength, 0};
        for (std::size_t p = d.selection.start; p + patternLength <= searched.size(); ++p)
            if (hit(p, d.selection.start)) {
                d.selection = {p, patternLength};
                return {true, {}};
            }
    } else {
        const std::size_t end = replacedAt ? *replacedAt : d.selection.start;
        for (std::size_t p = end; p-- > 0;)
            if (p + patternLength <= end && hit(p, end)) {
                d.selection = {p, patternLength};
                return {true, {}};
            }
    }
    return {false, u"\"" + pattern + u"\" cannot be found"};
}

}  // namespace plain

struct RandomCase {
    Document document;
    Options options;
    std::u16string find;
    std::u16string replace;
    bool readOnly = false;
    std::size_t limit = NoTextLimit;

    std::string describe() const
    {
        std::ostringstream out;
        out << "text " << printable(document.text) << " selection " << document.selection.start << "+"
            << document.selection.length << " find " << printable(find) << " replace " << printable(replace)
            << " flags " << (options.matchCase ? "c" : "") << (options.wholeWord ? "w" : "")
            << (options.searchUp ? "u" : "") << (options.startAtTop ? "t" : "") << (readOnly ? "r" : "") << " limit "
            << (limit == NoTextLimit ? std::string("none") : std::to_string(limit));
        return out.str();
    }
};

RandomCase randomCase(std::mt19937& rng)
{
    auto pick = [&](std::initializer_list<std::u16string_view> units, std::size_t count) {
        std::u16string s;
        std::uniform_int_distribution<std::size_t> which(0, units.size() - 1);
        for (std::size_t i = 0; i < count; ++i)
            s += units.begin()[which(rng)];
        return s;
    };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    auto upTo = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };

    RandomCase c;
    // Long documents now and then, so that occurrences lie far from the caret.
    const std::size_t units = chance(10) ? 200 + upTo(400) : upTo(40);
    c.document.text = pick({u"a", u"a", u"b", u"A", u" ", u" ", u"\r\n", u",", u"\u00e9", u"\u00c9"}, units);
    c.find = pick({u"a", u"a", u"b", u"A", u" ", u"\r\n", u"\u00c9", u"\n", u"\r"}, 1 + upTo(2));
    switch (upTo(3)) {
    case 0: c.replace.clear(); break;
    case 1: c.replace = pick({u"a", u"A", u"b", u"x", u" ", u"\r\n", u"\n"}, 1 + upTo(3)); break;
    case 2: c.replace = c.find + pick({u"x", u"a", u" "}, upTo(2)); break;
    default: c.replace = pick({u"x", u"A", u" "}, upTo(2)) + c.find; break;
    }
    c.options.matchCase = chance(40);
    c.options.wholeWord = chance(40);
    c.options.searchUp = chance(50);
    c.options.startAtTop = chance(15);
    c.readOnly = chance(10);
    if (chance(20))
        c.limit = c.document.text.size() + upTo(8);

    const std::u16string& t = c.document.text;
    const std::size_t n = t.size();
    if (chance(40) && n >= c.find.size()) {
        // Select an occurrence whatever its case, if there is one.
        for (std::size_t tries = 0; tries < 20; ++tries) {
            const std::size_t p = upTo(n - c.find.size());
            if (equalIgnoringCase(std::u16string_view(t).substr(p, c.find.size()), c.find)) {
                c.document.selection = {p, c.find.size()};
                break;
            }
        }
    } else if (chance(50)) {
        c.document.selection = {upTo(n), 0};
    } else {
        const std::size_t start = upTo(n);
        c.document.selection = {start, upTo(n - start)};
    }
    return c;
}

}  // namespace

class SearchTest : public QObject {
    Q_OBJECT

private slots:
    // The cases of the panel, one press each.
    void pressGivesSelectionTextAndMessage_data();
    void pressGivesSelectionTextAndMessage();

    // No seams: the rest of the document is searched as one text.
    void longFindTextIsFoundAtEveryOffset();
    void fortyCharactersAcrossPosition250();
    void wholeWordOnlyWhereTheTextDelimitsIt();

    // The replacement as the document stores it.
    void breaksAreStoredAsCrLf();
    void textLimitStopsBeforeAReplacementThatWouldNotFit_data();
    void textLimitStopsBeforeAReplacementThatWouldNotFit();

    // The loop in one pass equals the loop of steps.
    void onePassEqualsTheLoopOfSteps();
    void everyOccurrenceReplacedOnceInEitherDirection_data();
    void everyOccurrenceReplacedOnceInEitherDirection();
};

void SearchTest::pressGivesSelectionTextAndMessage_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(EdgeCases::cases); ++i)
        QTest::newRow(EdgeCases::cases[i].name) << int(i);
}

void SearchTest::pressGivesSelectionTextAndMessage()
{
    QFETCH(int, index);
    const EdgeCases::Case& c = EdgeCases::cases[index];
    const Flags flags = parseFlags(c.flags);
    Document d{std::u16string(c.text), {c.start, c.length}};
    std::u16string message;
    switch (c.button) {
    case EdgeCases::FindNext: message = step(d, flags.options, c.find, u"", flags.readOnly); break;
    case EdgeCases::ReplaceAndFindNext: message = step(d, flags.options, c.find, c.replace, flags.readOnly); break;
    case EdgeCases::ReplaceRemaining: message = remaining(d, flags.options, c.find, c.replace, flags.readOnly); break;
    }
    QCOMPARE(shown(d.text), shown(c.expectedText));
    QCOMPARE(d.selection.start, c.expectedStart);
    QCOMPARE(d.selection.length, c.expectedLength);
    QCOMPARE(shown(message), shown(c.message));
}

// The first and last 40 characters of a long stretch of filler, placed at
// every offset around the places where fixed-size windows would meet.
void SearchTest::longFindTextIsFoundAtEveryOffset()
{
    const std::u16string findText = u"0123456789abcdefghijklmnopqrstuvwxyz-+*/";
    QCOMPARE(findText.size(), 40u);
    for (std::size_t caret : {std::size_t(0), std::size_t(13)}) {
        for (std::size_t at = caret; at + findText.size() <= 1000; ++at) {
            const std::string where = "caret " + std::to_string(caret) + ", at " + std::to_string(at);
            Document d{std::u16string(1000, u'.'), {caret, 0}};
            d.text.replace(at, findText.size(), findText);
            Document down = d;
            COMPARE_AT(shown(step(down, {}, findText, u"")), shown(u""), where);
            COMPARE_AT(down.selection, (Selection{at, findText.size()}), where);

            Document up{d.text, {1000 - caret, 0}};
            if (at + findText.size() <= up.selection.start) {
                Options options;
                options.searchUp = true;
                COMPARE_AT(shown(step(up, options, findText, u"")), shown(u""), where + " upwards");
                COMPARE_AT(up.selection, (Selection{at, findText.size()}), where + " upwards");
            }
        }
    }
}

void SearchTest::fortyCharactersAcrossPosition250()
{
    const std::u16string findText = u"the forty characters that cross pos. 250";
    QCOMPARE(findText.size(), 40u);
    Document d{std::u16string(220, u'x') + findText + std::u16string(300, u'y'), {0, 0}};
    QCOMPARE(shown(step(d, {}, findText, u"")), shown(u""));
    QCOMPARE(d.selection, (Selection{220, 40}));

    Document all{d.text, {0, 0}};
    QCOMPARE(shown(remaining(all, {}, findText, u"found")), shown(u"\"" + findText + u"\" cannot be found"));
    QCOMPARE(shown(all.text), shown(std::u16string(220, u'x') + u"found" + std::u16string(300, u'y')));
}

// A word inside a longer word is never a whole word, wherever it lies; with
// blanks around it, it always is.
void SearchTest::wholeWordOnlyWhereTheTextDelimitsIt()
{
    const std::u16string_view word = u"foo";
    for (std::size_t caret : {std::size_t(0), std::size_t(13)}) {
        for (std::size_t at = caret + 1; at + 4 < 1000; ++at) {
            const std::string where = "caret " + std::to_string(caret) + ", at " + std::to_string(at);
            std::u16string inside(1000, u'x');
            inside.replace(at, 3, word);
            std::u16string delimited = inside;
            delimited[at - 1] = u' ';
            delimited[at + 3] = u'\r';

            Options down;
            down.wholeWord = true;
            Options up = down;
            up.searchUp = true;
            Document d{inside, {caret, 0}};
            COMPARE_AT(step(d, down, word, u"").empty(), false, where + ", inside, down");
            d = {inside, {1000 - caret, 0}};
            if (at + 3 < 1000 - caret)
                COMPARE_AT(step(d, up, word, u"").empty(), false, where + ", inside, up");

            d = {delimited, {caret, 0}};
            COMPARE_AT(shown(step(d, down, word, u"")), shown(u""), where + ", delimited, down");
            COMPARE_AT(d.selection, (Selection{at, 3}), where + ", delimited, down");
            d = {delimited, {1000 - caret, 0}};
            if (at + 3 <= 1000 - caret) {
                COMPARE_AT(shown(step(d, up, word, u"")), shown(u""), where + ", delimited, up");
                COMPARE_AT(d.selection, (Selection{at, 3}), where + ", delimited, up");
            }
        }
    }
}

void SearchTest::breaksAreStoredAsCrLf()
{
    QCOMPARE(shown(storedForm(u"a\nb\rc\r\nd\u2028e\u2029")), shown(u"a\r\nb\r\nc\r\nd\r\ne\r\n"));
}

namespace {

struct LimitCase {
    const char* name;
    std::u16string text;
    Selection selection;
    const char* flags;
    std::u16string replace;
    std::size_t limit;
    bool loop;  // Replace Remaining, else one Replace & Find Next
    std::u16string expectedText;
    Selection expectedSelection;
    std::u16string message;
    std::size_t edits;
};

// clang-format off
const LimitCase limitCases[] = {
    {"fits exactly", u"a a a", {0, 0}, "", u"bcd", 11, true, u"bcd bcd bcd", {11, 0}, u"\"a\" cannot be found", 3},
    {"one too many", u"a a a", {0, 0}, "", u"bcd", 10, true, u"bcd bcd a", {8, 1}, AtTheLimit, 2},
    {"one too many, upwards", u"a a a", {5, 0}, "u", u"bcd", 10, true, u"a bcd bcd", {0, 1}, AtTheLimit, 2},
    {"break counts two", u"a a", {0, 0}, "", u"b\nc", 6, true, u"b\r\nc a", {5, 1}, AtTheLimit, 1},
    {"selected occurrence does not fit", u"a a", {2, 1}, "", u"bc", 3, true, u"a a", {2, 1}, AtTheLimit, 0},
    {"shorter always fits at the limit", u"aaa aaa", {0, 0}, "", u"b", 7, true, u"b b", {3, 0}, u"\"aaa\" cannot be found", 2},
    {"same length fits at the limit", u"aaa aaa", {0, 0}, "", u"bbb", 7, true, u"bbb bbb", {7, 0}, u"\"aaa\" cannot be found", 2},
    {"single step that fits", u"a a", {0, 1}, "", u"bc", 4, false, u"bc a", {3, 1}, u"", 0},
    {"single step that does not fit", u"a a", {0, 1}, "", u"bcd", 4, false, u"a a", {0, 1}, AtTheLimit, 0},
    {"read-only never reaches the limit", u"a a", {0, 1}, "r", u"bcd", 3, false, u"a a", {2, 1}, u"", 0},
};
// clang-format on

}  // namespace

void SearchTest::textLimitStopsBeforeAReplacementThatWouldNotFit_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(limitCases); ++i)
        QTest::newRow(limitCases[i].name) << int(i);
}

// A replacement is made whole or not at all: the first one that would take
// the text beyond the limit stops the loop, and stays selected.
void SearchTest::textLimitStopsBeforeAReplacementThatWouldNotFit()
{
    QFETCH(int, index);
    const LimitCase& c = limitCases[index];
    const Flags flags = parseFlags(c.flags);
    Document d{c.text, c.selection};
    const std::u16string find = c.text.starts_with(u"aaa") ? u"aaa" : u"a";
    const std::u16string message = c.loop ? remaining(d, flags.options, find, c.replace, flags.readOnly, c.limit)
                                          : step(d, flags.options, find, c.replace, flags.readOnly, c.limit);
    QCOMPARE(shown(d.text), shown(c.expectedText));
    QCOMPARE(d.selection, c.expectedSelection);
    QCOMPARE(shown(message), shown(c.message));
    QVERIFY(d.text.size() <= std::max(c.limit, c.text.size()));
    if (c.loop) {
        Document again{c.text, c.selection};
        const RemainingOutcome out =
            replaceRemaining(inputFor(again, flags.options, find, c.replace, flags.readOnly, c.limit));
        QCOMPARE(out.edits.size(), c.edits);
    }
}

void SearchTest::onePassEqualsTheLoopOfSteps()
{
    std::mt19937 rng(20240611);
    for (int i = 0; i < 4000; ++i) {
        const RandomCase c = randomCase(rng);
        const std::string where = "case " + std::to_string(i) + ": " + c.describe();

        // The plain loop, one whole-text search per step.
        Document expected = c.document;
        Options o = c.options;
        plain::Step last;
        std::size_t steps = 0;
        do {
            last = plain::step(expected, o, c.find, c.replace, c.readOnly, c.limit);
            o.startAtTop = false;
            ++steps;
        } while (last.found && steps < 100000);
        COMPARE_AT(last.found, false, where + " (the plain loop did not end)");

        // The library's own step, repeated, agrees step for step.
        Document stepped = c.document;
        o = c.options;
        std::size_t librarySteps = 0;
        std::u16string message;
        do {
            message = step(stepped, o, c.find, c.replace, c.readOnly, c.limit);
            o.startAtTop = false;
            ++librarySteps;
        } while (message.empty() && librarySteps <= steps);
        COMPARE_AT(librarySteps, steps, where);
        COMPARE_AT(shown(stepped.text), shown(expected.text), where);
        COMPARE_AT(stepped.selection, expected.selection, where);

        // The loop in one pass.
        Document fast = c.document;
        const RemainingOutcome out =
            replaceRemaining(inputFor(fast, c.options, c.find, c.replace, c.readOnly, c.limit));
        fast.text = applyEdits(fast.text, out);
        COMPARE_AT(shown(fast.text), shown(expected.text), where);
        COMPARE_AT(out.selection, expected.selection, where);
        COMPARE_AT(shown(out.exceedsLimit ? AtTheLimit : out.message), shown(last.message), where);
        COMPARE_AT(out.steps, steps, where);
        COMPARE_AT(out.startedAtTop, c.options.startAtTop, where);
    }
}

void SearchTest::everyOccurrenceReplacedOnceInEitherDirection_data()
{
    QTest::addColumn<bool>("up");
    QTest::newRow("down") << false;
    QTest::newRow("up") << true;
}

void SearchTest::everyOccurrenceReplacedOnceInEitherDirection()
{
    QFETCH(bool, up);
    Document d{u"cat Cat\r\nCAT cat", {up ? std::size_t(16) : 0u, 0}};
    Options o;
    o.searchUp = up;
    QCOMPARE(shown(remaining(d, o, u"cat", u"a cat")), shown(u"\"cat\" cannot be found"));
    QCOMPARE(shown(d.text), shown(u"a cat a cat\r\na cat a cat"));
}

QTEST_APPLESS_MAIN(SearchTest)
#include "SearchTest.moc"
