// Feeds files to a fuzz target without libFuzzer: every file named on the
// command line, and every file (recursively) in every folder named there, in
// sorted order. A crash or a sanitizer report fails the run; so does a folder
// that holds no input, so that a mistyped corpus path cannot pass unnoticed.
// The inputs are fed in an empty working folder of their own, as
// scripts/fuzz runs a target: a file that appears there was written by a
// parser to a path it did not confine, and fails the run too.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {

QStringList inputsOf(const QString &path)
{
    QStringList files;
    const QFileInfo info(path);
    if (info.isFile()) {
        files << info.absoluteFilePath();
    } else if (info.isDir()) {
        QDirIterator it(info.absoluteFilePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
        return 2;
    }
    QList<QStringList> inputs;
    for (int i = 1; i < argc; ++i) {
        const QStringList files = inputsOf(QString::fromLocal8Bit(argv[i]));
        if (files.isEmpty()) {
            std::fprintf(stderr, "no input in %s\n", argv[i]);
            return 1;
        }
        inputs.append(files);
    }
    const QTemporaryDir working;
    if (!working.isValid() || !QDir::setCurrent(working.path())) {
        std::fprintf(stderr, "cannot work in an empty folder\n");
        return 1;
    }
    int fed = 0;
    for (const QStringList &files : qAsConst(inputs)) {
        for (const QString &file : files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 1;
            }
            const QByteArray data = f.readAll();
            std::fprintf(stderr, "input %s (%d bytes)\n", qPrintable(file), data.size());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()),
                                   static_cast<size_t>(data.size()));
            const QStringList strays = QDir(working.path()).entryList(QDir::AllEntries | QDir::Hidden
                                                                      | QDir::System | QDir::NoDotAndDotDot);
            if (!strays.isEmpty()) {
                std::fprintf(stderr, "%s wrote %s to the working folder\n", qPrintable(file),
                             qPrintable(strays.join(QLatin1String(", "))));
                return 1;
            }
            ++fed;
        }
    }
    std::fprintf(stderr, "%d inputs fed, none crashed\n", fed);
    return 0;
}
