#include "app/ProgrammeOpen.h"

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "component/ShownText.h"
#include "programme/ProgrammeFile.h"

namespace app {
namespace {

constexpr const char* kBuiltinInstead = "\n\nA program a beépített frekvenciasorral indul.";

}  // namespace

std::optional<ProgrammeOpenFailure> OpenProgrammeFile(const std::string& path, Programme& programme) {
  const auto problem = LoadProgrammeFile(path, programme);
  if (!problem) return std::nullopt;
  const std::string shown = path == "-" ? std::string("standard input") : component::ShownText(path);
  const std::string name = path == "-" ? std::string("-") : component::PrintableText(path);
  switch (problem->kind) {
    case ProgrammeFileError::Kind::kUnreadable:
      return ProgrammeOpenFailure{"cannot read " + shown + ": " + problem->reason,
                                  "A programfájl nem olvasható: " + shown + ".\n\nA rendszer üzenete: " +
                                      problem->reason + kBuiltinInstead};
    case ProgrammeFileError::Kind::kTooLarge:
      return ProgrammeOpenFailure{shown + " is larger than 1 MiB: not a programme file",
                                  "A fájl nagyobb 1 MiB-nál, nem programfájl: " + shown + "." + kBuiltinInstead};
    case ProgrammeFileError::Kind::kBadLine:
      break;
  }
  const std::string line = std::to_string(problem->line);
  return ProgrammeOpenFailure{name + ":" + line + ": " + problem->reason,
                              "A programfájl hibás: " + shown + ", " + line + ". sor.\n\nAz olvasó üzenete: " +
                                  problem->reason + kBuiltinInstead};
}

void ShowProgrammeFailure(QWidget* owner, const std::string& title, const std::string& text) {
  QTimer::singleShot(0, owner, [owner, title, text] {
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                                QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->show();
  });
}

}  // namespace app
