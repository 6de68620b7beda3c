#include "ui/units/UnitsWindow.h"

#include "core/apply/ApplyPlanning.h"
#include "core/apply/ApplyReport.h"
#include "core/apply/PlanApplier.h"
#include "core/files/FileTarget.h"
#include "core/fleet/InventoryCsv.h"
#include "core/plan/PlanFile.h"
#include "core/session/UnitSession.h"
#include "core/units/PreviewPlanner.h"
#include "core/units/UnitsTableModel.h"
#include "ui/files/OpenPathPrompt.h"
#include "ui/files/SavePathPrompt.h"
#include "ui/shell/ErrorBox.h"
#include "ui/units/ApplyPreviewDialog.h"
#include "ui/units/UnitsCellDelegate.h"
#include "ui/widgets/EscapedText.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace ui {
namespace {

using Model = core::UnitsTableModel;

const QString CSV_FILTER = QStringLiteral("CSV files (*.csv);;All files (*)");
const QString SUGGESTED_EXPORT_NAME = QStringLiteral("units.csv");
constexpr QSize INITIAL_SIZE{1180, 420};
// Above and below a row's text: a table of many units shows many rows.
constexpr int ROW_PADDING = 6;
// Named because enableControls() swaps these triggers for none during a run and must put the same
// set back.
constexpr QAbstractItemView::EditTriggers EDIT_TRIGGERS
    = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The first shown texts of a list, and how many more there are: a notice
// of a plan file's hundred thousand rows would fill no window.
template<typename T, typename Text> QStringList shownTexts(const std::vector<T> &items, std::size_t shown, Text text)
{
    QStringList texts;
    for (std::size_t i = 0; i < items.size() && i < shown; ++i)
        texts << text(items[i]);
    // With 25 items and 20 shown, the list has 20 texts and then "and 5 more".
    if (items.size() > shown)
        texts << QStringLiteral("and %1 more").arg(items.size() - shown);
    return texts;
}

QString macText(const core::MacAddress &mac)
{
    return QString::fromStdString(core::formatMac(mac));
}

// A plan's note quotes the file.
QString noteText(const core::PlanNote &note)
{
    return QStringLiteral("line %1: %2").arg(note.line).arg(escapedText(note.text));
}

} // namespace

