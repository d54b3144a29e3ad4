#pragma once

#include <sequencer/model/action_data.h>
#include <sequencer/sequencerlib_global.h>

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <initializer_list>

/*!
 * The action of a tightening step ("tightening", "externalTightening",
 * "vision"): typed, defaulted and bounded access to the parameters of one
 * tightening.
 *
 * Every value lives in the optional data under the key the tightening step
 * reads at run time: "prog", "bitId", "pointId", "retries", "retryProg",
 * the target drawn on the step picture ("x", "y" in percent of the
 * picture, -9999 for no position; "size" in percent of its width, 1 to 20;
 * "color", one of targetColors()), and the positioning values checked
 * before the tool may tighten ("coord", "tolerances", "toleranceKind",
 * "angleControl").
 *
 * Two layouts of positioning values exist, chosen by the camera flag,
 * which the editor sets on every action it shows:
 * - positioning controller (flag false): "coord" holds four axis values,
 *   "tolerances" one tolerance per axis;
 * - camera (flag true): "coord" holds a pose of six values followed by the
 *   tolerance volume R, R1, R2, H and B (positions 6 to 10); the volume's
 *   shape is "toleranceKind": "sphere" (R), "cylinder" (R, H, B) or
 *   "conical_frustum" (R1, R2, H, B).
 * Every list this class builds or parses has getParametersNumber()
 * values: 11 with the camera flag, 4 without.
 *
 * The display factors (pixels per percent of the shown picture) turn
 * stored percent values into the pixel values of the disp* properties.
 * Neither the factors nor the camera flag are stored in the action.
 */
class SEQUENCERLIB_EXPORT TighteningActionData : public ActionData
{
    Q_OBJECT
    Q_PROPERTY(QString program READ getProgram WRITE setProgram NOTIFY programChanged FINAL)
    Q_PROPERTY(QString bitId READ getBitId WRITE setBitId NOTIFY bitIdChanged FINAL)
    Q_PROPERTY(int pointId READ getPointId WRITE setPointId NOTIFY pointIdChanged FINAL)
    Q_PROPERTY(int retries READ getRetries WRITE setRetries NOTIFY retriesChanged FINAL)
    Q_PROPERTY(QString retryProgram READ getRetryProgram WRITE setRetryProgram NOTIFY retryProgramChanged FINAL)
    Q_PROPERTY(QPointF targetPosition READ getTargetPosition NOTIFY targetPositionChanged FINAL)
    Q_PROPERTY(int targetSize READ getTargetSize WRITE setTargetSize NOTIFY targetSizeChanged FINAL)
    Q_PROPERTY(QString targetColor READ getTargetColor WRITE setTargetColor NOTIFY targetColorChanged FINAL)
    Q_PROPERTY(bool targetSet READ isTargetSet NOTIFY targetPositionChanged FINAL)
    Q_PROPERTY(QString coordinates READ getCoordinates WRITE setCoordinates NOTIFY coordinatesChanged FINAL)
    Q_PROPERTY(QString tolerances READ getTolerances WRITE setTolerances NOTIFY tolerancesChanged FINAL)
    Q_PROPERTY(bool positionSet READ isPositionSet NOTIFY coordinatesChanged FINAL)
    Q_PROPERTY(QPointF dispTargetPosition READ getDispTargetPosition WRITE setDispTargetPosition
                   NOTIFY dispTargetChanged FINAL)
    Q_PROPERTY(QStringList dispCoordinates READ getDispCoordinates WRITE setDispCoordinates
                   NOTIFY coordinatesChanged FINAL)
    Q_PROPERTY(QStringList dispTolerances READ getDispTolerances WRITE setDispTolerances
                   NOTIFY tolerancesChanged FINAL)
    Q_PROPERTY(double dispTargetSize READ getDispTargetSize NOTIFY dispTargetChanged FINAL)
    Q_PROPERTY(double dispTargetMaxSize READ getDispTargetMaxSize NOTIFY dispTargetChanged FINAL)
    Q_PROPERTY(QString toleranceKind READ getToleranceKind WRITE setToleranceKind NOTIFY toleranceKindChanged FINAL)
    Q_PROPERTY(int angleControl READ getAngleControl WRITE setAngleControl NOTIFY angleControlChanged FINAL)
    Q_PROPERTY(QString toleranceR READ getToleranceR WRITE setToleranceR NOTIFY coordinatesChanged FINAL)
    Q_PROPERTY(QString toleranceR1 READ getToleranceR1 WRITE setToleranceR1 NOTIFY coordinatesChanged FINAL)
    Q_PROPERTY(QString toleranceR2 READ getToleranceR2 WRITE setToleranceR2 NOTIFY coordinatesChanged FINAL)
    Q_PROPERTY(QString toleranceH READ getToleranceH WRITE setToleranceH NOTIFY coordinatesChanged FINAL)
    Q_PROPERTY(QString toleranceB READ getToleranceB WRITE setToleranceB NOTIFY coordinatesChanged FINAL)

public:
    //! Values of the positioning-controller layout.
    static constexpr int c_defaultPositionDataSize = 4;
    //! Pose values of the camera layout.
    static constexpr int c_defaultCameraPositionDataSize = 6;
    //! All values of the camera layout: the pose and the tolerance volume.
    static constexpr int c_defaultCameraPositionFieldSize = 11;
    //! Four tolerances of 800.
    static const QString c_defaultTolerancesString;
    //! Eleven zeros.
    static const QString c_defaultCameraCoordinatesString;
    //! Four zeros.
    static const QString c_defaultTessaroCoordinatesString;

