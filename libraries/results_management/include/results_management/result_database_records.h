#pragma once

#include <results_management/resultslib_global.h>

#include <QString>

//! A step plug-in of the recorded sequence; its description is not stored.
class RESULTSLIB_EXPORT PluginRecord
{
public:
    PluginRecord() = default;
    PluginRecord(const QString &id, const QString &name, const QString &description = QString())
        : m_id(id)
        , m_name(name)
        , m_description(description)
    {
    }

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }

private:
    QString m_id;
    QString m_name;
    QString m_description;
};

//! A measured quantity of the run with its unit text.
class RESULTSLIB_EXPORT UnitRecord
{
public:
    UnitRecord() = default;
    UnitRecord(const QString &type, const QString &value)
        : m_type(type)
        , m_value(value)
    {
    }

    QString type() const { return m_type; }
    QString value() const { return m_value; }

private:
    QString m_type;
    QString m_value;
};

/*!
 * What a result event stores beside its step execution, action and status.
 * The binary data is stored as text (the recording passes a file path).
 */
class RESULTSLIB_EXPORT EventRecord
{
public:
    EventRecord() = default;
    EventRecord(bool screwInPlace, const QString &userId, const QString &jsonData,
                const QString &binaryData = QString(), const QString &comment = QString())
        : m_screwInPlace(screwInPlace)
        , m_userId(userId)
        , m_jsonData(jsonData)
        , m_binaryData(binaryData)
        , m_comment(comment)
    {
    }

    bool screwInPlace() const { return m_screwInPlace; }
    QString userId() const { return m_userId; }
    QString jsonData() const { return m_jsonData; }
    QString binaryData() const { return m_binaryData; }
    QString comment() const { return m_comment; }

private:
    bool m_screwInPlace = false;
    QString m_userId;
    QString m_jsonData;
    QString m_binaryData;
    QString m_comment;
};
