#pragma once

#include <station/workplace/tests/products_database_file.h>

#include <utilities/configuration/element.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>
#include <workspace_bench.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QUuid>

#include <initializer_list>
#include <memory>

/*!
 * What the topology editor's tests share: the real workspace over the
 * workspace test plug-ins (with the variants that carry the ids of the
 * serial driver, the HYTORC device and the ART device), a products
 * catalogue file and a template folder in the bench's temporary station,
 * and element objects written the way the element file holds them.
 */
namespace WorkplaceTest {

using StationTest::WorkspaceBench;

const QUuid c_serialDriverPluginId(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));
const QUuid c_hytorcDevicePluginId(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
const QUuid c_artDevicePluginId(QStringLiteral("{8a762018-5221-4cda-9989-4f3bf14074a5}"));

//! One parameter object of a section.
inline QJsonObject parameter(const QString &id, const QString &name, const QJsonValue &value,
                             const QString &visibility = QStringLiteral("public"))
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("value"), value}};
    if (!name.isNull())
        object.insert(QStringLiteral("name"), name);
    if (!visibility.isNull())
        object.insert(QStringLiteral("visibility"), visibility);
    return object;
}

//! A channel object of type \a type.
inline QJsonObject channel(const QString &id, const QString &name, const QString &type,
                           const QString &visibility = QStringLiteral("public"))
{
    return parameter(id, name,
                     QJsonArray{parameter(QStringLiteral("type"), QStringLiteral("Type"), type),
                                parameter(QStringLiteral("role"), QStringLiteral("Role"), QStringLiteral("io"))},
                     visibility);
}

//! An element of the element file on \a lower (none when null), with the given sections.
inline QJsonObject element(const QUuid &id, const QUuid &pluginId, const QString &name, const QUuid &lower,
                           const QString &reference = QString(), const QJsonObject &sections = {})
{
    QJsonArray links;
    if (!lower.isNull())
        links.append(WorkspaceBench::link(lower));
    QJsonObject result = WorkspaceBench::element(id, pluginId, name, reference, links);
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

/*!
 * The bench of a test program: the manager with the plug-ins, the products
 * catalogue "products_database.db" and the template folder, set as
 * "templatesDirPath" before any editor is built.
 */
class TopologyBench
{
public:
    bool setUp()
    {
        if (!m_bench.loadPlugins({QStringLiteral("plgn_test_ws_serial_driver"),
                                  QStringLiteral("plgn_test_ws_hytorc_device"),
                                  QStringLiteral("plgn_test_ws_art_device")}))
            return false;
        m_productsPath = QDir(m_bench.rootPath()).filePath(QStringLiteral("products_database.db"));
        m_templates = QDir(m_bench.rootPath()).filePath(QStringLiteral("storage/templates"));
        return writeProductsDatabase(m_productsPath)
            && PreConfiguration::updateData(QStringLiteral("templatesDirPath"), m_templates);
    }

    QString productsPath() const { return m_productsPath; }
    QString templatesFolder() const { return m_templates; }
    QString iconsFolder() const { return QDir(m_bench.rootPath()).filePath(QStringLiteral("productsIcons")); }

    /*!
     * A workspace over \a elements (with the root element linking
     * \a rootLinks), once its plug-in instances are initialised; null when
     * the loading failed. The previous workspace goes first.
     */
    Workspace *load(std::initializer_list<QJsonObject> elements, const QList<QUuid> &rootLinks)
    {
        m_workspace.reset();
        QJsonArray links;
        for (const QUuid &id : rootLinks)
            links.append(WorkspaceBench::link(id));
        QJsonObject all;
        all.insert(WorkspaceBench::c_workplaceId.toString(),
                   WorkspaceBench::element(WorkspaceBench::c_workplaceId, WorkspaceBench::c_workplacePluginId,
                                           QStringLiteral("Workplace"), QString(), links));
        for (const QJsonObject &e : elements)
            all.insert(e.value(QStringLiteral("objId")).toString(), e);
        m_workspace = std::make_unique<Workspace>(nullptr, m_bench.mainConfig());
        QSignalSpy done(m_workspace.get(), &Workspace::sigInitPluginsDone);
        if (!m_workspace->initialize(m_bench.writeElementsFile(all)))
            return nullptr;
        if (!StationTest::waitUntil([&done] { return !done.isEmpty(); }) || !done.first().first().toBool())
            return nullptr;
        return m_workspace.get();
    }

    Workspace *workspace() const { return m_workspace.get(); }
    void unload() { m_workspace.reset(); }

    //! The element of \a id in the workspace.
    QSharedPointer<Element> elementOf(const QUuid &id) const
    {
        return m_workspace ? m_workspace->element(id) : QSharedPointer<Element>();
    }

private:
    WorkspaceBench m_bench;
    std::unique_ptr<Workspace> m_workspace;
    QString m_productsPath;
    QString m_templates;
};

//! The element with end element \a end below it, closing its chain.
inline QJsonObject endOf(const QUuid &end)
{
    return WorkspaceBench::element(end, WorkspaceBench::c_endPluginId, QString());
}

} // namespace WorkplaceTest
