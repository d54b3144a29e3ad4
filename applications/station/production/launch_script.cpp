/*
 * Turns a scanned text into a sequence identifier by running a Python program taken from a script
 * archive, and recognises and installs script files. A run goes from unpack() through the process
 * runner to interpret(), and a failure on the way leaves as a map that holds "errorMessage" in
 * place of "sequenceId", so callers tell the two apart by key. check() takes the same unpacking
 * path but stops before Python starts. No state is kept between calls: the temporary folder
 * belongs to the call that made it and has to outlive the process that works in it.
 */
#include <station/production/launch_script.h>
#include <utilities/json/json_tools.h>

#include <utilities/processes/d_process_runner.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/io/zip_archive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

namespace StationApplication {

namespace {

// Both the entry looked up in the archive and the file name on disk: unpack() writes the script
// under this name and run() builds its first argument from it, so the two must stay the same.
const char c_scriptEntry[] = "script.py";
//% "ERROR: the launch script failed"
const char c_executionFailed[] = QT_TRID_NOOP("System_ERROR_Python_script_execution_failed");

/*
 * The value of a JSON answer's member as the caller reads it: a string
 * keeps its text, a number is written as its decimal text ("serialNumber":
 * 120045 is the serial number 120045), and null is empty text (its
 * presence still counts). A \a structured member ("variables",
 * "autoStart") keeps an object, an array or a boolean as it is; any other
 * member takes them as their JSON text.
 */
QVariant answerValue(const QJsonValue &value, bool structured)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // A whole number below 1e15 fits a double and a qint64 exactly, so the cast loses nothing:
        // 120045.0 becomes "120045". The finite test comes first because the cast is undefined for
        // infinity and NaN.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        // Seventeen significant digits identify a double exactly, at the price of visible
        // rounding: 0.1 is written as "0.10000000000000001". Very large numbers come out with an
        // exponent, such as "1e+17".
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        if (structured)
            return value.toBool();
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        if (structured)
            return value.toVariant();
        // QJsonDocument is built from an array or an object, not from a QJsonValue, hence the two
        // branches. Compact output adds no line breaks to the text.
        return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Reached for null. interpret() still inserts the key with this empty text, so a null member
    // differs from an absent one.
    return QString();
}

} // namespace

// Each test has its own log line and ends the work at the first refusal. The folder is not created
// here: run() and check() pass a temporary folder that they have already found valid.
bool LaunchScript::unpack(const QString &archivePath, const QString &directory)
{
    const QFileInfo archive(archivePath);
    if (!archive.isFile() || archive.suffix().compare(QLatin1String("script"), Qt::CaseInsensitive) != 0) {
        D_STATIC_LOG(critical) << "ERROR: script file is invalid" << qUtf8Printable(archivePath);
        return false;
    }
    Zip zip;
    if (!zip.Open(archivePath.toStdString(), true)) {
        D_STATIC_LOG(critical) << "ERROR: Cannot open script file archive" << qUtf8Printable(archivePath);
        return false;
    }
    // Asked before extracting, so that an archive without the script is logged differently from
    // one whose extraction fails.
    if (!zip.contains(c_scriptEntry)) {
        D_STATIC_LOG(critical) << "ERROR: script archive holds no" << c_scriptEntry << qUtf8Printable(archivePath);
        zip.Close();
        return false;
    }
    const QString scriptPath = QDir(directory).filePath(QLatin1String(c_scriptEntry));
    const bool extracted = zip.extractFile(c_scriptEntry, scriptPath.toStdString());
    // Closed before the outcome is examined, so that success and failure both leave the archive
    // closed.
    zip.Close();
    if (!extracted) {
        D_STATIC_LOG(critical) << "ERROR: Failed to extract script.py" << qUtf8Printable(archivePath);
        return false;
    }
    return true;
}

// The script is unpacked but not started, so true tells nothing about whether its Python code
// works. The folder is removed on return, after unpack() has given its result.
bool LaunchScript::check(const QString &archivePath)
{
    QTemporaryDir directory;
    if (!directory.isValid()) {
        D_STATIC_LOG(critical) << "ERROR: Cannot make a private folder for the launch script:"
                               << qUtf8Printable(directory.errorString());
        return false;
    }
    return unpack(archivePath, directory.path());
}

