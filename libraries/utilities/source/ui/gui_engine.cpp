#include <utilities/ui/gui_engine.h>

#include <utilities/logging/d_utilities_log.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QThread>

GuiEngine *GuiEngine::s_instance = nullptr;

GuiEngine::GuiEngine(QQmlApplicationEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    setContext();
    s_instance = this;
}

GuiEngine::~GuiEngine()
{
    // Callers test the pointer before use, so it must not outlive the helper.
    if (s_instance == this)
        s_instance = nullptr;
}

void GuiEngine::setContext()
{
    if (!m_context && m_engine)
        m_context = m_engine->rootContext();
}

bool GuiEngine::isValid()
{
    setContext();
    return m_context != nullptr;
}

void GuiEngine::setContextProperty(const QString &name, QObject *object)
{
    if (!onOwnThread()) {
        queueContextProperty(name, object);
        return;
    }
    if (isValid())
        m_context->setContextProperty(name, object);
}

void GuiEngine::setContextProperties(const QMap<QString, QObject *> &objects)
{
    if (!onOwnThread()) {
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            queueContextProperty(it.key(), it.value());
        return;
    }
    if (!isValid())
        return;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        m_context->setContextProperty(it.key(), it.value());
}

QQuickItem *GuiEngine::findGuiItem(const QString &objectName) const
{
    if (!m_engine)
        return nullptr;

    const QList<QObject *> roots = m_engine->rootObjects();
    for (QObject *root : roots) {
        if (!root) {
            D_LOG(critical) << "GuiEngine::findGuiItem: rootObject is null";
            continue;
        }
        if (auto *item = root->findChild<QQuickItem *>(objectName, Qt::FindChildrenRecursively))
            return item;
    }
    return nullptr;
}

bool GuiEngine::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

void GuiEngine::queueContextProperty(const QString &name, QObject *object)
{
    // The root context belongs to the GUI thread; it is only touched there.
    QMetaObject::invokeMethod(
        this, "setContextProperty", Qt::QueuedConnection, Q_ARG(QString, name), Q_ARG(QObject *, object));
}
