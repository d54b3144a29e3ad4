#pragma once

#include "http_api_bench.h"
#include "sequencer_bench.h"
#include <test_support/tls/test_certificates.h>

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace HttpApiTest {

/*!
 * A station whose HTTP API serves the folders of a sequencer bench: the
 * real worker with its real routes on a free loopback port, plain HTTP or
 * mutual TLS.
 * One bench serves the whole test program; reset() empties its sequences
 * folder and configures the next station.
 */
class FileRoutesBench
{
public:
    //! Call from initTestCase().
    bool initialise(QString *error);
    //! A new service folder and an empty sequences folder.
    bool reset();

    /*!
     * Starts a station on a fresh port; \a parameters are added to the
     * worker's map (the sequences folder is the bench's). With \a
     * certificates the station asks for mutual TLS with them. Null on failure.
     */
    ResultsServer *startStation(const QVariantMap &parameters = {},
                                const StationTest::TestCertificates *certificates = nullptr);
    quint16 stationPort() const { return m_port; }
    void stopStation() { m_station.reset(); }

    ServiceBench &services() { return m_services; }
    StationTest::SequencerBench &sequencer() { return *m_sequencer; }
    QString sequencesPath() const { return m_sequencer->sequencesPath(); }
    //! Writes a one-step ".seq" archive of that id, version and name (status "V"); its file name.
    QString writeSequence(const QString &sequenceId, int version, const QString &name) const;

    //! The entries of \a folder, sorted, folders with a trailing "/".
    static QStringList entries(const QString &folder);
    static QByteArray readFile(const QString &path);
    static bool writeFile(const QString &path, const QByteArray &bytes);

private:
    ServiceBench m_services;
    std::unique_ptr<StationTest::SequencerBench> m_sequencer;
    std::unique_ptr<ResultsServer> m_station;
    quint16 m_port = 0;
};

//! A file download's exact bytes: the headers in the order the worker writes them.
QByteArray fileReply(const QByteArray &fileName, const QByteArray &bytes, const QByteArray &extraHeaders = {});
//! An exact request: \a headers are whole lines; Content-Length is added when there is a body.
QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &headers = {},
                   const QByteArray &body = {});

} // namespace HttpApiTest
