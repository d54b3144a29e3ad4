/*
 * Installs callbacks in the graph kit and the PDF documents, through which they reach the GUI
 * engine and the folder probe. Installing looks nothing up and reads no file; that happens when a
 * callback is called. The PDF callbacks share one translation of the probe's answers,
 * pdfFileAnswer().
 */
#include <station/common/station_platform_layers.h>

#include <graph_kit/custom_graph.h>
#include <utilities/storage/d_folder_probe.h>
#include <pdfdoclib/d_pdf_document.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/gui_engine.h>

#include <memory>

void registerStationGraphTypes()
{
    CustomGraph::registerQmlTypes();
    CustomGraph::setItemFinder([](const QString &objectName) -> QObject * {
        // Fetched at each lookup rather than captured, so the finder can be installed before the
        // engine exists; until then a lookup logs a critical line and yields null.
        GuiEngine *engine = GuiEngine::s_instance;
        if (!engine) {
            D_STATIC_LOG(critical) << "Failure to get instance of GuiEngine";
            return nullptr;
        }
        if (!engine->isValid()) {
            D_STATIC_LOG(critical) << "GuiEngine instance is not valid";
            return nullptr;
        }
        return engine->findGuiItem(objectName);
    });
}

namespace {

DPdfDocument::FileAnswer pdfFileAnswer(DFolderProbe::Answer answer)
{
    switch (answer) {
    case DFolderProbe::Present:
        return DPdfDocument::FilePresent;
    case DFolderProbe::NotAnswering:
        return DPdfDocument::FileNotAnswering;
    case DFolderProbe::Missing:
        break;
    }
    return DPdfDocument::FileAbsent;
}

} // namespace

void lookAtPdfFilesThroughFolderProbe()
{
    DPdfDocument::setFileProbe([](const QString &path) { return pdfFileAnswer(DFolderProbe::lookAtFile(path)); });
    // The whole report is read on the probe's thread too: the viewer draws
    // its pages from that copy and never reads the share again.
    DPdfDocument::setFileReader([](const QString &path, QByteArray *contents) {
        return pdfFileAnswer(DFolderProbe::readFile(path, contents, DPdfDocument::c_maximumFileSize));
    });
    // The screens' documents look and read on a worker: the window is not held even for the bounds.
    DPdfDocument::setFileLoader([](const QString &path, QObject *context, DPdfDocument::FileLoaded loaded) {
        struct Found
        {
            DFolderProbe::Answer file = DFolderProbe::NotAnswering;
            // Keeps this value unless the look finds the file: for a missing one, loaded()
            // receives FileAbsent, FileNotAnswering and empty contents.
            DFolderProbe::Answer read = DFolderProbe::NotAnswering;
            QByteArray contents;
        };
        // Owned by both lambdas, since they outlive this call: the first fills it, the second
        // reads it.
        const auto found = std::make_shared<Found>();
        DFolderProbe::askLater(
            context,
            [path, found] {
                found->file = DFolderProbe::lookAtFile(path);
                if (found->file == DFolderProbe::Present)
                    found->read = DFolderProbe::readFile(path, &found->contents, DPdfDocument::c_maximumFileSize);
                return found->file;
            },
            [found, loaded](DFolderProbe::Answer) {
                // The answer passed in is left unnamed, as the two kept in found tell the look
                // from the read.
                loaded(pdfFileAnswer(found->file), pdfFileAnswer(found->read), found->contents);
            });
    });
}
