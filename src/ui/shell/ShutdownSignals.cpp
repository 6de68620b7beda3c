#include "ui/shell/ShutdownSignals.h"

#include "ui/shell/ErrorBox.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <utility>

namespace ui {

ShutdownSignals::ShutdownSignals()
    : m_pipe(core::shutdownSignals(), [this](int) { runHandler([this] { closeGently(); }); })
{
}

void ShutdownSignals::setMainWindow(QWidget &mainWindow)
{
    m_mainWindow = &mainWindow;
    if (std::exchange(m_closeWhenSet, false))
        closeGently();
}

void ShutdownSignals::closeGently()
{
    m_lastRejected = nullptr;
    QMetaObject::invokeMethod(this, &ShutdownSignals::closeNextWindow, Qt::QueuedConnection);
}

void ShutdownSignals::closeNextWindow()
{
    runHandler([this] {
        // Each modal dialog in turn, innermost first (an error box over the
        // settings dialog); the next step runs once its loop has given
        // control back. A dialog that would not go leaves the main window to
        // close all the same.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog != m_lastRejected) {
            m_lastRejected = dialog;
            dialog->reject();
            QMetaObject::invokeMethod(this, &ShutdownSignals::closeNextWindow, Qt::QueuedConnection);
            return;
        }
        if (m_mainWindow)
            m_mainWindow->close();
        else
            m_closeWhenSet = true; // the start, which may wait on other instances, is not done yet
    });
}

} // namespace ui
