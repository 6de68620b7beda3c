#pragma once
// When a discovery has heard no unit two seconds after it left, the empty
// unit list says "No unit answered. Why?" as a link over its area; the link
// opens the checks on why. It goes with the first unit listed, so it never
// stands beside a unit (nor takes the list's Return). A widget of its own
// over the list, not a change to the list's painting.

#include "core/diagnosis/DiscoveryDiagnosis.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace core {
class UnitSession;
}

namespace ui {

class FindingsWindow;
class LinkLabel;

class SilentDiscoveryNotice final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds SILENCE{2000};

    // The link is WINDOW's child, kept over LIST's area; owned by WINDOW.
    SilentDiscoveryNotice(QWidget &window, QWidget &list, core::UnitSession &session);

    // A discovery has just left.
    void discoveryStarted();
    void openFindings();
    // Made at the first openFindings().
    FindingsWindow *findingsWindow() const { return m_findings; }

    LinkLabel *link = nullptr;

Q_SIGNALS:
    // The discovery's first two seconds are over; SILENT: no unit is listed.
    void silenceEnded(bool silent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIfSilent();
    void hideLink();
    void placeOverList();

    QWidget &m_window;
    QWidget &m_list;
    core::UnitSession &m_session;
    core::DiscoveryDiagnosis m_diagnosis;
    QTimer m_silence;
    FindingsWindow *m_findings = nullptr;
};

} // namespace ui
