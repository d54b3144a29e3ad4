#include <station/common/station_platform_layers.h>

#include <graph_kit/custom_graph.h>
#include <utilities/storage/d_folder_probe.h>
#include <pdfdoclib/d_pdf_document.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/gui_engine.h>

void registerStationGraphTypes()
{
    CustomGraph::registerQmlTypes();
    CustomGraph::setItemFinder([](const QString &objectName) -> QObject * {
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
}
