#pragma once

#include <sequencer/media/d_media_constants.h>
#include <sequencer/sequencerlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QVariantMap>

/*!
 * One display panel of a step's media layout: a rectangle of the step's
 * media zone, in hundredths of its width and height, with an opacity, a
 * floating flag and the roles that say which media belong in it.
 *
 * A panel holds no media itself; a media item (DGuiMedia) binds to the
 * first panel that carries its role. Panels are shared through
 * QSharedPointer by the step media data and the items bound to them; the
 * factories mark every panel they make as owned by C++, so that QML never
 * deletes one.
 *
 * The frame keeps inclusive edges (width = right - left + 1), so a fresh
 * panel has width and height -1 and is not defined (isDefined()).
 */
class SEQUENCERLIB_EXPORT DMediaPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTargetPanel READ isTargetPanel NOTIFY sigPanelChanged)
    Q_PROPERTY(bool floating READ isFloating WRITE setFloating NOTIFY sigPanelChanged)
    Q_PROPERTY(int opacity READ opacity WRITE setOpacity NOTIFY sigPanelChanged)
    Q_PROPERTY(int x READ x WRITE setX NOTIFY sigPanelChanged)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY sigPanelChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY sigPanelChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY sigPanelChanged)
    Q_PROPERTY(QList<int> roles READ getRoles WRITE setRoles NOTIFY sigPanelChanged)

public:
    explicit DMediaPanel(QObject *parent = nullptr);
    //! A panel read from \a map with initFromMap(); a map it only partly accepts still gives a panel.
    explicit DMediaPanel(const QVariantMap &map, QObject *parent = nullptr);
    ~DMediaPanel() override;

    //! A new C++-owned panel read from \a map; null only for an empty map.
    static QSharedPointer<DMediaPanel> createFromMap(const QVariantMap &map);
    //! The default panel of \a roles (DMediaConstants::getDefaultPanelOfRoles()).
    static QSharedPointer<DMediaPanel> createForRoles(DMediaConstants::PanelRoles roles);
    //! A new C++-owned panel with \a other's floating flag, frame, opacity and roles (not its name).
    static QSharedPointer<DMediaPanel> createFromOther(QSharedPointer<DMediaPanel> other);

    //! Takes \a other's floating flag, frame, opacity and roles, and always emits sigPanelChanged().
    void copyFrom(const DMediaPanel &other);
    void copyFrom(QSharedPointer<DMediaPanel> other);

    /*!
     * Reads the keys "floating", "x", "y", "width", "height", "opacity",
     * "roles" and "id", in key order. A number that does not convert stops
     * the reading and gives false; the frame is applied only whole and only
     * inside the zone, the opacity only from 0 to 100. False also for an
     * empty map.
     */
    bool initFromMap(const QVariantMap &map);
    //! Writes the panel's keys into \a json, removing those without value; true when \a json is not empty.
    bool saveToJson(QJsonObject &json) const;
    QJsonObject toJson() const;

    //! A valid frame and at least one role.
    bool isDefined() const;
    bool isTargetPanel() const;
    //! Whether any bit of \a role is set.
    bool hasRole(DMediaConstants::EnPanelRole role) const;
    //! The set roles in ascending value order.
    QList<DMediaConstants::EnPanelRole> getPanelRoles() const;
    QList<int> getRoles() const;
    DMediaConstants::PanelRoles panelRoles() const;
    //! Whether the panel carries one of the first \a panelCount step roles (1 to 3).
    bool hasValidTemplateRole(int panelCount) const;

    bool isFloating() const;
    int opacity() const;
    int x() const;
    int y() const;
    int width() const;
    int height() const;
    QRect frame() const;

    void setFloating(bool floating);
    void setOpacity(int opacity);
    void setRoles(DMediaConstants::PanelRoles roles);
    //! Moves the left edge only: the right edge stays.
    void setX(int x);
    //! Moves the top edge only: the bottom edge stays.
    void setY(int y);
    void setWidth(int width);
    void setHeight(int height);
    //! Rounds to whole hundredths (halves upwards); nothing when fuzzily equal to the current frame.
    void setFrame(const QRectF &rect);
    void setFrame(double x, double y, double width, double height);
    void setFrame(int x, int y, int width, int height);
    //! Makes the frame the empty rectangle at the origin.
    void clearFrame();

public slots:
    void setRole(DMediaConstants::EnPanelRole role, bool enable);
    //! The union of the single roles among \a ids; other ids are dropped.
    void setRoles(QList<int> ids);

signals:
    void sigPanelChanged();

private:
    //! Stores the frame and emits when it differs from the current one.
    void storeFrame(const QRect &frame);

    bool m_floating = false;
    QRect m_frame { 0, 0, -1, -1 };
    int m_opacity = -1;
    DMediaConstants::PanelRoles m_roles;
};

class SEQUENCERLIB_EXPORT OLM_DMediaPanel : public __qobjectsqmllist::QObjectListModelBase<DMediaPanel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
