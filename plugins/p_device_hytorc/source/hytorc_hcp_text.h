#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace HytorcDevice {

/*!
 * The text side of HCP: the fixed texts the device and the tool exchange
 * inside their frames, and the pure rules that turn a frame's payload
 * into lines.
 *
 * A payload is read as UTF-8 up to its first zero byte, split at every run
 * of CR and LF, and each line trimmed; empty lines are dropped. All
 * comparisons are case-sensitive.
 */
class HytorcHcpText
{
public:
    //! The payload of the opening frame of every exchange: "UIC\r\n".
    static QByteArray openingPayload();
    //! "GET ADMIN TOOL_INFO\r\n": the tool's identification.
    static QByteArray toolInfoCommand();
    //! "GET JOBS PROFILE\r\n": the job profiles stored in the tool.
    static QByteArray jobsProfileListCommand();
    //! "SET JOBS PROFILE\r\n": followed by one profile line, activates it.
    static QByteArray jobsProfileSetCommand();
    //! "GET STATE BATTERY\r\n": the payload of the keep-alive frame.
    static QByteArray batteryStateCommand();
    //! "SET EVENT LOG": begins every tightening event of the tool.
    static QByteArray eventMarker();
    //! The reply lines that carry no data: "HCD", "RESPONSE", "UIC", "ERRORCODE,0", "PASSED".
    static QStringList ignoredReplyLines();
    //! The keys a tool-information reply fills by position: "model", "serial", … "pcb_version".
    static QStringList toolInfoKeys();

    //! The trimmed, non-empty lines of \a payload.
    static QStringList payloadLines(const QByteArray &payload);

    //! What a response frame holds for the running exchange.
    struct Response
    {
        QStringList lines;  //!< the data lines, in order, up to an error line
        QString errorLine;  //!< "FAILED" or an error code other than "ERRORCODE,0"; empty when none
        bool isError() const { return !errorLine.isEmpty(); }
    };

    /*!
     * The response rule: the lines of \a payload without the ignored reply
     * lines and without the tool's echo of \a commandText (trimmed; a
     * two-line command's echo is two lines, neither equal to the whole
     * text, so both stay). The first error line stops the reading.
     */
    static Response responseLines(const QByteArray &payload, const QString &commandText);

    //! The event rule: the lines of \a payload without "HCD", "RESPONSE" and "ERRORCODE,0".
    static QStringList eventLines(const QByteArray &payload);

    //! The fewest comma-separated fields of a tightening record.
    static constexpr int eventRecordFields = 15;
    /*!
     * The tightening records in the event \a lines of one tool message,
     * each as its fields (eventRecordFields or more, in order). A record
     * begins on a line holding eventMarker() (the marker taken out) and
     * may run on over the lines that follow, each of which holds at least
     * eventRecordFields commas; other lines are skipped.
     */
    static QList<QStringList> eventRecords(const QStringList &lines);

    //! The tool-information keys given the lines by position; extra lines are ignored.
    static QVariantMap toolInformation(const QStringList &lines);

    /*!
     * The decimal number \a text (trimmed) in hundredths, truncated toward
     * zero: "0.29" gives 29, "-0.127" gives -12. The digits are read as
     * written, so no binary rounding can take a hundredth away. 0, and
     * \a ok false, when the text is no number or the result does not fit
     * 32 bits.
     */
    static int hundredths(const QString &text, bool *ok = nullptr);
};

} // namespace HytorcDevice
