#include "editing/Search.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Search {
namespace {

constexpr bool delimitsWordStart(char16_t c)
{
    return c == u' ' || c == u'\n';
}

constexpr bool delimitsWordEnd(char16_t c)
{
    return c == u' ' || c == u'\r';
}

// The document holds each line break as one unit that a selection cannot
// split, so an occurrence that begins or ends between its CR and its LF
// (a find text with a lone CR or LF) is no occurrence.
constexpr bool splitsBreak(const char16_t* text, std::size_t length, std::size_t position)
{
    return position > 0 && position < length && text[position - 1] == u'\r' && text[position] == u'\n';
}

struct Exact {
    char16_t operator()(char16_t c) const { return c; }
};
struct Folding {
    char16_t operator()(char16_t c) const { return Text::lowerAscii(c); }
};

// A find text prepared once for many searches: Horspool shift tables for
// both directions, indexed by the low byte of the (folded) character. A
// bucket holds the smallest shift of the characters that share it, which
// keeps every skip safe.
class Pattern {
public:
    Pattern(std::u16string_view pattern, bool matchCase, bool wholeWord)
        : m_pattern(pattern), m_matchCase(matchCase), m_wholeWord(wholeWord)
    {
        const std::size_t m = pattern.size();
        m_forwardShift.fill(m);
        m_backwardShift.fill(m);
        for (std::size_t j = 0; j + 1 < m; ++j)
            m_forwardShift[pattern[j] & 0xFF] = m - 1 - j;
        for (std::size_t j = m; j-- > 1;)
            m_backwardShift[pattern[j] & 0xFF] = j;
    }

    std::size_t forward(std::u16string_view text, std::size_t from) const
    {
        return m_matchCase ? forward(text, from, Exact{}) : forward(text, from, Folding{});
    }

    std::size_t backward(std::u16string_view text, std::size_t end) const
    {
        return m_matchCase ? backward(text, end, Exact{}) : backward(text, end, Folding{});
    }

private:
    template <class Map>
    std::size_t forward(std::u16string_view text, std::size_t from, Map map) const
    {
        const std::size_t n = text.size();
        const std::size_t m = m_pattern.size();
        if (m == 0 || from > n || n - from < m)
            return npos;
        const char16_t* t = text.data();
        const char16_t* p = m_pattern.data();
        const char16_t last = p[m - 1];
        for (std::size_t i = from; i + m <= n;) {
            const char16_t c = map(t[i + m - 1]);
            if (c == last) {
                std::size_t j = 0;
                while (j + 1 < m && map(t[i + j]) == p[j])
                    ++j;
                if (j + 1 >= m && !splitsBreak(t, n, i) && !splitsBreak(t, n, i + m)) {
                    const bool startsWord = i == from || i == 0 || delimitsWordStart(t[i - 1]);
                    const bool endsWord = i + m == n || delimitsWordEnd(t[i + m]);
                    if (!m_wholeWord || (startsWord && endsWord))
                        return i;
                }
            }
            i += m_forwardShift[c & 0xFF];
        }
        return npos;
    }

    template <class Map>
    std::size_t backward(std::u16string_view text, std::size_t end, Map map) const
    {
        const std::size_t m = m_pattern.size();
        end = std::min(end, text.size());
        if (m == 0 || end < m)
            return npos;
        const char16_t* t = text.data();
        const char16_t* p = m_pattern.data();
        const char16_t first = p[0];
        for (std::ptrdiff_t i = std::ptrdiff_t(end - m); i >= 0;) {
            const std::size_t at = std::size_t(i);
            const char16_t c = map(t[at]);
            if (c == first) {
                std::size_t j = 1;
                while (j < m && map(t[at + j]) == p[j])
                    ++j;
                if (j == m && !splitsBreak(t, text.size(), at) && !splitsBreak(t, text.size(), at + m)) {
                    const bool startsWord = at == 0 || delimitsWordStart(t[at - 1]);
                    const bool endsWord = at + m == end || delimitsWordEnd(t[at + m]);
                    if (!m_wholeWord || (startsWord && endsWord))
                        return at;
                }
            }
            i -= std::ptrdiff_t(m_backwardShift[c & 0xFF]);
        }
        return npos;
    }

