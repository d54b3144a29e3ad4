#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace GpioTest {

/*!
 * A GPIO file tree of the system's layout in a temporary folder, which the
 * start-up setting "internalGpioBasePath" points at while it lives: an
 * "export" file and, per pin made with addPin(), the folder "gpio<pin>"
 * with its "direction", "value" and "edge" files. Nothing appears on its
 * own: writing "export" only changes that file's content.
 *
 * The setting is written on the test's thread before any instance reads it.
 */
class GpioTree
{
public:
    GpioTree();
    ~GpioTree();

    bool isValid() const;
    QString basePath() const;
    /*!
     * A folder next to the base folder, with a "direction" and a "value"
     * file holding "outside", where a pin number that climbs out of the
     * tree ("17/../../outside") would lead; made when missing.
     */
    QString outsidePath();

    //! Makes the folder of \a pin with its three files, "value" holding \a value, "direction" "unset", "edge" "both".
    bool addPin(int pin, const QByteArray &value = QByteArrayLiteral("0"));
    //! The path of \a file ("direction", "value", "edge") of \a pin.
    QString pinFile(int pin, const QString &file) const;
    //! The whole content of \a file of \a pin; a null array when it cannot be read.
    QByteArray read(int pin, const QString &file) const;
    //! Replaces \a file of \a pin with one holding \a content, in one step: no reader sees it half-written.
    bool write(int pin, const QString &file, const QByteArray &content);
    //! Puts a folder in the place of \a file of \a pin, so that no one, not even root, can open it as a file.
    bool makeUnopenable(int pin, const QString &file);
    /*!
     * Makes \a file of \a pin ("export" for the export file when \a pin is
     * 0) a link to the system's /dev/full, whose every write is refused, as
     * the GPIO tree refuses to export a pin twice or to set an input's level.
     */
    bool makeRefusing(int pin, const QString &file);
    //! The content of the export file; a null array when it does not exist.
    QByteArray exported() const;
    //! Removes the folder of \a pin.
    bool removePin(int pin);
    //! Back to an empty tree: no pin folder, an empty export file.
    bool reset();

    //! The whole content of the file \a path; a null array when it cannot be read, an empty one when it is empty.
    static QByteArray contentOf(const QString &path);

private:
    QTemporaryDir m_root;
};

} // namespace GpioTest