// Only a script that could not start or ran out of time is judged here; whatever else happens is
// read from its output by interpret().
QVariantMap LaunchScript::run(const QString &archivePath, const QString &text, const QString &dataFilePath)
{
    // A folder of this run's own, mode 0700, removed with everything in it
    // when the run is over.
    QTemporaryDir directory;
    if (!directory.isValid()) {
        D_STATIC_LOG(critical) << "ERROR: Cannot make a private folder for the launch script:"
                               << qUtf8Printable(directory.errorString());
        return failure(c_executionFailed);
    }
    if (!unpack(archivePath, directory.path()))
        return failure(c_executionFailed);

    DProcessRunner runner;
    // Relative paths used by the script resolve inside the temporary folder, so files it writes
    // there disappear with the folder.
    runner.setWorkingDirectory(directory.path());
    runner.setStartTimeout(startTimeoutMs());
    // Each list item reaches Python as one argument, whatever blanks or quotes it holds: the
    // script finds the text in sys.argv[1] and the data file's path in sys.argv[2].
    const QStringList arguments { directory.filePath(QLatin1String(c_scriptEntry)), text, dataFilePath };
    // On a time-out the runner kills the script and waits for its end.
    const DProcessResult result = runner.run(QStringLiteral("python3"), arguments, finishTimeoutMs());
    switch (result.status) {
    case DProcessResult::FailedToStart:
        D_STATIC_LOG(critical) << "Erreur : Impossible de démarrer le script Python."
                               << qUtf8Printable(result.errorText);
        return failure(c_executionFailed);
    case DProcessResult::TimedOut:
        D_STATIC_LOG(critical) << "Erreur : Le script Python n'a pas terminé." << qUtf8Printable(result.errorText);
        return failure(c_executionFailed);
    // Any other status goes on to interpret(), which sees the two output streams and not the exit
    // code.
    default:
        break;
    }
    return interpret(result.standardOutput, result.standardError);
}

// The order of the tests decides the meaning: JSON first, then an "ERROR" prefix, then anything on
// standard error, then emptiness. Text that passes them all is itself the sequence identifier, so
// a script that prints just "SEQ-12" gives {"sequenceId": "SEQ-12"}.
QVariantMap LaunchScript::interpret(const QByteArray &standardOutput, const QByteArray &standardError)
{
    QString out = QString::fromUtf8(standardOutput);
    // Line breaks go from the whole text, not only from its end: "AB\nCD" is read as "ABCD". JSON
    // spread over several lines still parses, since breaks between its tokens carry no meaning.
    out.remove(QLatin1Char('\n'));
    out.remove(QLatin1Char('\r'));
    out = out.trimmed();
    const QString err = QString::fromUtf8(standardError);

    QJsonParseError parseError;
    const QJsonDocument document = JsonTools::parseDocument(out.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Tested before standard error, so the script's own message wins over a traceback or
        // warning. "ERROR no match" gives "no match", and "ERROR" alone gives an empty message.
        if (out.startsWith(QLatin1String("ERROR"))) {
            // "ERROR", one separator, then the script's own message.
            const QString message = out.mid(6);
            D_STATIC_LOG(critical) << "ERROR: Python script returned the following error: "
                                   << qUtf8Printable(message);
            return { { QStringLiteral("errorMessage"), message } };
        }
        // Standard error counts only when the answer is not JSON: a warning beside a JSON answer
        // is ignored, while beside a plain identifier it makes the run fail.
        if (!err.isEmpty()) {
            D_STATIC_LOG(critical) << "ERROR: Python script failed, error message : " << qUtf8Printable(err);
            return failure(c_executionFailed);
        }
        if (out.isEmpty()) {
            D_STATIC_LOG(critical) << "ERROR: Python script returned an empty string";
            //% "ERROR: the launch script returned nothing"
            return failure(QT_TRID_NOOP("System_ERROR_Python_script_returned_an_empty_string"));
        }
        return { { QStringLiteral("sequenceId"), out } };
    }
    // Valid JSON that is not an object, such as an array, has no members to read.
    if (!document.isObject()) {
        D_STATIC_LOG(critical) << "ERROR: Python script returned incorrect data format";
        //% "ERROR: the launch script's answer is not in the expected format"
        return failure(QT_TRID_NOOP("System_ERROR_Python_script_returned_incorrect_data_format"));
    }
    const QJsonObject answer = document.object();
    // Presence is tested, not content: {"sequenceId": null} passes and gives an empty identifier.
    if (!answer.contains(QLatin1String("sequenceId"))) {
        D_STATIC_LOG(critical) << "ERROR: Python script returned data does not contain sequenceId";
        //% "ERROR: the launch script's answer holds no sequence ID"
        return failure(QT_TRID_NOOP("System_ERROR_Python_script_returned_data_does_not_contain_sequenceId"));
    }
    QVariantMap result { { QStringLiteral("sequenceId"),
        answerValue(answer.value(QLatin1String("sequenceId")), false) } };
    // Members the script left out stay out of the result, so the caller can tell "not given" from
    // "empty". Only the serial number is forced to text; "autoStart": true stays a boolean.
    for (const QString &key :
        { QStringLiteral("serialNumber"), QStringLiteral("variables"), QStringLiteral("autoStart") }) {
        if (answer.contains(key))
            result.insert(key, answerValue(answer.value(key), key != QLatin1String("serialNumber")));
    }
    return result;
}

