#include "ui/widgets/DesignFont.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace ui {
namespace {

const QStringList &substitutesOf(const QString &family)
{
    static const QHash<QString, QStringList> substitutes{
        {QStringLiteral("MS Sans Serif"),
         {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")}},
    };
    static const QStringList none;
    const auto found = substitutes.constFind(family);
    return found == substitutes.cend() ? none : *found;
}

// A family the font database lists under this name, whichever foundries it
// comes from ("DejaVu Sans [foundry]" is listed where there are several).
bool isInstalled(const QStringList &installed, const QString &family)
{
    for (const QString &name : installed) {
        if (name.compare(family, Qt::CaseInsensitive) == 0
            || (name.startsWith(family, Qt::CaseInsensitive) && name.mid(family.size()).startsWith(u" [")))
            return true;
    }
    return false;
}

// The first of the family and its stand-ins that is installed. The font is
// made with that family's name, not left to Qt's substitution: asked for a
// family it lacks, Qt first has fontconfig sort every font as that family's
// fallbacks (a few milliseconds each, for fonts it then passes over), which
// made the fonts a tenth of the start. Where none is installed, the family
// goes to Qt as it is, and fontconfig picks.
QString installedFamily(const QString &family)
{
    static QHash<QString, QString> chosen;
    const auto known = chosen.constFind(family);
    if (known != chosen.cend())
        return *known;
    const QStringList installed = QFontDatabase::families();
    QString choice = family;
    for (const QString &candidate : QStringList{family} + substitutesOf(family)) {
        if (isInstalled(installed, candidate)) {
            choice = candidate;
            break;
        }
    }
    chosen.insert(family, choice);
    return choice;
}

} // namespace

QFont designFont(const char *family, int pixelSize, bool bold)
{
    QFont font(installedFamily(QString::fromLatin1(family)));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace ui
