#pragma once

#include <information_server/infoserver_global.h>

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

/*!
 * What one peer, and all of them together, may take of the station through
 * the information server's two ports: the limits of the HTTP API and of
 * the status registers.
 *
 * Each limit has a default; a station changes it in the INI file
 * fileName() (QSettings' system scope: "/etc/xdg/station/information_server.ini"
 * on Debian), read once per process at the first use, or in the section
 * "informationServer" of its system configuration ("config_system.json"),
 * which the application hands to the information server as its parameter
 * "limits" and which wins over the file:
 *
 * \code
 * [informationServer]
 * maxRequestBodySize=268435456   ; bytes an upload of a sequence may announce in "Content-Length"
 * maxElementsBodySize=16777216   ; bytes an upload of an element file may announce
 * maxCommandBodySize=65536       ; bytes any other request may announce
 * maxConcurrentUploads=2         ; requests with a body above maxCommandBodySize read at a time
 * requestIdleTimeoutMs=30000     ; how long a connection may stay silent before its request is complete
 * requestTimeoutMs=120000        ; how long a whole request may take, from its connection to its reply
 * maxApiConnections=32           ; connections the HTTP API serves at a time
 * handshakeTimeoutMs=10000       ; how long a TLS handshake of the HTTP API may take
 * handshakeReplacementAgeMs=250  ; from when a handshake gives its place to a waiting connection
 * tlsHelloTimeoutMs=1000         ; how long a TLS peer of the HTTP API may stay silent before its handshake
 * maxModbusConnections=16        ; clients the status registers serve at a time
 * modbusIdleTimeoutMs=60000      ; how long a client of the registers may send no request
 * modbusMaxUnsentBytes=65536     ; answers a client of the registers may leave unread
 * modbusUnsentTimeoutMs=10000    ; how long a client may stay above that before it is dropped
 * maxUnsentReplyBytes=65536      ; reply bytes an API connection may leave unread before more of its file is read
 * warningBurst=10                ; warnings of one kind about one peer address written per window
 * warningWindowMs=10000          ; that window; further ones are counted, and told with the next one
 * listenBacklog=256              ; connections the system queues on the API port while the API is full
 * apiReplacementAgeMs=250        ; how long an API connection keeps its place for sure at the connection limit
 * listenRetryMs=5000             ; how long a port that could not be opened waits before it is tried again
 * maxJsonBodySize=1048576        ; bytes a JSON body may announce on any route, an upload's included
 * \endcode
 *
 * (in "config_system.json": "informationServer": {"requestTimeoutMs": 5000, …}).
 *
 * The body limits bound the memory one request takes: a larger announced
 * body is refused with 413 as soon as the header block is read, before a
 * byte of the body is awaited. The time limits bound how long a peer holds
 * a socket: a connection that stays silent for the idle time, or whose
 * request and reply take longer than the request time, is dropped. At the
 * connection limits a new connection takes the place of the one that has
 * waited longest for its request, not counting a request that has come and
 * waits unread (HTTP), or been silent longest (Modbus),
 * once that one has waited apiReplacementAgeMs() (HTTP) or
 * c_replacementAgeMs (Modbus); otherwise it waits in the
 * system's backlog. A client of the registers that leaves more than the
 * unsent limit of answers unread is no longer read from until it takes
 * them, and is dropped when it does not within the unsent time. A file
 * the API sends is read only as its connection takes it: at most the
 * unsent reply bound waits in the station, and a peer that takes nothing
 * for the idle time is dropped.
 *
 * An upload of a file (application/octet-stream) goes to a temporary file
 * as it arrives, so that it holds a few buffers of memory whatever its
 * size; a JSON body is read and parsed whole, and is therefore bounded by
 * maxJsonBodySize() on every route, the upload routes included.
 *
 * A port the servers cannot open when they start (another program holds
 * it) is tried again every listenRetryMs() until it opens, unless the
 * server was stopped on purpose meanwhile.
 *
 * What a peer makes the servers log is bounded too: of each kind of
 * warning about one peer address (a dropped connection, a malformed frame,
 * a refused request), the warning burst is written per warning window; the
 * rest are counted and the next one written says how many were left out.
 *
 * A missing file or key, or a value that is not a positive number, gives
 * the default. The header block of a request is bounded by
 * c_maxHeaderBlockSize, which is not a setting.
 */
