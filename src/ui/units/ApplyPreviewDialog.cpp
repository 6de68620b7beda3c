#include "ui/units/ApplyPreviewDialog.h"

#include "ui/EscapedText.h"
#include "ui/PlainToolTip.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {
namespace {

constexpr QSize PREVIEW_SIZE{900, 320};

QStringList rowTexts(const core::PlannedUnit &planned, const std::vector<core::PlanRow> &rows,
                     const std::vector<core::FleetUnit> &inventory, const QString &order)
{
    QStringList texts(ApplyPreviewDialog::COLUMN_COUNT);
    texts[ApplyPreviewDialog::ORDER] = order;
    texts[ApplyPreviewDialog::MAC] = QString::fromStdString(core::formatMac(rows[planned.planRow].mac));
    if (planned.unit) {
        texts[ApplyPreviewDialog::ADDRESS] = QString::fromStdString(inventory[*planned.unit].address.text());
        // Host names come from the units and the edits.
        texts[ApplyPreviewDialog::CHANGES]
            = escapedText(core::changesText(planned.before, planned.after, planned.changes));
    }
    texts[ApplyPreviewDialog::NOTE]
        = planned.toApply() ? QStringLiteral("to be sent") : escapedText(planned.result.text());
    return texts;
}

} // namespace

ApplyPreviewDialog::ApplyPreviewDialog(const core::ApplyPlan &plan, const std::vector<core::PlanRow> &rows,
                                       const std::vector<core::FleetUnit> &inventory, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("applyPreviewDialog"));
    setWindowTitle(QStringLiteral("Apply changes - PELLAR UDP"));
    resize(PREVIEW_SIZE);

    const std::size_t leftOut = plan.rows.size() - plan.order.size();
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("applySummary"));
    summaryLabel->setWordWrap(true);
    summaryLabel->setText(
        QStringLiteral("%1 of %2 units will be sent their settings, one after another in the order shown%3.")
            .arg(plan.order.size())
            .arg(plan.rows.size())
            .arg(leftOut == 0 ? QString() : QStringLiteral("; %1 will not, for the reason given").arg(leftOut)));

    unitsTree = new QTreeWidget(this);
    unitsTree->setObjectName(QStringLiteral("applyPreviewTree"));
    unitsTree->setAccessibleName(QStringLiteral("Units to apply"));
    unitsTree->setRootIsDecorated(false);
    unitsTree->setUniformRowHeights(true);
    unitsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    unitsTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    unitsTree->setHeaderLabels({QStringLiteral("Order"), QStringLiteral("MAC"), QStringLiteral("Address"),
                                QStringLiteral("Changes"), QStringLiteral("Note")});
    // The units sent to first, in their order, then those left out.
    for (std::size_t index = 0; index < plan.order.size(); ++index)
        unitsTree->addTopLevelItem(new QTreeWidgetItem(
            rowTexts(plan.rows[plan.order[index]], rows, inventory, QString::number(index + 1))));
    for (const core::PlannedUnit &planned : plan.rows)
        if (!planned.toApply())
            unitsTree->addTopLevelItem(new QTreeWidgetItem(rowTexts(planned, rows, inventory, {})));
    for (int row = 0; row < unitsTree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = unitsTree->topLevelItem(row);
        for (int column = 0; column < COLUMN_COUNT; ++column)
            item->setToolTip(column, plainToolTip(item->text(column)));
    }
    for (int column = 0; column < COLUMN_COUNT; ++column)
        unitsTree->resizeColumnToContents(column);
    if (unitsTree->topLevelItemCount() > 0)
        unitsTree->setCurrentItem(unitsTree->topLevelItem(0));

    auto *buttons = new QDialogButtonBox(this);
    applyButton = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    applyButton->setEnabled(!plan.order.empty());
    applyButton->setDefault(!plan.order.empty());
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    layout->addWidget(unitsTree, 1);
    layout->addWidget(buttons);
    unitsTree->setFocus();
}

} // namespace ui
