#pragma once

#include <utilities/models/q_object_list_model.h>
#include <utilities/utilslib_global.h>

#include <QJsonObject>
#include <QObject>
#include <QString>

/*!
 * One entry of the table that launches a sequence from the digital inputs:
 * the inputs, read as a binary number, select the sequence of this base
 * name.
 *
 * Its JSON form is {"binaryCode": <number>, "sequenceId": <base name>}.
 * Relations are created without parent and held by shared pointers in an
 * OLM_SequenceIoRelation.
 */
class UTILSLIB_EXPORT SequenceIoRelation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int binaryCode READ binaryCode NOTIFY sigChanged)
    Q_PROPERTY(QString baseName READ baseName NOTIFY sigChanged)
    Q_PROPERTY(QString CeRfBinary READ binaryCodeKey CONSTANT)
    Q_PROPERTY(QString CeRfSequenceId READ sequenceIdKey CONSTANT)

public:
    //! A relation of the code \a binaryCode and the sequence base name \a baseName.
    explicit SequenceIoRelation(const int &binaryCode = 0, const QString &baseName = QString());
    /*!
     * A relation read from its JSON form: a missing or non-numeric
     * "binaryCode" reads as 0, a missing or non-text "sequenceId" as an
     * empty name.
     */
    explicit SequenceIoRelation(const QJsonObject &json);

    //! The JSON form, with both keys always present.
    QJsonObject toJson() const;

    int binaryCode() const { return m_binaryCode; }
    QString baseName() const { return m_baseName; }

    //! The key of the code in the JSON form, "binaryCode".
    static QString binaryCodeKey();
    //! The key of the sequence base name in the JSON form, "sequenceId".
    static QString sequenceIdKey();

    /*!
     * Sets the code and the name. Returns false and emits nothing when both
     * are already held; otherwise emits sigChanged() once and returns true.
     */
    bool update(const int &binaryCode, const QString &baseName);
    //! Sets the sequence base name and emits sigChanged(), even when it does not change.
    void setSequenceBaseName(const QString &baseName);
    //! Sets the code and emits sigChanged(), even when it does not change.
    void setBinaryCode(const int &binaryCode);

    //! Registers SequenceIoRelation and OLM_SequenceIoRelation in the QML module "App" 1.0, on the first call only.
    static void registerClass();

signals:
    void sigChanged();

private:
    int m_binaryCode = 0;
    QString m_baseName;
};

//! The object-list model of sequence I/O relations; it has no named roles and no header.
class UTILSLIB_EXPORT OLM_SequenceIoRelation : public __qobjectsqmllist::QObjectListModelBase<SequenceIoRelation>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
