#include "gui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallQtTranslation(const QString& folder) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return nullptr;
  const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  auto* translator = new QTranslator(application);
  // The file by its exact name: the user's locale does not choose it.
  if (!translator->load(QStringLiteral("qtbase_hu.qm"), from) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}
