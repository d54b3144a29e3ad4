// The station's system variables over a real configuration object, read from
// a configuration file in a temporary station folder. The application
// object is a small stand-in with the information interface.
#include <station/common/d_system_variables.h>

#include <configuration/d_be_configuration.h>
#include <station/common/i_application_information.h>
#include <test_support/log_capture.h>
#include <station/common/system_variables_model.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QHostInfo>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// Q_INTERFACES lets qobject_cast find the information interface from a plain QObject pointer. The
// object also serves as parent of the variables under test, so deleting it deletes them.
class FakeApplication : public QObject, public IApplicationInformation
{
    Q_OBJECT
    Q_INTERFACES(IApplicationInformation)

public:
    QString getHalvoSerialNumber() const override { return serialNumber; }
    QString version() const override { return QStringLiteral("1.3.0"); }

    // Public and writable, so a test can change the source without any signal and see who notices.
    QString serialNumber = QStringLiteral("HV-2024-0042");
};

// Names come in the row order of the model given, so a proxy yields its sorted order and the
// source model its own.
QStringList namesOf(const QAbstractItemModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data(SystemVariablesModel::NameRole).toString();
    return names;
}

QVariant valueOf(const QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(SystemVariablesModel::NameRole).toString() == name)
            return index.data(SystemVariablesModel::ValueRole);
    }
    // A missing row gives a valid text, while a row without a value gives an invalid QVariant.
    // Checks for !isValid() therefore also prove that the row exists.
    return QStringLiteral("<no row>");
}

// Whether a text of \a format lies between two readings of the clock, to the second.
bool isBetween(const QString &text, const QString &format, const QDateTime &before, const QDateTime &after)
{
    const QDateTime read = QDateTime::fromString(text, format);
    // The text has whole seconds only, so the lower bound is cut to its second. With before at
    // 10:00:05.700 the text reads as 10:00:05.000, which would otherwise look too early. The upper
    // bound needs no cut.
    const QDateTime from = before.addMSecs(-before.time().msec());
    return read.isValid() && from <= read && read <= after;
}

} // namespace

// QtTest runs init() and cleanup() around every test function and every data row, so each starts
// with fresh objects and an unbound configuration.
class TestSystemVariables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolution_data();
    void resolution();
    void missingSources();
    void dynamicVariablesAreReadAtEachResolution();
    void listModels();
    void listModelsAreReadableAsProperties();
    void bindingFollowsTheConfiguration();

private:
    // Needs m_station, as it writes the file that the new configuration reads. Each configuration
    // in a test needs its own folder name, or they would share one file.
    std::unique_ptr<DBeConfiguration> makeConfiguration(const QString &folder, const QByteArray &general);

    std::unique_ptr<TemporaryStation> m_station;
    std::unique_ptr<FakeApplication> m_application;
    // Not owned here: m_application is its parent and deletes it. The pointer is valid from init()
    // until cleanup().
    DSystemVariables *m_variables = nullptr;
    std::unique_ptr<DBeConfiguration> m_configuration;
};

void TestSystemVariables::init()
{
    // The folder comes first, since makeConfiguration() writes into it.
    m_station = std::make_unique<TemporaryStation>();
    m_application = std::make_unique<FakeApplication>();
    m_variables = new DSystemVariables(m_application.get());
    // Made but not bound. Binding is left to the tests, because some of them check the state
    // before it.
    m_configuration = makeConfiguration(
        QStringLiteral("config"), R"({"workplace_name": "WP-7", "production_line_name": "Default line"})");
}

void TestSystemVariables::cleanup()
{
    m_application.reset(); // and the variables with it, its child
    m_configuration.reset();
    // The folder goes last, after the configuration that was given paths inside it.
    m_station.reset();
}

std::unique_ptr<DBeConfiguration> TestSystemVariables::makeConfiguration(
    const QString &folder, const QByteArray &general)
{
    // The second argument is pasted in as it stands, so it must be a complete JSON object:
    // {"workplace_name": "WP-7"} becomes {"general": {"workplace_name": "WP-7"}}.
    m_station->writeFile(folder + QStringLiteral("/config_system.json"), "{\"general\": " + general + "}");
    // The settings file and sync.db lie in the folder given, while the removable and trash paths
    // are the same for every configuration of a test.
    return std::make_unique<DBeConfiguration>(m_station->filePath(folder), QStringLiteral("config_system.json"),
        m_station->filePath(QStringLiteral("removable")), nullptr, m_station->filePath(folder + "/sync.db"),
        m_station->filePath(QStringLiteral("trash")));
}

