/*
 * Turns check reports into a verdict label and a read-only text, and joins the two again for the
 * clipboard. The constructor leaves both empty; showReports replaces what they hold, and text()
 * reads it back from them. No reports are stored, so a copy holds the lines as last shown, escapes
 * included.
 */
#include "ui/mainwindow/FindingsWindow.h"

#include "core/diagnosis/DiscoveryDiagnosis.h"
#include "core/diagnosis/Verdict.h"
#include "core/text/TerminalText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {
namespace {

constexpr QSize DEFAULT_SIZE{560, 420};

// Interface and zone names come from outside: a control or reordering
// character among them is shown as an escape, as pellar-ctl shows it.
QString shownLine(const std::string &line)
{
    return QString::fromStdString(core::terminalUtf8(line));
}

} // namespace

FindingsWindow::FindingsWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("findingsWindow"));
    setWindowTitle(QStringLiteral("Why no unit answered"));
    resize(DEFAULT_SIZE);

    verdictLabel = new QLabel(this);
    verdictLabel->setObjectName(QStringLiteral("verdictLabel"));
    verdictLabel->setWordWrap(true);
    // The label's default format would render a text that looks like HTML as rich text; here it
    // appears literally.
    verdictLabel->setTextFormat(Qt::PlainText);
    verdictLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    checksView = new QPlainTextEdit(this);
    checksView->setObjectName(QStringLiteral("checksView"));
    checksView->setReadOnly(true);
    checksView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copyButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(verdictLabel);
    layout->addWidget(checksView, 1);
    layout->addLayout(buttons);

    connect(copyButton, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(text()); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void FindingsWindow::showReports(const std::vector<core::CheckReport> &reports)
{
    std::vector<std::string> lines = core::diagnosisLines(reports);
    // Needs at least one line, the verdict last: pop_back() on an empty vector is undefined.
    lines.pop_back(); // the verdict, shown above them
    verdictLabel->setText(shownLine(core::verdictText(reports)));
    QStringList shown;
    // Each line is escaped before the join, so the line breaks put between them stay real ones.
    for (const std::string &line : lines)
        shown << shownLine(line);
    checksView->setPlainText(shown.join(QLatin1Char('\n')));
}

QString FindingsWindow::text() const
{
    // Verdict "V" with the lines "a" and "b" gives "Verdict: V", "a" and "b" on three lines, the
    // last one ended too.
    return QStringLiteral("Verdict: ") + verdictLabel->text() + QLatin1Char('\n') + checksView->toPlainText()
           + QLatin1Char('\n');
}

} // namespace ui
