/*
 * Checks that a plug-in class built on DPluginClass gives one identity through its static
 * accessors, through a root object and through an instance made by createInstance. Two probe
 * classes are wrapped as rows of callables, so the same test bodies run for both without naming
 * either class. The expected values in the table are written out again instead of being read from
 * the probes' constants, so a change on one side alone fails. The last test looks at the static
 * meta-objects and at casts that depend on them.
 */
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QScopedPointer>
#include <QtTest>

#include <functional>

namespace {

// Both probe constructors and the expected value in rootAnswersTheSameIdentity go through this one
// call, so they compare equal however the text is parsed.
quint64 versionOne()
{
    return versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));
}

} // namespace

/*
 * Two plug-in classes over two frames, each naming its identity once: the
 * accessors, the root object and every instance it makes must all answer
 * with those constants.
 */
class PIdentityDevice : public DPluginClass<PIdentityDevice, DAbstractPlugin>
{
    Q_OBJECT

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{5d0c8f3e-7a21-4b6e-9f14-2c8a6e0b3d71}", "Plugin Device Identity Probe", IPlugin::Device };

    // The accessors can be called in the initialiser list because they are static and need no
    // finished object. A null objectId marks a root: accessorsOf passes no arguments, and the root
    // test expects a null object UUID.
    explicit PIdentityDevice(const QUuid &objectId = QUuid(), QObject *parent = nullptr)
        : DPluginClass(getPluginId(), getPluginName(), getPluginType(), versionOne(), objectId, parent)
    {
    }

    const char *pluginSubTypeName() const override { return ""; }

protected:
    void initPluginCommands() override { }
};

class PIdentityTool : public DPluginClass<PIdentityTool, DAbstractTighteningTool>
{
    Q_OBJECT

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{a4e19b72-36cd-4f08-8b5a-e71d2f90c6a3}", "Plugin Tool Identity Probe", IPlugin::Tool };

    // This frame takes no type argument, unlike the device's, yet pluginType() is still expected
    // to answer the Tool named in pluginIdentity.
    explicit PIdentityTool(const QUuid &objectId = QUuid(), QObject *parent = nullptr)
        : DPluginClass(getPluginId(), getPluginName(), versionOne(), objectId, parent)
    {
    }

    const char *pluginSubTypeName() const override { return "tightening"; }

protected:
    void initPluginCommands() override { }
};

// Hides the plug-in class behind plain callables, so that a data row can carry it as a value.
struct ClassAccessors
{
    std::function<QUuid()> id;
    std::function<const char *()> name;
    std::function<IPlugin::Type()> type;
    // The caller owns the new object; the tests put it in a QScopedPointer at once.
    std::function<DAbstractPlugin *()> makeRoot;
};
Q_DECLARE_METATYPE(ClassAccessors)

template <typename Plugin>
ClassAccessors accessorsOf()
{
    // This compiles only while the three accessors are static: a pointer to a non-static member
    // could not be called without an object.
    return { &Plugin::getPluginId, &Plugin::getPluginName, &Plugin::getPluginType,
        [] { return new Plugin(); } };
}

class TestDPluginClass : public QObject
{
    Q_OBJECT

private slots:
    void accessorsAnswerWithoutAnInstance_data();
    void accessorsAnswerWithoutAnInstance();
    void rootAnswersTheSameIdentity_data();
    void rootAnswersTheSameIdentity();
    void createInstanceMakesTheSameClassForTheElement_data();
    void createInstanceMakesTheSameClassForTheElement();
    void addsNoMetaObjectOfItsOwn();

private:
    void identityTable();
};

