#include "gui/Button.h"

#include <QPushButton>

TButton::TButton(TForm& form) : TControl(form, new QPushButton) {
  QObject::connect(Button(), &QPushButton::clicked, [this] { Click(); });
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Widget()); }

std::string TButton::Caption() const { return Button()->text().toStdString(); }

void TButton::SetCaption(const std::string& caption) { Button()->setText(QString::fromStdString(caption)); }

void TButton::ReadProperty(const component::PropertyEntry& p, TFormReader& r) {
  if (p.name == "Caption") SetCaption(r.String(p));
  else TControl::ReadProperty(p, r);
}
