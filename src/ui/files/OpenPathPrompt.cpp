#include "ui/files/OpenPathPrompt.h"

#include <QDir>
#include <QFileDialog>

namespace ui {
namespace {

OpenPathAsker &openAskerSlot()
{
    static OpenPathAsker asker;
    return asker;
}

} // namespace

void setOpenPathAsker(OpenPathAsker asker)
{
    openAskerSlot() = std::move(asker);
}

QString askOpenPath(QWidget *parent, const QString &title, const QString &filter)
{
    if (openAskerSlot())
        return openAskerSlot()(parent, title, filter);
    return QFileDialog::getOpenFileName(parent, title, QDir::homePath(), filter);
}

} // namespace ui
