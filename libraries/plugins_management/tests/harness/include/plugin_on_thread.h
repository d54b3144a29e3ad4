/*
 * Starts a thread, builds the harness on it and tears both down in the reverse order, so a test
 * can use the harness from its own thread through the pointer.
 */
#pragma once

#include "plugin_harness.h"

#include <QThread>
#include <QUuid>

namespace PluginTest {

//! A plug-in harness on a thread of its own ("<name>_Thread"), gone with the object.
class PluginOnThread
{
public:
    explicit PluginOnThread(const QString &name, const QUuid &id = QUuid::createUuid())
    {
        m_thread.setObjectName(name + QStringLiteral("_Thread"));
        m_thread.start();
        m_plugin = PluginHarness::createOn(&m_thread, name, id);
    }
    ~PluginOnThread()
    {
        // The harness dies first, on its own thread, because runHere() needs that event loop still
        // running.
        PluginHarness *plugin = m_plugin;
        plugin->runHere([plugin] { delete plugin; });
        m_thread.quit();
        m_thread.wait();
    }
    PluginOnThread(const PluginOnThread &) = delete;
    PluginOnThread &operator=(const PluginOnThread &) = delete;

    PluginHarness *operator->() const { return m_plugin; }
    PluginHarness *get() const { return m_plugin; }

private:
    QThread m_thread;
    PluginHarness *m_plugin = nullptr;
};

} // namespace PluginTest
