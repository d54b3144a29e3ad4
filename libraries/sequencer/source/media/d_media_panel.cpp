/*
 * Holds the state of one panel: a whole-number frame, an opacity, a floating flag and a set of
 * roles. State comes in from a variant map through initFromMap() or from another panel through
 * copyFrom(), and goes out through saveToJson(). The setters return early when nothing differs and
 * otherwise emit sigPanelChanged, the one signal shared by all fields. The create functions hand
 * panels out in shared pointers, with the QML engine told to leave their deletion to C++.
 */
#include <sequencer/media/d_media_panel.h>
#include "d_media_keys.h"

#include <QQmlEngine>

#include <cmath>

namespace {

using namespace DMediaKeys;

const QString c_objectNamePrefix = QStringLiteral("Panel");

// Whole hundredths, halves upwards (also for negative values).
int roundedHundredth(double value)
{
    // std::floor() sends halves up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where
    // std::round() would give -3.
    return int(std::floor(value + 0.5));
}

bool fuzzyEqual(double p, double q)
{
    // The tolerance is relative to the smaller magnitude. If one value is 0 the right side is 0,
    // so the other must be exactly 0 as well.
    return std::abs(p - q) * 1000000000000.0 <= std::min(std::abs(p), std::abs(q));
}

QSharedPointer<DMediaPanel> cppOwned(DMediaPanel *panel)
{
    // The shared pointer deletes the panel. Without this call the QML garbage collector could
    // delete it too, once a script has been handed the raw pointer.
    QQmlEngine::setObjectOwnership(panel, QQmlEngine::CppOwnership);
    return QSharedPointer<DMediaPanel>(panel);
}

} // namespace

DMediaPanel::DMediaPanel(QObject *parent)
    : QObject(parent)
{
}

DMediaPanel::DMediaPanel(const QVariantMap &map, QObject *parent)
    : QObject(parent)
{
    initFromMap(map);
}

DMediaPanel::~DMediaPanel() = default;

QSharedPointer<DMediaPanel> DMediaPanel::createFromMap(const QVariantMap &map)
{
    // An empty map gives a null pointer, which also happens in createForRoles() when the default
    // map for the roles is empty. Callers have to test the result.
    if (map.isEmpty())
        return QSharedPointer<DMediaPanel>();
    return cppOwned(new DMediaPanel(map));
}

QSharedPointer<DMediaPanel> DMediaPanel::createForRoles(DMediaConstants::PanelRoles roles)
{
    return createFromMap(DMediaConstants::getDefaultPanelOfRoles(roles));
}

QSharedPointer<DMediaPanel> DMediaPanel::createFromOther(QSharedPointer<DMediaPanel> other)
{
    QSharedPointer<DMediaPanel> panel = cppOwned(new DMediaPanel);
    // A null source is ignored by copyFrom(), so the result is then a default panel and not a null
    // pointer.
    panel->copyFrom(other);
    return panel;
}

// Takes over the four stored fields but not the object name, and emits the signal even if both
// panels were equal.
void DMediaPanel::copyFrom(const DMediaPanel &other)
{
    m_floating = other.m_floating;
    m_frame = other.m_frame;
    m_opacity = other.m_opacity;
    m_roles = other.m_roles;
    emit sigPanelChanged();
}

void DMediaPanel::copyFrom(QSharedPointer<DMediaPanel> other)
{
    if (other)
        copyFrom(*other);
}

