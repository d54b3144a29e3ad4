#pragma once

#include <QObject>

/*!
 * The base of the back-end of an editable list panel: it holds the
 * selection and the edition state (adding, changing, deleting an item) and
 * leaves the items themselves to a derived class.
 *
 * The selection is \c selIndex, -1 for none. Whatever changes it asks the
 * derived class first: applySelection(candidate) makes the candidate the
 * current item of the model and the editor, and \c selIndex becomes the
 * candidate when it accepts, -1 otherwise; selIndexChanged() follows with
 * the new value, even when it stays -1. Selecting the selected item again
 * deselects it.
 *
 * An edition begins with addingModelItem() (a new item, index -1) or
 * changeModelItem() (the selected item): \c isEditing becomes true,
 * \c isModified false, and prepareEdition() loads the editor. The editor
 * emits editorItemChanged() when the user changes the item, which sets
 * \c isModified. savingEdition() stores the item through saveEdition() and
 * ends the edition on the index it returns (-2: storing failed, the
 * edition goes on unchanged); cancelEdition() ends it on the selected
 * item. Ending an edition clears both flags, moves the selection to the
 * returned item (or clears it when that item is the selected one) and
 * emits editionFinished().
 *
 * \code
 * class UsersPanel : public BeListPanel
 * {
 * public Q_SLOTS:
 *     void deleteModelItem() override;      // removes the selected user
 * public:
 *     void reloadModel() override;          // reads the users' file again
 * protected:
 *     bool applySelection(int index) override;
 *     bool isValidIndex(int index) const override;
 *     void prepareEdition(int index) override;
 *     int saveEdition() override;
 * };
 * \endcode
 *
 * Used from QML on the user-interface thread; nothing is locked.
 */
class BeListPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool allowAddingItem READ allowAddingItem NOTIFY allowAddingItemChanged)
    Q_PROPERTY(bool allowChangeItem READ allowChangeItem NOTIFY allowChangeItemChanged)
    Q_PROPERTY(bool allowDeleteItem READ allowDeleteItem NOTIFY allowDeleteItemChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool isModified READ isModified NOTIFY isModifiedChanged)
    //! The selected item, -1 for none; writing it asks applySelection().
    Q_PROPERTY(int selIndex READ selIndex WRITE setSelIndex NOTIFY selIndexChanged)

public:
    explicit BeListPanel(QObject *parent = nullptr);
    ~BeListPanel() override;

    bool allowAddingItem() const { return m_allowAddingItem; }
    bool allowChangeItem() const { return m_allowChangeItem; }
    bool allowDeleteItem() const { return m_allowDeleteItem; }
    bool isEditing() const { return m_isEditing; }
    bool isModified() const { return m_isModified; }
    int selIndex() const { return m_selIndex; }

    //! What the panel offers the user; each setter signals only a change.
    void setAllowAddingItem(bool allow);
    void setAllowChangeItem(bool allow);
    void setAllowDeleteItem(bool allow);
    void setIsEditing(bool editing);
    void setIsModified(bool modified);

    //! Selects \a index through applySelection(), unless it is selected already.
    void setSelIndex(int index);

Q_SIGNALS:
    void allowAddingItemChanged(bool value);
    void allowChangeItemChanged(bool value);
    void allowDeleteItemChanged(bool value);
    void isEditingChanged(bool value);
    void isModifiedChanged(bool value);
    void selIndexChanged(int index);
    //! Emitted by the derived class's editor when the user changes the edited item.
    void editorItemChanged();
    //! An edition ended, saved or cancelled.
    void editionFinished();

public Q_SLOTS:
    //! Deletes the selected item.
    virtual void deleteModelItem() = 0;

    //! Begins the edition of a new item.
    void addingModelItem();
    //! Begins the edition of the selected item; with none, of a new item.
    void changeModelItem();
    //! Selects the valid item \a index (-1 when it is not valid); selecting the selected item deselects it.
    void selectModelItem(int index);
    //! Clears the selection.
    void selectModelItem();
    //! Stores the edited item and ends the edition, unless storing failed.
    void savingEdition();
    //! Ends the edition without storing it.
    void cancelEdition();

protected:
    //! Makes \a index (-1: none) the current item of the model and the editor; true when accepted.
    virtual bool applySelection(int index) = 0;
    //! Whether \a index designates an existing item.
    virtual bool isValidIndex(int index) const = 0;
    //! Loads the editor with the item \a index, or with a new item when \a index is -1.
    virtual void prepareEdition(int index) = 0;
    //! Stores the edited item; the index to select afterwards, or -2 when storing failed.
    virtual int saveEdition() = 0;

public:
    /*!
     * Reads the items again from where the derived class keeps them, for
     * the panel's owner when that store changed behind the panel. The base
     * class never calls it.
     */
    virtual void reloadModel() = 0;

protected:
    //! Begins an edition of \a index: the flags, the selection, then prepareEdition().
    void startEdition(int index);
    //! Ends the edition on \a index (-2: it goes on): the flags, the selection, then editionFinished().
    void endEdition(int index);

private:
    void sltEditorItemChanged();
    //! \c selIndex becomes \a candidate when applySelection() accepts it, -1 otherwise, and is signalled.
    void applySelIndex(int candidate);
    void clearSelection();

    bool m_allowAddingItem = true;
    bool m_allowChangeItem = true;
    bool m_allowDeleteItem = true;
    bool m_isEditing = false;
    bool m_isModified = false;
    int m_selIndex = -1;
};
