#include "app/SoundNotice.h"

#include <QMessageBox>
#include <QString>

namespace app {

void ShowSoundNotice(QWidget* owner, const std::string& title, const std::string& reason) {
  const std::string text =
      "A hangot nem sikerült elindítani, ezért a frekvencia most nem hallható.\n\n"
      "A hangrendszer üzenete: " + reason + "\n\n"
      "A program folytatja a sort, és minden következő frekvenciánál újra megpróbálja a lejátszást.";
  // One notice at a time: a later run's failure goes into the one still open.
  if (auto* open = owner->findChild<QMessageBox*>(kSoundNoticeName, Qt::FindDirectChildrenOnly)) {
    open->setText(QString::fromStdString(text));
    open->raise();
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
                              QMessageBox::Ok, owner);
  box->setObjectName(kSoundNoticeName);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A message box is modal by default: this one must not hold the run.
  box->setWindowModality(Qt::NonModal);
  box->show();
}

}  // namespace app
