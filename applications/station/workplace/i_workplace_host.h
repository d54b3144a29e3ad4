#pragma once

/*!
 * What the workplace controller needs of the program that holds it: the
 * configuration-changed mark that the header and the save buttons follow,
 * and the rebuild of the workspace once its configuration was applied.
 * The workplace's edits set the mark; writing the element file clears it.
 *
 * The application implements it; a test hands in a small fake.
 */
class IWorkplaceHost
{
public:
    virtual ~IWorkplaceHost() = default;

    //! Whether the configuration holds edits not yet written.
    virtual bool isConfigurationChanged() const = 0;
    //! Marks the configuration changed; the holder tells its screens when the mark was clear.
    virtual void markConfigurationChanged() = 0;
    //! Clears the mark once the edits are written, and tells the screens.
    virtual void clearConfigurationChanged() = 0;
    /*!
     * Rebuilds the workspace from its current elements file, as an editor
     * with profiles applies its configuration; the new workspace is built
     * once the old one's instances are gone. False when the program cannot
     * (a station restarts instead) or has no workspace to rebuild.
     */
    virtual bool reloadWorkspace() = 0;
};
