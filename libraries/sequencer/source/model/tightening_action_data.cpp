/*
 * Keeps the settings of a tightening action as entries in the optional data map of ActionData and
 * gives typed access to them. Setters write a key with setData; when the base class reports that
 * key through sigOptionalDataChanged, sltOptionDataChanged turns it into the signal of that
 * setting. Coordinates and tolerances are comma-separated text whose length depends on
 * m_hasCameraPositionning, so that flag has to be right before the lists are read or written. The
 * display methods sit on top: they scale the target by m_displayFactors and exchange the lists as
 * QStringList.
 */
#include <sequencer/model/tightening_action_data.h>

#include <utilities/logging/d_utilities_log.h>

#include <QtMath>

#include <algorithm>

namespace {

// These names are the stored format: if one changes, data written under the old name reads as
// absent and its getter falls back to the default.
const QString c_programKey = QStringLiteral("prog");
const QString c_bitIdKey = QStringLiteral("bitId");
const QString c_pointIdKey = QStringLiteral("pointId");
const QString c_retriesKey = QStringLiteral("retries");
const QString c_retryProgramKey = QStringLiteral("retryProg");
const QString c_xKey = QStringLiteral("x");
const QString c_yKey = QStringLiteral("y");
const QString c_sizeKey = QStringLiteral("size");
const QString c_colorKey = QStringLiteral("color");
const QString c_coordinatesKey = QStringLiteral("coord");
const QString c_tolerancesKey = QStringLiteral("tolerances");
const QString c_toleranceKindKey = QStringLiteral("toleranceKind");
const QString c_angleControlKey = QStringLiteral("angleControl");
const QString c_continueOnNokKey = QStringLiteral("continueOnNok");
const QString c_labelKey = QStringLiteral("label");

// Positions of the tolerance volume in the camera layout of "coord".
constexpr int c_radiusPosition = 6;
constexpr int c_lowerRadiusPosition = 7;
constexpr int c_upperRadiusPosition = 8;
constexpr int c_heightAbovePosition = 9;
constexpr int c_heightBelowPosition = 10;

// Values of "toleranceKind", compared case-sensitively. With any other text the three kind tests
// are false and the volume getters return "0".
const char c_sphere[] = "sphere";
const char c_cylinder[] = "cylinder";
const char c_frustum[] = "conical_frustum";

bool isNoPosition(double value)
{
    // The comparison is relative, about 1e-8 wide around -9999, so a coordinate of 0 is not
    // mistaken for the marker.
    return qFuzzyCompare(value, TighteningActionData::c_noPosition);
}

double clampedPosition(double value)
{
    return qBound(TighteningActionData::c_minimumTargetPosition, value, TighteningActionData::c_maximumTargetPosition);
}

//! A stored target coordinate: -9999 when it is unset or no number, else within the picture.
double targetCoordinate(const QVariant &value)
{
    if (!value.isValid() || value.toString().isEmpty())
        return TighteningActionData::c_noPosition;
    // Text such as "abc" fails the conversion and counts as unset, whereas "0" converts and stays
    // a real coordinate.
    bool ok = false;
    const double coordinate = value.toDouble(&ok);
    if (!ok || isNoPosition(coordinate))
        return TighteningActionData::c_noPosition;
    return clampedPosition(coordinate);
}

QStringList splitList(const QString &text)
{
    // Empty parts are kept because the meaning of an entry is its index: "1,,3" gives three
    // entries, with "3" still at index 2. An empty text gives one empty entry, not an empty list.
    return text.split(TighteningActionData::c_listSeparator, Qt::KeepEmptyParts);
}

void logWrongCoordinatesSize()
{
    D_STATIC_LOG(critical) << "ERROR: coordinates list does not have the correct size";
}

} // namespace

const QString TighteningActionData::c_listSeparator = QStringLiteral(",");
const QString TighteningActionData::c_defaultToleranceKind = QString::fromLatin1(c_sphere);
const QString TighteningActionData::c_defaultTargetColor = QStringLiteral("magenta");
const QString TighteningActionData::c_defaultTolerancesString
    = TighteningActionData::fillPointListToString(c_defaultToleranceValue, c_defaultPositionDataSize);
