#include "service_pages.h"

#include "window_driver.h"

#include <test_support/wait_helpers.h>

namespace StationTest {

bool openServicePage(WindowDriver &window, const QString &serviceId, const QString &page)
{
    if (!window.click(QStringLiteral("configButton")))
        return false;
    // The screen slides in: a click lands once it stands.
    const auto clickUntilShown = [&](const QString &name, const QString &shown) {
        return waitUntil([&] { return window.click(name) && window.waitForItem(shown, QString(), 500); });
    };
    return clickUntilShown(QStringLiteral("configurationTab_services"), QStringLiteral("ConfigurationServices"))
        && clickUntilShown(QStringLiteral("serviceTab_") + serviceId, page);
}

} // namespace StationTest
