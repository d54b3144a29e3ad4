// A second service's page, of another file, made the same way.
ServiceTestPage {
    objectName: "ServiceSecondTestPage"
}
