/*
 * Gives the Windows wording of both texts, with N_ marking them for the catalogue.
 */
#include "dialogs/TrashTexts.h"

#include "i18n/Translate.h"

const char *ToTrashCaption()
{
    return N_("To recycle bin");
}

const char *MovedToTrashText()
{
    return N_("%s moved to Recycle Bin!");
}
