/*
 * Shows the planned changes as a flat, read-only list and lets the user accept or cancel them. The
 * rows move into a model, whose counts feed both the summary sentence and the state of the Apply
 * button. The dialog sends nothing itself: it only ends as accepted or rejected, and the caller
 * acts on that.
 */
#include "ui/units/ApplyPreviewDialog.h"

#include "ui/widgets/PlainToolTipDelegate.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ui {
namespace {

constexpr QSize PREVIEW_SIZE{900, 320};

} // namespace

ApplyPreviewDialog::ApplyPreviewDialog(std::vector<core::PreviewRow> rows, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("applyPreviewDialog"));
    setWindowTitle(QStringLiteral("Apply changes - PELLAR UDP"));
    resize(PREVIEW_SIZE);

    model = new core::ApplyPreviewModel(std::move(rows), this);
    const std::size_t sending = model->sendingCount();
    // With five rows of which three are sending, leftOut is 2 and the summary reads "3 of 5 units
    // ... in the order shown; 2 will not, for the reason given." With none left out, the part
    // after the semicolon is dropped. The unsigned subtraction relies on sendingCount() not
    // exceeding the row count.
    const std::size_t leftOut = std::size_t(model->rowCount()) - sending;
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("applySummary"));
    summaryLabel->setWordWrap(true);
    summaryLabel->setText(
        QStringLiteral("%1 of %2 units will be sent their settings, one after another in the order shown%3.")
            .arg(sending)
            .arg(model->rowCount())
            .arg(leftOut == 0 ? QString() : QStringLiteral("; %1 will not, for the reason given").arg(leftOut)));

    unitsTree = new QTreeView(this);
    unitsTree->setObjectName(QStringLiteral("applyPreviewTree"));
    unitsTree->setAccessibleName(QStringLiteral("Units to apply"));
    unitsTree->setRootIsDecorated(false);
    unitsTree->setItemsExpandable(false);
    unitsTree->setUniformRowHeights(true);
    unitsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    unitsTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The changes and reasons quote what units answered.
    unitsTree->setItemDelegate(new PlainToolTipDelegate(unitsTree));
    // Set before the columns are sized and the current row is chosen, since both work on the
    // model's contents.
    unitsTree->setModel(model);
    // The columns fit the rows the view measures (the first thousand or
    // so), not every row of a large plan.
    for (int column = 0; column < core::ApplyPreviewModel::COLUMN_COUNT; ++column)
        unitsTree->resizeColumnToContents(column);
    if (model->rowCount() > 0)
        unitsTree->setCurrentIndex(model->index(0, 0));

    auto *buttons = new QDialogButtonBox(this);
    applyButton = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    // A plan that would send to no unit can still be read, but this button cannot accept it.
    applyButton->setEnabled(sending > 0);
    applyButton->setDefault(sending > 0);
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
