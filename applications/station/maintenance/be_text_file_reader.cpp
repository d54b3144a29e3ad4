#include <station/maintenance/be_text_file_reader.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QFile>
#include <QQmlEngine>

BeTextFileReader::BeTextFileReader(QObject *parent)
    : QObject(parent)
{
}

BeTextFileReader::~BeTextFileReader() = default;

void BeTextFileReader::registerClass()
{
    static const bool registered = [] {
        qmlRegisterType<BeTextFileReader>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeTextFileReader");
        return true;
    }();
    Q_UNUSED(registered)
}

void BeTextFileReader::setFilePath(const QString &path)
{
    if (path == m_filePath)
        return;

    m_filePath = path;
    m_errorText.clear();
    m_lineStarts.clear();
    m_indexedEnd = 0;
    m_isValid = false;
    if (!m_filePath.isEmpty())
        m_isValid = buildLineIndex();
    m_windowText.clear();
    m_windowFirst = 0;
    m_windowCount = 0;
    Q_EMIT fileChanged();
    Q_EMIT windowChanged();
}

void BeTextFileReader::logOpenFailure(const QString &error)
{
    D_LOG(critical).noquote() << "BeTextFileReader: cannot open" << m_filePath << ":" << error;
}

bool BeTextFileReader::buildLineIndex()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = file.errorString();
        logOpenFailure(m_errorText);
        m_lineStarts.clear();
        return false;
    }

    m_lineStarts.append(0);
    qint64 bytesRead = 0;
    while (true) {
        const QByteArray chunk = file.read(c_chunkSize);
        if (chunk.isEmpty())
            break;
        const char *const data = chunk.constData();
        const int size = chunk.size();
        for (int i = 0; i < size; ++i) {
            if (data[i] != '\n')
                continue;
            const qint64 nextStart = bytesRead + i + 1;
            if (m_lineStarts.size() < c_maxLines) {
                m_lineStarts.append(nextStart);
                continue;
            }
            // The index is full. The line feed that ends the file closes the
            // last indexed line and cuts nothing; any other byte after it
            // belongs to a line that is not shown.
            m_indexedEnd = nextStart;
            if (i + 1 == size && file.read(1).isEmpty())
                return true;
            D_LOG(warning) << "BeTextFileReader: line index truncated at" << c_maxLines << "lines";
            return true;
        }
        bytesRead += size;
    }

    // A file ending with a line feed has no empty line after it.
    if (m_lineStarts.size() > 1 && m_lineStarts.last() >= bytesRead)
        m_lineStarts.removeLast();
    m_indexedEnd = bytesRead;
    return true;
}

void BeTextFileReader::loadWindow(int first, int count)
{
    const int lines = lineCount();
    if (!m_isValid || count <= 0 || lines == 0)
        return;

    first = qBound(0, first, lines - 1);
    if (count > lines - first)
        count = lines - first;
    const int end = first + count;
    if (first == m_windowFirst && count == m_windowCount && !m_windowText.isEmpty())
        return;

    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = file.errorString();
        logOpenFailure(m_errorText);
        return;
    }

    // Lines past a cut index are never read: the last indexed line ends
    // where the index stopped, not at the end of the file.
    const qint64 start = m_lineStarts.at(first);
    const qint64 stop = end == lines ? m_indexedEnd : m_lineStarts.at(end);
    if (!file.seek(start)) {
        D_LOG(critical).noquote() << "BeTextFileReader: seek failed in" << m_filePath;
        return;
    }
    QByteArray bytes;
    if (stop - start <= c_maxWindowBytes) {
        bytes = file.read(qMax<qint64>(0, stop - start));
    } else {
        D_LOG(warning).noquote() << "BeTextFileReader: long lines shortened in" << m_filePath;
        bytes = readShortenedLines(file, first, end, stop);
    }
    file.close();

    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    int length = bytes.size();
    while (length > 0 && (bytes.at(length - 1) == '\n' || bytes.at(length - 1) == '\r'))
        --length;
    bytes.truncate(length);

    m_windowText = QString::fromUtf8(bytes);
    m_windowFirst = first;
    m_windowCount = count;
    Q_EMIT windowChanged();
}

// Reads lines first..end - 1, each cut to an equal share of the window's
// byte budget. A cut line keeps its line end, so the window still holds
// one text line per file line and the viewer's numbering stays right.
QByteArray BeTextFileReader::readShortenedLines(QFile &file, int first, int end, qint64 stop) const
{
    const qint64 share = c_maxWindowBytes / (end - first);
    QByteArray bytes;
    for (int line = first; line < end; ++line) {
        const qint64 lineStart = m_lineStarts.at(line);
        const qint64 lineStop = line + 1 < end ? m_lineStarts.at(line + 1) : stop;
        if (!file.seek(lineStart))
            break;
        QByteArray piece = file.read(qMin(share, lineStop - lineStart));
        if (piece.size() < lineStop - lineStart) {
            // Never split a UTF-8 sequence: drop its continuation bytes and
            // the lead byte they belong to.
            int length = piece.size();
            while (length > 0 && (uchar(piece.at(length - 1)) & 0xC0) == 0x80)
                --length;
            if (length > 0 && (uchar(piece.at(length - 1)) & 0x80))
                --length;
            // The sequence was whole after all when it ended the piece.
            if (length < piece.size()) {
                const uchar lead = uchar(piece.at(length));
                const int needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (piece.size() - length >= needed)
                    length = piece.size();
            }
            piece.truncate(length);
            piece.append('\n');
        }
        bytes += piece;
    }
    return bytes;
}

void BeTextFileReader::clear()
{
    if (m_filePath.isEmpty() && m_windowText.isEmpty())
        return;

    m_filePath.clear();
    m_errorText.clear();
    m_windowText.clear();
    m_lineStarts.clear();
    m_indexedEnd = 0;
    m_windowFirst = 0;
    m_windowCount = 0;
    m_isValid = false;
    Q_EMIT fileChanged();
    Q_EMIT windowChanged();
}
