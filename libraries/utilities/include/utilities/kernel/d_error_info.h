#pragma once

#include <utilities/utilslib_global.h>

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QStringList>

/*!
 * An error as it travels from the operation that raised it to its caller:
 * a code with the parameters of this occurrence and the place in the
 * sources where it was raised.
 *
 * What a code means to the user and to the log is not carried here but
 * looked up in the DErrorRegistry, so a record stays small and can be sent
 * through queued signals and QVariants. An empty code means "no error".
 */
class UTILSLIB_EXPORT DErrorInfo
{
    Q_GADGET
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString details READ details CONSTANT)
    Q_PROPERTY(bool userVisible READ isUserVisible CONSTANT)
    Q_PROPERTY(QStringList params READ params CONSTANT)

public:
    //! An empty record: no error.
    DErrorInfo() = default;
    /*!
     * An error \a code with its \a params, raised at \a sourceFile (a
     * literal such as \c __FILE__, not copied) and \a sourceLine.
     */
    DErrorInfo(const QString &code, const QStringList &params, const char *sourceFile, int sourceLine);

    QString code() const { return m_code; }
    QStringList params() const { return m_params; }
    const char *sourceFile() const { return m_sourceFile; }
    int sourceLine() const { return m_sourceLine; }

    //! Whether the record holds an error, that is a non-empty code.
    bool isValid() const { return !m_code.isEmpty(); }

    /*!
     * The registered user text of the code, or the code itself when there is
     * none. The text's place holders "@1" to "@9" are filled with the
     * parameters of this occurrence, in order; one without its parameter stays.
     */
    QString message() const;
    //! Whether the code is registered with a user text worth showing.
    bool isUserVisible() const;
    //! The registered log text, else the registered user text, else the code.
    QString logText() const;
    //! "(code : p1, p2)", "(code)" without parameters, empty for no error.
    QString details() const;

private:
    QString m_code;
    QStringList m_params;
    const char *m_sourceFile = nullptr;
    int m_sourceLine = 0;
};

Q_DECLARE_METATYPE(DErrorInfo)

//! Writes "[code] log text (params) @ file:line", or "DErrorInfo(invalid)" for no error.
UTILSLIB_EXPORT QDebug operator<<(QDebug debug, const DErrorInfo &error);
