// What the desktop calls the place deleted files go to: the recycle bin on
// Windows, the trash on Linux. Untranslated; callers translate them in the
// dialogs domain.
#pragma once

// The directory dialog's button that moves a folder there.
const char *ToTrashCaption();
// Its report afterwards; "%s" is the folder.
const char *MovedToTrashText();
