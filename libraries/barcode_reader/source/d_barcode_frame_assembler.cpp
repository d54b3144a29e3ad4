#include "d_barcode_frame_assembler.h"

QList<QByteArray> DBarcodeFrameAssembler::append(const QByteArray &bytes)
{
    QList<QByteArray> scans;
    // A CR at the end of the held bytes may pair with an LF at the start of
    // the new ones, so the search starts one byte back.
    int from = qMax(0, m_pending.size() - 1);
    m_pending.append(bytes);
    // The scans are cut where they lie and the held bytes moved up once, not
    // after each scan: a read may bring many.
    int start = 0;
    int end;
    while ((end = m_pending.indexOf("\r\n", from)) >= 0) {
        scans.append(m_pending.mid(start, end + 2 - start));
        start = from = end + 2;
    }
    while (m_pending.size() - start >= MaxPending) {
        scans.append(m_pending.mid(start, MaxPending));
        start += MaxPending;
    }
    m_pending.remove(0, start);
    return scans;
}

QByteArray DBarcodeFrameAssembler::takePending()
{
    QByteArray scan;
    scan.swap(m_pending);
    return scan;
}
