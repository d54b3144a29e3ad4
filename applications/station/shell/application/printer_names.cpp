/*
 * Keeps a list of printer names on the owner's thread and renews it through one worker question at
 * a time, whose answer comes back by the watcher's finished signal.
 */
#include <station/shell/application/printer_names.h>

#include <station/shell/application/platform_information.h>
#include <utilities/logging/d_utilities_log.h>

#include <QtConcurrent/QtConcurrentRun>

namespace StationApplication {

PrinterNames::PrinterNames(QObject *parent)
    : QObject(parent)
    , m_names(PlatformInformation::printerNames({}))
{
}

// A question still under way is left to its worker: its answer, kept by
// the future, goes with the watcher.
PrinterNames::~PrinterNames() = default;

void PrinterNames::refresh()
{
    // However many calls arrive during a question, they lead to a single further one.
    if (m_pending) {
        m_askAgain = true;
        return;
    }
    m_askAgain = false;
    m_pending = new QFutureWatcher<DPrintSystem::Queues>(this);
    // Connected before the future is set, so that a very quick answer is not missed.
    connect(m_pending, &QFutureWatcherBase::finished, this, &PrinterNames::answered);
    m_pending->setFuture(QtConcurrent::run([] { return DPrintSystem().queues(); }));
}

void PrinterNames::answered()
{
    const DPrintSystem::Queues answer = m_pending->result();
    m_pending->deleteLater();
    // Cleared before refresh() is called, which would otherwise take the finished question for a
    // running one and only set the flag again.
    m_pending = nullptr;
    if (m_askAgain)
        refresh();

    if (!answer.problem.isNone()) {
        D_LOG(warning) << "WARNING: [APP] The printers list keeps its last names:"
                       << qUtf8Printable(answer.problem.operatorText()) << "-"
                       << qUtf8Printable(answer.problem.commandText);
        return;
    }
    const QStringList names = PlatformInformation::printerNames(answer.queues);
    if (names == m_names)
        return;
    m_names = names;
    Q_EMIT changed();
}

} // namespace StationApplication
