#include <station/configuration/tests/configuration_page_fixture.h>

// Shows that the fixture brings up a page of the configuration folder.
class TestConfigurationFixture : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startStation(); }
    void cleanupTestCase() { stopStation(); }
    void servicesPageShows()
    {
        QQuickItem *page = showPage(QStringLiteral("ConfigurationServices.qml"));
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("ConfigurationServices"));
        closePage();
    }
};

QTEST_MAIN(TestConfigurationFixture)
#include "tst_configuration_fixture.moc"