// The camera default covers the pose and the tolerance volume behind it, hence the field size and
// not the data size. That size must stay above 10, the last volume index, because
// setCameraToleranceValue indexes a list of this length.
const QString TighteningActionData::c_defaultCameraCoordinatesString
    = TighteningActionData::fillPointListToString(c_defaultPositionValue, c_defaultCameraPositionFieldSize);
const QString TighteningActionData::c_defaultTessaroCoordinatesString
    = TighteningActionData::fillPointListToString(c_defaultPositionValue, c_defaultPositionDataSize);

const QStringList &TighteningActionData::targetColors()
{
    static const QStringList colors = QStringLiteral("white,yellow,orange,magenta,cyan,gray,black,blue,purple")
                                          .split(QLatin1Char(','));
    return colors;
}

// m_self is a non-const pointer to this object, through which the const getTargetPosition can emit
// a signal. The connections chain the changes: a stored key leads to its own signal, and those for
// the target's position and size lead on to dispTargetChanged, as new display factors do.
TighteningActionData::TighteningActionData(const QString &id, const QString &label, QObject *parent)
    : ActionData(id, label, parent)
    , m_self(this)
{
    connect(this, &ActionData::sigOptionalDataChanged, this, &TighteningActionData::sltOptionDataChanged);
    connect(this, &TighteningActionData::targetPositionChanged, this, &TighteningActionData::dispTargetChanged);
    connect(this, &TighteningActionData::displayFactorsChanged, this, &TighteningActionData::dispTargetChanged);
    connect(this, &TighteningActionData::targetSizeChanged, this, &TighteningActionData::dispTargetChanged);
    connect(this, &TighteningActionData::sigResetTargetPosition, this,
            &TighteningActionData::resetTargetPosition);
}

// The default stands in only for a missing key; a key stored with an empty value returns that
// empty value.
QVariant TighteningActionData::valueOf(const QString &key, const QVariant &defaultValue) const
{
    return optionalData().value(key, defaultValue);
}

QString TighteningActionData::getProgram() const
{
    return valueOf(c_programKey, QString()).toString();
}

void TighteningActionData::setProgram(const QString &program)
{
    setData(c_programKey, program);
}

QString TighteningActionData::getBitId() const
{
    return valueOf(c_bitIdKey, QString()).toString();
}

void TighteningActionData::setBitId(const QString &bitId)
{
    setData(c_bitIdKey, bitId);
}

int TighteningActionData::getPointId() const
{
    return valueOf(c_pointIdKey, 0).toInt();
}

void TighteningActionData::setPointId(int pointId)
{
    setData(c_pointIdKey, pointId);
}

int TighteningActionData::getRetries() const
{
    return valueOf(c_retriesKey, 0).toInt();
}

void TighteningActionData::setRetries(int retries)
{
    // Stored as text, while getDefaultNewAction stores a number; getRetries converts either with
    // toInt.
    setData(c_retriesKey, QString::number(retries));
}

QString TighteningActionData::getRetryProgram() const
{
    return valueOf(c_retryProgramKey, QString()).toString();
}

void TighteningActionData::setRetryProgram(const QString &retryProgram)
{
    setData(c_retryProgramKey, retryProgram);
}

// Reading can change the data. When both keys exist but one value is unusable, the signal runs
// resetTargetPosition, which removes both keys; the next read finds them missing and returns the
// marker without a signal. The position is copied out before that happens.
QPointF TighteningActionData::getTargetPosition() const
{
    const QVariantMap &data = optionalData();
    if (!data.contains(c_xKey) || !data.contains(c_yKey))
        return QPointF(c_noPosition, c_noPosition);
    const QPointF position(targetCoordinate(data.value(c_xKey)), targetCoordinate(data.value(c_yKey)));
    // A target with one unusable coordinate cannot be drawn: drop it whole.
    if (isNoPosition(position.x()) || isNoPosition(position.y()))
        Q_EMIT m_self->sigResetTargetPosition();
    return position;
}

