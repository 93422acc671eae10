#pragma once
// The search of the find-and-replace panel as plain functions over the
// document's text. Positions are editor positions: 0-based indices into the
// text in which every line break is the two characters CR LF.
//
// A step searches the rest of the document in one pass. The only word
// boundaries that the text itself does not provide are the position the
// search starts from (or ends at, upwards) and the two ends of the document.
// An occurrence never begins or ends inside a CR LF.

#include "platform/document/text/Text.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Search {

inline constexpr std::size_t npos = std::u16string_view::npos;
inline constexpr std::size_t NoTextLimit = std::numeric_limits<std::size_t>::max();

struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    bool searchUp = false;
    bool startAtTop = false;  // one-shot: the step that honours it moves to 0 first
};

struct Selection {
    std::size_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
};

// Case folding is Text::lowerAscii: A-Z to a-z, every other character alone,
// so the length never changes.
std::u16string folded(std::u16string_view text);
bool equalIgnoringCase(std::u16string_view a, std::u16string_view b);

// The find text as the search compares it: folded unless case matters.
std::u16string comparedFindText(std::u16string_view findText, bool matchCase);
// '"' + compared find text + '" cannot be found'
std::u16string failureMessage(std::u16string_view comparedFindText);

// The replacement as the document stores it: every break (CR LF, lone CR,
// lone LF, U+2028, U+2029) becomes CR LF.
std::u16string storedForm(std::u16string_view typed);
// Whether `inserted` positions in place of `removed` ones keep a text of
// `textLength` positions within `limit`. A replacement is made whole or not at all.
bool fitsLimit(std::size_t textLength, std::size_t removed, std::size_t inserted, std::size_t limit);

// First occurrence of `pattern` starting at or after `from`, or npos.
// `pattern` must already be folded when case does not matter. With whole
// words, `from` and the document's ends count as boundaries.
std::size_t findForward(std::u16string_view text, std::size_t from, std::u16string_view pattern, bool matchCase,
                        bool wholeWord);
// Last occurrence of `pattern` that ends at or before `end`, or npos. With
// whole words, `end` and the document's start count as boundaries.
std::size_t findBackward(std::u16string_view text, std::size_t end, std::u16string_view pattern, bool matchCase,
                         bool wholeWord);

// What one step of the panel sees: the document before the step.
struct StepInput {
    std::u16string_view text;
    Selection selection;
    std::u16string_view selectedText;
    Options options;
    std::u16string_view findText;     // as typed; never empty when a button calls
    std::u16string_view replaceText;  // as typed; empty means find only
    bool readOnly = false;
    std::size_t textLimit = NoTextLimit;
};

// The selection [start, start + length) of the text before the step is
// replaced by `text`.
struct Replacement {
    std::size_t start = 0;
    std::size_t length = 0;
    std::u16string text;
};

struct StepOutcome {
    bool startedAtTop = false;  // the one-shot option was used up
    bool replaced = false;
    Replacement replacement;
    // In the text after the replacement: the occurrence found, or, on
    // failure, where the step leaves the selection.
    Selection selection;
    bool found = false;
    // The selected occurrence stays as it is and selected, and nothing is
    // searched: its replacement would take the text beyond the limit.
    bool exceedsLimit = false;
    std::u16string message;  // the not-found message; empty when found or at the limit
};

// One step: start at top, replace a selected occurrence, collapse it when
// searching down, search, select or fail. An empty find text does nothing.
StepOutcome findStep(const StepInput& input);

// One replacement of the whole loop, in positions of the text before it:
// [start, start + length) becomes the loop's inserted text.
struct Edit {
    std::size_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const Edit&, const Edit&) = default;
};

struct RemainingOutcome {
    bool startedAtTop = false;
    std::u16string inserted;  // the replacement as stored
    std::vector<Edit> edits;  // ascending, not overlapping
    Selection selection;      // in the final text
    std::size_t steps = 0;    // calls of the step-by-step loop, the failing one included
    // The loop stopped at an occurrence whose replacement would not fit; it
    // stays selected. The edits before it are made.
    bool exceedsLimit = false;
    std::u16string message;  // the not-found message; empty at the limit
};

// The outcome of repeating findStep until a step fails (the one-shot option
// used by the first step only), computed in one pass over the text.
RemainingOutcome replaceRemaining(const StepInput& input);

// The final text of a loop: the edits applied to the text they were computed on.
std::u16string applyEdits(std::u16string_view text, const RemainingOutcome& outcome);

}  // namespace Search
