#pragma once

#include "d_abstract_command.h"

namespace PositioningTool {

/*!
 * A command of the positioning tool that is declared with its parameters
 * and results but not available in this version: it answers at once with
 * "doneOk" false and a critical line naming it, and sends nothing.
 */
class DCmdNotAvailable : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdNotAvailable(const QString &name, const QString &stopName, const QVariantMap &parameters, QObject *parent);
    ~DCmdNotAvailable() override;

    bool executeTheCommand() override;
};

//! "loadPoints" (stopped by "stopLoadPoints"): a sequence's points, uploaded to the controller.
class DCmdLoadPoints : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdLoadPoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdLoadPoints(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "resetPoints": every point deleted and the axis configuration written again.
class DCmdResetPoints : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdResetPoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdResetPoints(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "editPoint": new tolerances for a stored point.
class DCmdEditPoint : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdEditPoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEditPoint(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "deletePoint": one stored point removed.
class DCmdDeletePoint : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdDeletePoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDeletePoint(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "getPointState": the current point and its state, read once.
class DCmdGetPointState : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdGetPointState(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPointState(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "setTarget": the target point of a sequential run.
class DCmdSetTarget : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdSetTarget(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetTarget(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "savePoints": the points held in volatile memory saved to flash.
class DCmdSavePoints : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdSavePoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSavePoints(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "setOffset": the arm's offset set or reset ("offset" "set" or "reset").
class DCmdSetOffset : public DCmdNotAvailable
{
    Q_OBJECT

public:
    DCmdSetOffset(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetOffset(QObject *parent);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace PositioningTool