void TighteningActionData::setTargetPosition(const QPointF &position)
{
    // This read also clears a stored pair that is unusable, such as the markers of a new action,
    // before the two new values are written one after the other.
    if (position == getTargetPosition())
        return;
    // Clamping means the unset marker cannot be written from here: passing -9999 for a target that
    // is set stores the minimum. Use resetTargetPosition to clear a target.
    setData(c_xKey, clampedPosition(position.x()));
    setData(c_yKey, clampedPosition(position.y()));
}

void TighteningActionData::setTargetPosition(double x, double y)
{
    setTargetPosition(QPointF(x, y));
}

void TighteningActionData::resetTargetPosition()
{
    removeData(c_xKey);
    removeData(c_yKey);
}

bool TighteningActionData::isTargetSet() const
{
    // The unset marker lies outside the allowed range, so the range test alone covers missing,
    // unusable and cleared targets.
    const QPointF position = getTargetPosition();
    const auto inside = [](double value) {
        return value >= c_minimumTargetPosition && value <= c_maximumTargetPosition;
    };
    return inside(position.x()) && inside(position.y());
}

int TighteningActionData::getTargetSize() const
{
    // Going through double accepts fractional text: "12.7" gives 12, where a direct conversion of
    // that text to int would fail and give 0.
    return static_cast<int>(valueOf(c_sizeKey, c_defaultTargetSize).toDouble());
}

void TighteningActionData::setTargetSize(int size)
{
    if (size == getTargetSize())
        return;
    // A size out of range is stored as the nearest bound. The getter does not clamp, so this limit
    // holds only for values written here.
    setData(c_sizeKey, qBound(c_minimumTargetSize, size, c_maximumTargetSize));
}

QString TighteningActionData::getTargetColor() const
{
    return valueOf(c_colorKey, c_defaultTargetColor).toString();
}

void TighteningActionData::setTargetColor(const QString &color)
{
    if (color == getTargetColor())
        return;
    // The match is exact, case included; a name not in targetColors is replaced by the default
    // instead of being refused.
    setData(c_colorKey, targetColors().contains(color) ? color : c_defaultTargetColor);
}

QString TighteningActionData::getCoordinates() const
{
    // With nothing stored, the length of the default list follows the current layout.
    return valueOf(c_coordinatesKey,
                   m_hasCameraPositionning ? c_defaultCameraCoordinatesString : c_defaultTessaroCoordinatesString)
        .toString();
}

void TighteningActionData::setCoordinates(const QString &coordinates)
{
    storeListUnlessEqual(c_coordinatesKey, coordinates, getCoordinates());
}

QString TighteningActionData::getTolerances() const
{
    return valueOf(c_tolerancesKey, c_defaultTolerancesString).toString();
}

void TighteningActionData::setTolerances(const QString &tolerances)
{
    storeListUnlessEqual(c_tolerancesKey, tolerances, getTolerances());
}

// Looks at the pose alone, so a camera action with a tolerance volume but a pose of zeros is not
// set. In the same way "0,0,5" followed by zeros is set because of its third value, and a pose of
// nothing but zeros cannot be told from no pose.
bool TighteningActionData::isPositionSet() const
{
    const QList<int> values = buildPointListFromString(getCoordinates(), c_defaultPositionValue);
    const int poseSize = m_hasCameraPositionning ? c_defaultCameraPositionDataSize : c_defaultPositionDataSize;
    // Keeps the iterator range below inside the list.
    if (values.size() < poseSize)
        return false;
    return std::any_of(values.cbegin(), values.cbegin() + poseSize, [](int value) { return value != 0; });
}

QPointF TighteningActionData::getDispTargetPosition() const
{
    const QPointF position = getTargetPosition();
    if (!m_displayFactors)
        return position;
    // The unset marker is scaled as well: with a factor of 0.5, -9999 reads as -4999.5. Ask
    // isTargetSet whether there is a target, not this value.
    return QPointF(position.x() * m_displayFactors->x(), position.y() * m_displayFactors->y());
}

void TighteningActionData::setDispTargetPosition(const QPointF &position)
{
    if (!m_displayFactors)
        return;
    // Undoes the scaling of the getter: with a factor of 0.5, 100 on the display becomes 200
    // before clamping. Both factors must be non-zero.
    setTargetPosition(position.x() / m_displayFactors->x(), position.y() / m_displayFactors->y());
}

