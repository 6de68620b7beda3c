#include "ui/files/OpenPathPrompt.h"

#include <QDir>
#include <QFileDialog>

namespace ui {
namespace {

OpenPathAsker &askerSlot()
{
    static OpenPathAsker asker;
    return asker;
}

} // namespace

void setOpenPathAsker(OpenPathAsker asker)
{
    askerSlot() = std::move(asker);
}

QString askOpenPath(QWidget *parent, const QString &title, const QString &filter)
{
    if (askerSlot())
        return askerSlot()(parent, title, filter);
    return QFileDialog::getOpenFileName(parent, title, QDir::homePath(), filter);
}

} // namespace ui
