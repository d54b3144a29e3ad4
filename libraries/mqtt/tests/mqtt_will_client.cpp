// A station client in a process of its own, so that a test can end it
// abruptly: it connects with a last will and says "ready" on standard
// output once the broker accepted it, then runs until it is killed.
//
// Usage: mqtt_will_client <port> <will topic> <will payload>

#include <mqtt/d_mqtt_client.h>

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: mqtt_will_client <port> <will topic> <will payload>\n");
        return 2;
    }

    DMqttClient client;
    client.setConnectionConfig(
        QStringLiteral("127.0.0.1"), arguments.at(1).toUShort(), QStringLiteral("will-client"), QString(), QString());
    client.setLastWillAndTestament(arguments.at(2), arguments.at(3).toUtf8(), 1, false);
    QObject::connect(&client, &DMqttClient::connected, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    QObject::connect(&client, &DMqttClient::errorOccurred,
        [](const QString &error) { std::fprintf(stderr, "%s\n", qPrintable(error)); });
    client.connectToHost();
    return application.exec();
}
