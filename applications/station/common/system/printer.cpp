/*
 * Keeps a printer's settings and converts its page size between stored dots and the millimetres
 * shown to the user. Each setter compares first and emits sigPrinterChanged() only on a real
 * change. The address constructor and setAddress() derive protocol and domain through
 * splitAddress(). Both page size conversions need the resolution, so a width or height can be set
 * only once it is above 0.
 */
#include <station/common/system/printer.h>

#include <QStringList>

#include <cmath>

const QString Printer::DefaultTracking = QStringLiteral("Web");

namespace {

constexpr double c_millimetresPerInch = 25.4;
constexpr double c_inchesPerMetre = 39.37007874;

struct AddressParts
{
    QString protocol;
    QString domain;
};

// "socket://10.0.0.5" is the protocol "socket" and the domain "//10.0.0.5";
// an address without ":" has neither.
AddressParts splitAddress(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return {};
    return { parts.at(0), parts.at(1) };
}

} // namespace

Printer::Printer(const QString &name, const QString &address, int port, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_address(address)
    , m_port(port)
{
    const AddressParts parts = splitAddress(address);
    m_protocol = parts.protocol;
    m_domain = parts.domain;
}

// A missing key reads as 0, false or an empty text, so an absent port becomes 0, not the member's
// default 9100, and location() then gives the address alone. The protocol is taken as stored, not
// derived from the address.
Printer::Printer(const QJsonObject &json, QObject *parent)
    : QObject(parent)
    , m_name(json.value(QStringLiteral("name")).toString())
    , m_address(json.value(QStringLiteral("address")).toString())
    , m_width(json.value(QStringLiteral("width")).toInt())
    , m_height(json.value(QStringLiteral("height")).toInt())
    , m_dpi(json.value(QStringLiteral("dpi")).toInt())
    , m_port(json.value(QStringLiteral("port")).toInt())
    , m_isRaw(json.value(QStringLiteral("isRaw")).toBool())
    , m_tracking(json.value(QStringLiteral("tracking")).toString())
    , m_protocol(json.value(QStringLiteral("protocol")).toString())
{
    if (m_tracking.isEmpty())
        m_tracking = DefaultTracking;
}

Printer::~Printer() = default;

void Printer::registerClass()
{
    static const bool registered = [] {
        qmlRegisterUncreatableType<OLM_Printer>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "ListModel_Printer", QStringLiteral("interface"));
        qmlRegisterUncreatableType<Printer>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "Printer", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

QString Printer::location() const
{
    return m_port > 0 ? m_address + QLatin1Char(':') + QString::number(m_port) : m_address;
}

int Printer::millimetresFromDots(int dots) const
{
    if (dots <= 0 || m_dpi <= 0)
        return 0;
    // Dividing as double keeps the fraction of an inch: 799 dots at 203 dpi are 99.97 mm, returned
    // as 100.
    return int(std::lround(double(dots) / m_dpi * c_millimetresPerInch));
}

int Printer::dotsFromMillimetres(int millimetres) const
{
    // The fraction of a dot is cut off: 100 mm at 203 dpi is 799.2 dots, stored as 799.
    return int(millimetres / 1000.0 * c_inchesPerMetre * m_dpi);
}

int Printer::getWidth() const { return millimetresFromDots(m_width); }
int Printer::getHeight() const { return millimetresFromDots(m_height); }

void Printer::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT sigPrinterChanged();
}

void Printer::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    // The protocol and the domain are read from the address; a new
    // address must not leave the old protocol behind in the stored form.
    const AddressParts parts = splitAddress(address);
    m_protocol = parts.protocol;
    m_domain = parts.domain;
    Q_EMIT sigPrinterChanged();
}

void Printer::setPort(int port)
{
    if (port == m_port)
        return;
    m_port = port;
    Q_EMIT sigPrinterChanged();
}

// The stored dots stay as they are, so the millimetres change: 800 dots read as 102 mm at 200 dpi
// but 51 mm at 400. Set the resolution before the width and height.
void Printer::setDpi(int dpi)
{
    if (dpi == m_dpi)
        return;
    m_dpi = dpi;
    Q_EMIT sigPrinterChanged();
}

void Printer::setTracking(const QString &tracking)
{
    if (tracking == m_tracking)
        return;
    m_tracking = tracking;
    Q_EMIT sigPrinterChanged();
}

void Printer::setQueueState(const QString &state, const QString &reason)
{
    if (state == m_queueState && reason == m_queueReason)
        return;
    m_queueState = state;
    m_queueReason = reason;
    Q_EMIT sigPrinterChanged();
}

void Printer::setWidth(int millimetres) { setDots(m_width, millimetres); }
void Printer::setHeight(int millimetres) { setDots(m_height, millimetres); }

// The reference is to m_width or m_height, changed in place. The comparison is in dots, so a size
// that maps to the stored dots emits nothing.
void Printer::setDots(int &dots, int millimetres)
{
    if (millimetres <= 0 || m_dpi <= 0)
        return;
    const int newDots = dotsFromMillimetres(millimetres);
    if (newDots == dots)
        return;
    dots = newDots;
    Q_EMIT sigPrinterChanged();
}

// Width and height are written in dots, as the JSON constructor reads them; the domain and the
// queue's state are left out.
QJsonObject Printer::toJson() const
{
    return {
        { QStringLiteral("name"), m_name },
        { QStringLiteral("address"), m_address },
        { QStringLiteral("port"), m_port },
        { QStringLiteral("isRaw"), m_isRaw },
        { QStringLiteral("width"), m_width },
        { QStringLiteral("height"), m_height },
        { QStringLiteral("dpi"), m_dpi },
        { QStringLiteral("protocol"), m_protocol },
        { QStringLiteral("tracking"), m_tracking },
    };
}
