#pragma once
// Qt's own texts (an edit field's context menu, the standard buttons of
// message boxes) in Hungarian, as the rest of the program's interface is,
// whatever the user's locale.
#include <QString>

class QTranslator;

// Loads Qt's Hungarian translation, qtbase_hu.qm, from `folder` (empty:
// Qt's translations folder) into the running application, which owns it.
// Without the file nothing changes and the result is nullptr: Qt's texts
// stay English.
QTranslator* InstallQtTranslation(const QString& folder = {});
