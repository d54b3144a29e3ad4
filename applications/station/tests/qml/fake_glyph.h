#pragma once

#include <QObject>
#include <QString>

namespace StationQmlTest {

// Stands for the glyph table ("glyphFont") until the program's own is
// built: every "icon-" name gets a character of the private use area of
// its own, the family is empty.
class FakeGlyph : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    explicit FakeGlyph(QObject *parent = nullptr);

    QString family() const { return QString(); }
    Q_INVOKABLE QString code(const QString &name) const;
};

} // namespace StationQmlTest
