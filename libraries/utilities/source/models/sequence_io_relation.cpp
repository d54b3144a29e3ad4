/*
 * Pairs a binary code with a sequence's base name and converts the pair to and from JSON. The key
 * methods serve both directions, so reading and writing cannot drift apart.
 */
#include <utilities/models/sequence_io_relation.h>

#include <QJsonValue>

SequenceIoRelation::SequenceIoRelation(const int &binaryCode, const QString &baseName)
    : m_binaryCode(binaryCode)
    , m_baseName(baseName)
{
}

SequenceIoRelation::SequenceIoRelation(const QJsonObject &json)
    : m_binaryCode(json.value(binaryCodeKey()).toInt())
    , m_baseName(json.value(sequenceIdKey()).toString())
{
}

QJsonObject SequenceIoRelation::toJson() const
{
    return QJsonObject { { binaryCodeKey(), m_binaryCode }, { sequenceIdKey(), m_baseName } };
}

QString SequenceIoRelation::binaryCodeKey()
{
    return QStringLiteral("binaryCode");
}

QString SequenceIoRelation::sequenceIdKey()
{
    return QStringLiteral("sequenceId");
}

bool SequenceIoRelation::update(const int &binaryCode, const QString &baseName)
{
    // Equal values send no signal; otherwise both fields are set before the single signal, so
    // listeners never see half a change.
    if (binaryCode == m_binaryCode && baseName == m_baseName)
        return false;
    m_binaryCode = binaryCode;
    m_baseName = baseName;
    emit sigChanged();
    return true;
}

void SequenceIoRelation::setSequenceBaseName(const QString &baseName)
{
    // Unlike update(), the two setters signal even when the value stays the same.
    m_baseName = baseName;
    emit sigChanged();
}

void SequenceIoRelation::setBinaryCode(const int &binaryCode)
{
    m_binaryCode = binaryCode;
    emit sigChanged();
}

void SequenceIoRelation::registerClass()
{
    __qobjectsqmllist::registerQmlTypesOnce<SequenceIoRelation, OLM_SequenceIoRelation>();
}
