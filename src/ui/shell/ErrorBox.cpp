/*
 * Builds the texts of error boxes and passes them to one presenter. Handler errors and start
 * errors take different wording but meet in present(), which uses the installed presenter if there
 * is one and otherwise the default. The default writes to standard error before it considers a
 * box, so the text is out even where no box can be shown or while one is waiting.
 */
#include "ui/shell/ErrorBox.h"

#include "core/net/LinkError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <typeinfo>

namespace ui {
namespace {

ErrorBoxPresenter &presenterSlot()
{
    // Made on first use and empty until a presenter is set, which present() reads as "use the
    // default".
    static ErrorBoxPresenter presenter;
    return presenter;
}

void presentByDefault(const QString &title, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), text.toUtf8().constData());
    std::fflush(stderr);
    // Nobody could press OK on a platform without a screen; a box there would
    // only hang the process.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal"))
        return;
    // exec() runs an event loop of its own and returns once the box is closed; the box is
    // destroyed right after.
    errorMessageBox(title, text)->exec();
}

void present(const QString &title, const QString &text)
{
    if (presenterSlot())
        presenterSlot()(title, text);
    else
        presentByDefault(title, text);
}

} // namespace

QString applicationTitle()
{
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        return QStringLiteral("pellar-udp");
    return QFileInfo(path).completeBaseName();
}

QString errorBoxText(const QString &text)
{
    // Compares character codes, not punctuation: "Port taken" becomes "Port taken.", "Why?"
    // becomes "Why?.", while "Stop!" stays as it is because "!" lies below ".".
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + u'.';
    return text;
}

QString startupErrorText(const QString &typeName, const QString &moduleName, const void *address, const QString &text)
{
    const QString stop = (!text.isEmpty() && !text.endsWith(u'.')) ? QStringLiteral(".") : QString();
    // At least eight digits, filled with zeros: 0x4a10 gives "00004A10". A longer address is not
    // cut.
    const QString hexAddress
        = QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Exception %1 in Modul %2 bei %3.\r\n%4%5\r\n")
        .arg(typeName, moduleName, hexAddress, text, stop);
}

std::unique_ptr<QMessageBox> errorMessageBox(const QString &title, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok);
    // Left to guess, the box takes a text that starts like a tag for markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void setErrorBoxPresenter(ErrorBoxPresenter presenter)
{
    presenterSlot() = std::move(presenter);
}

void showErrorBox(const QString &text)
{
    present(applicationTitle(), errorBoxText(text));
}

void showStartupErrorBox(const std::exception &error)
{
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The address shown is that of the type information for the error's dynamic type, not the
    // place of the throw.
    present(QString::fromLatin1(STARTUP_ERROR_TITLE),
            startupErrorText(errorTypeName(error), module, &typeid(error), errorText(error)));
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString errorTypeName(const std::exception &error)
{
    if (const auto *linkError = dynamic_cast<const core::LinkError *>(&error))
        return QString::fromLatin1(linkError->typeName());
    return QStringLiteral("Exception");
}

} // namespace ui
