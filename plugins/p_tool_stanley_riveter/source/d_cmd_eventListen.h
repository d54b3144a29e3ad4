#pragma once

#include <stanley_tool/d_stanley_event_listen.h>

namespace StanleyRiveterTool {

/*!
 * The riveter's "startListening": each riveting cycle as "eventData" with,
 * beside the shared entries, "force" (data field 15, in hundredths of a
 * newton), "stroke" (field 19) and "abstract", the one-line summary made
 * from the translation of "DCmdStart_Prog_1_F_2N_S_3" with the program,
 * the force in newtons and the stroke.
 */
class DCmdEventListen : public StanleyToolCore::DStanleyEventListen
{
    Q_OBJECT

public:
    DCmdEventListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEventListen(QObject *parent);
    ~DCmdEventListen() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The summary of a cycle: \a force in hundredths of a newton, shown in newtons.
    static QString summary(quint32 program, quint32 force, quint32 stroke);

protected:
    void addMeasurements(QVariantMap &event, const QVariantMap &fields) const override;
};

} // namespace StanleyRiveterTool
