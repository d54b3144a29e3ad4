#pragma once

#include <utilities/utilslib_global.h>

#include <QMap>
#include <QObject>
#include <QString>

class QQmlApplicationEngine;
class QQmlContext;
class QQuickItem;

/*!
 * Publishes native objects to QML and finds items of the loaded user
 * interface, so that a library can do either without holding the engine.
 *
 * The main program makes one helper right after its QML engine; components
 * reach it through s_instance and check isValid() before use. Publishing is
 * allowed from any thread: on the helper's own thread it is immediate, from
 * any other thread it is queued to the helper's thread and happens once that
 * thread's event loop runs.
 */
class UTILSLIB_EXPORT GuiEngine : public QObject
{
    Q_OBJECT

public:
    //! The most recently constructed helper still alive, or null.
    static GuiEngine *s_instance;

    //! Wraps \a engine, which is not owned, and becomes s_instance.
    explicit GuiEngine(QQmlApplicationEngine *engine, QObject *parent = nullptr);
    ~GuiEngine() override;

    //! Whether an engine is set and has a root context.
    bool isValid();

    //! Caches the engine's root context when none is cached yet.
    void setContext();

    /*!
     * The first QQuickItem named \a objectName below the engine's root
     * objects, searched recursively root by root (the roots themselves are not
     * compared), or null. Call it on the helper's thread.
     */
    QQuickItem *findGuiItem(const QString &objectName) const;

public slots:
    //! Publishes \a object under \a name in the root context.
    void setContextProperty(const QString &name, QObject *object);
    //! Publishes every entry, in ascending order of the names.
    void setContextProperties(const QMap<QString, QObject *> &objects);

private:
    bool onOwnThread() const;
    void queueContextProperty(const QString &name, QObject *object);

    QQmlApplicationEngine *m_engine;
    QQmlContext *m_context = nullptr;
};
