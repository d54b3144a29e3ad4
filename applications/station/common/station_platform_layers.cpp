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

void lookAtPdfFilesThroughFolderProbe()
{
    DPdfDocument::setFileProbe([](const QString &path) {
        switch (DFolderProbe::lookAtFile(path)) {
        case DFolderProbe::Present:
            return DPdfDocument::FilePresent;
        case DFolderProbe::NotAnswering:
            return DPdfDocument::FileNotAnswering;
        case DFolderProbe::Missing:
            break;
        }
        return DPdfDocument::FileAbsent;
    });
}
