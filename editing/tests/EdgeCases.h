#pragma once
// Cases of the find-and-replace panel shared by the test of the plain search
// and the test through the real widgets. Each row is one button press on a
// document with a given selection.

#include <cstddef>
#include <string_view>

namespace EdgeCases {

enum class Button { FindNext, ReplaceAndFindNext, ReplaceRemaining };

struct Case {
    const char* name;
    std::u16string_view text;
    std::size_t start;  // selection before the press
    std::size_t length;
    const char* flags;  // c match case, w whole word, u search up, t start at top, r read-only
    std::u16string_view find;
    std::u16string_view replace;  // the replace box; Find Next ignores it
    Button button;
    std::u16string_view expectedText;
    std::size_t expectedStart;  // selection after the press
    std::size_t expectedLength;
    std::u16string_view message;  // empty: no message
};

using enum Button;

// clang-format off
inline constexpr Case cases[] = {
    // name, text, start, length, flags, find, replace, button, text after, start, length, message
    {"down_selects_next", u"abc foo xyz", 0, 0, "", u"foo", u"", FindNext, u"abc foo xyz", 4, 3, u""},
    {"down_again_collapses_and_fails", u"abc foo xyz", 4, 3, "", u"foo", u"", FindNext, u"abc foo xyz", 7, 0, u"\"foo\" cannot be found"},
    {"up_selects_previous", u"abc foo xyz", 11, 0, "u", u"foo", u"", FindNext, u"abc foo xyz", 4, 3, u""},
    {"up_again_leaves_occurrence_behind", u"abc foo xyz", 4, 3, "u", u"foo", u"", FindNext, u"abc foo xyz", 4, 3, u"\"foo\" cannot be found"},
    {"overlap_down", u"aaa", 0, 0, "", u"aa", u"", FindNext, u"aaa", 0, 2, u""},
    {"overlap_down_again", u"aaa", 0, 2, "", u"aa", u"", FindNext, u"aaa", 2, 0, u"\"aa\" cannot be found"},
    {"overlap_up", u"aaa", 3, 0, "u", u"aa", u"", FindNext, u"aaa", 1, 2, u""},
    {"overlap_up_again", u"aaa", 1, 2, "u", u"aa", u"", FindNext, u"aaa", 1, 2, u"\"aa\" cannot be found"},
    {"word_before_comma_is_no_word", u"a foo, b", 0, 0, "w", u"foo", u"", FindNext, u"a foo, b", 0, 0, u"\"foo\" cannot be found"},
    {"word_after_tab_is_no_word", u"a\tfoo b", 0, 0, "w", u"foo", u"", FindNext, u"a\tfoo b", 0, 0, u"\"foo\" cannot be found"},
    {"word_between_line_breaks", u"xfoo\r\nfoo\r\ny", 0, 0, "w", u"foo", u"", FindNext, u"xfoo\r\nfoo\r\ny", 6, 3, u""},
    {"word_at_document_ends_down", u"foo", 0, 0, "w", u"foo", u"", FindNext, u"foo", 0, 3, u""},
    {"word_at_document_ends_up", u"foo", 3, 0, "wu", u"foo", u"", FindNext, u"foo", 0, 3, u""},
    {"word_starts_at_caret", u"afoo", 1, 0, "w", u"foo", u"", FindNext, u"afoo", 1, 3, u""},
    {"word_ends_at_caret_up", u"foob", 3, 0, "wu", u"foo", u"", FindNext, u"foob", 0, 3, u""},
    {"find_text_with_line_break", u"ab\r\ncd", 0, 0, "", u"b\r\nc", u"", FindNext, u"ab\r\ncd", 1, 4, u""},
    {"half_a_line_break_is_no_occurrence", u"a\r\nb", 0, 0, "", u"\nb", u"", FindNext, u"a\r\nb", 0, 0, u"\"\nb\" cannot be found"},
    {"case_folded", u"the cat", 0, 0, "", u"CAT", u"", FindNext, u"the cat", 4, 3, u""},
    {"message_quotes_folded_text", u"the dog", 0, 0, "", u"CAT", u"", FindNext, u"the dog", 0, 0, u"\"cat\" cannot be found"},
    {"replacement_inserted_as_typed", u"the cat", 4, 3, "", u"CAT", u"Dog", ReplaceAndFindNext, u"the Dog", 7, 0, u"\"cat\" cannot be found"},
    {"match_case_misses_other_cases", u"cat CAT", 0, 0, "c", u"Cat", u"", FindNext, u"cat CAT", 0, 0, u"\"Cat\" cannot be found"},
    {"match_case_still_replaces_selection", u"cat CAT", 4, 3, "c", u"Cat", u"Dog", ReplaceAndFindNext, u"cat Dog", 7, 0, u"\"Cat\" cannot be found"},
    {"accented_capital_is_not_folded", u"caf\u00e9", 0, 0, "", u"CAF\u00c9", u"", FindNext, u"caf\u00e9", 0, 0, u"\"caf\u00c9\" cannot be found"},
    {"accented_letters_match_themselves", u"CAF\u00c9", 0, 0, "", u"caf\u00c9", u"", FindNext, u"CAF\u00c9", 0, 4, u""},
    {"replace_then_find_next", u"foo foo", 0, 3, "", u"foo", u"bar", ReplaceAndFindNext, u"bar foo", 4, 3, u""},
    {"replace_with_empty_box_only_finds", u"abc foo xyz", 4, 3, "", u"foo", u"", ReplaceAndFindNext, u"abc foo xyz", 7, 0, u"\"foo\" cannot be found"},
    {"replace_up_ends_at_replaced_text", u"ab ab", 3, 2, "u", u"ab", u"abab", ReplaceAndFindNext, u"ab abab", 0, 2, u""},
    {"replacement_break_stored_as_cr_lf", u"a b", 2, 1, "", u"b", u"x\ny", ReplaceAndFindNext, u"a x\r\ny", 6, 0, u"\"b\" cannot be found"},
    {"start_at_top_never_replaces", u"foo foo", 4, 3, "t", u"foo", u"bar", ReplaceAndFindNext, u"foo foo", 0, 3, u""},
    {"start_at_top_up_fails_at_once", u"foo", 3, 0, "tu", u"foo", u"", FindNext, u"foo", 0, 0, u"\"foo\" cannot be found"},
    {"empty_document_down", u"", 0, 0, "", u"foo", u"", FindNext, u"", 0, 0, u"\"foo\" cannot be found"},
    {"empty_document_up", u"", 0, 0, "u", u"foo", u"", FindNext, u"", 0, 0, u"\"foo\" cannot be found"},
    {"remaining_replacement_holds_find_text", u"a a", 0, 0, "", u"a", u"aa", ReplaceRemaining, u"aa aa", 5, 0, u"\"a\" cannot be found"},
    {"remaining_up_replacement_holds_find_text", u"a a", 3, 0, "u", u"a", u"aa", ReplaceRemaining, u"aa aa", 2, 0, u"\"a\" cannot be found"},
    {"remaining_up_replacement_ends_in_find_text", u"a a a", 5, 0, "u", u"a", u"ba", ReplaceRemaining, u"ba ba ba", 2, 0, u"\"a\" cannot be found"},
    {"remaining_starts_with_selected_occurrence", u"foo x foo", 0, 3, "", u"FOO", u"Bar", ReplaceRemaining, u"Bar x Bar", 9, 0, u"\"foo\" cannot be found"},
    {"remaining_whole_words_from_caret", u"xfoo foo foox", 1, 0, "w", u"foo", u"b", ReplaceRemaining, u"xb b foox", 4, 0, u"\"foo\" cannot be found"},
    {"remaining_with_empty_box_walks_to_end", u"foo foo", 0, 0, "", u"foo", u"", ReplaceRemaining, u"foo foo", 7, 0, u"\"foo\" cannot be found"},
    {"remaining_with_empty_box_up_ends_on_first_occurrence", u"foo foo", 7, 0, "u", u"foo", u"", ReplaceRemaining, u"foo foo", 0, 3, u"\"foo\" cannot be found"},
    {"remaining_nothing_found_keeps_selection", u"abc", 1, 1, "", u"x", u"y", ReplaceRemaining, u"abc", 1, 1, u"\"x\" cannot be found"},
    {"read_only_step_goes_on_searching", u"foo foo", 0, 3, "r", u"foo", u"bar", ReplaceAndFindNext, u"foo foo", 4, 3, u""},
    {"read_only_remaining_down_ends", u"a a", 0, 0, "r", u"a", u"aa", ReplaceRemaining, u"a a", 3, 0, u"\"a\" cannot be found"},
    {"read_only_remaining_up_ends", u"a a", 3, 0, "ru", u"a", u"aa", ReplaceRemaining, u"a a", 0, 1, u"\"a\" cannot be found"},
};
// clang-format on

}  // namespace EdgeCases
