#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

#include <QString>

// Installs the translation of Quillet's texts into the language of the
// user's locale (LANGUAGE, LC_ALL, LC_MESSAGES or LANG, as Qt reads them),
// and Qt's own for the dialogs' standard buttons, where there are such
// files; nothing for English or a language without one. Quillet's are
// looked for in folder, else beside the program ("translations") and in
// its installed place ("../share/quillet/translations"). Call it once the
// application object exists.
void installTranslations(const QString &folder = QString());

#endif // TRANSLATIONS_H
