#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class QFile;

/*!
 * A text file shown one window of lines at a time (QML type
 * "BeTextFileReader" of the module "App" 1.0), for files far larger than a
 * text area can lay out, such as the update logs.
 *
 * Setting \c filePath reads the whole file once and keeps the byte offset
 * at which every line starts; loadWindow() then reads only the bytes of the
 * lines asked for. A line ends after a line feed (a carriage return is
 * kept as text); a file that ends with a line feed has no empty last line,
 * and an empty file, like a file without any line feed, has one line.
 *
 * At most c_maxLines lines are indexed: the lines past them are not shown,
 * and a warning "BeTextFileReader: line index truncated at" is logged.
 *
 * A file that cannot be opened leaves \c isValid false, \c lineCount 0 and
 * \c errorText set. When the file cannot be read any more after it was
 * indexed, the window shown stays as it is and only \c errorText changes,
 * without a change signal.
 *
 * Window texts are UTF-8, read up to their first NUL byte, without the
 * line ends after their last line. A window never reads more than
 * c_maxWindowBytes: when its lines hold more, each of them shows at most an
 * equal share of that budget (cut on a character boundary), so that a file
 * of a few enormous lines cannot fill the memory or stall the text layout.
 *
 * User-interface thread only: indexing is synchronous, so a page opening a
 * large file shows a busy indicator first.
 */
class BeTextFileReader : public QObject
{
    Q_OBJECT
    //! The file shown, empty for none.
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY fileChanged)
    //! The number of lines indexed.
    Q_PROPERTY(int lineCount READ lineCount NOTIFY fileChanged)
    //! Whether the last indexing succeeded.
    Q_PROPERTY(bool isValid READ isValid NOTIFY fileChanged)
    //! The last error met while opening the file, empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY fileChanged)
    //! The first line (from 0) of the loaded window; 0 when none is loaded.
    Q_PROPERTY(int windowFirst READ windowFirst NOTIFY windowChanged)
    //! The number of lines of the loaded window; 0 when none is loaded.
    Q_PROPERTY(int windowCount READ windowCount NOTIFY windowChanged)
    //! The text of the loaded window.
    Q_PROPERTY(QString windowText READ windowText NOTIFY windowChanged)

public:
    //! The most lines indexed in one file.
    static constexpr int c_maxLines = 2000000;
    //! The bytes read at once while indexing.
    static constexpr qint64 c_chunkSize = 65536;
    //! The most bytes one window reads.
    static constexpr qint64 c_maxWindowBytes = 1048576;

    explicit BeTextFileReader(QObject *parent = nullptr);
    ~BeTextFileReader() override;

    //! Registers the type "BeTextFileReader" in the QML module "App" 1.0, once per process.
    static void registerClass();

    QString filePath() const { return m_filePath; }
    /*!
     * Shows \a path: indexes its lines and drops the loaded window, unless
     * it is the file already shown. An empty path shows none. No window is
     * loaded here; the viewer asks for one with loadWindow().
     */
    void setFilePath(const QString &path);

    int lineCount() const { return m_lineStarts.size(); }
    bool isValid() const { return m_isValid; }
    QString errorText() const { return m_errorText; }
    int windowFirst() const { return m_windowFirst; }
    int windowCount() const { return m_windowCount; }
    QString windowText() const { return m_windowText; }

    /*!
     * Loads the \a count lines from line \a first. \a first is brought into
     * the file's lines and \a count cut at the last line; asking again for
     * the window already loaded reads nothing.
     */
    Q_INVOKABLE void loadWindow(int first, int count);
    //! Forgets the file and its window.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    //! \c filePath, \c lineCount, \c isValid or \c errorText changed.
    void fileChanged();
    //! The loaded window changed.
    void windowChanged();

private:
    bool buildLineIndex();
    void logOpenFailure(const QString &error);
    QByteArray readShortenedLines(QFile &file, int first, int end, qint64 stop) const;

    QString m_filePath;
    QString m_errorText;
    QString m_windowText;
    //! The byte offset at which every indexed line starts; the first is 0.
    QVector<qint64> m_lineStarts;
    //! Where the indexed text ends: the file size, or the end of the last
    //! indexed line when the index is cut short.
    qint64 m_indexedEnd = 0;
    int m_windowFirst = 0;
    int m_windowCount = 0;
    bool m_isValid = false;
};
