#pragma once

#include <barcode_reader/barcodelib_global.h>

#include <QByteArray>
#include <QList>

/*!
 * Cuts the bytes a scanner sends into scans.
 *
 * A serial read returns whatever has arrived, so one scan may come in
 * several reads and several scans in one. A scan ends with CR LF; scanners
 * set up without a suffix are served by the caller, which hands in the
 * bytes it holds once the line has been quiet for a while (takePending()).
 *
 * What is held without a line end is bounded: once it reaches MaxPending
 * bytes it is given out as a scan of its own, so a stream of garbage never
 * grows the buffer.
 */
class BARCODELIB_EXPORT DBarcodeFrameAssembler
{
public:
    //! The most bytes held while waiting for a line end.
    static constexpr int MaxPending = 4096;

    //! Adds \a bytes and returns the scans they complete, each with its CR LF.
    QList<QByteArray> append(const QByteArray &bytes);
    //! The bytes held without a line end, as one scan; the assembler is empty afterwards.
    QByteArray takePending();
    bool hasPending() const { return !m_pending.isEmpty(); }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};
