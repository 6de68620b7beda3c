#include "ui/dialog/SendQuestion.h"

#include "ui/shell/ErrorBox.h"

#include <QMessageBox>

namespace ui {

bool askBeforeSending(QWidget *parent, const QString &question)
{
    return QMessageBox::question(parent, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace ui
