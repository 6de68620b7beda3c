#include "ui/files/SavePathPrompt.h"

#include <QFileDialog>

namespace ui {
namespace {

SavePathAsker &askerSlot()
{
    static SavePathAsker asker;
    return asker;
}

} // namespace

void setSavePathAsker(SavePathAsker asker)
{
    askerSlot() = std::move(asker);
}

QString askSavePath(QWidget *parent, const QString &title, const QString &suggestedPath, const QString &filter)
{
    if (askerSlot())
        return askerSlot()(parent, title, suggestedPath, filter);
    return QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
}

} // namespace ui