    std::u16string_view m_pattern;
    bool m_matchCase;
    bool m_wholeWord;
    std::array<std::size_t, 256> m_forwardShift{};
    std::array<std::size_t, 256> m_backwardShift{};
};

bool isBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029';
}

// The selection a step works from: the one-shot option moves it to the top,
// which leaves nothing selected.
struct Start {
    Selection selection;
    std::u16string_view selectedText;
    bool atTop = false;
};

Start startOf(const StepInput& input)
{
    if (input.options.startAtTop)
        return {{0, 0}, {}, true};
    const std::size_t start = std::min(input.selection.start, input.text.size());
    const std::size_t length = std::min(input.selection.length, input.text.size() - start);
    return {{start, length}, input.selectedText, false};
}

}  // namespace

std::u16string folded(std::u16string_view text)
{
    std::u16string result(text);
    for (char16_t& c : result)
        c = Text::lowerAscii(c);
    return result;
}

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return Text::lowerAscii(x) == Text::lowerAscii(y);
           });
}

std::u16string comparedFindText(std::u16string_view findText, bool matchCase)
{
    return matchCase ? std::u16string(findText) : folded(findText);
}

std::u16string failureMessage(std::u16string_view comparedFindText)
{
    std::u16string message = u"\"";
    message += comparedFindText;
    message += u"\" cannot be found";
    return message;
}

std::u16string storedForm(std::u16string_view typed)
{
    std::u16string stored;
    stored.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        if (!isBreak(c)) {
            stored += c;
            continue;
        }
        if (c == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n')
            ++i;
        stored += u"\r\n";
    }
    return stored;
}

bool fitsLimit(std::size_t textLength, std::size_t removed, std::size_t inserted, std::size_t limit)
{
    const std::size_t rest = textLength - removed;
    return rest <= limit && inserted <= limit - rest;
}

std::size_t findForward(std::u16string_view text, std::size_t from, std::u16string_view pattern, bool matchCase,
                        bool wholeWord)
{
    return Pattern(pattern, matchCase, wholeWord).forward(text, from);
}

std::size_t findBackward(std::u16string_view text, std::size_t end, std::u16string_view pattern, bool matchCase,
                         bool wholeWord)
{
    return Pattern(pattern, matchCase, wholeWord).backward(text, end);
}

StepOutcome findStep(const StepInput& input)
{
    StepOutcome outcome;
    if (input.findText.empty())
        return outcome;

    const Options& options = input.options;
    const std::u16string pattern = comparedFindText(input.findText, options.matchCase);
    const std::size_t patternLength = pattern.size();
    const Start from = startOf(input);
    const Selection selection = from.selection;
    outcome.startedAtTop = from.atTop;

    // The selected occurrence is recognised whatever its case.
    const bool occurrenceSelected = equalIgnoringCase(from.selectedText, pattern);
    if (occurrenceSelected && !input.replaceText.empty() && !input.readOnly) {
        std::u16string stored = storedForm(input.replaceText);
        if (!fitsLimit(input.text.size(), selection.length, stored.size(), input.textLimit)) {
            outcome.exceedsLimit = true;
            outcome.selection = selection;
            return outcome;
        }
        outcome.replaced = true;
        outcome.replacement = {selection.start, selection.length, std::move(stored)};
    }
    const std::size_t inserted = outcome.replacement.text.size();

    // The search runs over the text before the replacement: downwards it
    // starts after the replaced (or collapsed) occurrence, upwards it ends
    // where that occurrence began, and neither range is touched by the
    // replacement. Only positions after it shift.
    const Pattern matcher(pattern, options.matchCase, options.wholeWord);
    std::size_t hit = npos;
    if (!options.searchUp) {
        if (outcome.replaced) {
            outcome.selection = {selection.start + inserted, 0};
            hit = matcher.forward(input.text, selection.start + selection.length);
            if (hit != npos)
                hit = hit - selection.length + inserted;
        } else if (occurrenceSelected) {
            outcome.selection = {selection.start + patternLength, 0};
            hit = matcher.forward(input.text, selection.start + patternLength);
        } else {
            outcome.selection = selection;
            hit = matcher.forward(input.text, selection.start);
        }
    } else {
        outcome.selection = outcome.replaced ? Selection{selection.start + inserted, 0} : selection;
        hit = matcher.backward(input.text, selection.start);
    }

    if (hit == npos) {
        outcome.message = failureMessage(pattern);
        return outcome;
    }
    outcome.found = true;
    outcome.selection = {hit, patternLength};
    return outcome;
}

