#pragma once

#include <station/common/d_folder_notification_item.h>

#include <QString>
#include <QStringList>

namespace FolderNotificationTest {

//! The debug line that ends every folder notification update.
inline QString completionLine()
{
    return QStringLiteral("[Application] Folder notifications update completed:");
}

//! The aliases of \a list's items, in row order.
inline QStringList aliases(const OLM_DFolderNotificationItem *list)
{
    QStringList names;
    for (const QSharedPointer<DFolderNotificationItem> &item : list->m_items)
        names << item->aliasName();
    return names;
}

} // namespace FolderNotificationTest
