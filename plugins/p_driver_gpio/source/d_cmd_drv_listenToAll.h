#pragma once

#include "d_gpio_stable_mask.h"

#include <plugins_management/commands/d_abstract_command.h>

#include <QList>
#include <QString>

class QTimer;

namespace GpioDriver {

/*!
 * "listenToAll" (stopped by "stopListening"): polls every digital input of
 * the element (the channels of "type" "digitalInput") every 150 ms and
 * reports them together as the mask "value": bit k is the k-th input by
 * name, in plain character order (in1, in10, in2), set when it reads high.
 *
 * A mask is reported once two polls in a row read it, so a level held for
 * one poll only is never reported. A poll that cannot read every input
 * reports nothing and polling goes on; the failure is logged when it
 * starts and the recovery when it ends. The mask has 32 bits: inputs
 * beyond the 32nd are not polled.
 */
class DCmdDrvListenToAll : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvListenToAll(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvListenToAll(QObject *parent);
    ~DCmdDrvListenToAll() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    static constexpr int c_pollMs = 150;
    static constexpr int c_maxInputs = 32;

private slots:
    void sltReadFile();

private:
    struct Input
    {
        QString name;
        QString valuePath;
        bool inverted = false;
    };

    //! The level of \a input; false, logged while reads succeed, when it cannot be read.
    bool readLevel(const Input &input, bool &high);

    QList<Input> m_inputs;
    QTimer *m_pollTimer = nullptr;
    DGpioStableMask m_mask;
    bool m_failing = false;
};

} // namespace GpioDriver
