#pragma once

#include <utilities/printing/d_print_system.h>

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>

namespace StationApplication {

/*!
 * The printers the screens offer, "default" first, without the window
 * ever waiting on the print system: names() answers at once with the
 * list the print system gave last, and refresh() asks it again on a
 * worker thread, within the print system's call bound. changed() follows
 * an answer that differs from the list held.
 *
 * A print system that does not answer (down, frozen) keeps the last list
 * and is logged; a refresh asked while one is under way runs once that
 * one has answered, so that no answer older than the request is the last
 * one. Lives on the main thread.
 */
class PrinterNames : public QObject
{
    Q_OBJECT

public:
    explicit PrinterNames(QObject *parent = nullptr);
    ~PrinterNames() override;

    //! The last list the print system gave; only "default" until it answered once.
    QStringList names() const { return m_names; }
    //! Asks the print system for its queues off this thread; changed() when they differ.
    void refresh();
    //! Whether a question to the print system is under way.
    bool isRefreshing() const { return m_pending != nullptr; }

Q_SIGNALS:
    void changed();

private:
    void answered();

    QStringList m_names;
    QFutureWatcher<DPrintSystem::Queues> *m_pending = nullptr;
    bool m_askAgain = false;
};

} // namespace StationApplication
