/*
 * Runs the Python peer as a child process and learns its port from the "PORT" line it prints, so
 * start() must succeed before url() gives a usable address. The child lives no longer than this
 * object.
 */
#include "python_http_peer.h"

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QRegularExpression>

namespace CommTest {

PythonHttpPeer::~PythonHttpPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(StationTest::c_eventuallyMs);
    }
}

bool PythonHttpPeer::start(const Options &options)
{
    QStringList arguments { StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/http_peer.py")) };
    if (!options.root.isEmpty())
        arguments << QStringLiteral("--root") << options.root;
    // The key is passed along with a certificate alone; without one the peer speaks plain HTTP and
    // the key is ignored.
    if (!options.certificate.isEmpty())
        arguments << QStringLiteral("--cert") << options.certificate << QStringLiteral("--key") << options.key;
    if (!options.clientCa.isEmpty())
        arguments << QStringLiteral("--client-ca") << options.clientCa;
    m_https = !options.certificate.isEmpty();
    // Its complaints go straight to the test's output, so that a full pipe
    // never stalls the peer.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), arguments);

    QByteArray output;
    static const QRegularExpression portLine(QStringLiteral("^PORT (\\d+)$"), QRegularExpression::MultilineOption);
    const bool listening = StationTest::waitUntil([&] {
        // Output is gathered across polls, since the port line may come in a later read than other
        // text.
        output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = portLine.match(QString::fromLatin1(output));
        if (match.hasMatch())
            m_port = match.captured(1).toUShort();
        // A process that has ended stops the wait early; the port is then still 0, which the check
        // below reports as a failure.
        return m_port != 0 || m_process.state() == QProcess::NotRunning;
    });
    if (!listening || m_port == 0) {
        m_error = QStringLiteral("python3 http peer did not start: %1").arg(m_process.errorString());
        return false;
    }
    return true;
}

QUrl PythonHttpPeer::url(const QString &path, const QString &host) const
{
    // The path goes in last, so that an escape such as "%20" in it is not taken for a place marker
    // by a later arg().
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(m_https ? QStringLiteral("https") : QStringLiteral("http"), host)
                    .arg(m_port)
                    .arg(path));
}

} // namespace CommTest