RemainingOutcome replaceRemaining(const StepInput& input)
{
    RemainingOutcome outcome;
    if (input.findText.empty())
        return outcome;

    const Options& options = input.options;
    const std::u16string pattern = comparedFindText(input.findText, options.matchCase);
    const std::size_t patternLength = pattern.size();
    const Start from = startOf(input);
    outcome.startedAtTop = from.atTop;
    const bool replacing = !input.replaceText.empty() && !input.readOnly;
    if (replacing)
        outcome.inserted = storedForm(input.replaceText);

    // Every step after the first starts from the occurrence the step before
    // it selected, so the loop is a chain of occurrences in the original
    // text: downwards each search starts where the previous occurrence ended,
    // upwards it ends where the previous one began. Replacing changes no
    // character that a later search reads, only the length of the text
    // (which the limit depends on) and the positions after an edit.
    std::size_t length = input.text.size();
    std::ptrdiff_t shift = 0;  // final minus original position, downwards
    const std::size_t inserted = outcome.inserted.size();
    // False, and the loop ends there, when the replacement would not fit.
    auto replace = [&](std::size_t start, std::size_t removed) {
        if (!fitsLimit(length, removed, inserted, input.textLimit)) {
            outcome.exceedsLimit = true;
            return false;
        }
        outcome.edits.push_back({start, removed});
        length = length - removed + inserted;
        return true;
    };

    const Pattern matcher(pattern, options.matchCase, options.wholeWord);
    Selection selection = from.selection;
    const bool occurrenceSelected = equalIgnoringCase(from.selectedText, pattern);
    outcome.steps = 1;

    if (!options.searchUp) {
        std::size_t next = selection.start;
        if (occurrenceSelected) {
            if (!replacing) {
                selection = {selection.start + patternLength, 0};
                next = selection.start;
            } else if (replace(selection.start, selection.length)) {
                shift = std::ptrdiff_t(inserted) - std::ptrdiff_t(selection.length);
                selection = {selection.start + inserted, 0};
                next = from.selection.start + from.selection.length;
            }
        }
        for (std::size_t hit; !outcome.exceedsLimit && (hit = matcher.forward(input.text, next)) != npos;
             next = hit + patternLength) {
            ++outcome.steps;
            const std::size_t at = std::size_t(std::ptrdiff_t(hit) + shift);
            if (!replacing) {
                selection = {at + patternLength, 0};
            } else if (replace(hit, patternLength)) {
                shift += std::ptrdiff_t(inserted) - std::ptrdiff_t(patternLength);
                selection = {at + inserted, 0};
            } else {
                // The step that found it keeps it selected and stops.
                selection = {at, patternLength};
            }
        }
    } else {
        // Upwards the edits lie behind the search, so no position it reports moves.
        const std::size_t end = selection.start;
        if (occurrenceSelected && replacing && replace(selection.start, selection.length))
            selection = {selection.start + inserted, 0};
        for (std::size_t hit, next = end; !outcome.exceedsLimit && (hit = matcher.backward(input.text, next)) != npos;
             next = hit) {
            ++outcome.steps;
            if (!replacing) {
                selection = {hit, patternLength};
            } else if (replace(hit, patternLength)) {
                selection = {hit + inserted, 0};
            } else {
                selection = {hit, patternLength};
            }
        }
        std::reverse(outcome.edits.begin(), outcome.edits.end());
    }

    outcome.selection = selection;
    if (!outcome.exceedsLimit)
        outcome.message = failureMessage(pattern);
    return outcome;
}

std::u16string applyEdits(std::u16string_view text, const RemainingOutcome& outcome)
{
    std::u16string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (const Edit& edit : outcome.edits) {
        result.append(text.substr(copied, edit.start - copied));
        result.append(outcome.inserted);
        copied = edit.start + edit.length;
    }
    result.append(text.substr(copied));
    return result;
}

}  // namespace Search
