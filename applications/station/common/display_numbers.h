#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

/*!
 * \file
 * Numbers as the station's language writes them on its screens: "4,50" on
 * a French station, "4.50" on an English one.
 *
 * The station keeps, logs and sends every number with a decimal point: the
 * results, the CSV files, the MQTT messages and the API carry them so, and
 * so do the texts that steps and tools build from their values (an
 * action's line "Prog 1 - C 4.5 Nm - A 90°", a preset's torque "4.50").
 * Such a text is written in the station's language only where a person
 * reads it, through these functions; what is kept or sent never changes.
 */
namespace DisplayNumbers {

//! The locale of the station's current language, without group separators.
QLocale locale();

/*!
 * \a value in the station's language: with \a decimals decimals, or in its
 * shortest form when \a decimals is negative.
 */
QString number(double value, int decimals = -1);

/*!
 * \a text with each decimal number written with the station's decimal mark.
 * A decimal number stands alone: digits, a point and digits, with neither a
 * letter, a digit or a point before it nor a point or a digit after it, so
 * that addresses ("127.0.0.1"), versions ("1.2.3", "v1.2") and names keep
 * their points.
 */
QString text(const QString &text);

} // namespace DisplayNumbers

/*!
 * DisplayNumbers for the screens: the singleton "Numbers" of the module
 * "App" 1.0. `Numbers.text(action.displayInfo)` shows a recorded text,
 * `Numbers.number(value, 2)` a value.
 */
class DisplayNumbersQml : public QObject
{
    Q_OBJECT

    //! The decimal mark of the station's language.
    Q_PROPERTY(QString decimalPoint READ decimalPoint CONSTANT)
    //! The station's language for Qt.locale(): "fr_FR". A language change restarts the station.
    Q_PROPERTY(QString localeName READ localeName CONSTANT)

public:
    using QObject::QObject;

    QString decimalPoint() const;
    QString localeName() const;
    Q_INVOKABLE QString text(const QString &text) const { return DisplayNumbers::text(text); }
    Q_INVOKABLE QString number(double value, int decimals = -1) const { return DisplayNumbers::number(value, decimals); }

    //! Registers the singleton, once per process.
    static void registerQmlSingleton();

private:
    static QObject *create(QQmlEngine *engine, QJSEngine *scriptEngine);
};
