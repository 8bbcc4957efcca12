/*
 * Parses the arguments into a CommandLine value and builds the help, version and error texts, all
 * without Qt's application object. ParseCommandLine walks the arguments once, handing each option
 * to longOption or shortOptions and stopping at the first whose action is not Run; other arguments
 * collect as file names. Every error passes through error(), which adds the program name and the
 * --help hint.
 */
#include "main/command_line.h"

#include <QtGlobal>

#include <array>

namespace tavlo {

namespace {

// The name every printed message starts with, and that the help and version texts show.
constexpr QStringView kProgram = u"tavlo-editor";

struct LongOption {
  QStringView name;
  CommandLine::Action action;
};

// Searched in this order; an exact name wins even after an earlier prefix match, since it resets
// the count and ends the search.
constexpr std::array<LongOption, 2> kLongOptions = {{
    {u"help", CommandLine::Action::Help},
    {u"version", CommandLine::Action::Version},
}};

QString tryHelp() {
  return QStringLiteral("詳しくは '%1 --help' を実行して下さい。\n").arg(kProgram);
}

CommandLine error(const QString& text) {
  CommandLine result;
  result.action = CommandLine::Action::Error;
  // So text "X" prints as the program name, ": X", a newline and then the hint line.
  result.error = QStringLiteral("%1: ").arg(kProgram) + text + u'\n' + tryHelp();
  return result;
}

// "--name" or "--name=value": an exact name, or a prefix of exactly one name.
CommandLine longOption(const QString& argument) {
  const QStringView body = QStringView(argument).mid(2);
  const qsizetype equals = body.indexOf(u'=');
  // Only the part before the first "=" is matched, so "--ver=1" still finds version and is then
  // rejected for carrying a value.
  const QStringView name = equals < 0 ? body : body.left(equals);
  const LongOption* found = nullptr;
  int matches = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) {
      found = &option;
      matches = 1;
      break;
    }
    // With these two names, "--ver" counts one match and gives Version; a bare "--" never gets
    // here, as the caller handles it.
    if (option.name.startsWith(name)) {
      found = &option;
      ++matches;
    }
  }
  if (matches == 0) return error(QStringLiteral("認識できないオプション '%1' です").arg(argument));
  if (matches > 1) return error(QStringLiteral("オプション '%1' は曖昧です").arg(argument));
  if (equals >= 0)
    return error(
        QStringLiteral("オプション '--%1' は引数を取りません").arg(found->name.toString()));
  CommandLine result;
  result.action = found->action;
  return result;
}

// "-h", "-V", or several of them run together ("-hV"): the first decides.
CommandLine shortOptions(const QString& argument) {
  CommandLine result;
  const QChar letter = argument.at(1);
  if (letter == u'h')
    result.action = CommandLine::Action::Help;
  else if (letter == u'V')
    result.action = CommandLine::Action::Version;
  else
    result = error(QStringLiteral("無効なオプション -- '%1'").arg(letter));
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine result;
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    // A lone "-" is a name, as in the GNU tools; here it names no CSV file.
    if (optionsEnded || argument.size() < 2 || !argument.startsWith(u'-')) {
      result.files << argument;
      continue;
    }
    if (argument == u"--") {
      optionsEnded = true;
      continue;
    }
    const CommandLine option =
        argument.startsWith(u"--") ? longOption(argument) : shortOptions(argument);
    // The first option that is not Run ends the parse, so "-h --bogus" gives Help while "--bogus
    // -h" gives Error, and the files collected so far are not returned with it.
    if (option.action != CommandLine::Action::Run) return option;
  }
  return result;
}

QString CommandLineHelpText() {
  return QStringLiteral(
             "使い方: %1 [オプション]... [ファイル]\n"
             "CSV ファイルなど区切り文字で区切ったテキストを表計算のようなシートで編集します。\n"
             "ファイルを指定しないときは空のシートで始まります。\n"
             "\n"
             "読める文字コード: シフトJIS（CP932）、UTF-8、UTF-16、EUC-JP\n"
             "読める区切り文字: カンマ、タブ、セミコロン、縦線「|」\n"
             "\n"
             "  -h, --help     この使い方を表示して終了する\n"
             "  -V, --version  バージョン情報を表示して終了する\n"
             "      --         これより後の引数をすべてファイル名として扱う\n"
             "\n"
             "開くのは .csv、.tsv、.tab、.txt "
             "で終わるファイルです。ファイルは一度に一つずつ開きます。\n"
             "複数のファイルを指定したときは最初のファイルを開きます。\n"
             "\n"
             "終了ステータス:\n"
             " 0  正常終了\n"
             " 2  コマンドラインの誤り\n"
             "\n"
             "説明書はメニューの「ヘルプ」→「説明書」で開きます。\n"
             "ホームページ: <%2>\n")
      .arg(kProgram, QStringLiteral(TAVLO_HOME_PAGE));
}

QString CommandLineVersionText() {
  return QStringLiteral(
             "%1 (TavloEditor) %2\n"
             "Copyright (C) 2026 morvi soft\n"
             "Qt %3 を使用しています。\n")
      .arg(kProgram, QStringLiteral(TAVLO_VERSION), QString::fromLatin1(qVersion()));
}

}  // namespace tavlo
