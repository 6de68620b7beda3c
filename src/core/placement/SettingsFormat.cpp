#include "core/placement/SettingsFormat.h"

#include <QMap>
#include <QStringList>

#include <optional>
#include <utility>

namespace core {
namespace {

constexpr QLatin1StringView FILE_EXTENSION("keys");
constexpr QLatin1StringView DWORD_PREFIX("dword:");
constexpr int DWORD_DIGITS = 8;
constexpr QChar QUOTE = u'"';
constexpr QChar ESCAPE = u'\\';
constexpr QChar GROUP_SEPARATOR = u'/';

// The reader splits the file at line feeds before it looks at quotes, so a raw one inside a text
// would tear its entry apart.
QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == ESCAPE || c == QUOTE)
            result += ESCAPE + QString(c);
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    return result;
}

QString quotedText(const QString &text)
{
    return QUOTE + escaped(text) + QUOTE;
}

// Reads a quoted text starting at `from`; `end` receives the position after
// its closing quote.
std::optional<QString> unquoted(QStringView line, qsizetype from, qsizetype &end)
{
    // `end` is set only on success; the failing returns leave it alone.
    if (from >= line.size() || line[from] != QUOTE)
        return std::nullopt;
    QString text;
    for (qsizetype i = from + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QUOTE) {
            end = i + 1;
            return text;
        }
        if (c != ESCAPE) {
            text += c;
            continue;
        }
        // Steps onto the escaped character. A backslash that ends the line has nothing to escape,
        // and the closing quote is missing as well.
        if (++i == line.size())
            return std::nullopt;
        const QChar next = line[i];
        if (next == u'n')
            text += u'\n';
        else if (next == u'r')
            text += u'\r';
        else if (next == ESCAPE || next == QUOTE)
            text += next;
        else
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QVariant> parsedValue(QStringView text)
{
    // A text value starts with a quote, so even one that reads "dword:1" cannot be taken for an
    // integer.
    if (text.startsWith(DWORD_PREFIX)) {
        const QStringView digits = text.sliced(DWORD_PREFIX.size());
        if (digits.isEmpty() || digits.size() > DWORD_DIGITS)
            return std::nullopt;
        bool ok = false;
        // Eight hex digits always fit in 32 bits. "ffffffff" gives 4294967295, which becomes -1 as
        // a qint32.
        const uint bits = digits.toUInt(&ok, 16);
        // The conversion itself accepts a leading plus, which the format does not.
        if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
            return std::nullopt;
        return QVariant(qint32(bits));
    }
    qsizetype end = 0;
    std::optional<QString> content = unquoted(text, 0, end);
    // Anything after the closing quote makes the whole value invalid.
    if (!content || end != text.size())
        return std::nullopt;
    return QVariant(*content);
}

// `"name"=value`
std::optional<std::pair<QString, QVariant>> parsedEntry(QStringView line)
{
    qsizetype end = 0;
    std::optional<QString> name = unquoted(line, 0, end);
    // The equals sign is looked for right after the closing quote, so a name may contain one
    // itself.
    if (!name || name->isEmpty() || end >= line.size() || line[end] != u'=')
        return std::nullopt;
    std::optional<QVariant> value = parsedValue(line.sliced(end + 1));
    if (!value)
        return std::nullopt;
    return std::pair{*name, *value};
}

QString valueText(const QVariant &value)
{
    if (holdsInteger(value)) {
        const auto bits = quint32(value.toULongLong());
        return DWORD_PREFIX + QStringLiteral("%1").arg(bits, DWORD_DIGITS, 16, QLatin1Char('0'));
    }
    return quotedText(value.toString());
}

} // namespace

// Types outside this list, bool and double among them, count as texts and are written quoted.
bool holdsInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

QSettings::Format typedSettingsFormat()
{
    // A static local, so the format is registered once and every later call returns the same one;
    // QSettings has room for only a few custom formats.
    static const QSettings::Format format
        = QSettings::registerFormat(FILE_EXTENSION, readTypedSettings, writeTypedSettings, Qt::CaseSensitive);
    return format;
}

bool readTypedSettings(QIODevice &device, QSettings::SettingsMap &map)
{
    const QString content = QString::fromUtf8(device.readAll());
    QString group;
    // The lines are views into content, which has to stay alive and unchanged during the loop.
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[')) {
            // The last bracket closes the header, so a group name may contain "]".
            const qsizetype close = line.lastIndexOf(u']');
            qsizetype end = 0;
            // Quotes are put around the name so that unquoted can undo its escapes; a name it
            // refuses is taken as it stands.
            if (close > 0)
                group = unquoted(QUOTE + line.sliced(1, close - 1).toString() + QUOTE, 0, end)
                            .value_or(line.sliced(1, close - 1).toString());
            continue;
        }
        // When a key occurs twice, the later line replaces the earlier one.
        if (const auto entry = parsedEntry(line))
            map.insert(group.isEmpty() ? entry->first : group + GROUP_SEPARATOR + entry->first, entry->second);
    }
    return true;
}

bool writeTypedSettings(QIODevice &device, const QSettings::SettingsMap &map)
{
    // Keys come sorted as whole paths; group them so that each section appears
    // once, values without a group first, before any section header.
    QMap<QString, QStringList> linesByGroup;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype split = it.key().lastIndexOf(GROUP_SEPARATOR);
        const QString group = split < 0 ? QString() : it.key().left(split);
        const QString name = it.key().sliced(split + 1);
        linesByGroup[group].append(quotedText(name) + u'=' + valueText(it.value()));
    }
    QString text;
    for (auto it = linesByGroup.cbegin(); it != linesByGroup.cend(); ++it) {
        if (!it.key().isEmpty())
            text += u'[' + escaped(it.key()) + QStringLiteral("]\n");
        for (const QString &line : it.value())
            text += line + u'\n';
    }
    return device.write(text.toUtf8()) >= 0;
}

} // namespace core
