#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace GpioDriver {

/*!
 * The GPIO file tree of the board, as the driver's commands and worker
 * reach it: the export file and, per pin R, the folder "gpio" + R with its
 * "direction", "value" and "edge" files, all under the base folder of the
 * start-up setting "internalGpioBasePath".
 *
 * The base folder is read afresh on every call, so a station (or a test)
 * that points the setting elsewhere is followed at once. A pin number
 * comes from the element's configuration and becomes part of a path: only
 * decimal digits are taken, so that no configuration can make the driver
 * write outside the GPIO tree.
 */
class DGpioFiles
{
public:
    //! The base folder of the GPIO tree; empty when the setting is absent.
    static QString basePath();

    /*!
     * The pin number of \a channel's "register" \a value, checked: empty,
     * with a critical log line, unless it is one to nine decimal digits.
     * An absent register gives the empty text without a log line.
     */
    static QString checkedRegister(const QString &channel, const QVariant &value);

    static QString exportPath(const QString &base);
    static QString directionPath(const QString &base, const QString &pin);
    static QString valuePath(const QString &base, const QString &pin);
    static QString edgePath(const QString &base, const QString &pin);

    //! The outcome of writing a small text into a GPIO file.
    enum class WriteOutcome {
        Written, //!< every byte was taken
        NotOpened, //!< the file could not be opened for writing
        Refused, //!< the system refused the write (a negative count)
        Short, //!< fewer bytes were taken than given (none, for instance)
    };

    /*!
     * Replaces the content of the file \a path with \a text in one write
     * call, unbuffered, so that the system's answer to that very write (an
     * already exported pin, for instance) is what the outcome tells.
     */
    static WriteOutcome writeText(const QString &path, const QByteArray &text);
    //! "1" for a high level, "0" for a low one.
    static QByteArray levelText(bool high);

    /*!
     * The level held in the bytes of a value file: the text up to the
     * first zero byte, read as a base-10 number with white space around;
     * high only for the number 1 (anything else, unreadable text included,
     * is low), then reversed when \a inverted.
     */
    static bool levelFrom(const QByteArray &content, bool inverted);
};

} // namespace GpioDriver
