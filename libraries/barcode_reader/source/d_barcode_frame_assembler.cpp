#include "d_barcode_frame_assembler.h"

QList<QByteArray> DBarcodeFrameAssembler::append(const QByteArray &bytes)
{
    QList<QByteArray> scans;
    // A CR at the end of the held bytes may pair with an LF at the start of
    // the new ones, so the search starts one byte back.
    int from = qMax(0, m_pending.size() - 1);
    m_pending.append(bytes);
    int end;
    while ((end = m_pending.indexOf("\r\n", from)) >= 0) {
        scans.append(m_pending.left(end + 2));
        m_pending.remove(0, end + 2);
        from = 0;
    }
    while (m_pending.size() >= MaxPending) {
        scans.append(m_pending.left(MaxPending));
        m_pending.remove(0, MaxPending);
    }
    return scans;
}

QByteArray DBarcodeFrameAssembler::takePending()
{
    QByteArray scan;
    scan.swap(m_pending);
    return scan;
}
