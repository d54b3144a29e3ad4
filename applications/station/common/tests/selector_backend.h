#pragma once

#include <QObject>

namespace StationTest {

// Stands for a screen back-end with a selection signal, as the media-data
// panel has one for its media types.
class SelectorBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void sigMediaTypeSelected(int key);
};

} // namespace StationTest
