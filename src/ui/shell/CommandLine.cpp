/*
 * Turns the raw arguments into a list of strings and decides from it whether the program has only
 * a text to print. A help or version option yields that text, and any other start yields no value,
 * so the caller carries on. The two option objects are shared by the parser and the help text, so
 * a name added to one of them is both recognised and listed.
 */
#include "ui/shell/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace ui {
namespace {

const QString PROGRAM_NAME = QStringLiteral("pellar-udp");
const QString VERSION = QStringLiteral(PELLAR_VERSION);
const QString SUMMARY = QStringLiteral("Finds network units on the local network over UDP and reads and changes\n"
                                       "their network settings.");
const QString PASSED_ON = QStringLiteral("Every other argument goes to Qt, such as -platform xcb or -style fusion.");

const QCommandLineOption HELP({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                              QStringLiteral("Shows this help and ends."));
const QCommandLineOption VERSION_OPTION({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Shows the version and ends."));

// Joins an option's names as a user types them, with one dash before a single letter and two
// before a word: "-h, --help, -?".
QString optionNames(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return names.join(QStringLiteral(", "));
}

QString helpText()
{
    QString text = QStringLiteral("Usage: %1 [options]\n%2\n\nOptions:\n").arg(PROGRAM_NAME, SUMMARY);
    const QList<QCommandLineOption> options{HELP, VERSION_OPTION};
    // The widest list of names sets the column. "-h, --help, -?" has 14 characters and "-v,
    // --version" 13, so the second is padded by one space and both descriptions start in line.
    qsizetype width = 0;
    for (const QCommandLineOption &option : options)
        width = std::max(width, optionNames(option).size());
    for (const QCommandLineOption &option : options)
        text += QStringLiteral("  %1  %2\n").arg(optionNames(option).leftJustified(width), option.description());
    return text + u'\n' + PASSED_ON + u'\n';
}

} // namespace

QStringList commandLineArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<QString> commandLineReply(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's own options are single-dash words: read as letters, "-stylesheet"
    // would hold an "h" and "-reverse" a "v".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(HELP);
    parser.addOption(VERSION_OPTION);
    // Unknown options are Qt's or nobody's: the application object sees them
    // as before, so the parser's complaint about them is not ours to raise.
    parser.parse(arguments);
    // Help is tested first, so it wins when both options are given.
    if (parser.isSet(HELP))
        return helpText();
    if (parser.isSet(VERSION_OPTION))
        return PROGRAM_NAME + u' ' + VERSION + u'\n';
    return std::nullopt;
}

} // namespace ui
