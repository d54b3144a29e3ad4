#include <utilities/kernel/d_error_info.h>

#include <utilities/kernel/d_error_registry.h>

DErrorInfo::DErrorInfo(const QString &code, const QStringList &params, const char *sourceFile, int sourceLine)
    : m_code(code)
    , m_params(params)
    , m_sourceFile(sourceFile)
    , m_sourceLine(sourceLine)
{
}

QString DErrorInfo::message() const
{
    const DErrorDef *definition = DErrorRegistry::instance().find(m_code);
    if (!definition || definition->userText.isEmpty())
        return m_code;
    QString text = definition->userText;
    // From the last to the first, so that "@1" never eats the start of an "@10".
    for (int index = qMin(m_params.size(), 9); index >= 1; --index)
        text.replace(QLatin1Char('@') + QString::number(index), m_params.at(index - 1));
    return text;
}

bool DErrorInfo::isUserVisible() const
{
    const DErrorDef *definition = DErrorRegistry::instance().find(m_code);
    return definition && !definition->userText.isEmpty();
}

QString DErrorInfo::logText() const
{
    const DErrorDef *definition = DErrorRegistry::instance().find(m_code);
    if (definition) {
        if (!definition->logText.isEmpty())
            return definition->logText;
        if (!definition->userText.isEmpty())
            return definition->userText;
    }
    return m_code;
}

QString DErrorInfo::details() const
{
    if (m_code.isEmpty())
        return QString();
    if (m_params.isEmpty())
        return QLatin1Char('(') + m_code + QLatin1Char(')');
    return QLatin1Char('(') + m_code + QLatin1String(" : ") + m_params.join(QLatin1String(", ")) + QLatin1Char(')');
}

QDebug operator<<(QDebug debug, const DErrorInfo &error)
{
    const QDebugStateSaver saver(debug);
    debug.nospace();
    if (!error.isValid()) {
        debug << "DErrorInfo(invalid)";
        return debug;
    }
    debug << "[" << error.code() << "] " << error.logText();
    if (!error.params().isEmpty())
        debug << " (" << error.params().join(QLatin1String(", ")) << ")";
    if (error.sourceFile())
        debug << " @ " << error.sourceFile() << ":" << error.sourceLine();
    return debug;
}

// Queued signals carry errors between threads by this name.
static void registerErrorInfoMetaType()
{
    qRegisterMetaType<DErrorInfo>("DErrorInfo");
}
Q_CONSTRUCTOR_FUNCTION(registerErrorInfoMetaType)
