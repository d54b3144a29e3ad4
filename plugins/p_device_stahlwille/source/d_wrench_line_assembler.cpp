#include "d_wrench_line_assembler.h"

#include <utilities/logging/d_utilities_log.h>

namespace StahlwilleDevice {

QList<QByteArray> DWrenchLineAssembler::append(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (const char byte : bytes) {
        if (byte == '\r' || byte == '\n') {
            if (!m_line.isEmpty())
                lines.append(m_line);
            m_line.clear();
            m_discarding = false;
            continue;
        }
        if (m_discarding)
            continue;
        if (m_line.size() >= maxLineLength()) {
            D_LOG(critical) << "ERROR: Stahlwille answer line longer than" << maxLineLength()
                            << "bytes without an end: discarded";
            m_line.clear();
            m_discarding = true;
            continue;
        }
        m_line.append(byte);
    }
    return lines;
}

} // namespace StahlwilleDevice
