// A program with one HTTP client whose request names a host, run by
// tst_http_client_exit on a network whose name server never answers:
//
//   http_client_exit_probe <url> quit|abort|timeout
//
// "quit" ends the program while the name is still being looked up, "abort"
// cancels the request first, "timeout" gives it 300 ms. It prints "pending"
// once the request has been waiting 300 ms, each report as "report: <text>",
// then "ending", and returns 0 from main().
#include <comm/d_http_client.h>

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    const QString mode = arguments.at(2);

    DHttpClient client;
    QObject::connect(&client, &DHttpClient::errorOccurred, [](const QString &error) { say("report: " + error); });
    QObject::connect(&client, &DHttpClient::requestFinished,
        [](int status, const QVariantMap &) { say("report: status " + QString::number(status)); });
    if (mode == QLatin1String("timeout"))
        client.setTimeout(300);
    client.get(QUrl(arguments.at(1)));

    QTimer::singleShot(mode == QLatin1String("timeout") ? 1000 : 300, &application, [&] {
        say(QStringLiteral("pending"));
        if (mode == QLatin1String("abort"))
            client.abort();
        say(QStringLiteral("ending"));
        application.quit();
    });
    return application.exec();
}
