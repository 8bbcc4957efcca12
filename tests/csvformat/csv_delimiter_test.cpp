/*
 * Checks DetectCsvDelimiter against sample starts of files. Each case gives the text, whether its
 * last line may be cut, a file name and the delimiter expected. The parameterized cases fall into
 * three suites: plain samples, ties that only the extension or a fixed order settles, and starts
 * that end mid-line. A last plain test checks that only the first kDelimiterProbeLines lines are
 * weighed.
 */
#include "csvformat/csv_delimiter.h"

#include "support/test_cases.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;

// One detection sample. name labels the test through test::CaseName, and cutShort is passed as
// DetectCsvDelimiter's second argument, marking the last line of head as possibly incomplete.
struct DelimiterCase {
  const char* name;
  QString head;
  QString fileName;
  char16_t delimiter;
  bool cutShort = false;
};

class CsvDelimiterTest : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(CsvDelimiterTest, Detects) {
  const DelimiterCase& c = GetParam();
  // Both sides are compared as int, so a mismatch shows as code point numbers.
  EXPECT_EQ(static_cast<int>(DetectCsvDelimiter(c.head, c.cutShort, c.fileName)),
            static_cast<int>(c.delimiter));
}

// Cases with a delimiter that the text makes plain. Delimiters inside quotes, decimal commas, line
// ends inside quotes and empty lines must not sway the count. Text with no candidate falls back to
// comma, and so does the empty head, even when the extension says tsv.
INSTANTIATE_TEST_SUITE_P(
    Samples, CsvDelimiterTest,
    ::testing::Values(
        DelimiterCase{
            "spreadsheet_unicode_text",
            u"社員番号\t氏名\t部署\t備考\r\n1001\t山田 太郎\t営業部\t\"出張中, 来週戻り\"\r\n"
            u"1002\t鈴木 花子\t総務部\t\r\n1003\t佐藤 次郎\t開発部\t\"1行目\r\n2行目\"\r\n"_s,
            u"社員.txt"_s, u'\t'},
        DelimiterCase{"tsv_with_quoted_tabs",
                      u"id\tmemo\n1\t\"a\tb\tc\"\n2\t\"x\ty\"\n3\tplain\n"_s, u"export.tsv"_s,
                      u'\t'},
        DelimiterCase{"semicolon_with_decimal_commas",
                      u"Artikel;Preis;Menge\r\nÄpfel;1,50;3\r\nBirnen;2,25;10\r\nKiwi;0,99;"
                      u"1\r\n"_s,
                      u"bestellung.csv"_s, u';'},
        DelimiterCase{"comma_with_semicolons_in_quotes",
                      u"a,b,c\r\n\"x;y;z\",2,3\r\n\"p;q\",5,6\r\n"_s, u"data.csv"_s, u','},
        DelimiterCase{"pipe", u"id|name|city\n1|山田|東京\n2|鈴木|大阪\n"_s, u"dump.txt"_s, u'|'},
        DelimiterCase{"quoted_line_ends_keep_the_lines_apart",
                      u"\"a\nb\nc\";x;y\n1;2;3\n\"p\r\nq\";4;5\n"_s, u""_s, u';'},
        DelimiterCase{"single_column_is_comma", u"山田\n鈴木\n佐藤\n"_s, u"list.tsv"_s, u','},
        DelimiterCase{"one_line_in_three_is_not_most", u"a;b\nc\nd\n"_s, u""_s, u','},
        DelimiterCase{"empty", u""_s, u"x.tsv"_s, u','},
        DelimiterCase{"empty_lines_do_not_count", u"a\tb\n\n\n\nc\td\n"_s, u""_s, u'\t'},
        DelimiterCase{"most_lines_agree", u"a;b;c\n1;2;3\n4;5\n6;7;8\n"_s, u""_s, u';'}),
    test::CaseName());

// A short file where two delimiters are as good as each other: the extension decides, then
// comma, as before.
INSTANTIATE_TEST_SUITE_P(
    Ties, CsvDelimiterTest,
    ::testing::Values(DelimiterCase{"no_extension_comma", u"1,5\t2"_s, u"data"_s, u','},
                      DelimiterCase{"tsv_extension_tab", u"1,5\t2"_s, u"data.tsv"_s, u'\t'},
                      DelimiterCase{"tab_extension_tab", u"1,5\t2"_s, u"/tmp/DATA.TAB"_s, u'\t'},
                      DelimiterCase{"csv_extension_comma", u"1;5,2"_s, u"data.csv"_s, u','},
                      DelimiterCase{"semicolon_before_pipe", u"a;b|c"_s, u""_s, u';'},
                      // More lines agree on one: no tie for the extension to break.
                      DelimiterCase{"tsv_named_comma_file", u"a,b\nc,d\ne\tf\n"_s, u"x.tsv"_s,
                                    u','}),
    test::CaseName());

// The start of a longer file: its last line may be cut, and counts only when it is the only one.
INSTANTIATE_TEST_SUITE_P(
    CutShort, CsvDelimiterTest,
    ::testing::Values(DelimiterCase{"cut_line_left_out", u"a;b;c\nd;e;f\ng"_s, u""_s, u';', true},
                      DelimiterCase{"cut_inside_quotes", u"a\tb\nc\td\n\"e\tf,g,h,i"_s, u""_s,
                                    u'\t', true},
                      DelimiterCase{"only_line_counts", u"a\tb\tc"_s, u""_s, u'\t', true}),
    test::CaseName());

TEST(CsvDelimiter, LooksAtTheFirstLinesOnly) {
  QString head;
  // Semicolon lines up to kDelimiterProbeLines come first, then twice as many comma lines. Over
  // the whole text comma would win, so semicolon wins only if detection stops after the first
  // kDelimiterProbeLines lines.
  for (int i = 0; i < kDelimiterProbeLines; ++i) head += u"a;b\n"_s;
  for (int i = 0; i < 2 * kDelimiterProbeLines; ++i) head += u"a,b\n"_s;
  EXPECT_EQ(DetectCsvDelimiter(head, false, u""), u';');
}

}  // namespace
}  // namespace tavlo
