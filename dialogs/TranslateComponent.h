// Translation of a form's designed texts when the form is created.
#pragma once

class QWidget;

// Translates, in `domain`, the texts of `form` and of everything it holds:
// window titles, labels, buttons and check boxes, group boxes, tab titles,
// tool tips, status tips, placeholders, menus and their items, and the items
// of combo boxes that are not editable (editable ones hold user data).
// Each object is translated once, so a second call changes nothing. An
// object with the property "crateviewNoTranslate" set is left alone together
// with everything it holds.
void TranslateComponent(QWidget *form, const char *domain);