QStringList TighteningActionData::getDispCoordinates() const
{
    return splitList(getCoordinates());
}

void TighteningActionData::setDispCoordinates(const QStringList &coordinates)
{
    // Brings the list to the length of the current layout before it is compared and stored.
    setCoordinates(buildStringFromPointList(coordinates, c_defaultPositionValue));
}

QStringList TighteningActionData::getDispTolerances() const
{
    return splitList(getTolerances());
}

void TighteningActionData::setDispTolerances(const QStringList &tolerances)
{
    setTolerances(buildStringFromPointList(tolerances, c_defaultToleranceValue));
}

double TighteningActionData::getDispTargetSize() const
{
    // The size is a single number, so it is scaled by the horizontal factor alone;
    // getDispTargetMaxSize does the same, which keeps the two comparable.
    return m_displayFactors ? getTargetSize() * m_displayFactors->x() : getTargetSize();
}

double TighteningActionData::getDispTargetMaxSize() const
{
    return m_displayFactors ? c_maximumTargetSize * m_displayFactors->x() : c_maximumTargetSize;
}

void TighteningActionData::setDispTolerance(int position, const QString &value)
{
    QStringList tolerances = getDispTolerances();
    if (position < 0 || position >= tolerances.size())
        return;
    bool ok = false;
    const int tolerance = value.toInt(&ok, 10);
    // Text that is no whole number becomes the default tolerance, so the entry written here is
    // always numeric.
    tolerances[position] = QString::number(ok ? tolerance : c_defaultToleranceValue);
    setDispTolerances(tolerances);
}

QString TighteningActionData::getToleranceKind() const
{
    return valueOf(c_toleranceKindKey, c_defaultToleranceKind).toString();
}

void TighteningActionData::setToleranceKind(const QString &toleranceKind)
{
    if (toleranceKind == getToleranceKind())
        return;
    setData(c_toleranceKindKey, toleranceKind);
    // The volume getters depend on the kind: bindings on them read again.
    Q_EMIT toleranceKindChanged();
}

int TighteningActionData::getAngleControl() const
{
    return valueOf(c_angleControlKey, c_defaultAngleControl).toInt();
}

void TighteningActionData::setAngleControl(int angleControl)
{
    if (angleControl == getAngleControl())
        return;
    setData(c_angleControlKey, angleControl);
    Q_EMIT angleControlChanged();
}

// Returns a volume parameter only if the current kind uses it, else "0". With "cylinder", the
// entries at 6, 9 and 10 are read while 7 and 8 give "0". The stored entries are not touched, so
// they show again once the kind that uses them is chosen.
QString TighteningActionData::volumeParameter(int position, std::initializer_list<const char *> kinds) const
{
    if (!m_hasCameraPositionning)
        return QStringLiteral("0");
    const QString kind = getToleranceKind();
    const bool used = std::any_of(kinds.begin(), kinds.end(), [&kind](const char *name) { return kind == QLatin1String(name); });
    return used ? getCameraToleranceValue(position) : QStringLiteral("0");
}

QString TighteningActionData::getToleranceR() const
{
    return volumeParameter(c_radiusPosition, { c_sphere, c_cylinder });
}

// The volume setters, unlike the getters, do not look at the kind: the entry is stored even when
// the getter would answer "0" for it.
void TighteningActionData::setToleranceR(const QString &value)
{
    setCameraToleranceValue(c_radiusPosition, value);
}

QString TighteningActionData::getToleranceR1() const
{
    return volumeParameter(c_lowerRadiusPosition, { c_frustum });
}

void TighteningActionData::setToleranceR1(const QString &value)
{
    setCameraToleranceValue(c_lowerRadiusPosition, value);
}

QString TighteningActionData::getToleranceR2() const
{
    return volumeParameter(c_upperRadiusPosition, { c_frustum });
}

void TighteningActionData::setToleranceR2(const QString &value)
{
    setCameraToleranceValue(c_upperRadiusPosition, value);
}

QString TighteningActionData::getToleranceH() const
{
    return volumeParameter(c_heightAbovePosition, { c_frustum, c_cylinder });
}

