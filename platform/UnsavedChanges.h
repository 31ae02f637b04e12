#pragma once

// A window whose work would be lost if it closed now. Before it closes, and
// before the desktop session ends, it asks whether to save.
class UnsavedChanges
{
public:
    virtual ~UnsavedChanges() = default;

    // True when there is nothing to save, the user chose not to save, or
    // the save succeeded; false when the user cancelled or the save failed,
    // and the window must stay as it is.
    virtual bool maybeSave() = 0;
};