void TestSystemVariables::resolution_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("resolved");

    // Read from the machine that runs the test, so the expected text holds on any host.
    const QString host = QHostInfo::localHostName();
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no tag") << "plain text {"
                            << "plain text {";
    QTest::newRow("line in a topic") << "FACTORY/{{PROD_LINE_NAME}}"
                                     << "FACTORY/Default line";
    QTest::newRow("workplace") << "{{WORKPLACE_NAME}}"
                               << "WP-7";
    QTest::newRow("serial") << "{{HALVO_SERIAL}}"
                            << "HV-2024-0042";
    QTest::newRow("name is the serial") << "{{HALVO_NAME}}"
                                        << "HV-2024-0042";
    QTest::newRow("host") << "{{HOSTNAME}}" << host;
    QTest::newRow("version") << "v{{APP_VERSION}}"
                             << "v1.3.0";
    QTest::newRow("every place of a tag") << "{{APP_VERSION}}/{{WORKPLACE_NAME}}/{{APP_VERSION}}"
                                          << "1.3.0/WP-7/1.3.0";
    // A tag that is not known stays in the text, braces included, instead of turning into an empty
    // string.
    QTest::newRow("unknown name") << "a/{{NOPE}}/b"
                                  << "a/{{NOPE}}/b";
    QTest::newRow("spaces inside the braces") << "{{ HOSTNAME }}"
                                              << "{{ HOSTNAME }}";
    QTest::newRow("case matters") << "{{hostname}}"
                                  << "{{hostname}}";
    QTest::newRow("unclosed tag") << "{{WORKPLACE_NAME}"
                                  << "{{WORKPLACE_NAME}";
    // An unknown tag does not end the replacement: the known one directly behind it is still
    // resolved.
    QTest::newRow("known next to unknown") << "{{NOPE}}{{WORKPLACE_NAME}}"
                                           << "{{NOPE}}WP-7";
}

void TestSystemVariables::resolution()
{
    QFETCH(QString, text);
    QFETCH(QString, resolved);

    // The workplace and line rows need this; without it their tags would stay in the text.
    m_variables->bindConfiguration(m_configuration.get());
    QCOMPARE(m_variables->resolve(text), resolved);
}

