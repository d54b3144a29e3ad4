#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioDriver {

/*!
 * "connect" (stopped by "disconnect"): exports every configured pin that
 * has a "register" and a "direction", sets its direction ("in" for
 * "input", "out" for anything else) and its "initial" level, then tells
 * the worker whether the element is up. The result "connected" is true
 * only when every pin was set up; each pin that failed is logged with its
 * channel and file. A pin the tree already exports still gets its
 * direction and level. A successful connection ends every blink.
 */
class DCmdDrvConnect : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvConnect(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvConnect(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;

private:
    //! Sets up the pin of \a channel; false, logged, when one of its files did not take its text.
    bool setUpPin(const QString &base, const QString &channel, const QVariantMap &settings);
};

} // namespace GpioDriver
