/*
 * Brings the configured pins up by writing to the GPIO tree and tells the worker how it went. The
 * command walks the "channels" section and hands each complete entry to setUpPin, which writes the
 * export, direction and value files in that order and gives up on a pin at the first file that
 * fails. One failed pin lowers the overall result but does not keep the later pins from being set
 * up. The result is known only after the last pin, so the worker's instructions follow the loop.
 */
#include "d_cmd_drv_connect.h"

#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>

namespace GpioDriver {

namespace {

// Serves both as the name of the command's result and as the input key of
// "gpio_connectionChanged".
const QString c_connected = QStringLiteral("connected");
const QString c_direction = QStringLiteral("direction");
const QString c_register = QStringLiteral("register");
const int c_workerTimeout = 2000;

/*!
 * Whether a file of a pin took its text. A write the tree refuses counts as
 * done: it refuses to export a pin twice, and to set the level of an input.
 */
bool taken(DGpioFiles::WriteOutcome outcome)
{
    // Leaves NotOpened and Short as the failures: the file could not be reached, or only part of
    // the text went in.
    return outcome == DGpioFiles::WriteOutcome::Written || outcome == DGpioFiles::WriteOutcome::Refused;
}

// The text is made to stand between the failed step and the file path in a log line, as in "cannot
// be exported: cannot open" followed by the path.
QString outcomeText(DGpioFiles::WriteOutcome outcome)
{
    // With no default label, a compiler that warns about unhandled enumerators points here when an
    // outcome is added.
    switch (outcome) {
    case DGpioFiles::WriteOutcome::NotOpened:
        return QStringLiteral("cannot open");
    case DGpioFiles::WriteOutcome::Refused:
        return QStringLiteral("write refused by");
    case DGpioFiles::WriteOutcome::Short:
        return QStringLiteral("incomplete write into");
    case DGpioFiles::WriteOutcome::Written:
        break;
    }
    return QString();
}

} // namespace

DCmdDrvConnect::DCmdDrvConnect(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("connect"), QStringLiteral("disconnect"), parameters, parent)
{
    setDescription(QStringLiteral("Init internal gpios"));
    declareAResult(c_connected, QStringLiteral("bool"), QStringLiteral("Return TRUE if connected, FALSE otherwise"),
                   false);
}

DCmdDrvConnect::DCmdDrvConnect(QObject *parent)
    : DCmdDrvConnect(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvConnect::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvConnect>(new DCmdDrvConnect(parameters, parent()));
}

// Leaves the ending to commandFinish; no pin file is written here, so this method neither
// unexports a pin nor changes its level.
bool DCmdDrvConnect::finishTheCommand(bool &done)
{
    return commandFinish(done);
}

bool DCmdDrvConnect::executeTheCommand()
{
    // The start result is the first term of the overall result. The pins are set up even when it
    // is false, but no later success can turn it back to true.
    bool connected = commandExecute();
    const QString base = DGpioFiles::basePath();
    const QVariant section = getParametersSection(QStringLiteral("channels"));
    // Without a map under "channels" there is nothing to set up, and the start result alone
    // decides.
    if (section.userType() == QMetaType::QVariantMap) {
        const QVariantMap channels = section.toMap();
        // A QVariantMap runs in key order: the pins are set up by channel identifier.
        for (auto it = channels.constBegin(); it != channels.constEnd(); ++it) {
            const QVariantMap settings = it.value().toMap();
            // An entry lacking either key is passed over without a log line and does not count as
            // a failure.
            if (!settings.contains(c_register) || !settings.contains(c_direction))
                continue;
            // setUpPin must stay on the left of &&: on the right, the first failure would
            // short-circuit the calls for the remaining pins. With three pins of which the second
            // fails, the third is still set up and the result stays false.
            connected = setUpPin(base, it.key(), settings) && connected;
        }
    }

    // Blinks are ended only after full success, and before the worker hears of the new state. The
    // second instruction goes out in both cases, so a failed connection is announced too.
    if (connected)
        addInstruction(QString(), QStringLiteral("gpio_stop_all"), QVariantMap(), c_workerTimeout);
    addInstruction(QString(), QStringLiteral("gpio_connectionChanged"), { { c_connected, connected } },
                   c_workerTimeout);
    commandUpdateResult(c_connected, connected);
    return connected;
}

bool DCmdDrvConnect::setUpPin(const QString &base, const QString &channel, const QVariantMap &settings)
{
    // The register is checked before the base folder, so a channel with an unusable register does
    // not fail the connection even when the base folder is not set.
    const QString pin = DGpioFiles::checkedRegister(channel, settings.value(c_register));
    if (pin.isEmpty()) {
        // Not a pin of this board: left alone, like a channel without register.
        D_LOG(critical) << "ERROR: GPIO channel" << channel << "is skipped: its register is no pin number";
        return true;
    }
    if (base.isEmpty()) {
        D_LOG(critical) << "ERROR: GPIO channel" << channel << "cannot be set up: the GPIO base folder is not set";
        return false;
    }

    // Export has to come first, since the tree offers a pin's direction and value files only once
    // the pin is exported.
    const QString exportPath = DGpioFiles::exportPath(base);
    const DGpioFiles::WriteOutcome exported = DGpioFiles::writeText(exportPath, pin.toUtf8());
    if (!taken(exported)) {
        D_LOG(critical) << "ERROR: GPIO channel" << channel << "cannot be exported:" << outcomeText(exported)
                        << exportPath;
        return false;
    }

    // The comparison is exact and case-sensitive: "input" gives "in", while "Input" or an empty
    // text gives "out".
    const QString direction = settings.value(c_direction).toString() == QLatin1String("input")
                                  ? QStringLiteral("in")
                                  : QStringLiteral("out");
    const QString directionPath = DGpioFiles::directionPath(base, pin);
    const DGpioFiles::WriteOutcome directed = DGpioFiles::writeText(directionPath, direction.toLatin1());
    if (!taken(directed)) {
        D_LOG(critical) << "ERROR: GPIO channel" << channel << "cannot take its direction:" << outcomeText(directed)
                        << directionPath;
        return false;
    }

    // A missing "initial" means low. The level is written whatever the direction, and it comes
    // after the direction because the tree accepts a level only on an output.
    const bool initial = settings.value(QStringLiteral("initial"), false).toBool();
    const QString valuePath = DGpioFiles::valuePath(base, pin);
    const DGpioFiles::WriteOutcome levelled = DGpioFiles::writeText(valuePath, DGpioFiles::levelText(initial));
    if (!taken(levelled)) {
        D_LOG(critical) << "ERROR: GPIO channel" << channel << "cannot take its initial level:"
                        << outcomeText(levelled) << valuePath;
        return false;
    }
    return true;
}

} // namespace GpioDriver