// The translation is looked up at each call, so the message follows the translators installed at
// that moment. The identifier must be one marked with QT_TRID_NOOP, as the callers' are, for the
// translation tools to find it.
QVariantMap LaunchScript::failure(const char *textId)
{
    return { { QStringLiteral("errorMessage"), qtTrId(textId) } };
}

bool isPythonScriptFile(const QString &path)
{
    static const QStringList scriptSuffixes { QStringLiteral("py"), QStringLiteral("pyw"), QStringLiteral("pyc"),
        QStringLiteral("pyo"), QStringLiteral("script") };
    // The name alone decides here, without opening the file: "Tool.PY" is accepted as "py".
    if (scriptSuffixes.contains(QFileInfo(path).suffix().toLower()))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // One line is enough, so a long file is not read through. "#!/usr/bin/env python3" qualifies;
    // an empty file gives an empty line and does not.
    const QString firstLine = QString::fromUtf8(file.readLine()).trimmed();
    return firstLine.startsWith(QLatin1String("#!")) && firstLine.contains(QLatin1String("python"));
}

// The returned name can differ from the source's: "my script.py" is installed and returned as
// "my_script.py", so callers must use the result.
QString installScriptFile(const QString &sourcePath, const QString &directory)
{
    const QString name = QFileInfo(sourcePath).fileName().replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString destination = addLastPathSepIfNeeded(directory) + name;
    const QString sourceCanonical = QFileInfo(sourcePath).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist. Without the first test, a
    // missing source and a missing destination would compare equal and count as installed. Links
    // are resolved, so a source that is a link to the installed file is recognised too.
    if (!sourceCanonical.isEmpty() && sourceCanonical == QFileInfo(destination).canonicalFilePath())
        return name;

    QFile source(sourcePath);
    // QSaveFile writes to a temporary file and replaces the destination only on commit.
    QSaveFile target(destination);
    bool copied = source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly);
    while (copied && !source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        // An empty read before the end is an error, and treating it as one also keeps the loop
        // from running forever. A short write fails as well. An empty source skips the loop and is
        // installed as an empty file.
        copied = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    copied = copied && commitSaveFile(target);
    if (!copied) {
        target.cancelWriting();
        D_STATIC_LOG(critical) << "ERROR: Cannot copy file from" << qUtf8Printable(sourcePath) << "to"
                               << qUtf8Printable(destination);
        if (!QFileInfo(directory).isWritable())
            D_STATIC_LOG(critical) << "ERROR: Destination directory is not writable:" << qUtf8Printable(directory);
        return QString();
    }
    return name;
}

} // namespace StationApplication
