#pragma once

#include "infoserver_global.h"

#include <QString>
#include <QtGlobal>

/*!
 * The station settings of the information server's HTTP API, provisioned
 * with each station and read once per process, at the first use.
 *
 * They live in the INI file fileName() (QSettings' system scope:
 * "/etc/xdg/station/information_server.ini" on Debian):
 *
 * \code
 * [informationServer]
 * maxRequestBodySize=268435456   ; bytes a request may announce in "Content-Length"
 * requestIdleTimeoutMs=30000     ; how long a connection may stay silent before its request is complete
 * \endcode
 *
 * Both bound what one peer can hold of the station: memory for a request
 * (a larger announced body is refused before it is read) and a socket (a
 * connection that neither completes a request nor takes its reply within
 * the time is dropped). A missing file or key, or a value that is not a
 * positive number, gives the default. The header block of a request is
 * bounded by c_maxHeaderBlockSize, which is not a setting.
 */
class INFOSERVER_EXPORT InformationServerSettings
{
public:
    static const QString c_group;
    static const QString c_keyMaxRequestBodySize;
    static const QString c_keyRequestIdleTimeoutMs;

    //! Sequence archives carry their media, so a body may be large.
    static constexpr qint64 c_defaultMaxRequestBodySize = qint64(256) * 1024 * 1024;
    static constexpr int c_defaultRequestIdleTimeoutMs = 30000;
    //! The request line and header lines together, with their separator.
    static constexpr int c_maxHeaderBlockSize = 64 * 1024;

    InformationServerSettings() = default;

    //! The station file of the running program.
    static QString fileName();
    //! Reads the settings of the INI file \a filePath; a missing file or key gives the defaults.
    static InformationServerSettings readFile(const QString &filePath);
    //! The station's settings: the station file, read at the first call (thread-safe).
    static InformationServerSettings station();
    //! Replaces the station's settings for the rest of the process; for tests. Servers made later use them.
    static void overrideStation(const InformationServerSettings &settings);

    qint64 maxRequestBodySize() const { return m_maxRequestBodySize; }
    //! Values of 0 or less are ignored.
    void setMaxRequestBodySize(qint64 bytes);
    int requestIdleTimeoutMs() const { return m_requestIdleTimeoutMs; }
    //! Values of 0 or less are ignored.
    void setRequestIdleTimeoutMs(int milliseconds);

private:
    qint64 m_maxRequestBodySize = c_defaultMaxRequestBodySize;
    int m_requestIdleTimeoutMs = c_defaultRequestIdleTimeoutMs;
};