UnitsWindow::UnitsWindow(core::UnitSession &session, std::function<void()> discover, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_discover(std::move(discover))
    , m_reader(session)
    , m_planner(std::make_unique<core::PreviewPlanner>())
{
    m_reader.setAnswersLogged(true);
    m_discoveryWait.setSingleShot(true);
    m_discoveryWait.setInterval(DISCOVERY_WAIT);
    createControls();
    connect(&m_discoveryWait, &QTimer::timeout, this, [this] { runHandler([this] { readDiscoveredUnits(); }); });
    connect(&m_reader, &core::FleetReader::answerTaken, this,
            [this](std::size_t unit) { model->unitUpdated(unit, m_reader.units()[unit]); });
    // The bar follows the rows, once per pass of the event loop however many
    // answered in it: a progress bar paints at once at every new value, and a
    // thousand units finishing within a few passes held the window up.
    connect(model, &Model::dataChanged, this, &UnitsWindow::showProgress);
    // Queued: a reading with no unit to ask finishes within its start.
    connect(
        &m_reader, &core::FleetReader::finished, this, [this] { runHandler([this] { endReading(); }); },
        Qt::QueuedConnection);
    connect(m_planner.get(), &core::PreviewPlanner::planned, this, [this] { runHandler([this] { showPreview(); }); });
}

// Defined here, where PlanApplier is a complete type: the unique_ptr to it could not be destroyed
// from the header, which only declares the class.
UnitsWindow::~UnitsWindow() = default;

void UnitsWindow::createControls()
{
    setObjectName(QStringLiteral("unitsWindow"));
    setWindowTitle(QStringLiteral("Units - PELLAR UDP"));
    resize(INITIAL_SIZE);

    readAllButton = makeButton(this, "readAllButton", QStringLiteral("&Read all"));
    readAllButton->setToolTip(QStringLiteral("Find every unit on every interface, then read all their settings"));
    cancelButton = makeButton(this, "cancelButton", QStringLiteral("Cancel"));
    cancelButton->setEnabled(false);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("readingProgress"));
    progressBar->setAccessibleName(QStringLiteral("Units read"));
    // An empty bar. A range of 0 to 0 would show the moving busy indicator instead.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName(QStringLiteral("filterEdit"));
    filterEdit->setPlaceholderText(QStringLiteral("Filter"));
    filterEdit->setAccessibleName(QStringLiteral("Filter"));
    filterEdit->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(filterEdit);

    model = new Model(this);
    proxy = new QSortFilterProxyModel(this);
    proxy->setObjectName(QStringLiteral("unitsProxy"));
    proxy->setSourceModel(model);
    // Rows are ordered by the values of this role, not by the texts shown.
    proxy->setSortRole(Model::SortRole);
    // -1 filters on the texts of all columns, not just one.
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("unitsTable"));
    table->setAccessibleName(QStringLiteral("Units"));
    // The view does not take ownership of a delegate, hence the table as its parent.
    table->setItemDelegate(new UnitsCellDelegate(table));
    table->setModel(proxy);
    table->setSortingEnabled(true);
    table->sortByColumn(Model::MAC, Qt::AscendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setEditTriggers(EDIT_TRIGGERS);
    // Tab leaves the table, as it leaves the main window's grids.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    // A font 16 pixels high gives rows of 22.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + ROW_PADDING);
    table->horizontalHeader()->setStretchLastSection(true);

    revertButton = makeButton(this, "revertButton", QStringLiteral("Re&vert"));
    revertButton->setToolTip(QStringLiteral("Take back every edit not applied yet"));
    importButton = makeButton(this, "importButton", QStringLiteral("&Import plan..."));
    importButton->setToolTip(QStringLiteral("Take a plan file's settings (an inventory CSV, edited) as edits, "
                                            "matched by MAC"));
    exportButton = makeButton(this, "exportButton", QStringLiteral("&Export CSV..."));
    applyButton = makeButton(this, "applyButton", QStringLiteral("&Apply changes..."));
    applyButton->setToolTip(QStringLiteral("Show what the edits would change on each unit, then send them"));
    exportButton->setToolTip(QStringLiteral("Save the settings as read, without the edits, in the format of "
                                            "pellar-ctl inventory --csv"));
    noticeLabel = new QLabel(this);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    // Notices quote plan files and what units sent; as plain text, nothing in them is taken for
    // markup.
    noticeLabel->setTextFormat(Qt::PlainText);
    noticeLabel->setWordWrap(true);
    noticeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto *top = new QHBoxLayout;
    top->addWidget(readAllButton);
    top->addWidget(cancelButton);
    top->addWidget(progressBar, 1);
    top->addWidget(filterLabel);
    top->addWidget(filterEdit, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(revertButton);
    bottom->addWidget(importButton);
    bottom->addWidget(exportButton);
    bottom->addStretch(1);
    bottom->addWidget(applyButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addLayout(bottom);
    layout->addWidget(noticeLabel);

    setTabOrder(readAllButton, cancelButton);
    setTabOrder(cancelButton, filterEdit);
    setTabOrder(filterEdit, table);
    setTabOrder(table, revertButton);
    setTabOrder(revertButton, importButton);
    setTabOrder(importButton, exportButton);
    setTabOrder(exportButton, applyButton);

    connect(readAllButton, &QPushButton::clicked, this, [this] { runHandler([this] { readAll(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { runHandler([this] { cancelReading(); }); });
    connect(revertButton, &QPushButton::clicked, this, [this] { runHandler([this] { revertEdits(); }); });
    connect(importButton, &QPushButton::clicked, this, [this] { runHandler([this] { importPlan(); }); });
    connect(exportButton, &QPushButton::clicked, this, [this] { runHandler([this] { exportCsv(); }); });
    connect(applyButton, &QPushButton::clicked, this, [this] { runHandler([this] { previewApplication(); }); });
    // Typed text is matched literally: the dots in "10.0.1" match only dots, as they would not in
    // a regular expression.
    connect(filterEdit, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(model, &Model::editsChanged, this, &UnitsWindow::enableControls);
    // Whoever else talks to the units (the settings dialog) keeps an apply
    // run from starting.
    connect(&m_session, &core::UnitSession::conversationHeldChanged, this, &UnitsWindow::enableControls);
    // Comes last, as it touches every button, the table and the model, all of which must exist by
    // then.
    enableControls();
}

void UnitsWindow::readAll()
{
    if (m_reading || m_applying || isPlanning())
        return;
    // What the last run came to belongs to the reading it was made against.
    model->clearResults();
    noticeLabel->clear();
    startReading();
}

void UnitsWindow::startReading()
{
    // Called before m_reading is set: should the discovery throw, the window is still idle and can
    // try again.
    m_discover();
    m_reading = true;
    // Rows would jump under the reader's eyes with every answer.
    proxy->setDynamicSortFilter(false);
    enableControls();
    // The number of units is not known until the wait is over, so the bar shows only that
    // something is going on.
    progressBar->setRange(0, 0);
    progressBar->setFormat(QStringLiteral("Discovering..."));
    m_discoveryWait.start();
}

// Runs when the discovery's wait has run out. Only now is there a list of units to ask, so the bar
// changes from busy to counting: with 40 units it runs from 0 to 40.
void UnitsWindow::readDiscoveredUnits()
{
    if (!m_reading)
        return;
    // The reader may finish within this call. Its finished signal is queued, so endReading() still
    // comes after readingStarted() below.
    m_reader.start();
    // From here on, endReading() has to close the reading in the model as well.
    m_unitsAsked = true;
    model->readingStarted(m_reader.units());
    progressBar->setRange(0, int(m_reader.units().size()));
    progressBar->setFormat(QStringLiteral("%v of %m read"));
    showProgress();
}

void UnitsWindow::showProgress()
{
    progressBar->setValue(int(model->completeCount()));
}

// Stops whichever activity runs, and each ends in its own way. An apply run is only asked to stop:
// m_applying stays set until the applier's finished signal brings endApplying(), and the button is
// disabled meanwhile so that it is asked once. During the discovery's wait the reader has not
// started and will not report an end, so endReading() is called directly. After that, the reader
// is cancelled and its finished signal leads there.
void UnitsWindow::cancelReading()
{
    if (m_applying) {
        m_applier->cancel();
        cancelButton->setEnabled(false);
    } else if (m_discoveryWait.isActive()) {
        m_discoveryWait.stop();
        endReading();
    } else {
        m_reader.cancel();
    }
}

void UnitsWindow::endReading()
{
    // A second call for a reading already ended does nothing, so readingFinished is not emitted
    // twice for it.
    if (!m_reading)
        return;
    m_reading = false;
    m_discoveryWait.stop();
    // Cancelled before any unit was asked, the table keeps the last reading.
    if (m_unitsAsked)
        model->readingFinished();
    m_unitsAsked = false;
    // Sorting was held still since startReading(). Turning it on again and invalidating the proxy
    // brings rows that changed meanwhile into their sorted and filtered places.
    proxy->setDynamicSortFilter(true);
    proxy->invalidate();
    const int units = int(model->readCount());
    // At least 1, since with no units a range of 0 to 0 would leave the busy indicator running
    // after the end.
    progressBar->setRange(0, std::max(units, 1));
    progressBar->setValue(int(model->completeCount()));
    progressBar->setFormat(units == 0 ? QStringLiteral("No unit answered") : QStringLiteral("%v of %m read"));
    // The columns fit the first units read; after that, they stay as the
    // user left them.
    if (units > 0 && !m_columnsFitted) {
        fitColumnsFrom(0);
        m_columnsFitted = true;
    }
    enableControls();
    Q_EMIT readingFinished();
}

// Fits one column, then queues itself for the next until the last one is done. The queued call is
// bound to this window, so it is dropped if the window is destroyed first.
void UnitsWindow::fitColumnsFrom(int column)
{
    // The last column stretches to the window's edge.
    const int fitted = table->horizontalHeader()->stretchLastSection() ? Model::COLUMN_COUNT - 1 : Model::COLUMN_COUNT;
    // Ends the chain of queued calls. With a stretched last column and ten columns in all, those
    // from 0 to 8 are fitted and the call for 9 stops here.
    if (column >= fitted)
        return;
    table->resizeColumnToContents(column);
    // One column per pass of the event loop: measuring every cell of a
    // thousand units at once held the window up for tens of milliseconds.
    QMetaObject::invokeMethod(
        this, [this, column] { fitColumnsFrom(column + 1); }, Qt::QueuedConnection);
}

void UnitsWindow::revertEdits()
{
    if (!isPlanning())
        model->revertEdits();
}

void UnitsWindow::enableControls()
{
    const bool busy = m_reading || m_applying;
    // While the edits are planned they stay as they are.
    const bool edits = !m_applying && !isPlanning();
    readAllButton->setEnabled(!busy && !isPlanning());
    cancelButton->setEnabled(busy);
    revertButton->setEnabled(model->hasEdits() && edits);
    importButton->setEnabled(edits);
    exportButton->setEnabled(model->readCount() > 0);
    // Left as it is while its edits are planned: a button with the focus
    // that turns disabled hands the focus on, and the keyboard's user would
    // find it elsewhere when the preview closes.
    applyButton->setEnabled(model->hasEdits() && !busy && !m_session.conversationHeld());
    table->setEditTriggers(edits ? EDIT_TRIGGERS : QAbstractItemView::NoEditTriggers);
}

bool UnitsWindow::isPlanning() const
{
    return m_planner->isPlanning();
}

void UnitsWindow::previewApplication()
{
    if (!applyButton->isEnabled() || previewDialog || isPlanning())
        return;
    // Copies are quick; putting the units in order and planning are not.
    m_planner->start(model->editedSettings(), model->unitsAsRead());
    enableControls();
}

void UnitsWindow::showPreview()
{
    core::PreviewPlanner::Planned planned = m_planner->take();
    enableControls();
    // Closed while its edits were planned, the window shows no preview.
    if (!isVisible())
        return;
    m_planMacs.clear();
    for (const core::PlanRow &row : planned.rows)
        m_planMacs.push_back(row.mac);
    m_applier
        = std::make_unique<core::PlanApplier>(m_session, std::move(planned.plan), std::move(planned.inventory));
    m_applier->setDiscovery(m_discover);
    m_applier->setDiscoveryWait(DISCOVERY_WAIT);
    connect(m_applier.get(), &core::PlanApplier::rowFinished, this, &UnitsWindow::showRowResult);
    connect(m_applier.get(), &core::PlanApplier::finished, this, [this] { runHandler([this] { endApplying(); }); });
    previewDialog = new ApplyPreviewDialog(std::move(planned.preview), this);
    previewDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(previewDialog, &QDialog::accepted, this, [this] { runHandler([this] { startApplying(); }); });
    previewDialog->open();
}

void UnitsWindow::startApplying()
{
    // The edits, or who talks to the units, may have changed while the
    // preview was open.
    if (m_reading || !m_applier->start()) {
        noticeLabel->setText(QStringLiteral("Something else is talking to the units; nothing was sent."));
        return;
    }
    m_applying = true;
    model->clearResults();
    const core::ApplyPlan &plan = m_applier->plan();
    // Every row's state at once: a row at a time, each looked for in the
    // table, held the window up for a minute with tens of thousands.
    std::vector<std::pair<core::MacAddress, core::RowResult>> results;
    results.reserve(plan.rows.size());
    for (const core::PlannedUnit &planned : plan.rows)
        results.emplace_back(m_planMacs[planned.planRow], planned.result);
    model->showResults(results);
    progressBar->setRange(0, std::max(int(plan.order.size()), 1));
    progressBar->setValue(0);
    progressBar->setFormat(QStringLiteral("%v of %m applied"));
    noticeLabel->setText(QStringLiteral("Applying the edits to %1 units...").arg(plan.order.size()));
    enableControls();
}

// Two indexes meet here: row counts in the plan's rows, planRow in the edited rows the plan was
// made from. If plan.rows[3] has planRow 5, its result goes to the unit whose MAC is
// m_planMacs[5].
void UnitsWindow::showRowResult(std::size_t row)
{
    const core::ApplyPlan &plan = m_applier->plan();
    const core::PlannedUnit &planned = plan.rows[row];
    model->showResult(m_planMacs[planned.planRow], planned.result);
    // Counted anew from the sending order each time, so calling this twice for a row, or in
    // another order, cannot put the bar wrong. With four units to send to and one still to apply,
    // it shows 3.
    const auto ended = std::count_if(plan.order.begin(), plan.order.end(),
                                     [&plan](std::size_t sent) { return !plan.rows[sent].toApply(); });
    progressBar->setValue(int(ended));
}

void UnitsWindow::endApplying()
{
    m_applying = false;
    const core::ApplyReport report = core::applyReport(m_applier->plan(), m_applier->inventory(),
                                                       m_applier->collateral(), m_applier->stoppedByCollateral());
    QStringList lines{QStringLiteral("Applied to %1 of %2 units.").arg(report.applied).arg(report.toSend),
                      QString::fromStdString(core::rowCountsText(report, core::outcomeName(core::RowOutcome::Pending)))
                          + u'.'};
    for (const core::ChangedUnasked &changed : report.changedUnasked) {
        const core::FleetUnit &unit = m_applier->inventory()[changed.unit];
        lines << QStringLiteral("Changed unasked: %1 at %2: %3")
                     .arg(macText(changed.mac), QString::fromStdString(unit.address.text()),
                          escapedText(changed.result.detail));
        // A unit outside the plan has no row of it that says so.
        if (!changed.row)
            model->showResult(changed.mac, changed.result);
    }
    if (report.stopped)
        lines << QStringLiteral("The run stopped: settings sent to one unit reached another.");
    for (const core::ChangedUnasked &changed : report.changedUnasked)
        if (!changed.whereNow.empty())
            lines << escapedText(changed.whereNow);
    noticeLabel->setText(lines.join(u'\n'));
    enableControls();
    Q_EMIT applyingFinished();
    // The units read again show what they hold now; an edit they took is
    // then their value and no edit any more, one they did not take stays.
    // The run's results stay with them.
    if (report.sent > 0 && !m_reading)
        startReading();
}

void UnitsWindow::exportCsv()
{
    const QString path
        = askSavePath(this, QStringLiteral("Export CSV"), QDir::home().filePath(SUGGESTED_EXPORT_NAME), CSV_FILTER);
    if (path.isEmpty())
        return;
    const std::string csv = core::inventoryCsv(model->readUnits());
    std::optional<core::ReadFile> plan;
    if (m_planIdentity)
        plan = core::ReadFile{*m_planIdentity, QStringLiteral("the plan imported")};
    core::FileTarget file(path, plan);
    if (!file.isOpen() || file.device().write(csv.data(), qint64(csv.size())) != qint64(csv.size())
        || !file.commit())
        throw std::runtime_error(QStringLiteral("The units could not be saved to %1: %2")
                                     .arg(escapedText(path), file.errorString())
                                     .toStdString());
    noticeLabel->setText(QStringLiteral("Saved %1 units to %2.").arg(model->readCount()).arg(escapedText(path)));
}

void UnitsWindow::importPlan()
{
    if (m_applying || isPlanning())
        return;
    const QString path = askOpenPath(this, QStringLiteral("Import plan"), CSV_FILTER);
    if (path.isEmpty())
        return;
    const core::PlanFile planFile = core::readPlanFile(QFile::encodeName(path));
    if (!planFile.wasRead())
        throw std::runtime_error(QStringLiteral("The plan %1 could not be read: %2")
                                     .arg(escapedText(path), QString::fromStdString(planFile.failure))
                                     .toStdString());
    const core::PlanReading &plan = planFile.reading;
    if (plan.refused()) {
        QStringList lines{QStringLiteral("The plan %1 was refused; nothing changed:").arg(escapedText(path))};
        lines << shownTexts(plan.problems, SHOWN_NOTES, noteText);
        noticeLabel->setText(lines.join(u'\n'));
        return;
    }
    m_planIdentity = planFile.identity;
    const std::vector<core::MacAddress> unmatched = model->takePlan(plan.rows);
    QStringList lines{QStringLiteral("Plan %1: %2 rows taken as edits.")
                          .arg(escapedText(path))
                          .arg(plan.rows.size() - unmatched.size())};
    if (!unmatched.empty())
        lines << QStringLiteral("Not among the units read, left out: %1")
                     .arg(shownTexts(unmatched, SHOWN_NOTES, macText).join(QStringLiteral(", ")));
    lines << shownTexts(plan.warnings, SHOWN_NOTES, noteText);
    noticeLabel->setText(lines.join(u'\n'));
}

} // namespace ui