void TighteningActionData::setToleranceH(const QString &value)
{
    setCameraToleranceValue(c_heightAbovePosition, value);
}

QString TighteningActionData::getToleranceB() const
{
    return volumeParameter(c_heightBelowPosition, { c_frustum, c_cylinder });
}

void TighteningActionData::setToleranceB(const QString &value)
{
    setCameraToleranceValue(c_heightBelowPosition, value);
}

// The pointer itself is kept, not a copy, so the point must outlive its use here. Changing its
// values in place sends no signal; call this again to have displays updated. Null turns scaling
// off.
void TighteningActionData::setDisplayFactors(QPointF *displayFactors)
{
    m_displayFactors = displayFactors;
    Q_EMIT displayFactorsChanged();
}

void TighteningActionData::setHasCameraPositionning(bool hasCameraPositionning)
{
    // Stored lists are not converted and no signal is sent; from here on they are simply read with
    // the length of the other layout.
    m_hasCameraPositionning = hasCameraPositionning;
}

// The list length used by both directions of conversion, text to numbers and entries to text.
int TighteningActionData::getParametersNumber() const
{
    return m_hasCameraPositionning ? c_defaultCameraPositionFieldSize : c_defaultPositionDataSize;
}

bool TighteningActionData::isSphereTolerance() const
{
    return m_hasCameraPositionning && getToleranceKind() == QLatin1String(c_sphere);
}

bool TighteningActionData::isCylinderTolerance() const
{
    return m_hasCameraPositionning && getToleranceKind() == QLatin1String(c_cylinder);
}

bool TighteningActionData::isFrustumTolerance() const
{
    return m_hasCameraPositionning && getToleranceKind() == QLatin1String(c_frustum);
}

QString TighteningActionData::getCameraToleranceValue(int position) const
{
    const QStringList values = getDispCoordinates();
    // The size must match exactly: a list in the shorter layout has no volume, so it gives an
    // empty string, unlike the "0" of an unused parameter.
    if (values.size() != c_defaultCameraPositionFieldSize) {
        logWrongCoordinatesSize();
        return QString();
    }
    return values.value(position);
}

void TighteningActionData::setCameraToleranceValue(int position, const QString &value)
{
    QStringList values = getDispCoordinates();
    if (values.size() != c_defaultCameraPositionFieldSize) {
        logWrongCoordinatesSize();
        return;
    }
    // Only this entry changes; the pose and the other volume entries are written back as they were
    // read.
    values[position] = value;
    setDispCoordinates(values);
}

// Resets the whole list, including the tolerance volume in the camera layout; deleteCameraPosition
// clears the pose and keeps the volume.
void TighteningActionData::deletePosition()
{
    setCoordinates(fillPointListToString(c_defaultPositionValue, getParametersNumber()));
}

void TighteningActionData::deleteCameraPosition()
{
    QStringList values = getDispCoordinates();
    // A stored list may be shorter than a pose, and filling past its end would be out of bounds.
    // setDispCoordinates then pads it to full length.
    const int poseSize = std::min<int>(c_defaultCameraPositionDataSize, values.size());
    std::fill(values.begin(), values.begin() + poseSize, QStringLiteral("0"));
    setDispCoordinates(values);
}

// Produces exactly getParametersNumber entries: surplus ones are dropped and missing ones filled
// with the default. For a count of 3 and a default of 0, "4" and "5" give "4,5,0". Entries that
// are present go in unchecked, even when empty.
QString TighteningActionData::buildStringFromPointList(const QStringList &values, int defaultValue) const
{
    QStringList items;
    const int count = getParametersNumber();
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(i < values.size() ? values.at(i) : QString::number(defaultValue));
    return items.join(c_listSeparator);
}

QString TighteningActionData::buildStringFromPointList(const QList<int> &values, int defaultValue) const
{
    QStringList texts;
    texts.reserve(values.size());
    for (int value : values)
        texts.append(QString::number(value));
    return buildStringFromPointList(texts, defaultValue);
}

