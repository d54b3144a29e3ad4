#pragma once

// Registers, once per process, the types and singletons of the QML module
// "App" 1.0 that the station's screens and components use (AppData,
// AppRights, the popup back-end, the PDF page, the notification and
// selector item lists …). The program calls it before any page loads; the
// screens' tests call it for each of their engines.
void registerStationQmlTypes();
