#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace CameraTool {

/*!
 * "getDirection" of a camera tool: the tool's lock under the name of a
 * direction, at once and without asking the sensor. "direction" is the
 * property "locking" (1 locked, 0 released; 0 while the tool has none), so a
 * step that starts on a locked camera reads "loosening", and one that starts
 * on a released camera "fastening".
 *
 * The command belongs to the plug-in class \a toolClass; on any other parent
 * it logs "DCmdGetDirection::executeTheCommand: parent cast to <class>
 * failed" and refuses to run.
 */
class DCmdGetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetDirection(const QMetaObject &toolClass, const QVariantMap &parameters, QObject *parent);
    DCmdGetDirection(const QMetaObject &toolClass, QObject *parent);
    ~DCmdGetDirection() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    const QMetaObject &m_toolClass;
};

//! The class name of \a toolClass without its namespace ("PToolBaumerCamera"), as log lines name it.
QString shortClassName(const QMetaObject &toolClass);

} // namespace CameraTool
