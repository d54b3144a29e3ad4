/*
 * Keeps the selected row of a list and the state of its edition, where -1 means no row. An edition
 * opens in startEdition() and closes in endEdition(), both for a new item and for the selected
 * one. Each new selection passes through applySelection(), which can refuse it and so leave no row
 * selected. The setters signal only real changes.
 */
#include <station/common/be_list_panel.h>

namespace {
// What saveEdition() returns when the item could not be stored.
constexpr int c_editionGoesOn = -2;
} // namespace

BeListPanel::BeListPanel(QObject *parent)
    : QObject(parent)
{
    connect(this, &BeListPanel::editorItemChanged, this, &BeListPanel::sltEditorItemChanged);
}

BeListPanel::~BeListPanel() = default;

void BeListPanel::setAllowAddingItem(bool allow)
{
    if (allow == m_allowAddingItem)
        return;
    m_allowAddingItem = allow;
    Q_EMIT allowAddingItemChanged(allow);
}

void BeListPanel::setAllowChangeItem(bool allow)
{
    if (allow == m_allowChangeItem)
        return;
    m_allowChangeItem = allow;
    Q_EMIT allowChangeItemChanged(allow);
}

void BeListPanel::setAllowDeleteItem(bool allow)
{
    if (allow == m_allowDeleteItem)
        return;
    m_allowDeleteItem = allow;
    Q_EMIT allowDeleteItemChanged(allow);
}

void BeListPanel::setIsEditing(bool editing)
{
    if (editing == m_isEditing)
        return;
    m_isEditing = editing;
    Q_EMIT isEditingChanged(editing);
}

void BeListPanel::setIsModified(bool modified)
{
    if (modified == m_isModified)
        return;
    m_isModified = modified;
    Q_EMIT isModifiedChanged(modified);
}

void BeListPanel::setSelIndex(int index)
{
    if (index == m_selIndex)
        return;
    // Setting the selected row again does nothing here, whereas selectModelItem() clears it.
    applySelIndex(index);
}

void BeListPanel::addingModelItem()
{
    startEdition(-1);
}

void BeListPanel::changeModelItem()
{
    startEdition(m_selIndex);
}

void BeListPanel::selectModelItem(int index)
{
    // Choosing the selected row again deselects it: 3 and then 3 gives -1.
    if (index == m_selIndex) {
        if (m_selIndex != -1)
            clearSelection();
        return;
    }
    const int candidate = isValidIndex(index) ? index : -1;
    if (candidate != m_selIndex)
        applySelIndex(candidate);
}

void BeListPanel::selectModelItem()
{
    selectModelItem(-1);
}

void BeListPanel::savingEdition()
{
    endEdition(saveEdition());
}

void BeListPanel::cancelEdition()
{
    // Passing the current row makes endEdition() clear the selection: cancelling on row 3 leaves
    // -1.
    endEdition(m_selIndex);
}

void BeListPanel::startEdition(int index)
{
    setIsEditing(true);
    setIsModified(false);
    if (index != m_selIndex)
        applySelIndex(index);
    // Takes m_selIndex, not index: if the row was refused, the edition is prepared for -1, as for
    // a new item.
    prepareEdition(m_selIndex);
}

void BeListPanel::endEdition(int index)
{
    if (index == c_editionGoesOn)
        return;
    setIsEditing(false);
    setIsModified(false);

    // A new item stored as row 5 becomes selected, while saving row 3 as row 3 clears the
    // selection.
    if (index != m_selIndex) {
        const int candidate = isValidIndex(index) ? index : -1;
        if (candidate != m_selIndex)
            applySelIndex(candidate);
    } else if (index != -1) {
        clearSelection();
    }
    Q_EMIT editionFinished();
}

void BeListPanel::sltEditorItemChanged()
{
    setIsModified(true);
}

void BeListPanel::applySelIndex(int candidate)
{
    m_selIndex = applySelection(candidate) ? candidate : -1;
    // Sent even when a refusal leaves -1 as it was.
    Q_EMIT selIndexChanged(m_selIndex);
}

void BeListPanel::clearSelection()
{
    // The selection goes whatever the derived class answers.
    applySelection(-1);
    m_selIndex = -1;
    Q_EMIT selIndexChanged(-1);
}
