// libFuzzer target for the expression evaluator. Any text evaluates without a
// sanitizer report; the result is the same on a second evaluation (the state
// is module-level and must be reset by each call); the error position lies
// within the text read; an error always comes back with its text, and the
// module's own record agrees with what came back.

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
    if (first.error && first.message.rfind("Error:  ", 0) != 0)
        fail("an error without its text");
    if (!first.error && !first.message.empty())
        fail("a message without an error");
    if (first.message.size() > Infix::MaxScanLength)
        fail("a message longer than 255 characters");
    if (Infix::ErrorFlag != first.error || (first.error && Infix::ErrorText != first.message))
        fail("the module's record differs from the evaluation");
    if (std::size_t(first.position) > std::min<std::size_t>(size, Infix::MaxScanLength) + 1)
        fail("error position past the text");
    if (!first.error && first.position == 0 && !std::isfinite(first.value.toDouble()))
        fail("a successful evaluation gives no finite number");

    // Another expression in between, then the same again.
    (void)Infix::Evaluate("(1+");
    const Infix::Evaluation second = Infix::Evaluate(text);
    if (second.position != first.position || second.error != first.error || second.message != first.message ||
        !sameValue(second.value.toDouble(), first.value.toDouble()))
        fail("a second evaluation differs");
    return 0;
}
