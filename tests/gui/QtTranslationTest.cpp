// Qt's own texts in Hungarian: an edit field's context menu and a standard
// button, with Qt's translation installed and without it.
#include "gui/QtTranslation.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The texts a user meets, in the order the context menu lists them.
QStringList Texts() {
  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text().section('\t', 0, 0);
  QDialogButtonBox buttons(QDialogButtonBox::Cancel);
  texts << buttons.button(QDialogButtonBox::Cancel)->text();
  return texts;
}

const QStringList kEnglish = {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All", "Cancel"};

TEST(QtTranslation, QtsOwnTextsAreHungarianWhenTheTranslationIsInstalled) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + "/qtbase_hu.qm"))
    GTEST_SKIP() << "no " << folder.toStdString() << "/qtbase_hu.qm (Debian's qt6-translations-l10n)";
  ASSERT_EQ(Texts(), kEnglish);
  std::unique_ptr<QTranslator> translator(InstallQtTranslation());
  ASSERT_NE(translator, nullptr);
  const QStringList texts = Texts();
  ASSERT_EQ(texts.size(), kEnglish.size());
  for (qsizetype i = 0; i < texts.size(); ++i) {
    EXPECT_FALSE(texts[i].isEmpty());
    EXPECT_NE(texts[i], kEnglish[i]) << kEnglish[i].toStdString() << " is not translated";
  }
  EXPECT_EQ(texts[0], "&Visszavonás");
  translator.reset();  // uninstalls it
  EXPECT_EQ(Texts(), kEnglish);
}

TEST(QtTranslation, WithoutTheFileQtsTextsStayAsTheyAre) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  EXPECT_EQ(InstallQtTranslation(empty.path()), nullptr);
  EXPECT_EQ(Texts(), kEnglish);
}

}  // namespace
