/*
 * Answers "getDirection" from the tool's stored lock state, without asking the sensor. The tool is
 * the command's parent, accepted only if it is an instance of the class given at construction.
 */
#include <camera_tool/d_cmd_getDirection.h>

#include <camera_tool/d_camera_lock.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <utilities/logging/d_utilities_log.h>

namespace CameraTool {

// Cuts the namespaces off: in "CameraTool::DCameraToolPlugin" the last colon is at index 11, so
// the text from 12 on remains. Without a colon lastIndexOf() gives -1 and the whole name is kept.
QString shortClassName(const QMetaObject &toolClass)
{
    const QString name = QString::fromLatin1(toolClass.className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

DCmdGetDirection::DCmdGetDirection(const QMetaObject &toolClass, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getDirection"), parameters, parent)
    , m_toolClass(toolClass)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(QStringLiteral("direction"), QStringLiteral("bool"), QStringLiteral("Direction"));
}

DCmdGetDirection::DCmdGetDirection(const QMetaObject &toolClass, QObject *parent)
    : DCmdGetDirection(toolClass, QVariantMap(), parent)
{
}

DCmdGetDirection::~DCmdGetDirection() = default;

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(m_toolClass, parameters, parent()));
}

bool DCmdGetDirection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // cast() gives null for a missing parent or one of another class, and qobject_cast passes that
    // null on to the check below.
    auto *tool = qobject_cast<DAbstractPlugin *>(m_toolClass.cast(parent()));
    if (!tool) {
        D_LOG(critical).noquote() << "DCmdGetDirection::executeTheCommand: parent cast to"
                                  << shortClassName(m_toolClass) << "failed";
        return false;
    }
    // No "locking" before the tool's "init" reads as 0.
    const int locking = int(quint16(tool->getProperty(c_locking).toUInt()));
    // The value was cut to 16 bits, so a stored 65537 is reported as 1.
    const bool answered = commandUpdateResult(QStringLiteral("direction"), locking);
    // It sends nothing, so nothing else would end its order.
    bool done = false;
    commandFinish(done);
    return answered;
}

} // namespace CameraTool
