#pragma once

#include <utilities/storage/d_folder_probe.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>
#include <QString>

#include <memory>

namespace StationTest {

/*!
 * A folder that stops answering, for code that looks through DFolderProbe:
 * every look at the folder or below it waits in the probe's hook until
 * release(), as a look into a share whose server went away waits in the
 * kernel. While it lives the probe gives up after \a waitMs.
 *
 * The destructor lets every look go, waits until each has returned and
 * puts the hook and the bound back. Header only: the test links utilslib.
 */
class HeldFolder
{
public:
    explicit HeldFolder(const QString &folder, int waitMs = 50)
        : m_state(std::make_shared<State>())
        , m_wait { { DFolderProbe::WaitTiming, waitMs }, { DFolderProbe::ReadWaitTiming, waitMs } }
    {
        m_state->folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        // The look's thread holds the state, not this object: a look still
        // on its way into the hook never reaches a folder gone.
        DFolderProbe::setLookHook([state = m_state](const QString &path) {
            if (path != state->folder && !path.startsWith(state->folder + QLatin1Char('/')))
                return;
            {
                QMutexLocker locker(&state->mutex);
                state->looked.insert(path);
            }
            state->gate.acquire();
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
    void release() { m_state->gate.release(1000); }
    //! Releases the folder and waits until the looks held have returned: it answers again.
    bool answerAgain()
    {
        release();
        const std::shared_ptr<State> state = m_state;
        return waitUntil([state] {
            QMutexLocker locker(&state->mutex);
            for (const QString &path : qAsConst(state->looked)) {
                if (DFolderProbe::isWaitedFor(path))
                    return false;
            }
            return true;
        });
    }

private:
    struct State
    {
        QString folder;
        QSemaphore gate;
        QMutex mutex;
        QSet<QString> looked;
    };
    std::shared_ptr<State> m_state;
    StationTimings::Override m_wait;
};

} // namespace StationTest
