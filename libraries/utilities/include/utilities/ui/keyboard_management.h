#pragma once

#include <utilities/utilslib_global.h>

#include <QObject>
#include <QString>
#include <QStringList>

class OLM_ListItem;

/*!
 * The keyboard layouts the operator can choose, the current one, and its
 * entry in the configuration file of the Weston compositor, under which the
 * station's user interface runs on the embedded panel.
 *
 * A layout is named by its XKB code (fr, de, us, nec_vndr/jp, …) and shown
 * as its display text, the code, " - " and the layout's name, such as
 * "fr - France". The layouts come from the process's resource
 * LayoutListResource, loaded once at start-up by
 * loadAvailableKeyboardLayouts(); its separator row "--" is shown but cannot
 * be chosen.
 *
 * Choosing a layout changes only the current code in memory; only
 * applyKeyboardLayout() writes it into the compositor's file, by rewriting
 * every line that begins with "keymap_layout=". The compositor itself is
 * not told.
 *
 * Everything works on the one process-wide instance m_instance and runs on
 * the user-interface thread; nothing is locked.
 */
class UTILSLIB_EXPORT KeyboardManagement : public QObject
{
    Q_OBJECT

public:
    //! The layout list in the executable's resources.
    static constexpr char LayoutListResource[] = ":/data/keymap.txt";
    //! The compositor's configuration file, written unless setCompositorConfigFilePath() names another.
    static constexpr char DefaultCompositorConfigFilePath[] = "/etc/xdg/weston/weston.ini";
    //! The code of the separator row of the layout list.
    static constexpr char SeparatorCode[] = "--";

    //! The one instance, alive while the library is loaded.
    static KeyboardManagement m_instance;

    ~KeyboardManagement() override;

    /*!
     * Appends every entry of the layout list to the model, and every code
     * but the separator's to the selectable codes. Returns -1 when the list
     * is missing from the resources, else 0, also when it cannot be read.
     * A second call appends the entries again.
     */
    static int loadAvailableKeyboardLayouts();

    //! The layouts, one ListItem per entry (display name as baseName, code as reference), for QML views.
    static OLM_ListItem *getKeyboardLayoutsModel();

    //! Whether \a index is a row of the layouts model.
    static bool isValidModelIndex(int index);

    /*!
     * Makes \a code current when it is a selectable code (compared exactly)
     * and differs from the current one, or when \a force is set. Returns
     * whether it did; the compositor's file is not touched.
     */
    static bool setCurrentKeyboardLayoutCode(const QString &code, bool force);

    //! Makes the layout of model row \a index current, even when it already is; false for the separator and outside
    //! rows.
    static bool setCurrentKeyboardLayoutIndex(int index);

    //! The display text of the current layout; empty while it is not among the loaded layouts.
    static QString getCurrentKeyboardLayout();

    /*!
     * Selects the layout of a display text, or of a bare code, without
     * force. False for the current display text and for unknown codes.
     */
    static bool setCurrentKeyboardLayout(const QString &text);

    //! The display texts of all rows in row order, the separator's included.
    static QStringList getKeyboardLayouts();

    //! The current layout code; "gb" until a selection changes it.
    static QString getCurrentKeyboardLayoutCode();

    /*!
     * Writes the current code into the compositor's file. Its lines come
     * back with line feeds, in place and unchanged but for those beginning
     * with "keymap_layout=". The file is replaced whole, so a failure leaves
     * it as it was; a missing file in an existing folder is created empty.
     */
    void updateKeyboardLayout();

    /*!
     * Writes \a code, taken as it stands, into every "keymap_layout=" line
     * of the compositor's file, as updateKeyboardLayout() does with the
     * current code. Returns whether the file now holds it.
     */
    bool writeKeymapLayout(const QString &code);

    //! Writes the current layout into the compositor's file, when there is a current code.
    static void applyKeyboardLayout();

    //! The compositor's file that updateKeyboardLayout() writes.
    static QString compositorConfigFilePath();
    //! Makes updateKeyboardLayout() write \a path; an empty path restores DefaultCompositorConfigFilePath.
    static void setCompositorConfigFilePath(const QString &path);

private:
    KeyboardManagement();

    static QString displayText(const QString &code, const QString &name);
    static QStringList replaceKeymapLines(const QStringList &lines, const QString &code);

    OLM_ListItem *m_layoutsModel;
    QStringList m_codes;
    QString m_currentCode;
    QString m_compositorConfigFilePath;
};
