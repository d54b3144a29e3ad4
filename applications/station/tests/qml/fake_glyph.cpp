/*
 * Turns a name made of "icon-" plus at least one character into a hashed character from U+E000 to
 * U+EFFF.
 */
#include "fake_glyph.h"

namespace StationQmlTest {

FakeGlyph::FakeGlyph(QObject *parent)
    : QObject(parent)
{
}

QString FakeGlyph::code(const QString &name) const
{
    if (!name.startsWith(QLatin1String("icon-")) || name.size() == 5)
        return QString();
    return QString(QChar(0xE000 + qHash(name) % 0x1000));
}

} // namespace StationQmlTest