    //! The marker of a target coordinate without position.
    static constexpr double c_noPosition = -9999.0;
    static constexpr int c_defaultTargetSize = 5;
    static constexpr int c_minimumTargetSize = 1;
    static constexpr int c_maximumTargetSize = 20;
    static constexpr double c_minimumTargetPosition = 0.0;
    static constexpr double c_maximumTargetPosition = 100.0;
    static constexpr int c_defaultPositionValue = 0;
    static constexpr int c_defaultToleranceValue = 800;
    static constexpr int c_defaultAngleControl = 0;
    //! The separator of every list text.
    static const QString c_listSeparator;
    static const QString c_defaultToleranceKind;
    static const QString c_defaultTargetColor;
    //! The colours the target marker may take, in the editor's order.
    static const QStringList &targetColors();

    TighteningActionData(const QString &id, const QString &label, QObject *parent = nullptr);

    QString getProgram() const;
    void setProgram(const QString &program);
    QString getBitId() const;
    void setBitId(const QString &bitId);
    int getPointId() const;
    void setPointId(int pointId);
    int getRetries() const;
    //! Stored as its decimal text.
    void setRetries(int retries);
    QString getRetryProgram() const;
    void setRetryProgram(const QString &retryProgram);

    /*!
     * The target in percent of the picture, each coordinate clamped to 0 to
     * 100; (-9999, -9999) without target. A coordinate that is missing, not
     * a number or -9999 reads as -9999 and removes the half-set target.
     */
    QPointF getTargetPosition() const;
    //! Stores \a position clamped to 0 to 100 per coordinate, unless equal to the current one.
    void setTargetPosition(const QPointF &position);
    void setTargetPosition(double x, double y);
    //! Removes the target ("x" and "y").
    void resetTargetPosition();
    bool isTargetSet() const;

    int getTargetSize() const;
    //! Stores \a size clamped to 1 to 20 unless \a size equals the current size.
    void setTargetSize(int size);
    QString getTargetColor() const;
    //! Stores \a color when it is one of targetColors(), else "magenta"; nothing when unchanged.
    void setTargetColor(const QString &color);

    QString getCoordinates() const;
    void setCoordinates(const QString &coordinates);
    QString getTolerances() const;
    void setTolerances(const QString &tolerances);
    //! A taught position exists: one of the pose values (first 6 or 4) is not 0.
    bool isPositionSet() const;

    QPointF getDispTargetPosition() const;
    //! Ignored without display factors.
    void setDispTargetPosition(const QPointF &position);
    //! The items of "coord", as stored (not padded to getParametersNumber()).
    QStringList getDispCoordinates() const;
    //! Stores getParametersNumber() items, missing ones as 0.
    void setDispCoordinates(const QStringList &coordinates);
    //! The items of "tolerances", as stored (not padded to getParametersNumber()).
    QStringList getDispTolerances() const;
    //! Stores getParametersNumber() items, missing ones as 800.
    void setDispTolerances(const QStringList &tolerances);
    double getDispTargetSize() const;
    double getDispTargetMaxSize() const;
    //! Sets tolerance \a position to \a value read as an integer (800 when it is none); out of range: nothing.
    void setDispTolerance(int position, const QString &value);

