#include <station/common/station_default_texts.h>

#include <QHash>
#include <QQmlEngine>

namespace {

//! The default texts, as stored, to their identifiers in the station's texts.
const QHash<QString, const char *> &defaultTexts()
{
    static const QHash<QString, const char *> texts {
        //% "Default line"
        { QStringLiteral("Default line"), QT_TRID_NOOP("StationDefault_Default_line") },
        //% "Part missing"
        { QStringLiteral("Part missing"), QT_TRID_NOOP("StationDefault_Part_missing") },
        //% "Defective thread"
        { QStringLiteral("Defective thread"), QT_TRID_NOOP("StationDefault_Defective_thread") },
        //% "Manually done"
        { QStringLiteral("Manually done"), QT_TRID_NOOP("StationDefault_Manually_done") },
        //% "Other"
        { QStringLiteral("Other"), QT_TRID_NOOP("StationDefault_Other") },
        //% "Workplace Proto 1"
        { QStringLiteral("Workplace Proto 1"), QT_TRID_NOOP("StationDefault_Workplace_Proto_1") },
        //% "I/O"
        { QStringLiteral("I/O"), QT_TRID_NOOP("StationDefault_I_O") },
        //% "Halvo Corvel I/O"
        { QStringLiteral("Halvo Corvel I/O"), QT_TRID_NOOP("StationDefault_Halvo_Corvel_I_O") },
    };
    return texts;
}

} // namespace

namespace StationDefaultTexts {

QString shown(const QString &stored)
{
    const auto text = defaultTexts().constFind(stored);
    if (text == defaultTexts().constEnd())
        return stored;
    // Without the station's texts the identifier comes back: the stored text is shown then.
    const QString translated = qtTrId(*text);
    return translated == QLatin1String(*text) ? stored : translated;
}

bool isDefault(const QString &stored)
{
    return defaultTexts().contains(stored);
}

} // namespace StationDefaultTexts

void StationDefaultTextsQml::registerQmlSingleton()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<StationDefaultTextsQml>("App", 1, 0, "DefaultTexts", &StationDefaultTextsQml::create);
        return true;
    }();
    Q_UNUSED(registered)
}

QObject *StationDefaultTextsQml::create(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    Q_UNUSED(engine)
    Q_UNUSED(scriptEngine)
    return new StationDefaultTextsQml;
}
