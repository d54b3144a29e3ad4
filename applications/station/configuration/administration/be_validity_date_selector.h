#pragma once

#include <QDate>
#include <QObject>
#include <QString>

/*!
 * The back-end of the validity date field (QML type "BeValidityDateSelector"
 * of the module "App" 1.0): a date that may also be "permanent".
 *
 * It holds an ISO 8601 date text ("yyyy-MM-dd") and a permanent flag; a new
 * selector is permanent with an empty text. Making it permanent by an
 * invalid date text keeps the stored text, so that clearing the flag later
 * brings the previous date back; making it permanent through isPermanent
 * forgets the text. Every change is announced by dateChanged().
 */
class BeValidityDateSelector : public QObject
{
    Q_OBJECT
    //! Empty while permanent, else the ISO date text.
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY dateChanged)
    //! The stored date, or today when none is stored.
    Q_PROPERTY(QDate validityDate READ validityDate WRITE setValidityDate NOTIFY dateChanged)
    Q_PROPERTY(bool isPermanent READ isPermanent WRITE setPermanent NOTIFY dateChanged)
    //! The "permanent" text, or the date in the configured date format.
    Q_PROPERTY(QString displayedDate READ displayedDate NOTIFY dateChanged)

public:
    explicit BeValidityDateSelector(QObject *parent = nullptr);

    static void registerClass();

    QString date() const;
    //! An invalid text (an empty one included) makes the selector permanent and keeps the stored text.
    void setDate(const QString &text);
    QDate validityDate() const;
    //! An invalid date changes nothing.
    void setValidityDate(const QDate &date);
    bool isPermanent() const { return m_permanent; }
    void setPermanent(bool permanent);
    QString displayedDate() const;

Q_SIGNALS:
    void dateChanged();

private:
    QString m_date;
    bool m_permanent = true;
};