class INFOSERVER_EXPORT InformationServerSettings
{
public:
    static const QString c_group;
    static const QString c_keyMaxRequestBodySize;
    static const QString c_keyMaxElementsBodySize;
    static const QString c_keyMaxCommandBodySize;
    static const QString c_keyMaxConcurrentUploads;
    static const QString c_keyRequestIdleTimeoutMs;
    static const QString c_keyRequestTimeoutMs;
    static const QString c_keyMaxApiConnections;
    static const QString c_keyHandshakeTimeoutMs;
    static const QString c_keyHandshakeReplacementAgeMs;
    static const QString c_keyTlsHelloTimeoutMs;
    static const QString c_keyMaxModbusConnections;
    static const QString c_keyModbusIdleTimeoutMs;
    static const QString c_keyModbusMaxUnsentBytes;
    static const QString c_keyModbusUnsentTimeoutMs;
    static const QString c_keyMaxUnsentReplyBytes;
    static const QString c_keyWarningBurst;
    static const QString c_keyWarningWindowMs;
    static const QString c_keyListenBacklog;
    static const QString c_keyApiReplacementAgeMs;
    static const QString c_keyListenRetryMs;
    static const QString c_keyMaxJsonBodySize;

    //! Sequence archives carry their media, so their uploads may be large.
    static constexpr qint64 c_defaultMaxRequestBodySize = qint64(256) * 1024 * 1024;
    static constexpr qint64 c_defaultMaxElementsBodySize = qint64(16) * 1024 * 1024;
    static constexpr qint64 c_defaultMaxCommandBodySize = 64 * 1024;
    static constexpr int c_defaultMaxConcurrentUploads = 2;
    static constexpr int c_defaultRequestIdleTimeoutMs = 30000;
    static constexpr int c_defaultRequestTimeoutMs = 120000;
    static constexpr int c_defaultMaxApiConnections = 32;
    static constexpr int c_defaultHandshakeTimeoutMs = 10000;
    //! A real handshake is over in a few milliseconds; a silent peer gives way soon.
    static constexpr int c_defaultHandshakeReplacementAgeMs = 250;
    /*!
     * A client sends its first handshake bytes as soon as it is connected;
     * a peer that has said nothing for a second holds a place for nothing.
     */
    static constexpr int c_defaultTlsHelloTimeoutMs = 1000;
    static constexpr int c_defaultMaxModbusConnections = 16;
    static constexpr int c_defaultModbusIdleTimeoutMs = 60000;
    static constexpr qint64 c_defaultModbusMaxUnsentBytes = 64 * 1024;
    static constexpr int c_defaultModbusUnsentTimeoutMs = 10000;
    //! Enough to keep a network link busy, little enough for every connection at once.
    static constexpr qint64 c_defaultMaxUnsentReplyBytes = 64 * 1024;
    static constexpr int c_defaultWarningBurst = 10;
    static constexpr int c_defaultWarningWindowMs = 10000;
    /*!
     * Above a burst of a few hundred peers at once: a connection attempt the
     * system's queue has no room for is only repeated by its peer a second
     * later or more. The status port keeps the system's usual queue: its
     * clients hold their connections, and a flood of them is replaced in
     * turn rather than queued.
     */
    static constexpr int c_defaultListenBacklog = 256;
    //! The request line and header lines together, with their separator.
    static constexpr int c_maxHeaderBlockSize = 64 * 1024;
    //! How long a client of the registers keeps its place for sure at the connection limit.
    static constexpr int c_replacementAgeMs = 500;
    /*!
     * How long an API connection keeps its place for sure at the connection
     * limit, unless changed: a real request is over in milliseconds, and
     * peers that hold the places without taking their replies make a new
     * one wait no longer.
     */
    static constexpr int c_defaultApiReplacementAgeMs = 250;
    //! A port held by another program is tried again this often: a few seconds.
    static constexpr int c_defaultListenRetryMs = 5000;
    /*!
     * A JSON document of commands is a few hundred bytes; one that carries
     * a file as a string is a text file. Larger files go as
     * application/octet-stream, which is never held in memory.
     */
    static constexpr qint64 c_defaultMaxJsonBodySize = 1024 * 1024;

    InformationServerSettings() = default;

    //! The station file of the running program.
    static QString fileName();
    //! Reads the settings of the INI file \a filePath; a missing file or key gives the defaults.
    static InformationServerSettings readFile(const QString &filePath);
    //! The station's settings: the station file, read at the first call (thread-safe).
    static InformationServerSettings station();
    //! Replaces the station's settings for the rest of the process; for tests. Servers made later use them.
    static void overrideStation(const InformationServerSettings &settings);

    /*!
     * These settings with the keys of \a section (the system configuration's
     * "informationServer" section, as a map) over them; keys of other names,
     * and values that are not positive numbers, are ignored.
     */
    InformationServerSettings withOverrides(const QVariantMap &section) const;

