#pragma once
// What applying the units window's edits would do, shown before anything is
// sent: the units to be sent their settings in the order they will be sent,
// what changes on each, and the units left out with the reason. "Apply"
// accepts; nothing is sent from here.

#include "core/apply/ApplyPlanning.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ui {

class ApplyPreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    enum Column { ORDER, MAC, ADDRESS, CHANGES, NOTE, COLUMN_COUNT };

    // rows: the plan's rows, inventory: the units it was planned on.
    ApplyPreviewDialog(const core::ApplyPlan &plan, const std::vector<core::PlanRow> &rows,
                       const std::vector<core::FleetUnit> &inventory, QWidget *parent = nullptr);

    QLabel *summaryLabel = nullptr;
    QTreeWidget *unitsTree = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

} // namespace ui