    QString getToleranceKind() const;
    void setToleranceKind(const QString &toleranceKind);
    int getAngleControl() const;
    void setAngleControl(int angleControl);

    // The tolerance volume of the camera layout. A getter gives "0" when the
    // camera flag is off or the kind does not use the parameter; a setter
    // writes whatever the kind, and stores nothing unless "coord" holds the
    // eleven values of the camera layout.
    QString getToleranceR() const;
    void setToleranceR(const QString &value);
    QString getToleranceR1() const;
    void setToleranceR1(const QString &value);
    QString getToleranceR2() const;
    void setToleranceR2(const QString &value);
    QString getToleranceH() const;
    void setToleranceH(const QString &value);
    QString getToleranceB() const;
    void setToleranceB(const QString &value);

    //! Keeps \a displayFactors (not owned; the caller keeps it alive while it is set).
    void setDisplayFactors(QPointF *displayFactors);
    void setHasCameraPositionning(bool hasCameraPositionning);
    bool hasCameraPositionning() const { return m_hasCameraPositionning; }
    //! 11 with the camera flag, 4 without.
    int getParametersNumber() const;
    bool isSphereTolerance() const;
    bool isCylinderTolerance() const;
    bool isFrustumTolerance() const;

    //! Item \a position of an eleven-value "coord"; empty, and logged for a list of another size.
    QString getCameraToleranceValue(int position) const;

    //! Sets every positioning value (with the camera flag, the volume too) to 0.
    void deletePosition();
    //! Sets the six pose values to 0 and keeps the tolerance volume.
    void deleteCameraPosition();

    //! getParametersNumber() items: \a values, then \a defaultValue for missing ones; the rest dropped.
    QString buildStringFromPointList(const QStringList &values, int defaultValue) const;
    QString buildStringFromPointList(const QList<int> &values, int defaultValue) const;
    //! getParametersNumber() integers of \a text; \a defaultValue for missing or non-integer items.
    QList<int> buildPointListFromString(const QString &text, int defaultValue) const;
    //! \a count copies of \a value joined by ","; empty for a count of 0 or less.
    static QString fillPointListToString(int value, int count);

    static QVariantMap getDefaultTessaroValues();
    static QVariantMap getDefaultCameraValues();
    //! The optional data of a new action labelled \a label, in the layout of \a hasCameraPositionning.
    static QVariantMap getDefaultNewAction(const QString &label, bool hasCameraPositionning);

    //! Every field is accepted: empties \a errorMessage and returns true.
    Q_INVOKABLE bool checkFieldsValidity(QString &errorMessage) const;

Q_SIGNALS:
    void programChanged();
    void bitIdChanged();
    void pointIdChanged();
    void retriesChanged();
    void retryProgramChanged();
    void targetSizeChanged();
    void targetColorChanged();
    void targetPositionChanged();
    void dispTargetChanged();
    void coordinatesChanged();
    void tolerancesChanged();
    void displayFactorsChanged();
    void toleranceKindChanged();
    void angleControlChanged();
    //! Raised by a read that finds a half-set target; removes it.
    void sigResetTargetPosition();

private Q_SLOTS:
    void sltOptionDataChanged(QString key);

private:
    QVariant valueOf(const QString &key, const QVariant &defaultValue) const;
    //! Stores \a text under \a key unless it equals \a current.
    void storeListUnlessEqual(const QString &key, const QString &text, const QString &current);
    //! Sets item \a position of an eleven-value "coord" to \a value.
    void setCameraToleranceValue(int position, const QString &value);
    //! Item \a position when the camera flag is set and the kind is one of \a kinds, else "0".
    QString volumeParameter(int position, std::initializer_list<const char *> kinds) const;

    QPointF *m_displayFactors = nullptr;
    TighteningActionData *m_self = nullptr;
    bool m_hasCameraPositionning = false;
};
