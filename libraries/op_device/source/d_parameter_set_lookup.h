#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OpDevice {

/*!
 * The parameter-set lookup that "getPresetData" and "getDirection" share:
 * MID 10 asks the controller for its parameter-set ids (answer MID 11);
 * when the wanted set is among them, MID 12 asks for its data (answer
 * MID 13), which the subclass reads.
 *
 * The wanted set is "pset_id". A request that carries the program only as
 * "preset", as the tightening tools send it, gets that program rather
 * than the declared default.
 *
 * Both uploads are optional in Open Protocol: a controller that does not
 * know MID 10 or MID 12 (MID 0004 error 99), or whose list or data cannot
 * be read, gives no such data, which the subclass answers with its reason
 * (dataUnavailable()).
 */
class DParameterSetLookup : public DAbstractCommand
{
    Q_OBJECT

public:
    bool executeTheCommand() override;

    //! The answer to MID 10: finds the wanted set and asks for its data.
    bool replyPsetIds(quint64 instructionId, const QVariantMap &reply);

protected:
    DParameterSetLookup(const QString &commandName, const QVariantMap &parameters, QObject *parent);

    /*!
     * Declares "pset_id" and, when \a withSpindle, "spindle_Id". Without a
     * spindle both requests leave it out, so that the driver's own default
     * applies.
     */
    void declareLookupParameters(bool withSpindle);

    //! The wanted set is not among the controller's; the result is replyPsetIds()'s.
    virtual bool psetNotFound(quint64 instructionId) = 0;
    /*!
     * The controller gives no data of the set, for \a reason in the
     * station's language: the subclass answers "cmd_success" false with it,
     * and no data. The result is the handler's.
     */
    virtual bool dataUnavailable(quint64 instructionId, const QString &reason) = 0;
    /*!
     * Whether \a reply, an answer to MID 10 or MID 12, says that the
     * controller gives no such data; if so the subclass has answered.
     */
    bool answeredUnavailable(quint64 instructionId, const QVariantMap &reply);
    //! The handler of the answer to MID 12.
    virtual DReplyCallback psetDataHandler() = 0;

    quint32 wantedPset() const { return m_wantedPset; }

private:
    QVariantMap request(int midId, const QVariantMap &fields = QVariantMap()) const;

    quint32 m_wantedPset = 0;
    bool m_withSpindle = true;
    const bool m_wantedFromPreset;
};

} // namespace OpDevice
