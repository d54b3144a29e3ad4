// The products catalogue read back by the topology editor
// (ProductsDatabase): its devices and tools, their lookups by plug-in id
// and reference, the text and parent filters and every role of the models.
//
// The file is the catalogue the station ships, changed by the input:
//
//     input := mode byte, edits (support/sqlite_cell_edits.h)
//
// With the mode's low bit set the input after it is the whole file
// instead. The mode's other bits pick the filter texts.

#include <station/workplace/topology/products_database.h>

#include <fuzz_files.h>
#include <fuzz_stream.h>
#include <fuzz_target.h>
#include <sqlite_cell_edits.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const c_filters[] = { "", "a", "Corvel", "%", "\\", "[", "*", "é" };

const StationFuzz::SqliteCellEdits &edits()
{
    // The fuzzer and its replay both sit one folder below the build folder,
    // where the build made the catalogue (a path below it, the same in
    // every clone).
    static const QString buildFolder
        = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).dir().filePath(QStringLiteral(".."));
    static const StationFuzz::SqliteCellEdits editor(
        QDir(buildFolder).filePath(QStringLiteral(STATION_FUZZ_PRODUCTS_CATALOGUE)));
    return editor;
}

//! Every role of every row of \a model, and the lookups of each row's id and reference.
void readModel(const QAbstractItemModel &model, const ProductsDatabase &catalogue, bool devices)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        for (int role = ProductModel::IdRole; role <= ProductModel::LastRole + 1; ++role)
            model.data(index, role);
        const QString uuid = model.data(index, ProductModel::PluginUuidRole).toString();
        const QString reference = model.data(index, ProductModel::ReferenceRole).toString();
        if (devices) {
            catalogue.getDevice(uuid);
            catalogue.getDeviceFromReference(reference);
            catalogue.getDeviceImage(uuid);
        } else {
            catalogue.getTool(uuid);
            catalogue.getToolFromReference(reference);
            catalogue.getToolImage(uuid);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeFileTarget();
    if (edits().tableCount() < 7) {
        std::fprintf(stderr, "the catalogue has %d tables\n", edits().tableCount());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > StationFuzz::maxFileInput)
        return 0;
    StationFuzz::InputReader input(data, size);
    const quint8 mode = input.byte();
    const QString path = QDir(StationFuzz::scratchFolder()).filePath(QStringLiteral("products_database.db"));
    edits().writeInputFile(path, mode, input);
    {
        ProductsDatabase catalogue(path);
        catalogue.databaseVersion();
        readModel(*catalogue.devicesModel(), catalogue, true);
        readModel(*catalogue.toolsModel(), catalogue, false);
        catalogue.filterDevicesByText(QString::fromUtf8(c_filters[(mode >> 1) % 8]));
        catalogue.filterToolsByParent(QString::fromUtf8(c_filters[(mode >> 4) % 8]));
        catalogue.filterToolsByText(QString::fromUtf8(c_filters[(mode >> 1) % 8]));
        readModel(*catalogue.devicesModel(), catalogue, true);
        readModel(*catalogue.toolsModel(), catalogue, false);
    }
    QFile::remove(path);
    StationFuzz::deliverPostedEvents();
    return 0;
}