// Shared by the three _data slots, so every identity test sees the same two rows. The className
// column is fetched only by the createInstance test.
void TestDPluginClass::identityTable()
{
    QTest::addColumn<ClassAccessors>("plugin");
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("className");

    QTest::newRow("device over DAbstractPlugin")
        << accessorsOf<PIdentityDevice>() << QUuid(QStringLiteral("{5d0c8f3e-7a21-4b6e-9f14-2c8a6e0b3d71}"))
        << QStringLiteral("Plugin Device Identity Probe") << int(IPlugin::Device) << QByteArray("PIdentityDevice");
    QTest::newRow("tool over DAbstractTighteningTool")
        << accessorsOf<PIdentityTool>() << QUuid(QStringLiteral("{a4e19b72-36cd-4f08-8b5a-e71d2f90c6a3}"))
        << QStringLiteral("Plugin Tool Identity Probe") << int(IPlugin::Tool) << QByteArray("PIdentityTool");
}

void TestDPluginClass::accessorsAnswerWithoutAnInstance_data()
{
    identityTable();
}

void TestDPluginClass::accessorsAnswerWithoutAnInstance()
{
    QFETCH(ClassAccessors, plugin);
    QFETCH(QUuid, id);
    QFETCH(QString, name);
    QFETCH(int, type);

    QCOMPARE(plugin.id(), id);
    QCOMPARE(QString::fromLatin1(plugin.name()), name);
    QCOMPARE(int(plugin.type()), type);
}

void TestDPluginClass::rootAnswersTheSameIdentity_data()
{
    identityTable();
}

void TestDPluginClass::rootAnswersTheSameIdentity()
{
    QFETCH(ClassAccessors, plugin);
    QFETCH(QUuid, id);
    QFETCH(QString, name);
    QFETCH(int, type);

    QScopedPointer<DAbstractPlugin> root(plugin.makeRoot());
    QVERIFY(root->objectUuid().isNull());
    QCOMPARE(root->pluginUuid(), id);
    QCOMPARE(root->pluginName(), name);
    QCOMPARE(int(root->pluginType()), type);
    QCOMPARE(root->pluginVersion(), versionOne());
}

void TestDPluginClass::createInstanceMakesTheSameClassForTheElement_data()
{
    identityTable();
}

void TestDPluginClass::createInstanceMakesTheSameClassForTheElement()
{
    QFETCH(ClassAccessors, plugin);
    QFETCH(QUuid, id);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QByteArray, className);

    QScopedPointer<DAbstractPlugin> root(plugin.makeRoot());
    // A random id differs from the root's null one, so finding it in the instance shows that the
    // argument arrived there.
    const QUuid objectId = QUuid::createUuid();
    QScopedPointer<IPlugin> made(root->createInstance(objectId));
    QVERIFY(made);
    // The scoped pointer above keeps ownership; this one is only used to look at the object.
    DAbstractPlugin *instance = DAbstractPlugin::fromIPlugin(made.data());
    QVERIFY(instance);
    QVERIFY(instance != root.data());
    // metaObject() is virtual, so this names the class really built: the tool row must give
    // PIdentityTool, not its frame DAbstractTighteningTool.
    QCOMPARE(QByteArray(instance->metaObject()->className()), className);
    QVERIFY(!instance->parent());
    QCOMPARE(instance->objectUuid(), objectId);
    QCOMPARE(instance->pluginUuid(), id);
    QCOMPARE(instance->pluginName(), name);
    QCOMPARE(int(instance->pluginType()), type);
}

void TestDPluginClass::addsNoMetaObjectOfItsOwn()
{
    // The frame the class names is its meta-object's direct super class, as
    // it would be without DPluginClass between them.
    QCOMPARE(PIdentityDevice::staticMetaObject.superClass(), &DAbstractPlugin::staticMetaObject);
    QCOMPARE(PIdentityTool::staticMetaObject.superClass(), &DAbstractTighteningTool::staticMetaObject);
    PIdentityTool tool;
    QVERIFY(qobject_cast<DAbstractTighteningTool *>(&tool));
    QVERIFY(qobject_cast<IPlugin *>(&tool));
}

// The test class has Q_OBJECT in a .cpp file, so its moc output is included below; without it the
// class would not link.
QTEST_GUILESS_MAIN(TestDPluginClass)
#include "tst_d_plugin_class.moc"