void TestSystemVariables::missingSources()
{
    // Nothing bound yet: the configuration's tags stay, and their rows have no value.
    QCOMPARE(m_variables->resolve(QStringLiteral("{{WORKPLACE_NAME}}|{{PROD_LINE_NAME}}|{{HALVO_NAME}}")),
        QStringLiteral("{{WORKPLACE_NAME}}|{{PROD_LINE_NAME}}|HV-2024-0042"));
    // The row is listed even before a configuration is bound; only its value is absent.
    QVERIFY(!valueOf(m_variables->getStaticVariables(), QStringLiteral("WORKPLACE_NAME")).isValid());
    QVERIFY(!valueOf(m_variables->getStaticVariables(), QStringLiteral("PROD_LINE_NAME")).isValid());

    // No application: logged once, plainly; its tags stay, the host name still resolves.
    {
        // Must exist before the object below, whose constructor writes the message.
        LogCapture log;
        DSystemVariables orphan(nullptr);
        // Taken before resolve() runs, so the single line counted here comes from construction
        // alone.
        const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("null Application pointer"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QCOMPARE(lines.first().text, QStringLiteral("DSystemVariables: null Application pointer"));
        QCOMPARE(orphan.resolve(QStringLiteral("{{HALVO_SERIAL}} {{APP_VERSION}} {{HOSTNAME}}")),
            QStringLiteral("{{HALVO_SERIAL}} {{APP_VERSION}} ") + QHostInfo::localHostName());
    }

    // An application object without the information interface gives nothing either.
    QObject plainParent;
    // Deleted by plainParent at the end of the test.
    auto *variables = new DSystemVariables(&plainParent);
    QCOMPARE(variables->resolve(QStringLiteral("{{HALVO_SERIAL}}")), QStringLiteral("{{HALVO_SERIAL}}"));
    QVERIFY(!valueOf(variables->getVariables(), QStringLiteral("APP_VERSION")).isValid());

    // A configuration that goes away stops being a source.
    m_variables->bindConfiguration(m_configuration.get());
    // Shows that the binding works, so that the tag left in place after the reset can only come
    // from the loss of the configuration.
    QCOMPARE(m_variables->resolve(QStringLiteral("{{WORKPLACE_NAME}}")), QStringLiteral("WP-7"));
    // Destroyed without unbinding first: the variables must notice by themselves and not touch the
    // dead object.
    m_configuration.reset();
    QCOMPARE(m_variables->resolve(QStringLiteral("{{WORKPLACE_NAME}}")), QStringLiteral("{{WORKPLACE_NAME}}"));
}

void TestSystemVariables::dynamicVariablesAreReadAtEachResolution()
{
    // The first half joins date and time with an underscore to match the layout of TIMEDATE, and
    // the bar separates the halves because neither contains one.
    const QString text = QStringLiteral("{{DATE}}_{{TIME}}|{{TIMEDATE}}");

    // Readings taken just before and just after bracket the moment of resolution, so the test
    // needs no fixed clock.
    const QDateTime before = QDateTime::currentDateTime();
    const QStringList first = m_variables->resolve(text).split(QLatin1Char('|'));
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(first.size(), 2);
    QVERIFY2(isBetween(first.at(0), QStringLiteral("yyyy-MM-dd_HH:mm:ss"), before, after), qPrintable(first.at(0)));
    QVERIFY2(isBetween(first.at(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"), before, after), qPrintable(first.at(1)));
    // One reading of the clock serves the whole text.
    QCOMPARE(QString(first.at(0)).replace(QLatin1Char(':'), QLatin1Char('-')), first.at(1));

    // Once the clock has moved on to another second, so has the text.
    QVERIFY(StationTest::waitUntil(
        [&after] { return QDateTime::currentDateTime().toSecsSinceEpoch() != after.toSecsSinceEpoch(); }));
    const QDateTime laterBefore = QDateTime::currentDateTime();
    const QString later = m_variables->resolve(QStringLiteral("{{TIMEDATE}}"));
    const QDateTime laterAfter = QDateTime::currentDateTime();
    QVERIFY(isBetween(later, QStringLiteral("yyyy-MM-dd_HH-mm-ss"), laterBefore, laterAfter));
    // The wait ran until the clock left the second of the reading called after, which is no
    // earlier than the first text, so an equal text would mean a stored value.
    QVERIFY(later != first.at(1));

    // The models keep no value for them.
    for (const QString &name : { QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("TIMEDATE") })
        QVERIFY2(!valueOf(m_variables->getVariables(), name).isValid(), qPrintable(name));
}

void TestSystemVariables::listModels()
{
    m_variables->bindConfiguration(m_configuration.get());

    // The list is sorted by name and holds all nine variables, whatever order they were registered
    // in.
    QCOMPARE(namesOf(m_variables->getVariables()),
        QStringList({ "APP_VERSION", "DATE", "HALVO_NAME", "HALVO_SERIAL", "HOSTNAME", "PROD_LINE_NAME", "TIME",
            "TIMEDATE", "WORKPLACE_NAME" }));
    // The same list without DATE, TIME and TIMEDATE, the three that depend on the clock.
    QCOMPARE(namesOf(m_variables->getStaticVariables()),
        QStringList({ "APP_VERSION", "HALVO_NAME", "HALVO_SERIAL", "HOSTNAME", "PROD_LINE_NAME", "WORKPLACE_NAME" }));
    QCOMPARE(m_variables->getEditableVariables()->rowCount(), 0);

    const QAbstractItemModel *statics = m_variables->getStaticVariables();
    QCOMPARE(valueOf(statics, QStringLiteral("WORKPLACE_NAME")), QVariant(QStringLiteral("WP-7")));
    QCOMPARE(valueOf(statics, QStringLiteral("HALVO_SERIAL")), QVariant(QStringLiteral("HV-2024-0042")));
    QCOMPARE(valueOf(statics, QStringLiteral("HOSTNAME")), QVariant(QHostInfo::localHostName()));
    QCOMPARE(statics->index(0, 0).data(SystemVariablesModel::CategoryRole).toInt(), int(DSystemVariables::Static));

    const QHash<int, QByteArray> roles = statics->roleNames();
    // The role numbers are written out rather than taken from the enum, so a shift in the enum
    // shows up here. Qt::UserRole is 256, so the first is one above it.
    QCOMPARE(roles.value(257), QByteArray("name"));
    QCOMPARE(roles.value(258), QByteArray("value"));
    QCOMPARE(roles.value(259), QByteArray("category"));

    // Rows of the model itself, in the order of registration.
    auto *model = qobject_cast<SystemVariablesModel *>(m_variables->getVariables()->sourceModel());
    // The getters return proxies; getItem() belongs to the source model behind them, where row 0
    // is WORKPLACE_NAME and not APP_VERSION.
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 9);
    QCOMPARE(model->getItem(0), QVariantMap({ { "name", "WORKPLACE_NAME" }, { "value", "WP-7" }, { "category", 0 } }));
    const QVariantMap date = model->getItem(6);
    QCOMPARE(date.value("name").toString(), QStringLiteral("DATE"));
    QCOMPARE(date.value("category").toInt(), int(DSystemVariables::Dynamic));
    QVERIFY(!date.value("value").isValid());
    // With nine rows the last index is 8, so 9 is the first one past the end. Indexes outside the
    // range give an empty map.
    QVERIFY(model->getItem(9).isEmpty());
    QVERIFY(model->getItem(-1).isEmpty());
}

void TestSystemVariables::bindingFollowsTheConfiguration()
{
    QSignalSpy refreshed(m_variables, &DSystemVariables::sigVariablesChanged);
    // Listens on the proxy, the object that a view would use, so the change must pass through from
    // the source model.
    QSignalSpy valuesChanged(m_variables->getStaticVariables(), &QAbstractItemModel::dataChanged);

    m_variables->bindConfiguration(m_configuration.get());
    QCOMPARE(refreshed.count(), 1);
    // Only a lower bound, because the number of dataChanged signals for one refresh is left open.
    QVERIFY(valuesChanged.count() >= 1);
    QCOMPARE(valuesChanged.last().at(2).value<QVector<int>>(), QVector<int>({ SystemVariablesModel::ValueRole }));

    // The same configuration again: still one connection, no refresh.
    m_variables->bindConfiguration(m_configuration.get());
    QCOMPARE(refreshed.count(), 1);
    m_configuration->setWorkplaceName(QStringLiteral("WP-8"));
    // A second connection from the repeated bind would have raised this to 3.
    QCOMPARE(refreshed.count(), 2);
    QCOMPARE(
        valueOf(m_variables->getStaticVariables(), QStringLiteral("WORKPLACE_NAME")), QVariant(QStringLiteral("WP-8")));

    // Another configuration replaces the first, whose changes no longer count.
    std::unique_ptr<DBeConfiguration> other
        = makeConfiguration(QStringLiteral("other"), R"({"workplace_name": "WP-9", "production_line_name": "L2"})");
    // A bind to a different object refreshes at once, which takes the count from 2 to 3.
    m_variables->bindConfiguration(other.get());
    QCOMPARE(refreshed.count(), 3);
    QCOMPARE(m_variables->resolve(QStringLiteral("{{WORKPLACE_NAME}}/{{PROD_LINE_NAME}}")), QStringLiteral("WP-9/L2"));
    m_configuration->setWorkplaceName(QStringLiteral("WP-10"));
    // The first configuration is still alive and did change, so the steady count shows that its
    // connection was cut.
    QCOMPARE(refreshed.count(), 3);
    QCOMPARE(
        valueOf(m_variables->getStaticVariables(), QStringLiteral("WORKPLACE_NAME")), QVariant(QStringLiteral("WP-9")));

    // Unbinding drops the names; unbinding again does nothing.
    m_variables->bindConfiguration(nullptr);
    // Dropping the names changes the rows, so the unbind itself counts as a refresh; the second
    // unbind finds nothing bound and adds none.
    QCOMPARE(refreshed.count(), 4);
    QVERIFY(!valueOf(m_variables->getStaticVariables(), QStringLiteral("WORKPLACE_NAME")).isValid());
    m_variables->bindConfiguration(nullptr);
    QCOMPARE(refreshed.count(), 4);
    other->setWorkplaceName(QStringLiteral("WP-11"));
    QCOMPARE(refreshed.count(), 4);

    // A refresh reads sources that changed meanwhile; resolve() reads them at once.
    m_application->serialNumber = QStringLiteral("HV-2024-0043");
    QCOMPARE(m_variables->resolve(QStringLiteral("{{HALVO_SERIAL}}")), QStringLiteral("HV-2024-0043"));
    // The model still shows the serial from the last refresh, since a plain member change sends no
    // signal. The explicit refresh below brings the two into line.
    QCOMPARE(valueOf(m_variables->getStaticVariables(), QStringLiteral("HALVO_SERIAL")),
        QVariant(QStringLiteral("HV-2024-0042")));
    m_variables->refreshStaticValues();
    QCOMPARE(refreshed.count(), 5);
    QCOMPARE(valueOf(m_variables->getStaticVariables(), QStringLiteral("HALVO_SERIAL")),
        QVariant(QStringLiteral("HV-2024-0043")));
}

void TestSystemVariables::listModelsAreReadableAsProperties()
{
    // What the insert-variable menus of QML read: each model through its property.
    FakeApplication application;
    // Declared after its parent on purpose of lifetime: locals are destroyed in reverse, so the
    // child leaves the parent first. In the other order the parent would delete an object on the
    // stack.
    DSystemVariables variables(&application);
    const QList<QPair<const char *, QSortFilterProxyModel *>> models {
        { "variables", variables.getVariables() },
        { "staticVariables", variables.getStaticVariables() },
        { "editableVariables", variables.getEditableVariables() },
    };
    for (const auto &model : models) {
        const QVariant value = variables.property(model.first);
        QVERIFY2(value.isValid(), model.first);
        // Compares addresses: the property must hand out the very model that the getter returns,
        // not another one with equal rows.
        QCOMPARE(value.value<QObject *>(), model.second);
    }
}

// A core application is enough, as the tests use item models and no windows.
QTEST_GUILESS_MAIN(TestSystemVariables)
#include "tst_d_system_variables.moc"
