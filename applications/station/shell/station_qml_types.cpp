#include "station_qml_types.h"

#include "access_control_manager.h"
#include "be_maintenance_storage.h"
#include "be_media_data_panel.h"
#include "be_api_base.h"
#include "be_api_client.h"
#include "be_api_server.h"
#include "be_station_certificates.h"
#include "be_mqtt_client.h"
#include "be_file_browser.h"
#include "be_hardware_mismatch.h"
#include "be_help_content.h"
#include "be_serial_device_detector.h"
#include "be_usb_device_detector.h"
#include "be_popup.h"
#include "be_service_base.h"
#include "be_services_manager.h"
#include "be_syslog_client.h"
#include "be_text_file_reader.h"
#include "be_update_logs.h"
#include "be_select_rework_panel.h"
#include "be_tightening_step.h"
#include "be_tightening_actions_editor.h"
#include "be_config_ravik_parameters.h"
#include "administration/be_configuration_groups.h"
#include "administration/be_configuration_users.h"
#include "administration/be_validity_date_selector.h"
#include "d_folder_notification_item.h"
#include "d_notification_item.h"
#include "d_selector_item_definition.h"
#include "d_app_data.h"
#include "d_pdf_document.h"
#include "d_pdf_image.h"
#include "station_platform_layers.h"
#include "text_mask.h"

#include <QQmlEngine>

#include <mutex>
#include "folder.h"
#include "topology_graph.h"
#include "workplace_controller.h"

void registerStationQmlTypes()
{
    // Each registration guards itself against a second call.
    DAppData::registerQmlSingleton();
    // The screens call the application's function-mode invokables with
    // the mode as a number; QML finds the parameter type by its name.
    qRegisterMetaType<DAppData::EnApplicationFunctionMode>("DAppData::EnApplicationFunctionMode");
    AccessControlManager::registerClass();

    // The popups' back-end.
    BePopup::registerClass();

    // The queue behind the root page's hardware mismatch popup.
    BeHardwareMismatch::registerClass();

    // The help tiles' text.
    BeHelpContent::registerClass();

    // The file and folder pickers' browser, with the file item types.
    BeFileBrowser::registerClass();

    // The configuration back-ends of the network services.
    BeServiceBase::registerClass();
    BeApiBase::registerClass();
    BeApiServer::registerClass();
    BeStationCertificates::registerClass();
    BeApiClient::registerClass();
    BeSyslogClient::registerClass();
    // The Services tab's list of services.
    BeServicesManager::registerClass();
    BeMqttClient::registerClass();

    // The media panels of a step, in production and in the media editor.
    BeMediaDataPanel::registerClass();

    // The lists of the notification bar and of the selectors.
    DNotificationItem::registerClass();
    DFolderNotificationItem::registerClass();
    DSelectorItemDefinition::registerClass();

    // The PDF viewer's document and page item; documents look at their
    // files through the folder probe, as the station's other looks at shares.
    static std::once_flag pdfTypes;
    std::call_once(pdfTypes, [] {
        lookAtPdfFilesThroughFolderProbe();
        qmlRegisterType<DPdfDocument>("App", 1, 0, "DPdfDocument");
        qmlRegisterType<DPdfImage>("App", 1, 0, "DPdfImage");
    });
    // The masks of the barcode settings and of the user input steps.
    TextMaskPatterns::registerQmlSingleton();

    // The storage folders' roles and kinds, which the file selector names.
    Folder::registerClass();

    // The storage maintenance page's back-end, its operation models and the
    // system object it is handed.
    BeMaintenanceStorage::registerMe();

    // The update logs popup's list and its viewer of large text files.
    BeTextFileReader::registerClass();
    BeUpdateLogs::registerClass();
    // The workplace editor's device detectors, reached through the application.
    BeUsbDeviceDetector::registerClasse();
    BeSerialDeviceDetector::registerClasse();

    // The rework selection screen's back-end.
    BeSelectReworkPanel::registerClass();

    // The tightening step forms' options from the chosen tool's features.
    BeTighteningStep::registerClass();
    // The tightening action editor's back-end.
    BeTighteningActionsEditor::registerClass();

    // The customer parameters popup's back-end.
    BeConfigRavikParameters::registerClass();
    // The users and user groups pages, and the validity date field.
    BeConfigurationGroups::registerClass();
    BeConfigurationUsers::registerClass();
    BeValidityDateSelector::registerClass();

    // The topology editor's parameter trees, their entries and its channel lists.
    TopologyGraph::registerClass();
    // The workplace's module, so that its screens load wherever they are shown.
    WorkplaceController::registerQmlType();
}
