#include <utilities/kernel/d_message.h>

#include <utilities/logging/d_utilities_log.h>

namespace {

const QLatin1String c_index("indx");
const QLatin1String c_number("nmbr");
const QLatin1String c_level("levl");
const QLatin1String c_code("code");
const QLatin1String c_description("desc");
const QLatin1String c_keys("keys");
const QLatin1String c_parameters("prms");
const QLatin1String c_date("date");
const QLatin1String c_file("file");
const QLatin1String c_line("line");
const QLatin1String c_function("func");

const QLatin1String c_tagMarker("%%");
const QLatin1String c_separator(" ; ");
constexpr unsigned int c_tableEnd = 0xFFFFFFFF;

QMap<uint, QVariantMap> &declarations()
{
    static QMap<uint, QVariantMap> registry;
    return registry;
}

QString fromUtf8(char const *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

uint unsignedValue(const QVariantMap &map, const QString &key)
{
    bool ok = false;
    const uint value = map.value(key).toUInt(&ok);
    return ok ? value : 0;
}

QString tag(const QString &name)
{
    return c_tagMarker + name + c_tagMarker;
}

} // namespace

DMessage::DMessage(const QVariantMap &map)
    : m_map(map)
{
}

uint DMessage::index() const
{
    return unsignedValue(m_map, c_index);
}

uint DMessage::number() const
{
    return unsignedValue(m_map, c_number);
}

int DMessage::level() const
{
    bool ok = false;
    const int value = m_map.value(c_level).toInt(&ok);
    return ok ? value : -1;
}

QString DMessage::code() const
{
    return m_map.value(c_code).toString();
}

QString DMessage::description() const
{
    return m_map.value(c_description).toString();
}

QVariantMap DMessage::parameters() const
{
    return m_map.value(c_parameters).toMap();
}

QDateTime DMessage::date() const
{
    return m_map.value(c_date).toDateTime();
}

QString DMessage::dateText() const
{
    const QDateTime stamp = date();
    return stamp.isValid() ? stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) : QString();
}

QString DMessage::text() const
{
    QString result = description();
    const QVariantMap values = parameters();
    for (const QString &name : m_map.value(c_keys).toStringList()) {
        const auto value = values.constFind(name);
        if (value != values.constEnd()) {
            result.replace(tag(name), value->toString());
        } else {
            D_LOG(critical) << "ERROR: tag" << name << "is not set in the parameters map, message =" << result;
            result.replace(tag(name), QStringLiteral("-"));
        }
    }
    // Values may also fill tags that the description's own tag list misses
    // (a description with a stray marker has none).
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        result.replace(tag(value.key()), value->toString());
    return result;
}

QString DMessage::toStringWithLocation() const
{
    return QStringList { shortLevelName(), dateText(), m_map.value(c_file).toString(),
        QString::number(m_map.value(c_line).toInt()), m_map.value(c_function).toString(), text() }
        .join(c_separator);
}

QString DMessage::toStringWithFunction() const
{
    return QStringList { shortLevelName(), dateText(), m_map.value(c_function).toString(), text() }.join(c_separator);
}

QString DMessage::toShortString() const
{
    return QStringList { shortLevelName(), dateText(), text() }.join(c_separator);
}

void DMessage::setParameters(const QVariantMap &parameters)
{
    m_map.insert(c_parameters, parameters);
}

void DMessage::setParameter(const QString &name, const QVariant &value)
{
    QVariantMap values = parameters();
    values.insert(name, value);
    setParameters(values);
}

QVariant DMessage::toVariant() const
{
    return m_map;
}

QVariantMap DMessage::toMap() const
{
    return m_map;
}

void DMessage::setIndex(uint index)
{
    m_map.insert(c_index, index);
}

void DMessage::setNumber(uint number)
{
    m_map.insert(c_number, number);
}

void DMessage::setLevel(int level)
{
    m_map.insert(c_level, level);
}

void DMessage::setCode(const QString &code)
{
    m_map.insert(c_code, code);
}

void DMessage::setDescription(const QString &description)
{
    m_map.insert(c_description, description);
    m_map.insert(c_keys, tagNames(description));
}

void DMessage::stampOrigin(char const *file, int line, char const *function)
{
    m_map.insert(c_date, QDateTime::currentDateTimeUtc());
    m_map.insert(c_file, fromUtf8(file));
    m_map.insert(c_line, line);
    m_map.insert(c_function, fromUtf8(function));
}

QString DMessage::levelShortName(int level)
{
    switch (level) {
    case CeMlDebug:
        return QStringLiteral("Dbg");
    case CeMlVerbose:
        return QStringLiteral("Vrb");
    case CeMlInfo:
        return QStringLiteral("Inf");
    case CeMlWarning:
        return QStringLiteral("Wrn");
    case CeMlError:
        return QStringLiteral("Err");
    case CeMlFatal:
        return QStringLiteral("Ftl");
    default:
        return QStringLiteral("Unk");
    }
}

QStringList DMessage::tagNames(const QString &description)
{
    if (!description.contains(c_tagMarker))
        return {};
    const QStringList parts = description.split(c_tagMarker, Qt::KeepEmptyParts);
    if (parts.size() % 2 == 0) {
        D_STATIC_LOG(critical) << "ERROR: string" << description << "contains an impair number of parameter tag"
                               << c_tagMarker << "!";
        return {};
    }
    QStringList names;
    for (int position = 1; position < parts.size(); position += 2)
        names << parts.at(position);
    return names;
}

bool declareMessage(unsigned int number, _enMessageLevel level, QString const &code, QString const &description)
{
    QMap<uint, QVariantMap> &registry = declarations();
    const auto declared = registry.constFind(number);
    if (declared != registry.constEnd()) {
        if (declared->value(c_level).toInt() == int(level) && declared->value(c_code).toString() == code
            && declared->value(c_description).toString() == description)
            return true;
        D_STATIC_LOG(critical) << "ERROR: Message number" << number << "already declared. description ="
                               << description;
        return false;
    }
    registry.insert(number,
        QVariantMap { { c_number, uint(number) }, { c_level, int(level) }, { c_code, code },
            { c_description, description }, { c_keys, DMessage::tagNames(description) } });
    return true;
}

bool declareMessages(_stMessageDeclaration const *table)
{
    if (!table)
        return false;
    bool allDeclared = true;
    for (; table->number != c_tableEnd; ++table) {
        if (!declareMessage(table->number, table->level, fromUtf8(table->code), fromUtf8(table->description)))
            allDeclared = false;
    }
    return allDeclared;
}

QSharedPointer<IMessage> newMessage(char const *file, int line, char const *function, unsigned int number,
    QMap<QString, QVariant> const &parameters)
{
    const QMap<uint, QVariantMap> &registry = declarations();
    const auto declared = registry.constFind(number);
    if (declared == registry.constEnd())
        return {};
    auto message = QSharedPointer<DMessage>::create(*declared);
    message->stampOrigin(file, line, function);
    message->setParameters(parameters);
    return message;
}

QSharedPointer<IMessage> newMessage(char const *file, int line, char const *function, _enMessageLevel level,
    QString const &description, QMap<QString, QVariant> const &parameters)
{
    auto message = QSharedPointer<DMessage>::create();
    message->stampOrigin(file, line, function);
    message->setLevel(level);
    message->setCode(QStringLiteral("DirectMessage"));
    message->setDescription(description);
    message->setParameters(parameters);
    return message;
}

QSharedPointer<IMessage> getMessage(QMap<QString, QVariant> const &map)
{
    return QSharedPointer<DMessage>::create(map);
}
