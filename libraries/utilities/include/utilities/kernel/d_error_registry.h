#pragma once

#include <utilities/utilslib_global.h>

#include <QMutex>
#include <QString>
#include <QVector>

#include <map>

/*!
 * What one error code means: the text shown to the user (already
 * translated by the registering component) and the English text for the
 * log. \c kind is the registering component's own class of the error; the
 * registry keeps it without reading it.
 */
struct DErrorDef
{
    QString code;
    QString userText;
    QString logText;
    int kind = 0;
};

/*!
 * The process-wide table from error codes to their definitions.
 *
 * Components register their code families at start-up. A code keeps its
 * first definition for the life of the process, so a component that
 * registers late can never change what an already reported error means,
 * and a definition found once stays valid.
 */
class UTILSLIB_EXPORT DErrorRegistry
{
public:
    //! The registry of the process, created on first use.
    static DErrorRegistry &instance();

    /*!
     * Adds the definitions in order. Definitions with an empty code, or
     * with a code that is already registered (also earlier in \a errors),
     * are skipped with a critical log line each.
     */
    void registerErrors(const QVector<DErrorDef> &errors);

    //! The definition of \a code, or null; a definition is never removed or changed.
    const DErrorDef *find(const QString &code) const;
    //! Whether \a code is registered.
    bool contains(const QString &code) const;

private:
    DErrorRegistry() = default;
    Q_DISABLE_COPY(DErrorRegistry)

    mutable QMutex m_mutex;
    // std::map keeps its nodes in place, so pointers handed out by find() stay valid.
    std::map<QString, DErrorDef> m_definitions;
};
