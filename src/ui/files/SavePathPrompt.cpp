#include "ui/files/SavePathPrompt.h"

#include <QFileDialog>

namespace ui {
namespace {

SavePathAsker &saveAskerSlot()
{
    static SavePathAsker asker;
    return asker;
}

} // namespace

void setSavePathAsker(SavePathAsker asker)
{
    saveAskerSlot() = std::move(asker);
}

QString askSavePath(QWidget *parent, const QString &title, const QString &suggestedPath, const QString &filter)
{
    if (saveAskerSlot())
        return saveAskerSlot()(parent, title, suggestedPath, filter);
    return QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
}

} // namespace ui
