#pragma once
// What applying the units window's edits would do, shown before anything is
// sent: the units to be sent their settings in the order they will be sent,
// what changes on each, and the units left out with the reason. "Apply"
// accepts; nothing is sent from here.

#include "core/units/ApplyPreviewModel.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeView;

namespace ui {

class ApplyPreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ApplyPreviewDialog(std::vector<core::PreviewRow> rows, QWidget *parent = nullptr);

    QLabel *summaryLabel = nullptr;
    core::ApplyPreviewModel *model = nullptr;
    QTreeView *unitsTree = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

} // namespace ui
