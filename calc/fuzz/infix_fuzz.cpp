// libFuzzer target for the expression evaluator. Any text evaluates without a
// sanitizer report; the result is the same on a second evaluation (the state
// is module-level and must be reset by each call); the error position lies
// within the text read; an error always leaves an error text.

#include "calc/Infix.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "infix_fuzz: %s\n", what);
    std::abort();
}

bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Infix::Evaluation first = Infix::Evaluate(text);
    const bool firstError = Infix::ErrorFlag;
    const std::string firstText = Infix::ErrorText;
    if (firstError && firstText.rfind("Error:  ", 0) != 0)
        fail("an error without its text");
    if (std::size_t(first.position) > std::min<std::size_t>(size, Infix::MaxScanLength) + 1)
        fail("error position past the text");
    if (!firstError && first.position == 0 && !std::isfinite(first.value.toDouble()))
        fail("a successful evaluation gives no finite number");

    // Another expression in between, then the same again.
    (void)Infix::Evaluate("(1+");
    const Infix::Evaluation second = Infix::Evaluate(text);
    if (second.position != first.position || Infix::ErrorFlag != firstError ||
        !sameValue(second.value.toDouble(), first.value.toDouble()))
        fail("a second evaluation differs");
    if (firstError && Infix::ErrorText != firstText)
        fail("a second evaluation reports another error");
    return 0;
}
