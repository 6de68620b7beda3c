// pellar-ctl's manual page against its command table: each command's
// synopsis names exactly the options the parser gives it, its entry under
// COMMANDS names each of them, every option has an entry under OPTIONS that
// names the commands taking it, and the page names no option the parser
// does not know.

#include "ctl/CommandTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <map>

using namespace ctl;

namespace {

// Options of other programs that the page quotes.
const QSet<QString> OTHER_PROGRAMS_OPTIONS{"--list-all"};

QString fromView(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A roff line as it reads: no font changes, no quotes, plain hyphens.
QString plain(QString line)
{
    static const QRegularExpression fontChange(QStringLiteral(R"(\\f[BIRP])"));
    line.remove(fontChange);
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    line.remove(u'"');
    return line;
}

// A line's words as they show: without its request (.B, .RB, ...).
QString shown(const QString &line)
{
    if (!line.startsWith(u'.'))
        return plain(line);
    const qsizetype blank = line.indexOf(u' ');
    return blank < 0 ? QString() : plain(line.mid(blank + 1));
}

// The names in order, in one string that a failed comparison shows whole.
QString sorted(const QSet<QString> &names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.join(u' ');
}

QSet<QString> optionsIn(const QString &text)
{
    static const QRegularExpression option(QStringLiteral(R"((?<![\w-])--[a-z][a-z0-9-]*)"));
    QSet<QString> found;
    for (const QRegularExpressionMatch &match : option.globalMatch(plain(text)))
        found.insert(match.captured());
    return found;
}

QString optionsOf(const CommandEntry &command)
{
    QSet<QString> names;
    for (const OptionEntry &option : optionTable())
        if (takes(command, option))
            names.insert(fromView(option.name));
    return sorted(names);
}

QString commandsOf(const OptionEntry &option)
{
    QSet<QString> names;
    for (const CommandEntry &command : commandTable())
        if (takes(command, option))
            names.insert(fromView(command.name));
    return sorted(names);
}

// An entry of a section: a .TP's head line and the lines up to the next
// .TP at the same depth (.RS ... .RE nests entries of its own).
struct Entry {
    QString head;
    QStringList body;
};

struct ManPage {
    std::map<QString, QStringList> sections; // by name, without its .SH line
    QString text;

    QList<Entry> entries(const QString &section) const
    {
        QList<Entry> found;
        int depth = 0;
        const QStringList lines = sections.count(section) ? sections.at(section) : QStringList();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            depth += line.startsWith(QStringLiteral(".RS")) - line.startsWith(QStringLiteral(".RE"));
            if (depth == 0 && line == QStringLiteral(".TP") && i + 1 < lines.size())
                found.append({lines[++i], {}});
            else if (!found.isEmpty())
                found.last().body.append(line);
        }
        return found;
    }

    // The synopsis's lines, one a command (those between .br).
    QStringList synopses() const
    {
        QStringList lines{QString()};
        for (const QString &line : sections.at(QStringLiteral("SYNOPSIS"))) {
            if (line == QStringLiteral(".br"))
                lines.append(QString());
            else
                lines.last() += shown(line) + u' ';
        }
        return lines;
    }
};

ManPage readManPage()
{
    QFile file(QStringLiteral(PELLAR_SOURCE_DIR "/dist/man/pellar-ctl.1"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ManPage page;
    page.text = QString::fromUtf8(file.readAll());
    QStringList *section = nullptr;
    for (const QString &line : page.text.split(u'\n')) {
        if (line.startsWith(QStringLiteral(".SH "))) {
            section = &page.sections[plain(line.mid(4)).trimmed()];
            continue;
        }
        if (section)
            section->append(line);
    }
    return page;
}

// The command a synopsis line is of: the word after the program's name,
// unless that is an option.
QString commandOfSynopsis(const QString &synopsis)
{
    const QStringList words = synopsis.split(u' ', Qt::SkipEmptyParts);
    const qsizetype program = words.indexOf(QStringLiteral("pellar-ctl"));
    if (program < 0 || program + 1 >= words.size() || words[program + 1].startsWith(u'-'))
        return {};
    return words[program + 1];
}

} // namespace

class TestCtlManPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void commandDocumented_data();
    void commandDocumented();
    void noCommandTheTableLacks();
    void optionDocumented_data();
    void optionDocumented();
    void noOptionTheTableLacks();

private:
    ManPage m_page;
};

void TestCtlManPage::initTestCase()
{
    m_page = readManPage();
    QVERIFY2(m_page.sections.count(QStringLiteral("SYNOPSIS")), "no SYNOPSIS in the manual page");
}

void TestCtlManPage::commandDocumented_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<QString>("options");
    for (const CommandEntry &command : commandTable())
        QTest::newRow(command.name.data())
            << fromView(command.name) << QString::fromStdString(operandText(command)) << optionsOf(command);
    // The line of the options that stand without a command.
    QSet<QString> alone;
    for (const OptionEntry &option : optionTable())
        if (option.commands == 0)
            alone.insert(fromView(option.name));
    QTest::newRow("no command") << QString() << QString() << sorted(alone);
}

