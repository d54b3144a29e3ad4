#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QMetaType>
#include <QString>

/*!
 * The sequencer's answer to a launch request: whether the run may be loaded,
 * and if so which sequence file, for which serial number, and whether it
 * starts a new run, continues a pending one or restarts it.
 *
 * A value type: it travels by value in signals and QML reads its properties.
 * A default-constructed record is the cleared record every answer starts
 * from; refusal() and acceptance() build the two kinds of answer so that a
 * refusal never carries the base name or serial number of a valid launch.
 *
 * The numbers of EnLaunchMode and EnErrorCode are fixed: requesters and the
 * QML pages compare them as plain integers.
 */
class SEQUENCERLIB_EXPORT SequenceLaunchValidation
{
    Q_GADGET
    Q_PROPERTY(int errorCode READ errorCode WRITE setErrorCode)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage)
    Q_PROPERTY(QString displayMessage READ displayMessage WRITE setDisplayMessage)
    Q_PROPERTY(bool isContinue READ isContinue WRITE setIsContinue)
    Q_PROPERTY(bool isReset READ isReset WRITE setIsReset)
    Q_PROPERTY(QString resolvedBaseName READ resolvedBaseName WRITE setResolvedBaseName)
    Q_PROPERTY(QString serialNo READ serialNo WRITE setSerialNo)
    Q_PROPERTY(bool valid READ isValid)

public:
    enum EnLaunchMode {
        CeStart = 0,
        CeContinue = 1,
        CeReset = 2,
    };
    Q_ENUM(EnLaunchMode)

    enum EnErrorCode {
        CeOk = 0,
        CeHalvoBusy = 1,
        //! Given by the application when there is no sequencer at all.
        CeSequencerNotAvailable = 2,
        CeSequenceMissing = 3,
        CeSerialNotAvailable = 4,
        CeSequenceAlreadyStarted = 5,
        CeSequenceFinished = 6,
        CeToolNotAvailable = 7,
        CeToolExpired = 8,
        CeJobNotPending = 10,
        //! Given by the application; the sequencer does not produce it.
        CeHalvoNotProducing = 11,
        CeSerialNumberMissing = 12,
        //! Given by the application; the sequencer does not produce it.
        CeInternalError = 13,
    };
    Q_ENUM(EnErrorCode)

    SequenceLaunchValidation() = default;

    /*!
     * A refusal with \a code, its short machine text and the translation of
     * \a displayId. Codes with more than one reason (CeSerialNotAvailable,
     * CeSerialNumberMissing) are told apart by \a displayId; an empty one
     * takes the code's usual identifier.
     */
    static SequenceLaunchValidation refusal(EnErrorCode code, const QString &displayId = QString());
    /*!
     * The identifiers of the two reasons that are not their code's usual
     * one: a start on a serial number whose run is finished
     * (CeSerialNotAvailable, usually a serial number of the wrong format)
     * and a reset with no run to reset (CeSerialNumberMissing, usually no
     * serial number at all).
     */
    static const QString c_serialFinishedId;
    static const QString c_nothingToResetId;
    //! A valid launch of \a resolvedBaseName for \a serialNo.
    static SequenceLaunchValidation acceptance(const QString &resolvedBaseName, const QString &serialNo,
                                               bool isContinue = false, bool isReset = false);

    //! The short machine text of \a code, such as "sequence_missing"; empty for CeOk.
    static QString errorMessageFor(EnErrorCode code);
    //! The usual translation identifier of \a code; empty for CeOk and the application's codes.
    static QString displayIdFor(EnErrorCode code);

    int errorCode() const { return m_errorCode; }
    void setErrorCode(int errorCode) { m_errorCode = errorCode; }
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &errorMessage) { m_errorMessage = errorMessage; }
    QString displayMessage() const { return m_displayMessage; }
    void setDisplayMessage(const QString &displayMessage) { m_displayMessage = displayMessage; }
    /*!
     * The reason of a refusal: the translation identifier its first
     * displayMessage was made from; empty for a record not made by
     * refusal(). A later setDisplayMessage() keeps it.
     */
    QString displayId() const { return m_displayId; }
    //! Whether the refusal's reason is the usual one of its code (displayIdFor()).
    bool hasUsualReason() const { return m_displayId == displayIdFor(EnErrorCode(m_errorCode)); }
    bool isContinue() const { return m_isContinue; }
    void setIsContinue(bool isContinue) { m_isContinue = isContinue; }
    bool isReset() const { return m_isReset; }
    void setIsReset(bool isReset) { m_isReset = isReset; }
    QString resolvedBaseName() const { return m_resolvedBaseName; }
    void setResolvedBaseName(const QString &baseName) { m_resolvedBaseName = baseName; }
    QString serialNo() const { return m_serialNo; }
    void setSerialNo(const QString &serialNo) { m_serialNo = serialNo; }

    bool isValid() const { return m_errorCode == CeOk; }

    bool operator==(const SequenceLaunchValidation &other) const;
    bool operator!=(const SequenceLaunchValidation &other) const { return !(*this == other); }

private:
    int m_errorCode = CeOk;
    QString m_errorMessage;
    QString m_displayMessage;
    QString m_displayId;
    bool m_isContinue = false;
    bool m_isReset = false;
    QString m_resolvedBaseName;
    QString m_serialNo;
};

Q_DECLARE_METATYPE(SequenceLaunchValidation)
