#pragma once

#include <step_frame/d_abstract_step_command.h>

#include <QString>
#include <QVariantMap>

class DMediaData;

namespace PhotoInputStep {

/*!
 * "startStep" of the photo-input step (stopped by "stopStep"). The camera
 * belongs to the display: the step tells the display's panel which camera
 * to open and what to show, relays two inputs of its GPIO tool as the
 * panel's activation and return buttons, and files the picture that the
 * panel hands back with "userInput" beside the run's results databases, as
 * "<resultsFileBaseName>_<yyyyMMddhhmmss>.jpg". The stored file's name and
 * path are the step's results.
 *
 * A picture is taken only from the endpoint that started the step, and
 * only when it is an existing regular file (no folder, no link). The
 * results folder is made when it is missing; a missing results folder or
 * base name, a missing picture or a failed move end the step with
 * "doneOk" false, empty results and an error line on the panel, never with
 * a file reported as stored. The step ends once.
 */
class DCmdStartStepPhotoInput : public DAbstractStepCommand
{
    Q_OBJECT

public:
    explicit DCmdStartStepPhotoInput(const QVariantMap &parameters, QObject *parent = nullptr);
    explicit DCmdStartStepPhotoInput(QObject *parent = nullptr);
    ~DCmdStartStepPhotoInput() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    //! Stops the two listenings, then finishes; a listening that failed first ends the step not OK.
    bool finishTheCommand(bool &done) override;

private slots:
    //! An empty "stepReturn", so that the display does not keep a button press as the last return.
    void resetReturns();

private:
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdRcvUserInput(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);
    void cmdRework(const QVariantMap &data);
    bool rplActivation(quint64 instructionId, const QVariantMap &reply);
    bool rplReset(quint64 instructionId, const QVariantMap &reply);
    //! Relays one input's press as \a button, then clears it 200 ms later.
    bool relayPress(const QVariantMap &reply, const QString &button);
    //! Stores the picture at \a source; the text identifier of the reason it could not, empty when it was stored.
    QString storePhoto(const QString &source);
    //! Ends a failed store: shows the text of the identifier \a reason on the panel, and ends not OK.
    void failStore(const QString &reason);
    void stepDone();

    DMediaData *m_mediaData = nullptr;
    QString m_photoSourcePath;
    QString m_resultsDirectory;
    QString m_resultsFileBaseName;
    QString m_photoFileName;
    QString m_cameraId;
    QString m_activationChannel;
    QString m_resetChannel;
    bool m_reworkMode = false;
    bool m_reworkEnded = false;
    quint64 m_activationListening = 0;
    quint64 m_resetListening = 0;
    //! A failed store: the results stay empty and the actions are reported failed, not skipped.
    bool m_storeFailed = false;
};

} // namespace PhotoInputStep
