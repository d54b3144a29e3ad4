#include "station_qml_types.h"

#include "access_control_manager.h"
#include "be_popup.h"
#include "d_app_data.h"
#include "folder.h"

void registerStationQmlTypes()
{
    // Each registration guards itself against a second call.
    DAppData::registerQmlSingleton();
    AccessControlManager::registerClass();

    // The popups' back-end.
    BePopup::registerClass();

    // The storage folders' roles and kinds, which the file selector names.
    Folder::registerClass();
}
