#pragma once

#include <utilities/utilslib_global.h>

#include <QObject>
#include <QString>
#include <QUuid>

class QThread;

/*!
 * The QObject base of the station's domain objects.
 *
 * Its object name is composed of three parts, the parent's name, a class
 * part and a suffix, as "parent_Class-suffix", and follows every rename of
 * the parent, so that the object item of a log line tells an operator
 * where the object sits. At construction the object also moves to its
 * parent's thread.
 */
class UTILSLIB_EXPORT DObject : public QObject
{
    Q_OBJECT

public:
    //! An object named from \a classPart and \a suffix under \a parent; \a parentName is the parent part known so far.
    DObject(const QString &classPart, const QString &suffix, const QString &parentName, QObject *parent);
    DObject(const QString &classPart, const QString &suffix, QObject *parent);
    DObject(const QString &classPart, QObject *parent);
    explicit DObject(QObject *parent = nullptr);

    /*!
     * Composes "parentName_core-suffix". The core is the class part up to
     * its last "-"; a class part holding "_" keeps that last "_" in the
     * core. Empty parent names and suffixes leave out their separator.
     */
    static QString formatObjectName(const QString &parentName, const QString &classPart, const QString &suffix);

    //! Sets the suffix part and renames the object when the suffix changes.
    void updateObjectNameSuffix(const QString &suffix);
    //! Sets the suffix "id(text)", the id in decimal.
    void updateObjectNameSuffix(const quint64 &id, const QString &text);
    //! Sets the suffix "hex(text)" from the first eight hexadecimal digits of \a uuid.
    void updateObjectNameSuffix(const QUuid &uuid, const QString &text);

    /*!
     * Sets the object name as given. The name parts stay, so the next
     * change of a part replaces this name with the composed one.
     */
    void setMyObjectName(const QString &name);

    //! Moves the object and its children, and the children of child DObjects, to \a thread.
    void moveToThreadWithChildren(QThread *thread);

protected:
    QString classPart() const { return m_classPart; }
    QString suffixPart() const { return m_suffix; }

private slots:
    void pSltUpdateObjectName(const QString &parentObjectName);

private:
    void composeObjectName();

    QString m_parentName;
    QString m_classPart;
    QString m_suffix;
};
