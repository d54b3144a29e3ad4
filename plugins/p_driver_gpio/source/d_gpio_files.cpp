/*
 * Turns a base folder and a pin into the paths of the GPIO tree, and levels into file text and
 * back. The path builders only join strings and check neither base nor pin, so a pin has to come
 * through checkedRegister() first. Nothing is kept between calls but the compiled digit pattern.
 */
#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QFile>
#include <QRegularExpression>

namespace GpioDriver {

namespace {

const QString c_basePathKey = QStringLiteral("internalGpioBasePath");

} // namespace

QString DGpioFiles::basePath()
{
    return PreConfiguration::getData(c_basePathKey).toString();
}

QString DGpioFiles::checkedRegister(const QString &channel, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (digits.match(text).hasMatch())
        return text;
    D_STATIC_LOG(critical) << "ERROR: GPIO channel" << channel << "has no usable register: it must be a pin number,"
                           << "not" << text;
    return QString();
}

QString DGpioFiles::exportPath(const QString &base)
{
    return base + QStringLiteral("/export");
}

QString DGpioFiles::directionPath(const QString &base, const QString &pin)
{
    return base + QStringLiteral("/gpio") + pin + QStringLiteral("/direction");
}

QString DGpioFiles::valuePath(const QString &base, const QString &pin)
{
    return base + QStringLiteral("/gpio") + pin + QStringLiteral("/value");
}

QString DGpioFiles::edgePath(const QString &base, const QString &pin)
{
    return base + QStringLiteral("/gpio") + pin + QStringLiteral("/edge");
}

DGpioFiles::WriteOutcome DGpioFiles::writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Without Unbuffered, write() would count the bytes as taken and a refusal would surface only
    // in the flush at close(), whose result is not looked at.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WriteOutcome::NotOpened;
    const qint64 written = file.write(text);
    file.close();
    if (written < 0)
        return WriteOutcome::Refused;
    return written == text.size() ? WriteOutcome::Written : WriteOutcome::Short;
}

QByteArray DGpioFiles::levelText(bool high)
{
    return high ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

bool DGpioFiles::levelFrom(const QByteArray &content, bool inverted)
{
    const int end = content.indexOf('\0');
    const QByteArray text = end < 0 ? content : content.left(end);
    bool ok = false;
    // With inverted false, "1" and a line feed trim to 1 and give high, while "0", "2" and an
    // empty text give low. With inverted true each result flips, so unreadable text then gives
    // true.
    const int number = QString::fromLatin1(text).trimmed().toInt(&ok, 10);
    const bool high = ok && number == 1;
    return high != inverted;
}

} // namespace GpioDriver