// Numbers are read into locals that start with the current values, so a missing key keeps its
// value and an unreadable number leaves frame and opacity as they were. The floating flag and the
// roles are written at once, without a signal.
bool DMediaPanel::initFromMap(const QVariantMap &map)
{
    bool ok = !map.isEmpty();
    QRect working = m_frame;
    int x = working.x();
    int y = working.y();
    int width = working.width();
    int height = working.height();
    int opacity = m_opacity;
    QString rolesText;

    const QMap<QString, int *> numbers {
        { c_keyX, &x }, { c_keyY, &y }, { c_keyWidth, &width }, { c_keyHeight, &height }, { c_keyOpacity, &opacity }
    };
    // toInt() clears ok on an unreadable number, which ends the loop. An unknown key is passed
    // over, because numbers.value() returns a null pointer for it.
    for (auto it = map.cbegin(); ok && it != map.cend(); ++it) {
        if (it.key() == c_keyFloating) {
            m_floating = it.value().toBool();
        } else if (int *number = numbers.value(it.key())) {
            *number = it.value().toInt(&ok);
        } else if (it.key() == c_keyRoles) {
            rolesText = it.value().toString();
            m_roles = DMediaConstants::stringToRoles(rolesText);
        } else if (it.key() == c_keyId) {
            setObjectName(c_objectNamePrefix + it.value().toString());
        }
    }
    // The roles only name a panel that has no name yet, so a name built from the id wins whatever
    // the order of the keys.
    if (objectName().isEmpty() && !rolesText.isEmpty())
        setObjectName(c_objectNamePrefix + rolesText);

    if (ok) {
        // The sums are made in 64 bits because x + width could overflow an int. A frame that ends
        // exactly at C_posMaxValue is still accepted.
        const bool insideZone = width >= 1 && height >= 1 && x >= 0 && y >= 0
            && qint64(x) + width <= DMediaConstants::C_posMaxValue
            && qint64(y) + height <= DMediaConstants::C_posMaxValue;
        if (insideZone)
            setFrame(QRectF(x, y, width, height));
        if (opacity >= 0 && opacity <= 100)
            m_opacity = opacity;
    }
    // Tells whether the numbers could be read, not whether they were used: a frame outside the
    // zone or an opacity of 101 is dropped and the result is still true.
    return ok;
}

// Updates an object that may already hold values: a field with nothing to save has its key
// removed, so no old value stays behind. The result also counts keys the caller had put there
// before.
bool DMediaPanel::saveToJson(QJsonObject &json) const
{
    if (m_floating)
        json.insert(c_keyFloating, true);
    else
        json.remove(c_keyFloating);

    // A QRect is valid from a width and height of 1 upwards. The four frame keys are written or
    // removed together.
    const bool validFrame = m_frame.isValid();
    const QList<QPair<QString, int>> frameKeys {
        { c_keyX, x() }, { c_keyY, y() }, { c_keyWidth, width() }, { c_keyHeight, height() }
    };
    for (const auto &key : frameKeys) {
        if (validFrame)
            json.insert(key.first, key.second);
        else
            json.remove(key.first);
    }

    if (m_opacity >= 0)
        json.insert(c_keyOpacity, m_opacity);
    else
        json.remove(c_keyOpacity);

    const QString rolesText = DMediaConstants::rolesToString(m_roles);
    if (!rolesText.isEmpty())
        json.insert(c_keyRoles, rolesText);
    else
        json.remove(c_keyRoles);

    return !json.isEmpty();
}

QJsonObject DMediaPanel::toJson() const
{
    QJsonObject json;
    saveToJson(json);
    return json;
}

bool DMediaPanel::isDefined() const
{
    return m_frame.isValid() && m_roles != DMediaConstants::CePrUndefined;
}

bool DMediaPanel::isTargetPanel() const
{
    return hasRole(DMediaConstants::CePrTarget);
}

bool DMediaPanel::hasRole(DMediaConstants::EnPanelRole role) const
{
    return (m_roles & role) != 0;
}

QList<DMediaConstants::EnPanelRole> DMediaPanel::getPanelRoles() const
{
    return DMediaConstants::rolesToList(m_roles);
}

QList<int> DMediaPanel::getRoles() const
{
    QList<int> roles;
    for (const DMediaConstants::EnPanelRole role : getPanelRoles())
        roles.append(role);
    return roles;
}

DMediaConstants::PanelRoles DMediaPanel::panelRoles() const
{
    return m_roles;
}

// Accepts the step roles from 1 up to panelCount: with two panels step 1 or 2 will do, step 3 will
// not. Counts outside 1 to 3 give false.
bool DMediaPanel::hasValidTemplateRole(int panelCount) const
{
    switch (panelCount) {
    case 1:
        return hasRole(DMediaConstants::CePrStep1);
    case 2:
        return hasRole(DMediaConstants::CePrStep1) || hasRole(DMediaConstants::CePrStep2);
    case 3:
        return hasRole(DMediaConstants::CePrStep1) || hasRole(DMediaConstants::CePrStep2)
            || hasRole(DMediaConstants::CePrStep3);
    default:
        return false;
    }
}

