#pragma once

#include <utilities/storage/d_folder_probe.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QWaitCondition>

#include <memory>
#include <optional>

namespace StationTest {

/*!
 * A folder that stops answering, for code that looks through DFolderProbe:
 * every look at the folder or below it waits in the probe's hook until
 * release(), as a look into a share whose server went away waits in the
 * kernel. While it is held the probe gives up after \a waitMs.
 *
 * Once released the folder answers every look, held or to come, for as
 * long as the object lives; after answerAgain() the probe waits for it as
 * long as a test waits for anything, so that what a test then checks of a
 * folder that answers never rides on the machine's speed. The destructor
 * releases it, waits until every look has returned and puts the hook and
 * the bound back. Header only: the test links utilslib.
 */
class HeldFolder
{
public:
    explicit HeldFolder(const QString &folder, int waitMs = 50)
        : m_state(std::make_shared<State>())
    {
        m_wait.emplace(StationTimings::Override::Entries {
            { DFolderProbe::WaitTiming, waitMs }, { DFolderProbe::ReadWaitTiming, waitMs } });
        m_state->folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        // The look's thread holds the state, not this object: a look still
        // on its way into the hook never reaches a folder gone.
        DFolderProbe::setLookHook([state = m_state](const QString &path) {
            if (path != state->folder && !path.startsWith(state->folder + QLatin1Char('/')))
                return;
            QMutexLocker locker(&state->mutex);
            // The flag is read under the lock the release takes: a release
            // between the look's check and its wait still wakes it.
            while (!state->released)
                state->answering.wait(&state->mutex);
        });
    }
    ~HeldFolder()
    {
        answerAgain();
        DFolderProbe::setLookHook({});
    }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    //! Lets every look held, and every look to come, return.
    void release()
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->released = true;
        m_state->answering.wakeAll();
    }

    /*!
     * Releases the folder and waits until no look into it is left out, those
     * whose thread had not reached the folder yet included: it answers
     * again, and the probe's bound is no longer the dead share's.
     */
    bool answerAgain()
    {
        release();
        const QString folder = m_state->folder;
        const bool answered = waitUntil([folder] { return !DFolderProbe::isWaitedForWithin(folder); });
        if (!m_answering) {
            m_answering = true;
            m_wait.reset();
            m_wait.emplace(StationTimings::Override::Entries {
                { DFolderProbe::WaitTiming, c_eventuallyMs }, { DFolderProbe::ReadWaitTiming, c_eventuallyMs } });
        }
        return answered;
    }

private:
    struct State
    {
        QString folder;
        QMutex mutex;
        QWaitCondition answering;
        bool released = false;
    };
    std::shared_ptr<State> m_state;
    std::optional<StationTimings::Override> m_wait;
    bool m_answering = false;
};

} // namespace StationTest
