// Without a way to hear of changes, every look may find one.
#include "platform/system/folder_changes.h"

FolderChanges::FolderChanges() : fd(-1), blind(true) {}

FolderChanges::~FolderChanges() = default;

void FolderChanges::Watch(const std::string&) {}

bool FolderChanges::Take() {
    return true;
}
