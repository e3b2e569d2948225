/*
 * Installs the program's translation for the user's locale from the first folder that has one,
 * then Qt's own. The application object must exist before this is called, as it owns the
 * translators and tells where the program lies.
 */
#include "core/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace {

// Owned by the application, so they stay as long as it runs.
bool install(const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder)
        && QCoreApplication::installTranslator(translator))
        return true;
    // A translator that found no file would otherwise stay with the application unused.
    delete translator;
    return false;
}

} // namespace

void installTranslations(const QString &folder)
{
    const QString program = QCoreApplication::applicationDirPath();
    QStringList folders{ program + QStringLiteral("/translations"),
                         program + QStringLiteral("/../share/quillet/translations") };
    // A folder given by the caller goes before the two beside the program.
    if (!folder.isEmpty())
        folders.prepend(folder);
    for (const QString &place : folders) {
        if (install(QStringLiteral("quillet"), place))
            break;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    const QString qtFolder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
    // The result is ignored: without this file Qt's own texts merely stay untranslated.
    install(QStringLiteral("qtbase"), qtFolder);
}
