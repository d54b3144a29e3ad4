#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QPointer>

class QTimer;

namespace ArtPositioningTool {

/*!
 * "init": registers the tool body with the ART system. 1500 ms after the
 * start (the element below needs that long after the workspace's "init"),
 * it sends "addTool" {"parameters": {"toolOffset", "toolName"}}; the
 * element's confirmation answers "doneOk" true.
 *
 * An element that stays silent 2500 ms after "addTool" is taken as having
 * registered the tool: "doneOk" true, with a warning. An explicit refusal
 * ({"doneOk": false}) answers "doneOk" false, so that a refused tool is
 * never reported ready.
 */
class DCmdInitArt : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInitArt(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitArt(QObject *parent);
    ~DCmdInitArt() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The delay between the start and "addTool".
    static constexpr int c_startDelayMs = 1500;
    //! How long after "addTool" a silent element is taken as having confirmed.
    static constexpr int c_fallbackDelayMs = 2500;

private:
    void sendAddTool();
    bool receiveAddTool(quint64 instructionId, const QVariantMap &reply);
    void fallback();
    //! Answers \a ok once; later outcomes change nothing.
    void settle(bool ok);

    QPointer<QTimer> m_startTimer;
    QPointer<QTimer> m_fallbackTimer;
    bool m_done = false;
};

} // namespace ArtPositioningTool
