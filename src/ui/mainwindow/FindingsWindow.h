#pragma once
// Why no unit answered: the verdict above every check's lines, and "Copy"
// to put all of it on the clipboard for a support request.

#include "core/diagnosis/Finding.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class FindingsWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit FindingsWindow(QWidget *parent);

    void showReports(const std::vector<core::CheckReport> &reports);
    // The verdict and the checks, as "Copy" puts them on the clipboard.
    QString text() const;

    QLabel *verdictLabel = nullptr;
    QPlainTextEdit *checksView = nullptr;
    QPushButton *copyButton = nullptr;
    QPushButton *closeButton = nullptr;
};

} // namespace ui
