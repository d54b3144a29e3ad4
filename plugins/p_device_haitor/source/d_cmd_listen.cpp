/*
 * Keeps one driver subscription open and turns what it delivers into readings. Each delivery
 * passes through onDelivery, which drops repeats, has m_buffer split the bytes into lines, parses
 * them with readingOf and publishes each reading as "eventData". The run has no end of its own
 * here: it lasts until finishTheCommand stops the driver instruction whose id was kept at the
 * start.
 */
#include "d_cmd_listen.h"

#include "p_device_haitor.h"

namespace HaitorDevice {

namespace {
const QString c_eventData = QStringLiteral("eventData");
const QString c_readingPrefix = QStringLiteral("RE:F:");
// The order is that of the comma-separated fields in a reading line, since readingOf pairs the two
// by position.
const QStringList c_readingKeys { QStringLiteral("convertedTorque"), QStringLiteral("direction"),
    QStringLiteral("torqueStatus"), QStringLiteral("snugTorqueAngle"), QStringLiteral("angleStatus"),
    QStringLiteral("readingNumber"), QStringLiteral("readingStatus") };

//! The two bytes 0x00 0x03 as text, the leading NUL kept.
QString validatorText()
{
    const QByteArray bytes = QByteArray::fromHex("0003");
    // The size is passed explicitly because the first byte is NUL: read as a C string, the text
    // would come out empty.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}
} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEventsData"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to tightening events from the device"));
    declareAResult(c_eventData, QStringLiteral("varM"), QStringLiteral("Parsed tightening data from RE:F: events"));
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

bool DCmdListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_plugin = qobject_cast<PDeviceHaitor *>(parent());
    m_driverInstructionId = addInstruction(QStringLiteral("driver"), QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true },
            { QStringLiteral("validator"), validatorText() } },
        2000, DReplyCallback(this, &DCmdListen::onDelivery));
    return true;
}

bool DCmdListen::finishTheCommand(bool &ok)
{
    // An id of 0 means no instruction is running, so ok keeps the caller's value. Clearing the id
    // after the stop prevents a second stop of the same instruction.
    if (m_driverInstructionId != 0) {
        ok = stopTheInstruction(m_driverInstructionId);
        m_driverInstructionId = 0;
    }
    return commandFinish(ok);
}

QVariantMap DCmdListen::readingOf(const QString &text)
{
    if (!text.startsWith(c_readingPrefix))
        return QVariantMap();
    const QStringList fields = text.mid(c_readingPrefix.size()).split(QLatin1Char(','));
    // "RE:F:a,b,c,d,e,f,g" gives "convertedTorque" = "a" up to "readingStatus" = "g", all as text.
    // Six fields give an empty map, which the caller skips; an eighth is ignored.
    if (fields.size() < c_readingKeys.size())
        return QVariantMap();
    QVariantMap reading;
    for (int i = 0; i < c_readingKeys.size(); ++i)
        reading.insert(c_readingKeys.at(i), fields.at(i));
    return reading;
}

bool DCmdListen::onDelivery(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const int number = reply.value(QStringLiteral("number")).toInt();
    // A frame with the same number as the one before is a repeat; appending it again would report
    // its readings twice.
    if (number == m_lastFrameNumber)
        return true;
    m_lastFrameNumber = number;
    const QList<QByteArray> lines = m_buffer.append(reply.value(QStringLiteral("frame")).toByteArray());
    for (QByteArray line : lines) {
        // Text from the first NUL onwards is cut off before parsing, otherwise it would end up in
        // the last field.
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        QVariantMap reading = readingOf(QString::fromUtf8(line).trimmed());
        if (reading.isEmpty())
            continue;
        // Readings found in the same frame share this number.
        reading.insert(QStringLiteral("eventCountNo"), m_lastFrameNumber);
        if (m_plugin) {
            // A program change between two readings shows in the second one.
            bool whole = false;
            const int progId = m_plugin->getProperty(QStringLiteral("currentProgId")).toInt(&whole);
            // A program id that is unset or not a number is reported as 0; without a device the
            // key is left out.
            reading.insert(QStringLiteral("progId"), whole ? progId : 0);
        }
        // Published inside the loop, so that two readings in one frame give two updates instead of
        // the second replacing the first unseen.
        commandUpdateResults({ { c_eventData, reading } });
    }
    return true;
}

} // namespace HaitorDevice
