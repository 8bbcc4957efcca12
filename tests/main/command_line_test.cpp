/*
 * Tests the argument parser and the help and version texts. A table of cases goes through
 * ParseCommandLine, and each case is checked for the chosen action, the files in their given
 * order, and an error's prefix, detail and pointer to --help. Two more tests check the help text:
 * its lines are split to see that the explanations line up in one column and that it ends in a
 * newline. The manual page, the metainfo file and the Debian package description are read from the
 * source tree, and each must name the same encodings and delimiters.
 */
#include "main/command_line.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlo {
namespace {

using Action = CommandLine::Action;

// One row of the parameter table. name becomes the gtest name, so it must be a unique identifier.
// files is checked only when action is Run, and errorPart only when action is Error; the empty
// default errorPart matches any message.
struct CommandLineCase {
  const char* name;
  std::vector<const char*> arguments;
  Action action;
  std::vector<const char*> files;
  const char* errorPart = "";
};

// Decodes each C string as UTF-8, so the names with spaces and the Japanese error parts compare as
// text with what the parser returns.
QStringList strings(const std::vector<const char*>& texts) {
  QStringList list;
  for (const char* text : texts) list << QString::fromUtf8(text);
  return list;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsOptionsAndFiles) {
  const CommandLineCase& c = GetParam();
  const CommandLine line = ParseCommandLine(strings(c.arguments));
  EXPECT_EQ(line.action, c.action);
  // Files are compared only for Run; for Help, Version and Error the list is not looked at, so
  // ShortHelpAfterAFile says nothing about a.csv.
  if (c.action == Action::Run) {
    EXPECT_EQ(line.files, strings(c.files));
  }
  if (c.action == Action::Error) {
    EXPECT_TRUE(line.error.startsWith(QStringLiteral("tavlo-editor: ")))
        << line.error.toStdString();
    // errorPart is searched as a substring, so only the quoted option or key phrase is fixed, not
    // the whole message.
    EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.errorPart))) << line.error.toStdString();
    // The way on, as GNU tools point to it.
    EXPECT_TRUE(line.error.contains(QStringLiteral("'tavlo-editor --help'")));
  } else {
    // Run, Help and Version must all leave the error empty.
    EXPECT_TRUE(line.error.isEmpty());
  }
}

// The cases fix precedence. The first option decides, so ErrorBeforeHelp fails even with --help
// after it. After '--' every argument is a file, a second '--' included, and a lone '-' is a file
// too. '--vers' picks the one long option it begins, while '--=' has an empty name that begins
// every option and is therefore ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, Action::Run, {}},
        CommandLineCase{"OneFile", {"a b.csv"}, Action::Run, {"a b.csv"}},
        CommandLineCase{
            "SeveralFilesKeepTheirOrder", {"b.csv", "a.csv"}, Action::Run, {"b.csv", "a.csv"}},
        CommandLineCase{"Help", {"--help"}, Action::Help, {}},
        CommandLineCase{"ShortHelpAfterAFile", {"a.csv", "-h"}, Action::Help, {}},
        CommandLineCase{"Version", {"--version"}, Action::Version, {}},
        CommandLineCase{"ShortVersion", {"-V"}, Action::Version, {}},
        CommandLineCase{"UniquePrefix", {"--vers"}, Action::Version, {}},
        CommandLineCase{"FirstOptionDecides", {"--version", "--help"}, Action::Version, {}},
        CommandLineCase{
            "DashDashEndsOptions", {"--", "--help", "-x.csv"}, Action::Run, {"--help", "-x.csv"}},
        CommandLineCase{"SecondDashDashIsAName", {"--", "--"}, Action::Run, {"--"}},
        CommandLineCase{"LoneDashIsAName", {"-"}, Action::Run, {"-"}},
        CommandLineCase{"UnknownLong",
                        {"--frobnicate", "a.csv"},
                        Action::Error,
                        {},
                        "認識できないオプション '--frobnicate'"},
        CommandLineCase{"UnknownShort", {"-x"}, Action::Error, {}, "無効なオプション -- 'x'"},
        CommandLineCase{"ErrorBeforeHelp", {"--bogus", "--help"}, Action::Error, {}, "--bogus"},
        CommandLineCase{
            "ValueForAFlag", {"--help=all"}, Action::Error, {}, "'--help' は引数を取りません"},
        CommandLineCase{"EmptyPrefixIsAmbiguous", {"--="}, Action::Error, {}, "曖昧"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CommandLineTextTest, HelpAndVersionFollowTheGnuLayout) {
  const QStringList help = CommandLineHelpText().split(u'\n');
  EXPECT_TRUE(help.first().startsWith(QStringLiteral("使い方: tavlo-editor [オプション]...")));
  // Short and long forms in one column, their explanations lined up after them.
  const qsizetype column = help.filter(QStringLiteral("-h, --help")).value(0).indexOf(u'こ');
  // Above zero also rules out -1, which an absent line or letter would give.
  EXPECT_GT(column, 0);
  EXPECT_EQ(help.filter(QStringLiteral("-V, --version")).value(0).indexOf(u'バ'), column);
  EXPECT_TRUE(CommandLineHelpText().endsWith(u'\n'));

  const QString version = CommandLineVersionText();
  EXPECT_TRUE(version.startsWith(QStringLiteral("tavlo-editor (TavloEditor) ") +
                                 QStringLiteral(TAVLO_VERSION) + u'\n'))
      << version.toStdString();
  EXPECT_TRUE(version.contains(QStringLiteral("Copyright (C)")));
}

// --help, the manual page, the package's description and the AppStream data all name every
// encoding and delimiter the reader takes.
TEST(CommandLineTextTest, EveryDescriptionListsWhatTheProgramReads) {
  // Two levels up from the test data folder is taken as the source root holding data and cmake.
  const QString root = QStringLiteral(TAVLO_TEST_DATA "/../../");
  QStringList texts = {CommandLineHelpText()};
  for (const char* path :
       {"data/tavlo-editor.1", "data/jp.example.morvi_soft.TavloEditor.metainfo.xml",
        "cmake/DebianPackage.cmake"}) {
    QFile file(root + QString::fromLatin1(path));
    // A missing file stops this test, since the later loop would check too few texts.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    texts << QString::fromUtf8(file.readAll());
  }
  for (const QString& text : texts) {
    for (const char* name : {"CP932", "UTF-8", "UTF-16", "EUC-JP"})
      EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name << "\n" << text.toStdString();
    // The tab delimiter may be named in either language.
    EXPECT_TRUE(text.contains(QStringLiteral("タブ")) || text.contains(QStringLiteral("TAB")));
    // "|" in English (escaped in CMake), 「|」 in Japanese.
    static const QRegularExpression bar(QStringLiteral(R"(["「]\|\\?["」])"));
    EXPECT_TRUE(text.contains(bar));
  }
}

}  // namespace
}  // namespace tavlo
