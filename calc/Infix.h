#pragma once
// The expression evaluator: one line of infix arithmetic in, one number out.
// Recursive descent that computes while it parses. The state is module-level,
// so evaluations must not overlap (one thread, no reentry).

#include "calc/Real6.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Infix {

// Longer expressions are read as their first MaxScanLength characters.
inline constexpr int MaxScanLength = 255;

struct Evaluation {
    Real6 value;  // also after an error: what was computed up to it
    // 0 when the whole text was read without error; otherwise the 1-based index
    // of the error or of unread trailing text, in its low 8 bits only: an error
    // just past a full 255-character text reads as 0.
    std::uint8_t position = 0;
    // The first error of this evaluation stopped it. Unread trailing text is
    // no error: it shows in the position alone.
    bool error = false;
    // "Error:  " + what went wrong + ".", cut at 255 characters; empty without an error.
    std::string message;
};

// The whole outcome comes back with the value; nothing needs reading afterwards.
Evaluation Evaluate(std::string_view expression);

// The module's own record of its evaluations, kept as the evaluator keeps it.
// Set by the first error of the latest Evaluate; cleared by the next one.
extern const bool& ErrorFlag;
// "Error:  " + message + "." of the most recent error of any evaluation. A
// successful evaluation leaves it as it was.
extern const std::string& ErrorText;

}  // namespace Infix
