#pragma once
// Large plain texts for the benchmarks and whatever test needs one: lines of
// words as a long document has them, or a single line of words as long as
// asked. Pure ASCII, so that bytes, characters and editor positions agree
// (a CR LF break being two of each). Qt Core only.

#include <QByteArray>

#include <cstdint>
#include <iterator>

namespace LargeText {

namespace detail {

// Words without an f (so that a search for one finds only what is put there).
inline const char* const Words[] = {"the",   "quick", "brown",  "jumps",  "over",   "lazy",   "dog",   "and",
                                    "runs",  "into",  "woods",  "where",  "night",  "owls",   "sing",  "ancient",
                                    "songs", "about", "rivers", "stones", "moss",   "light",  "wind",  "every",
                                    "hour",  "takes", "its",    "turn",   "across", "meadow", "under", "bright"};

// A fixed sequence of words, the same in every run.
class WordStream {
public:
    const char* next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return Words[(m_state >> 33) % std::size(Words)];
    }

private:
    std::uint64_t m_state = 79;
};

// Words and single blanks up to exactly `characters` characters.
inline void appendWords(QByteArray& text, qsizetype characters, WordStream& words)
{
    const qsizetype end = text.size() + characters;
    while (text.size() < end) {
        if (text.size() + 1 < end && !text.isEmpty() && text.back() != ' ' && text.back() != '\n')
            text += ' ';
        text += words.next();
    }
    text.truncate(end);
}

}  // namespace detail

constexpr int LineCharacters = 78;  // before each CR LF: 80 positions a line

// `lines` lines of 78 characters of words, each ended by CR LF.
inline QByteArray lines(qsizetype lines)
{
    QByteArray text;
    text.reserve(lines * (LineCharacters + 2));
    detail::WordStream words;
    for (qsizetype i = 0; i < lines; ++i) {
        detail::appendWords(text, LineCharacters, words);
        text += "\r\n";
    }
    return text;
}

// One line of `characters` characters of words and blanks, without a break.
inline QByteArray line(qsizetype characters)
{
    QByteArray text;
    text.reserve(characters);
    detail::WordStream words;
    detail::appendWords(text, characters, words);
    return text;
}

}  // namespace LargeText
