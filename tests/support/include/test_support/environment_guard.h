#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace StationTest {

/*!
 * Sets an environment variable for one scope and restores its former value
 * when it goes (or unsets it again when it was not set), e.g. a PATH that
 * puts fake commands first or a TMPDIR of the test's choice.
 */
class EnvironmentGuard
{
public:
    EnvironmentGuard(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace StationTest
