/*
 * Sends a standard stream of the whole process to a file and gives back what was written. It swaps
 * the file descriptor, so output from C code and child processes is caught too. The constructor
 * saves the old descriptor, and release() or the destructor restores it.
 */
#include <test_support/standard_output_capture.h>

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace StationTest {

namespace {

std::FILE *streamOf(StandardOutputCapture::Stream stream)
{
    return stream == StandardOutputCapture::StandardError ? stderr : stdout;
}

int descriptorOf(StandardOutputCapture::Stream stream)
{
    return stream == StandardOutputCapture::StandardError ? STDERR_FILENO : STDOUT_FILENO;
}

} // namespace

StandardOutputCapture::StandardOutputCapture(const QString &path, Stream stream)
    : m_path(path)
    , m_stream(stream)
{
    // Text still buffered belongs to the old target, so it is flushed before the swap.
    std::fflush(streamOf(m_stream));
    m_saved = ::dup(descriptorOf(m_stream));
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (file) {
        ::dup2(::fileno(file), descriptorOf(m_stream));
        // Closes only the file's first descriptor; the copy made by dup2 keeps it open.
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
        std::fflush(streamOf(m_stream));
        ::dup2(m_saved, descriptorOf(m_stream));
        ::close(m_saved);
        // Marks the stream as restored, so a further release() only reads the file again.
        m_saved = -1;
    }
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace StationTest
