#include "standard_output_capture.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace StationTest {

StandardOutputCapture::StandardOutputCapture(const QString &path)
    : m_path(path)
{
    std::fflush(stdout);
    m_saved = ::dup(STDOUT_FILENO);
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (file) {
        ::dup2(::fileno(file), STDOUT_FILENO);
        std::fclose(file);
    }
}

StandardOutputCapture::~StandardOutputCapture()
{
    release();
}

QByteArray StandardOutputCapture::release()
{
    if (m_saved >= 0) {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace StationTest