    qint64 maxRequestBodySize() const { return m_maxRequestBodySize; }
    //! Values of 0 or less are ignored, here and in every setter below.
    void setMaxRequestBodySize(qint64 bytes);
    qint64 maxElementsBodySize() const { return m_maxElementsBodySize; }
    void setMaxElementsBodySize(qint64 bytes);
    qint64 maxCommandBodySize() const { return m_maxCommandBodySize; }
    void setMaxCommandBodySize(qint64 bytes);
    int maxConcurrentUploads() const { return m_maxConcurrentUploads; }
    void setMaxConcurrentUploads(int count);
    int requestIdleTimeoutMs() const { return m_requestIdleTimeoutMs; }
    void setRequestIdleTimeoutMs(int milliseconds);
    int requestTimeoutMs() const { return m_requestTimeoutMs; }
    void setRequestTimeoutMs(int milliseconds);
    int maxApiConnections() const { return m_maxApiConnections; }
    void setMaxApiConnections(int count);
    int handshakeTimeoutMs() const { return m_handshakeTimeoutMs; }
    void setHandshakeTimeoutMs(int milliseconds);
    int handshakeReplacementAgeMs() const { return m_handshakeReplacementAgeMs; }
    void setHandshakeReplacementAgeMs(int milliseconds);
    int tlsHelloTimeoutMs() const { return m_tlsHelloTimeoutMs; }
    void setTlsHelloTimeoutMs(int milliseconds);
    int maxModbusConnections() const { return m_maxModbusConnections; }
    void setMaxModbusConnections(int count);
    int modbusIdleTimeoutMs() const { return m_modbusIdleTimeoutMs; }
    void setModbusIdleTimeoutMs(int milliseconds);
    qint64 modbusMaxUnsentBytes() const { return m_modbusMaxUnsentBytes; }
    void setModbusMaxUnsentBytes(qint64 bytes);
    int modbusUnsentTimeoutMs() const { return m_modbusUnsentTimeoutMs; }
    void setModbusUnsentTimeoutMs(int milliseconds);
    qint64 maxUnsentReplyBytes() const { return m_maxUnsentReplyBytes; }
    void setMaxUnsentReplyBytes(qint64 bytes);
    int warningBurst() const { return m_warningBurst; }
    void setWarningBurst(int count);
    int warningWindowMs() const { return m_warningWindowMs; }
    void setWarningWindowMs(int milliseconds);
    int listenBacklog() const { return m_listenBacklog; }
    void setListenBacklog(int connections);
    int apiReplacementAgeMs() const { return m_apiReplacementAgeMs; }
    void setApiReplacementAgeMs(int milliseconds);
    int listenRetryMs() const { return m_listenRetryMs; }
    void setListenRetryMs(int milliseconds);
    qint64 maxJsonBodySize() const { return m_maxJsonBodySize; }
    void setMaxJsonBodySize(qint64 bytes);

    /*!
     * The most a request to \a method and \a path (as the route table names
     * them, "/uploadSequence") may announce: maxRequestBodySize() for an
     * upload of a sequence, maxElementsBodySize() for one of an element
     * file, maxCommandBodySize() for everything else, unknown routes
     * included; a body that is not a file (\a isFile false: any content
     * type but application/octet-stream) at most maxJsonBodySize() too.
     */
    qint64 maxBodySize(const QString &method, const QString &path, bool isFile = true) const;

private:
    qint64 m_maxRequestBodySize = c_defaultMaxRequestBodySize;
    qint64 m_maxElementsBodySize = c_defaultMaxElementsBodySize;
    qint64 m_maxCommandBodySize = c_defaultMaxCommandBodySize;
    int m_maxConcurrentUploads = c_defaultMaxConcurrentUploads;
    int m_requestIdleTimeoutMs = c_defaultRequestIdleTimeoutMs;
    int m_requestTimeoutMs = c_defaultRequestTimeoutMs;
    int m_maxApiConnections = c_defaultMaxApiConnections;
    int m_handshakeTimeoutMs = c_defaultHandshakeTimeoutMs;
    int m_handshakeReplacementAgeMs = c_defaultHandshakeReplacementAgeMs;
    int m_tlsHelloTimeoutMs = c_defaultTlsHelloTimeoutMs;
    int m_maxModbusConnections = c_defaultMaxModbusConnections;
    int m_modbusIdleTimeoutMs = c_defaultModbusIdleTimeoutMs;
    qint64 m_modbusMaxUnsentBytes = c_defaultModbusMaxUnsentBytes;
    int m_modbusUnsentTimeoutMs = c_defaultModbusUnsentTimeoutMs;
    qint64 m_maxUnsentReplyBytes = c_defaultMaxUnsentReplyBytes;
    int m_warningBurst = c_defaultWarningBurst;
    int m_warningWindowMs = c_defaultWarningWindowMs;
    int m_listenBacklog = c_defaultListenBacklog;
    int m_apiReplacementAgeMs = c_defaultApiReplacementAgeMs;
    int m_listenRetryMs = c_defaultListenRetryMs;
    qint64 m_maxJsonBodySize = c_defaultMaxJsonBodySize;
};
