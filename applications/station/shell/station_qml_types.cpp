#include <station/shell/station_qml_types.h>

#include <access_management/access_control_manager.h>
#include <station/maintenance/be_maintenance_storage.h>
#include <station/production/be_media_data_panel.h>
#include <station/configuration/services/be_api_base.h>
#include <station/configuration/services/be_api_client.h>
#include <station/configuration/services/be_api_server.h>
#include <station/configuration/services/be_station_certificates.h>
#include <station/configuration/services/be_mqtt_client.h>
#include <station/maintenance/be_file_browser.h>
#include <station/workplace/detectors/be_hardware_mismatch.h>
#include <station/maintenance/be_help_content.h>
#include <station/workplace/detectors/be_serial_device_detector.h>
#include <station/workplace/detectors/be_usb_device_detector.h>
#include <station/shell/be_popup.h>
#include <station/configuration/services/be_service_base.h>
#include <station/configuration/services/be_services_manager.h>
#include <station/configuration/services/be_syslog_client.h>
#include <station/maintenance/be_text_file_reader.h>
#include <station/maintenance/be_update_logs.h>
#include <station/production/be_select_rework_panel.h>
#include <station/production/be_tightening_step.h>
#include <station/sequence_editor/actions/be_tightening_actions_editor.h>
#include <station/configuration/be_config_ravik_parameters.h>
#include <station/configuration/administration/be_configuration_groups.h>
#include <station/configuration/administration/be_configuration_users.h>
#include <station/configuration/administration/be_validity_date_selector.h>
#include <station/common/d_folder_notification_item.h>
#include <station/common/d_notification_item.h>
#include <station/common/d_selector_item_definition.h>
#include <core/d_app_data.h>
#include <pdfdoclib/d_pdf_document.h>
#include <pdfdoclib/d_pdf_image.h>
#include <station/common/station_platform_layers.h>
#include <station/common/text_mask.h>
#include <station/common/display_numbers.h>
#include <station/common/station_default_texts.h>

#include <QQmlEngine>

#include <mutex>
#include <configuration/folder.h>
#include <station/workplace/topology/topology_graph.h>
#include <station/workplace/workplace_controller.h>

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
    // Numbers in the station's language on the screens, and the texts the
    // station made for itself shown in it.
    DisplayNumbersQml::registerQmlSingleton();
    StationDefaultTextsQml::registerQmlSingleton();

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
