#include <tool/tool.h>

#include <QQmlEngine>

namespace {

// The tool types a view reports, from the unknown one to the caliper: a
// vision sensor or a caliper is a tool of its own type, not an unknown one.
// The backup bit is never stored as a tool's own type.
constexpr int c_unknownToolType = -1;
constexpr int c_lastToolType = 8;

} // namespace

Tool::Tool(QObject *parent)
    : Element(parent)
{
}

Tool::Tool(QSharedPointer<Element> element)
    : Element(nullptr)
{
    if (element)
        update(*element);
}

Tool::~Tool() = default;

int Tool::getToolType() const
{
    const int type = configuration.value(QStringLiteral("toolType")).toInt(c_unknownToolType);
    return type < c_unknownToolType || type > c_lastToolType ? c_unknownToolType : type;
}

bool Tool::hasBackupCommand() const
{
    return pluginCommandNames().contains(QStringLiteral("restore"));
}

QJsonValue Tool::getParameter(const QString &key) const
{
    return configuration.value(key, QJsonValue(QJsonValue::Null));
}

bool Tool::isChannelLinked(const QString &channelName) const
{
    return channelHasLink(channelName);
}

void Tool::registerClass()
{
    static const bool registered = [] {
        qmlRegisterType<Tool>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "Tool");
        qmlRegisterUncreatableType<OLM_Tool>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "ListModel_Tool", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}
