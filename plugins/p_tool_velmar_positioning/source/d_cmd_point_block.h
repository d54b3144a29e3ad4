#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * What the commands that teach a point share: the controller's command
 * block ("cmdRegisters": memory flag, point id, four tolerances, command
 * code), the check of the point id, and the writes to the controller.
 */
class DCmdPointBlock : public DAbstractCommand
{
    Q_OBJECT

public:
    //! Ids the controller stores: 1 to 2000.
    static constexpr quint16 c_firstPointId = 1;
    static constexpr quint16 c_lastPointId = 2000;

    //! The line a refused id is logged with: the controller's own wording, although it stores ids up to 2000.
    static const char *const c_invalidIdText;

    DCmdPointBlock(const QString &name, const QVariantMap &parameters, QObject *parent);
    ~DCmdPointBlock() override;

    //! Whether the controller stores the point id \a pointId.
    static bool isAcceptedId(quint16 pointId) { return pointId >= c_firstPointId && pointId <= c_lastPointId; }

protected:
    //! Declares "pointId" and "volatileMode", the parameters of a command block.
    void declareBlockParameters();
    /*!
     * Reads "volatileMode" and "pointId"; false, logged, when the id is
     * out of range: then nothing may be sent.
     */
    bool readBlockParameters();
    //! As readBlockParameters(), logging nothing: a command that logs the refusal from its own file.
    bool readBlockParametersQuietly();
    //! Writes the command block with \a tolerances and \a code to "cmdRegisters".
    quint64 writeBlock(const QVariantList &tolerances, int code, const DReplyCallback &callback);
    //! Sends "setValues" on \a channel to the controller.
    quint64 write(const QString &channel, const QVariant &values, const DReplyCallback &callback);

    quint16 pointId() const { return m_pointId; }

private:
    bool m_volatile = true;
    quint16 m_pointId = 0;
};

} // namespace PositioningTool
