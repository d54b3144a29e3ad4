#pragma once

#include <QString>

namespace StationTest {

class WindowDriver;

/*!
 * Opens the page of \a serviceId on the configuration's Services tab of
 * the station's window, as a technician does; \a page is the page's object
 * name. False, with the driver's lastError(), when it did not show.
 */
bool openServicePage(WindowDriver &window, const QString &serviceId, const QString &page);

} // namespace StationTest
