// Loading Qt's Italian translation.
#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace dimvaro {

bool installItalianQtTexts(QCoreApplication &application, const QString &folder)
{
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_it"),
                          folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace dimvaro
