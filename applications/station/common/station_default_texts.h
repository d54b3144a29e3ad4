#pragma once

#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

/*!
 * \file
 * The texts the station writes for itself at its first start, in English
 * as its delivered configuration and element file hold them: the default
 * production line ("Default line"), the choices of the skip and rework
 * comments ("Part missing", "Defective thread", "Manually done", "Other")
 * and the names of the default elements ("Workplace Proto 1", "I/O",
 * "Halvo Corvel I/O").
 *
 * They stay stored as they are: the files, the results, the reports' data
 * and every peer keep them in English. Where a person reads one of them, it
 * is shown through the station's texts, in the station's language; a text
 * someone wrote is shown as written.
 */
namespace StationDefaultTexts {

//! \a stored as the screens show it: its translation when it is one of the station's default texts.
QString shown(const QString &stored);

//! Whether \a stored is one of the station's default texts.
bool isDefault(const QString &stored);

} // namespace StationDefaultTexts

/*!
 * StationDefaultTexts for the screens: the singleton "DefaultTexts" of the
 * module "App" 1.0, `DefaultTexts.shown(beConfig.prodLineName)`.
 */
class StationDefaultTextsQml : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QString shown(const QString &stored) const { return StationDefaultTexts::shown(stored); }
    Q_INVOKABLE bool isDefault(const QString &stored) const { return StationDefaultTexts::isDefault(stored); }

    //! Registers the singleton, once per process.
    static void registerQmlSingleton();

private:
    static QObject *create(QQmlEngine *engine, QJSEngine *scriptEngine);
};
