/*
 * Polls the digital inputs as a group and reports their levels as one integer. The command builds
 * m_inputs once, by selecting, sorting, capping and resolving the channels, and sltReadFile then
 * builds a fresh mask from it on each timeout. An input's position in m_inputs is its bit number,
 * so the order and length of that list must not change while polling runs. sltReadFile and
 * readLevel share m_failing, which limits the log to one set of messages per outage.
 */
#include "d_cmd_drv_listenToAll.h"

#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace GpioDriver {

namespace {

const QString c_value = QStringLiteral("value");

} // namespace

DCmdDrvListenToAll::DCmdDrvListenToAll(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenToAll"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to all GPIO values"));
    declareAResult(c_value, QStringLiteral("vart"), QStringLiteral("Return the value of the pin"));
}

DCmdDrvListenToAll::DCmdDrvListenToAll(QObject *parent)
    : DCmdDrvListenToAll(QVariantMap(), parent)
{
}

DCmdDrvListenToAll::~DCmdDrvListenToAll()
{
    if (m_pollTimer)
        m_pollTimer->stop();
}

QSharedPointer<ICommand> DCmdDrvListenToAll::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvListenToAll>(new DCmdDrvListenToAll(parameters, parent()));
}

bool DCmdDrvListenToAll::executeTheCommand()
{
    const bool started = commandExecute();
    if (!started)
        return started;

    QStringList names;
    const QStringList channels = getChannelsList();
    for (const QString &name : channels) {
        const QString type = getInfoFromChannel(name, QStringLiteral("type"), QMetaType::QString).toString();
        if (!name.isEmpty() && type == QLatin1String("digitalInput"))
            names.append(name);
    }
    // An element without digital inputs does not fail the command: it returns true, but no timer
    // is created and so no mask is reported.
    if (names.isEmpty()) {
        D_LOG(critical) << "ERROR: channel list is empty";
        return started;
    }
    // Sorting makes the bits independent of the order in which the channels are listed. They still
    // depend on the set of names: with in1 and in2, in2 is bit 1, and adding in10 moves it to bit
    // 2.
    std::sort(names.begin(), names.end());
    if (names.size() > c_maxInputs) {
        D_LOG(critical) << "ERROR: Too many GPIO inputs:" << names.size() << "; only the first" << c_maxInputs
                        << "have a bit of the mask, not"
                        << names.mid(c_maxInputs).join(QStringLiteral(", "));
        // The cut comes after the sort, so the inputs kept are the first by name. It also keeps
        // the shift in sltReadFile below 32, beyond which it would be undefined.
        names = names.mid(0, c_maxInputs);
    }

    const QString base = DGpioFiles::basePath();
    m_inputs.clear();
    for (const QString &name : qAsConst(names)) {
        Input input;
        input.name = name;
        input.inverted = getInfoFromChannel(name, QStringLiteral("inverted"), QMetaType::Bool, false).toBool();
        const QString pin = DGpioFiles::checkedRegister(
            name, getInfoFromChannel(name, QStringLiteral("register"), QMetaType::QString));
        // An input without pin is kept in its place, so that the others keep their bits; it cannot be read.
        if (!pin.isEmpty()) {
            // A filled path is what marks an input as readable for readLevel. An edge file that
            // cannot be opened is only logged, as the polling does not need it.
            input.valuePath = DGpioFiles::valuePath(base, pin);
            if (DGpioFiles::writeText(DGpioFiles::edgePath(base, pin), QByteArrayLiteral("none"))
                == DGpioFiles::WriteOutcome::NotOpened)
                D_LOG(critical) << "ERROR: Cannot open GPIO value file" << DGpioFiles::edgePath(base, pin);
        }
        m_inputs.append(input);
    }

    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(c_pollMs);
    connect(m_pollTimer, &QTimer::timeout, this, &DCmdDrvListenToAll::sltReadFile);
    // No read is made here. The first poll comes after 150 ms, and as a mask needs two equal
    // polls, the first report takes about 300 ms.
    m_pollTimer->start();
    return started;
}

void DCmdDrvListenToAll::sltReadFile()
{
    qint32 mask = 0;
    bool readAll = true;
    for (int k = 0; k < m_inputs.size(); ++k) {
        bool high = false;
        if (!readLevel(m_inputs.at(k), high)) {
            // One unreadable input ends the poll, since a partial mask would show the inputs not
            // read as low.
            readAll = false;
            break;
        }
        // Levels high, low, high give 1 + 4 = 5. The shift is done unsigned because bit 31 is the
        // sign bit of the result: a high 32nd input makes the reported value negative.
        if (high)
            mask |= qint32(quint32(1) << k);
    }

    if (!readAll) {
        if (!m_failing)
            D_LOG(critical) << "ERROR: Cannot read gpio values; polling goes on";
        // Set only after the loop, because readLevel looks at this flag to decide whether to log
        // the cause of the first failure.
        m_failing = true;
        m_mask.interrupt();
        return;
    }
    if (m_failing) {
        D_LOG(critical) << "GPIO values can be read again";
        m_failing = false;
    }
    // The test is on the optional, not on the number in it, so a stable mask of 0, with all inputs
    // low, is reported like any other.
    if (const std::optional<qint32> stable = m_mask.take(mask))
        commandUpdateResult(c_value, *stable);
}

bool DCmdDrvListenToAll::readLevel(const Input &input, bool &high)
{
    // Each cause is logged once, as the poll failure is: the first failing read tells why.
    const bool report = !m_failing;
    if (input.valuePath.isEmpty()) {
        if (report)
            D_LOG(critical) << "ERROR: gpio device is not available:" << input.name;
        return false;
    }
    QFile file(input.valuePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (report)
            D_LOG(critical) << "ERROR: Cannot open GPIO value file" << input.valuePath;
        return false;
    }
    const QByteArray content = file.readAll().trimmed();
    file.close();
    // Trimming drops the line end, so "1\n" becomes "1". Empty or longer content is a failed read
    // and is not taken for a low level.
    if (content.size() != 1) {
        if (report)
            D_LOG(critical) << "ERROR: GPIO value has unexpected size:" << content.size();
        return false;
    }
    // The comparison works as an exclusive or: '1' is high on a plain input and low on an inverted
    // one, and '0' the reverse.
    high = (content.at(0) == '1') != input.inverted;
    return true;
}

} // namespace GpioDriver
