#pragma once

#include <graph_kit/graph_kit_global.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

namespace qan {

/*!
 * The one QML component of a delegate URL for the whole process, built in
 * the engine that first asks for it and reused afterwards. It is a child of
 * that engine and goes with it; asked by another engine (a component makes
 * items only for its own), or after its engine has gone, it is built anew.
 */
class GRAPH_KIT_EXPORT DelegateCache
{
public:
    explicit DelegateCache(const char *url)
        : m_url(QUrl(QString::fromLatin1(url)))
    {
    }

    QQmlComponent *get(QQmlEngine &engine)
    {
        if (!m_component || m_engine != &engine) {
            m_component = new QQmlComponent(&engine, m_url, QQmlComponent::PreferSynchronous, &engine);
            m_engine = &engine;
        }
        return m_component;
    }

private:
    QUrl m_url;
    QPointer<QQmlComponent> m_component;
    QPointer<QQmlEngine> m_engine;
};

} // namespace qan
