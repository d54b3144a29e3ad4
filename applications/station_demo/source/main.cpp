// station_demo: the demo station, from one command. Prepares the demo's own
// station folder on its first use, starts the controller simulator on it,
// then the station program; ends when the station ends, and stops the
// simulator then.
//
//   station_demo [--folder <path>] [--port <n>] [--language <code>] [station arguments…]
//
// The folder is "<data home>/stationapp-demo" by default; --port chooses
// the simulator's port when the folder is prepared (5020 by default), and
// --language the language the station is made in then ("en_GB" by
// default, or "fr_FR").
// Every other argument goes to the station program. Ctrl+C and SIGTERM end
// the station first (its clean shutdown), then the simulator. Exit status:
// the station's; 1 when the demo could not be prepared or started, 2 on a
// wrong command line.
#include "demo_station_folder.h"
#include "demo_supervisor.h"
#include "demo_texts.h"

#include <utilities/logging/d_utilities_log.h>
#include <station/shell/quit_signal_watcher.h>

#include <QGuiApplication>

#include <vector>

namespace {

using StationDemo::DemoStationFolder;
using StationDemo::DemoSupervisor;
using StationDemo::DemoTexts;

struct Options
{
    QString folder = DemoStationFolder::defaultRoot();
    quint16 port = 0;
    QString language;
    QStringList stationArguments;
    bool valid = true;
};

//! "--name value" or "--name=value" at \a index; advances \a index past it.
bool takeValue(const QStringList &arguments, int &index, const QString &name, QString *value)
{
    const QString &argument = arguments.at(index);
    if (argument.startsWith(name + QLatin1Char('='))) {
        *value = argument.mid(name.size() + 1);
        return true;
    }
    if (argument == name && index + 1 < arguments.size()) {
        *value = arguments.at(++index);
        return true;
    }
    return false;
}

Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (int i = 0; i < arguments.size(); ++i) {
        QString value;
        if (takeValue(arguments, i, QStringLiteral("--folder"), &value)) {
            options.folder = value;
        } else if (takeValue(arguments, i, QStringLiteral("--port"), &value)) {
            bool valid = false;
            const uint port = value.toUInt(&valid);
            options.valid = options.valid && valid && port > 0 && port <= 65535;
            options.port = quint16(port);
        } else if (takeValue(arguments, i, QStringLiteral("--language"), &value)) {
            options.valid = options.valid && !value.isEmpty();
            options.language = value;
        } else {
            options.stationArguments.append(arguments.at(i));
        }
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    // The demo shows nothing itself, but preparing its sequence measures the
    // drawing, which takes fonts: a graphical application on the offscreen
    // platform, whatever display the station gets.
    std::vector<char *> arguments(argv, argv + argc);
    char platformOption[] = "-platform";
    char platform[] = "offscreen";
    arguments.push_back(platformOption);
    arguments.push_back(platform);
    int argumentCount = int(arguments.size());
    arguments.push_back(nullptr);
    QGuiApplication application(argumentCount, arguments.data());
    QCoreApplication::setApplicationName(QStringLiteral("station_demo"));
    const Options options = parseOptions(QCoreApplication::arguments().mid(1));
    if (!options.valid || options.folder.isEmpty()) {
        D_PLAIN_LOG(critical) << "usage: station_demo [--folder <path>] [--port <n>] [--language <code>] [station arguments…]";
        return 2;
    }

    DemoStationFolder folder(options.folder);
    if (!folder.isPrepared()) {
        const quint16 port = options.port ? options.port : DemoStationFolder::c_defaultControllerPort;
        if (!options.language.isEmpty())
            folder.setLanguage(options.language);
        D_PLAIN_LOG(info) << qUtf8Printable(QStringLiteral("station_demo: preparing the demo station in %1 (%2)")
                                                .arg(folder.root(), folder.language()));
        // Its names in the station's words of that language.
        DemoTexts texts;
        QString error;
        if (!texts.install(folder.language(), &error) || !folder.prepare(port, &error)) {
            D_PLAIN_LOG(critical) << qUtf8Printable(QStringLiteral("station_demo: cannot prepare %1: %2").arg(folder.root(), error));
            return 1;
        }
    } else {
        if (options.port && options.port != folder.controllerPort())
            D_PLAIN_LOG(warning) << qUtf8Printable(
                QStringLiteral("station_demo: %1 was prepared for port %2; remove the folder to choose another")
                    .arg(folder.root())
                    .arg(folder.controllerPort()));
        if (!options.language.isEmpty() && options.language != folder.preparedLanguage())
            D_PLAIN_LOG(warning) << qUtf8Printable(
                QStringLiteral("station_demo: %1 was prepared in %2; remove the folder to choose another language")
                    .arg(folder.root(), folder.preparedLanguage()));
    }
    D_PLAIN_LOG(info) << qUtf8Printable(QStringLiteral(
        "station_demo: log in as %1 (operator) or %2 (administrator); see %3/README.txt")
                                            .arg(DemoStationFolder::c_operatorNumber, DemoStationFolder::c_administratorName,
                                                folder.root()));

    DemoSupervisor supervisor(folder, QCoreApplication::applicationDirPath(), options.stationArguments);
    QuitSignalWatcher quitSignals;
    QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, &supervisor, &DemoSupervisor::quit);
    QObject::connect(&supervisor, &DemoSupervisor::finished, &application, &QCoreApplication::exit);
    QString error;
    if (!supervisor.start(&error)) {
        D_PLAIN_LOG(critical) << qUtf8Printable(QStringLiteral("station_demo: %1").arg(error));
        return 1;
    }
    return application.exec();
}
