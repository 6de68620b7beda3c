#pragma once
// The one place where a failure becomes what the user sees. Failures are raised
// as exceptions carrying one text; a UI handler runs inside runHandler(), which
// ends the handler at the throw and shows the default error box.

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QMessageBox;

namespace ui {

// The application's title: the executable's file name without its extension.
QString applicationTitle();

// The default error box adds a full stop when the text is not empty and its
// last character's code is above that of ".".
QString errorBoxText(const QString &text);

// Runtime's box for an error that ends the start: "Exception %s in Modul %s bei
// %p.\r\n%s%s\r\n"; the second %s is a full stop unless the text ends in one.
QString startupErrorText(const QString &typeName, const QString &moduleName, const void *address, const QString &text);
inline constexpr const char *STARTUP_ERROR_TITLE = "Anwendungsfehler";

// Where boxes go. The default shows a modal QMessageBox (none on a platform
// without a screen to click, such as offscreen) and always copies the text to
// standard error. Tests install their own to read the texts without blocking.
using ErrorBoxPresenter = std::function<void(const QString &title, const QString &text)>;
void setErrorBoxPresenter(ErrorBoxPresenter presenter); // empty: back to the default

// The modal box the default presenter shows: critical, with OK, its text
// plain whatever it quotes (a file name, an interface name).
std::unique_ptr<QMessageBox> errorMessageBox(const QString &title, const QString &text);

// Shows the default error box for an error text.
void showErrorBox(const QString &text);
// Shows the runtime's box for an error that ends the start.
void showStartupErrorBox(const std::exception &error);

// The text an exception carries, UTF-8 decoded.
QString errorText(const std::exception &error);
// The type name of the error, as the runtime's box shows it.
QString errorTypeName(const std::exception &error);

// Runs a UI handler; an exception ends it and is shown in the default error box.
template<typename Handler> void runHandler(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception &error) {
        showErrorBox(errorText(error));
    }
}

} // namespace ui
