/*
 * Keeps a date text and a permanent flag for a date field, and derives the texts and the QDate the
 * field shows from these two. The setters differ in how they treat the stored text, while
 * dateChanged() serves as the common signal for all the properties.
 */
#include <station/configuration/administration/be_validity_date_selector.h>

#include <configuration/d_be_configuration.h>
#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>

BeValidityDateSelector::BeValidityDateSelector(QObject *parent)
    : QObject(parent)
{
}

void BeValidityDateSelector::registerClass()
{
    static const bool registered = [] {
        qmlRegisterType<BeValidityDateSelector>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeValidityDateSelector");
        return true;
    }();
    Q_UNUSED(registered)
}

QString BeValidityDateSelector::date() const
{
    return m_permanent ? QString() : m_date;
}

void BeValidityDateSelector::setDate(const QString &text)
{
    if (text == m_date)
        return;
    // Impossible days fail as well as malformed text: "2024-02-30" sets the flag and leaves the
    // stored text alone.
    if (QDate::fromString(text, Qt::ISODate).isValid()) {
        m_date = text;
        m_permanent = false;
    } else {
        m_permanent = true;
    }
    Q_EMIT dateChanged();
}

QDate BeValidityDateSelector::validityDate() const
{
    // The flag is not consulted, so a date kept behind a permanent state is still returned.
    const QDate date = QDate::fromString(m_date, Qt::ISODate);
    return date.isValid() ? date : QDate::currentDate();
}

void BeValidityDateSelector::setValidityDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_date = date.toString(Qt::ISODate);
    m_permanent = false;
    Q_EMIT dateChanged();
}

void BeValidityDateSelector::setPermanent(bool permanent)
{
    if (permanent == m_permanent)
        return;
    m_permanent = permanent;
    // Clearing happens in this direction alone; withdrawing the flag leaves the text as it stands.
    if (permanent)
        m_date.clear();
    Q_EMIT dateChanged();
}

QString BeValidityDateSelector::displayedDate() const
{
    if (m_permanent)
        //% "Permanent"
        return qtTrId("BeValidityDateSelector_Permanent");
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    // Without a configuration the ISO text is shown unformatted.
    return configuration ? configuration->dateToString(QDate::fromString(m_date, Qt::ISODate)) : m_date;
}
