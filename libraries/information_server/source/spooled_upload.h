#pragma once

// Internal to the information server: an uploaded file that went to disk as it arrived.

#include <QMetaType>
#include <QTemporaryFile>

#include <memory>

/*!
 * The body of a file upload (application/octet-stream), written to a
 * temporary file beside its target as it arrived: the value of the
 * parameter "file" the upload routes get in place of the bytes. A JSON
 * body can never hold a value of this type, so no peer can name a file of
 * its own this way. The file goes when the last copy does, unless it was
 * renamed into its place.
 */
struct SpooledUpload
{
    std::shared_ptr<QTemporaryFile> file;
};
Q_DECLARE_METATYPE(SpooledUpload)