void TestCtlManPage::commandDocumented()
{
    QFETCH(QString, command);
    QFETCH(QString, operand);
    QFETCH(QString, options);

    QStringList synopses;
    for (const QString &synopsis : m_page.synopses())
        if (commandOfSynopsis(synopsis) == command)
            synopses.append(synopsis);
    QCOMPARE(synopses.size(), 1);
    QCOMPARE(sorted(optionsIn(synopses.first())), options);
    if (command.isEmpty())
        return;
    // Its operand: "PLAN|-" where standard input may stand for it.
    const QStringList words = synopses.first().split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(words.value(words.indexOf(command) + 1).startsWith(u'['), operand.isEmpty());
    if (!operand.isEmpty())
        QCOMPARE(words.value(words.indexOf(command) + 1), operand);

    const QList<Entry> entries = m_page.entries(QStringLiteral("COMMANDS"));
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry &candidate) {
        return shown(candidate.head).split(u' ', Qt::SkipEmptyParts).value(0) == command;
    });
    QVERIFY2(entry != entries.end(), "no entry under COMMANDS");
    const QSet<QString> named = optionsIn(entry->head + u'\n' + entry->body.join(u'\n'));
    for (const QString &option : options.split(u' ', Qt::SkipEmptyParts))
        QVERIFY2(named.contains(option), qPrintable(option + " is not named in the command's entry"));
}

void TestCtlManPage::noCommandTheTableLacks()
{
    QSet<QString> known;
    for (const CommandEntry &command : commandTable())
        known.insert(fromView(command.name));
    for (const QString &synopsis : m_page.synopses()) {
        const QString command = commandOfSynopsis(synopsis);
        QVERIFY2(command.isEmpty() || known.contains(command), qPrintable("SYNOPSIS: " + synopsis));
    }
    for (const Entry &entry : m_page.entries(QStringLiteral("COMMANDS"))) {
        const QString command = shown(entry.head).split(u' ', Qt::SkipEmptyParts).value(0);
        QVERIFY2(known.contains(command), qPrintable("COMMANDS: " + entry.head));
    }
}

void TestCtlManPage::optionDocumented_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("commands");
    for (const OptionEntry &option : optionTable())
        QTest::newRow(option.name.data()) << fromView(option.name) << commandsOf(option);
}

// An entry under OPTIONS says which commands take the option, as in
// "(discover, inventory)"; one that says none is taken by every command or
// stands alone.
void TestCtlManPage::optionDocumented()
{
    QFETCH(QString, option);
    QFETCH(QString, commands);

    const QList<Entry> entries = m_page.entries(QStringLiteral("OPTIONS"));
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry &candidate) { return optionsIn(candidate.head).contains(option); });
    QVERIFY2(entry != entries.end(), "no entry under OPTIONS");

    static const QRegularExpression scope(QStringLiteral(R"(^\.RB \((.*)\)\s*$)"));
    const QRegularExpressionMatch said
        = entry->body.isEmpty() ? QRegularExpressionMatch() : scope.match(entry->body.first());
    if (!said.hasMatch()) {
        QVERIFY2(commands.isEmpty() || commands.split(u' ').size() == qsizetype(commandTable().size()),
                 "the entry does not say which commands take it");
        return;
    }
    QSet<QString> listed;
    for (const QString &word :
         plain(said.captured(1)).split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts))
        listed.insert(word);
    QCOMPARE(sorted(listed), commands);
}

void TestCtlManPage::noOptionTheTableLacks()
{
    for (const QString &option : optionsIn(m_page.text))
        QVERIFY2(optionNamed(option.toStdString()) || OTHER_PROGRAMS_OPTIONS.contains(option), qPrintable(option));
}

QTEST_GUILESS_MAIN(TestCtlManPage)
#include "tst_ctlmanpage.moc"
