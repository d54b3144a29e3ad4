#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QByteArray>
#include <QString>

class QTimer;

namespace GpioDriver {

/*!
 * "listenEvents" (stopped by "stopListening"): follows the pin of
 * "channel". It turns the pin's edge notification off, reads the value
 * file at once and then every 50 ms, and reports the level, as the result
 * "values" {"values": [level]}, each time the file's content changes. A
 * channel without pin, an edge file that cannot be written or a value file
 * that is not there fails the command: nothing is polled.
 */
class DCmdDrvListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvListen(QObject *parent);
    ~DCmdDrvListen() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    static constexpr int c_pollMs = 50;

private slots:
    void sltReadFile();

private:
    QTimer *m_pollTimer = nullptr;
    QString m_valuePath;
    QByteArray m_lastContent;
    bool m_inverted = false;
};

} // namespace GpioDriver
