#include <utilities/kernel/d_error_registry.h>

#include <utilities/logging/d_utilities_log.h>

#include <QMutexLocker>

DErrorRegistry &DErrorRegistry::instance()
{
    static DErrorRegistry registry;
    return registry;
}

void DErrorRegistry::registerErrors(const QVector<DErrorDef> &errors)
{
    const QMutexLocker locker(&m_mutex);
    for (const DErrorDef &definition : errors) {
        if (definition.code.isEmpty()) {
            D_PLAIN_LOG(critical) << "DErrorRegistry: attempt to register an error with an empty code — skipped";
            continue;
        }
        if (!m_definitions.emplace(definition.code, definition).second) {
            D_PLAIN_LOG(critical) << "DErrorRegistry: duplicate error code" << definition.code
                                  << "— keeping first registration, ignoring duplicate";
        }
    }
}

const DErrorDef *DErrorRegistry::find(const QString &code) const
{
    const QMutexLocker locker(&m_mutex);
    const auto it = m_definitions.find(code);
    return it == m_definitions.end() ? nullptr : &it->second;
}

bool DErrorRegistry::contains(const QString &code) const
{
    return find(code) != nullptr;
}