QList<int> TighteningActionData::buildPointListFromString(const QString &text, int defaultValue) const
{
    const QStringList parts = splitList(text);
    QList<int> values;
    const int count = getParametersNumber();
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        // value(i) gives an empty string past the end, which fails to convert like any bad text.
        // For a count of 3 and a default of 0, "7,,x" gives 7, 0, 0; "1.5" also falls back to the
        // default.
        const int value = parts.value(i).toInt(&ok, 10);
        values.append(ok ? value : defaultValue);
    }
    return values;
}

QString TighteningActionData::fillPointListToString(int value, int count)
{
    if (count <= 0)
        return QString();
    // Spelt out rather than through c_listSeparator: the class's default
    // lists are built from here while the library's statics are made.
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(QString::number(value));
    return items.join(QLatin1Char(','));
}

QVariantMap TighteningActionData::getDefaultTessaroValues()
{
    return { { c_coordinatesKey, c_defaultTessaroCoordinatesString }, { c_tolerancesKey, c_defaultTolerancesString } };
}

// There is no "tolerances" entry here: in the camera layout the volume is part of "coord", and its
// shape is given by the kind.
QVariantMap TighteningActionData::getDefaultCameraValues()
{
    return { { c_coordinatesKey, c_defaultCameraCoordinatesString },
             { c_angleControlKey, c_defaultAngleControl },
             { c_toleranceKindKey, c_defaultToleranceKind } };
}

// Builds the map for a new action without touching any object. The target starts as the unset
// marker in both keys, which the first getTargetPosition on such data removes.
QVariantMap TighteningActionData::getDefaultNewAction(const QString &label, bool hasCameraPositionning)
{
    QVariantMap action {
        { c_labelKey, label },
        { c_programKey, QString() },
        { c_bitIdKey, QString() },
        { c_pointIdKey, 0 },
        { c_retriesKey, 0 },
        { c_retryProgramKey, QString() },
        { c_xKey, c_noPosition },
        { c_yKey, c_noPosition },
        { c_colorKey, c_defaultTargetColor },
        { c_sizeKey, c_defaultTargetSize },
    };
    const QVariantMap layout = hasCameraPositionning ? getDefaultCameraValues() : getDefaultTessaroValues();
    for (auto entry = layout.cbegin(); entry != layout.cend(); ++entry)
        action.insert(entry.key(), entry.value());
    action.insert(c_continueOnNokKey, true);
    return action;
}

bool TighteningActionData::checkFieldsValidity(QString &errorMessage) const
{
    errorMessage.clear();
    return true;
}

void TighteningActionData::storeListUnlessEqual(const QString &key, const QString &text, const QString &current)
{
    // The current text may be a default that is not stored. Setting that same default then writes
    // nothing, so the key stays absent and the value keeps following the layout.
    if (text != current)
        setData(key, text);
}

void TighteningActionData::sltOptionDataChanged(QString key)
{
    using Notify = void (TighteningActionData::*)();
    // Both coordinates share one signal, so a move can notify twice, the first time with only one
    // of them written. A listener should read the position anew each time.
    static const QHash<QString, Notify> notifications {
        { c_xKey, &TighteningActionData::targetPositionChanged },
        { c_yKey, &TighteningActionData::targetPositionChanged },
        { c_programKey, &TighteningActionData::programChanged },
        { c_bitIdKey, &TighteningActionData::bitIdChanged },
        { c_pointIdKey, &TighteningActionData::pointIdChanged },
        { c_retriesKey, &TighteningActionData::retriesChanged },
        { c_retryProgramKey, &TighteningActionData::retryProgramChanged },
        { c_sizeKey, &TighteningActionData::targetSizeChanged },
        { c_colorKey, &TighteningActionData::targetColorChanged },
        { c_coordinatesKey, &TighteningActionData::coordinatesChanged },
        { c_tolerancesKey, &TighteningActionData::tolerancesChanged },
        { c_angleControlKey, &TighteningActionData::angleControlChanged },
        { c_toleranceKindKey, &TighteningActionData::toleranceKindChanged },
    };
    // A key without an entry, such as "label" or "continueOnNok", yields a null member pointer and
    // is passed over.
    if (const Notify notify = notifications.value(key))
        (this->*notify)();
}