bool DMediaPanel::isFloating() const
{
    return m_floating;
}

int DMediaPanel::opacity() const
{
    return m_opacity;
}

int DMediaPanel::x() const
{
    return m_frame.x();
}

int DMediaPanel::y() const
{
    return m_frame.y();
}

int DMediaPanel::width() const
{
    return m_frame.width();
}

int DMediaPanel::height() const
{
    return m_frame.height();
}

QRect DMediaPanel::frame() const
{
    return m_frame;
}

void DMediaPanel::setFloating(bool floating)
{
    if (floating == m_floating)
        return;
    m_floating = floating;
    emit sigPanelChanged();
}

void DMediaPanel::setOpacity(int opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    emit sigPanelChanged();
}

void DMediaPanel::setRoles(DMediaConstants::PanelRoles roles)
{
    if (roles == m_roles)
        return;
    m_roles = roles;
    emit sigPanelChanged();
}

void DMediaPanel::setX(int x)
{
    QRect frame = m_frame;
    // setLeft() moves the left edge and keeps the right one, so the width follows: x 10 with width
    // 20 becomes x 15 with width 15. setTop() does the same to the height.
    frame.setLeft(x);
    storeFrame(frame);
}

void DMediaPanel::setY(int y)
{
    QRect frame = m_frame;
    frame.setTop(y);
    storeFrame(frame);
}

void DMediaPanel::setWidth(int width)
{
    QRect frame = m_frame;
    frame.setWidth(width);
    storeFrame(frame);
}

void DMediaPanel::setHeight(int height)
{
    QRect frame = m_frame;
    frame.setHeight(height);
    storeFrame(frame);
}

void DMediaPanel::setFrame(const QRectF &rect)
{
    const QRectF current(m_frame.x(), m_frame.y(), m_frame.width(), m_frame.height());
    if (fuzzyEqual(current.x(), rect.x()) && fuzzyEqual(current.y(), rect.y())
        && fuzzyEqual(current.width(), rect.width()) && fuzzyEqual(current.height(), rect.height()))
        return;
    m_frame = QRect(roundedHundredth(rect.x()), roundedHundredth(rect.y()), roundedHundredth(rect.width()),
                    roundedHundredth(rect.height()));
    emit sigPanelChanged();
}

void DMediaPanel::setFrame(double x, double y, double width, double height)
{
    // roundedHundredth() returns int, which selects the int overload below. With double arguments
    // this would call itself without end.
    setFrame(roundedHundredth(x), roundedHundredth(y), roundedHundredth(width), roundedHundredth(height));
}

void DMediaPanel::setFrame(int x, int y, int width, int height)
{
    storeFrame(QRect(x, y, width, height));
}

void DMediaPanel::clearFrame()
{
    // A zero size makes the QRect invalid, so isDefined() turns false and saveToJson() removes the
    // frame keys.
    storeFrame(QRect(0, 0, 0, 0));
}

void DMediaPanel::setRole(DMediaConstants::EnPanelRole role, bool enable)
{
    DMediaConstants::PanelRoles roles = m_roles;
    if (enable)
        roles |= role;
    else
        roles &= ~DMediaConstants::PanelRoles(role);
    setRoles(roles);
}

// Replaces the whole set. Invalid ids are skipped, and an empty list leaves the panel without
// roles.
void DMediaPanel::setRoles(QList<int> ids)
{
    DMediaConstants::PanelRoles roles;
    for (const int id : ids) {
        if (DMediaConstants::isValidRoleId(id))
            roles |= DMediaConstants::EnPanelRole(id);
    }
    setRoles(roles);
}

// Shared end of the integer frame setters. It does no range check, unlike initFromMap().
void DMediaPanel::storeFrame(const QRect &frame)
{
    if (frame.x() == m_frame.x() && frame.y() == m_frame.y() && frame.width() == m_frame.width()
        && frame.height() == m_frame.height())
        return;
    m_frame = frame;
    emit sigPanelChanged();
}
