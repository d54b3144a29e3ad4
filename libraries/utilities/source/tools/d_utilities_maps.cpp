#include <utilities/tools/d_utilities_maps.h>

#include <utilities/logging/d_utilities_log.h>

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace {

constexpr QChar c_keySeparator(0x00A4);

} // namespace

quint16 checksum(const QByteArray &data)
{
    return qChecksum(data.constData(), uint(data.size()), Qt::ChecksumIso3309);
}

QString joinToKey(const QVariant &elements)
{
    const QStringList list = elements.toStringList();
    if (!list.isEmpty())
        return list.join(c_keySeparator);
    const QString text = elements.toString();
    if (text.isEmpty())
        D_STATIC_LOG(critical) << "ERROR: invalid elements parameter:" << elements;
    return text;
}

QVariant splitFromKey(const QString &key)
{
    return QVariant(key.split(c_keySeparator, Qt::KeepEmptyParts, Qt::CaseSensitive));
}

QVariantMap addToMap(QMap<QString, QVariant> &map, const QString &key, const QVariant &value, bool replace)
{
    QString freeKey = key;
    if (!replace) {
        for (int number = 1; map.contains(freeKey); ++number)
            freeKey = key + QString::number(number);
    }
    map.insert(freeKey, value);
    return map;
}

QVariantMap setDefaultToMap(QMap<QString, QVariant> &map, const QMap<QString, QVariant> &defaults)
{
    for (auto entry = defaults.constBegin(); entry != defaults.constEnd(); ++entry) {
        if (!map.contains(entry.key()))
            map.insert(entry.key(), entry.value());
    }
    return map;
}

QVariantMap mergeMap(QMap<QString, QVariant> &map, const QMap<QString, QVariant> &other, bool replace)
{
    for (auto entry = other.constBegin(); entry != other.constEnd(); ++entry)
        addToMap(map, entry.key(), entry.value(), replace);
    return map;
}

bool waitForEvent(
    const QObject *sender, const QString &signal, const QObject *receiver, const QString &slot, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);

    QObject::connect(sender, signal.toLatin1().constData(), &loop, SLOT(quit()));
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop goes when this function returns, which tells the receiver
    // that the wait is over however it ended.
    QObject::connect(&loop, SIGNAL(destroyed(QObject *)), receiver, slot.toLatin1().constData());

    // A negative interval would never start the timer and the wait would never end.
    timer.start(qMax(0, timeoutMs));
    loop.exec();
    return timer.isActive();
}
